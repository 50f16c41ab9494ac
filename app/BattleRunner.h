#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/map/BattleCommand.h"
#include "battle/map/BattleReplay.h"

class GameMap;
class Obj;

// Plays one level of the demo game headless: the real loaders (unit configuration, level list,
// collision picture, skeletons, sounds), the engine stepped with a fixed display frame time, and
// a scripted defence: a plan or replay of commands at their battle frames, or the built-in
// defence (autodefence, every command kind). The battle records every command it took, so the
// run can be written as a replay and played again; the battlefield's trace hash over every
// battle frame tells whether two runs were the same battle. The library function behind the
// battle and replay commands, the balance work and the server's verifier. Main thread.
class BattleRunner {
public:
    using Command = BattleCommand;
    using SquadEntry = BattleReplay::SquadEntry;
    // The ranges the command line and replays accept.
    static constexpr double kMinSpeed = 0.1, kMaxSpeed = 10;
    static constexpr double kMinFrameTime = 0.001, kMaxFrameTime = 0.1;  // 10 to 1000 frames a second

    struct Setup {
        int level = 1;       // 1-based, in the level list
        int difficulty = 1;  // 1..3
        float speed = 1;     // the speed factor at the start
        uint64_t seed = 1;
        float dt = 1.0f / 60;  // the display frame time (the battle runs in battle frames whatever it is)
        bool threadedPaths = true;   // path workers held at a barrier each scan, or searches inline
        bool builtInPlan = true;     // false: only `commands`
        // With builtInPlan: the defence asked every frame for its commands (empty: the scripted
        // defence, autodefence::next).
        std::function<std::vector<Command>(GameMap*)> defence;
        std::vector<Command> commands;  // at their battle frames
        std::vector<SquadEntry> squad;  // empty: defaultSquad()
        int maxFrames = 60 * 60 * 20;
        std::string content;         // the content version a replay was made with ("" skips the check)
        bool online = false;         // an arena battle: level strength, waves that never hold and come again
    };
    struct Outcome {
        bool ran = false;
        std::string error;  // why it did not run
        bool won = false;
        int stars = 0;       // the difficulty when won, else 0 (what the result sends)
        float coins = 0;
        int kills = 0;       // monsters killed, from the battle record
        float homeHealth = 0;  // the Town Center's share of hit points left when decided (0 lost)
        int coinsStart = 0, coinsEarned = 0, coinsSpent = 0;  // the battle's gold
        int wavesReached = 0, waveTotal = 0;
        std::string record;  // the battle record as JSON
        int frames = 0;      // display frames
        long long battleFrames = 0;
        long long fixedSteps = 0;
        double wallSeconds = 0;  // the frames, loading left out
        long frameLookups = 0;   // file look-ups along the search paths during the frames
        uint64_t hash = 0;
        std::vector<Command> commands;  // every command the battle took
        int refused = 0;                // plan or replay commands the battle refused
        std::vector<SquadEntry> squad;  // as it fought
    };

    // Towers, a hero and two skills with two uses each: every command kind has something to do.
    static std::vector<SquadEntry> defaultSquad();
    // Reads a plan's commands (a build without "tower" builds the default tower); false with a
    // reason naming the file when it is not one.
    static bool readPlanFile(const std::string& path, std::vector<Command>& out, std::string& error);
    // The replay of a run, and a run set up from one (its file or its JSON map).
    static BattleReplay replayOf(const Setup& setup, const Outcome& outcome);
    static std::string replayJson(const Setup& setup, const Outcome& outcome);
    static bool readReplay(const std::string& path, Setup& setup, std::string& expectedHash, std::string& error);
    static Setup setupOf(const BattleReplay& replay);
    static std::string contentVersion() { return BattleReplay::contentVersion(); }
    static std::string hex(uint64_t hash) { return BattleReplay::hex(hash); }

    // The game's data (configuration tables, units) for a battle without the start-up routine.
    static bool prepareGame(std::string& error);
    // Levels in the level list (0 when it cannot be read).
    static int levelCount();
    Outcome run(const Setup& setup);
    // The outcome as the battle and replay commands print it, the hash last.
    static void print(const Setup& setup, const Outcome& outcome);
};
