#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "battle/map/AutoDefence.h"

class Obj;

// Plays one level of the demo game headless: the real loaders (unit configuration, level list,
// collision picture, skeletons, sounds), the engine stepped with a fixed frame time, and a
// scripted defence: a plan of timed commands, or a simple built-in plan that builds towers on
// free spots and calls the first wave. Every command that ran is kept with its frame, so the
// battle can be written as a replay and played again; a trace hash over every frame's units,
// coins and waves tells whether two runs were the same battle. Main thread.
class BattleRunner {
public:
    // A player command at the start of a frame.
    struct Command : DefenceCommand {
        int frame = 0;
    };
    // The ranges the command line and replays accept.
    static constexpr double kMinSpeed = 0.1, kMaxSpeed = 10;
    static constexpr double kMinFrameTime = 0.001, kMaxFrameTime = 0.1;  // 10 to 1000 frames a second

    struct Setup {
        int level = 1;       // 1-based, in the level list
        int difficulty = 1;  // 1..3
        float speed = 1;
        uint64_t seed = 1;
        float dt = 1.0f / 60;
        bool threadedPaths = true;   // path workers held at a barrier each scan, or searches inline
        bool builtInPlan = true;     // false: only `commands`
        std::vector<Command> commands;
        int maxFrames = 60 * 60 * 20;
        std::string content;         // the content version a replay was made with ("" skips the check)
    };
    struct Outcome {
        bool ran = false;
        std::string error;  // why it did not run
        bool won = false;
        float coins = 0;
        std::string record;  // the battle record as JSON
        int frames = 0;
        long long fixedSteps = 0;
        double wallSeconds = 0;  // the frames, loading left out
        long frameLookups = 0;   // file look-ups along the search paths during the frames
        uint64_t hash = 0;
        std::vector<Command> commands;  // every command that ran
    };

    // Reads a plan or replay's commands; false with a reason when it is not one.
    static bool readCommands(const Obj* list, std::vector<Command>& out, std::string& error);
    static bool readPlanFile(const std::string& path, std::vector<Command>& out, std::string& error);
    // The replay of a run, and a run set up from one.
    static std::string replayJson(const Setup& setup, const Outcome& outcome);
    static bool readReplay(const std::string& path, Setup& setup, std::string& expectedHash, std::string& error);
    // A digest of the unit configuration and the level list the battle reads.
    static std::string contentVersion();
    static std::string hex(uint64_t hash);

    // The game's data (configuration tables, units) for a battle without the start-up routine.
    static bool prepareGame(std::string& error);
    // Levels in the level list (0 when it cannot be read).
    static int levelCount();
    Outcome run(const Setup& setup);
    // The outcome as the battle and replay commands print it, the hash last.
    static void print(const Setup& setup, const Outcome& outcome);
};
