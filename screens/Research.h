#pragma once
#include <cstdint>
#include <functional>
#include <string>

class Info;
class Obj;

// The arithmetic of building research shared by the research popup, its rows and the squad
// cards: which step is in force, what finishing it now costs, how long is left and how that is
// written. Pure functions of the definition and the clock; main thread (they read Info).
class Research {
public:
    // What one row of the research popup shows for step i.
    enum class State { Completed, Available, Running, Locked };
    struct Row {
        State state = State::Locked;
        std::string label;    // "COMPLETED", the gold price, or the "x%d" gem price
        long long price = 0;  // gold, or gems while running; 0 when done
        bool enabled = false;
    };

    // Step `level` of the definition's research list, the last one when the level is beyond the
    // list; null when the list is empty.
    static Obj* stepAt(const Info* info, int level);
    // The step at the definition's research level (a finished research counts first).
    static Obj* currentStep(Info* info);
    // Seconds left of the running research, 0 when none runs or it is over.
    static int64_t remaining(Info* info);
    // Whether research is running: there is time left and the step has a duration at all (a
    // step without time is finished the moment it starts).
    static bool isRunning(Info* info);
    // ceiling(gem * remaining / time); 0 when nothing is left or the step has no time.
    static int finishPrice(long long gem, int64_t remaining, long long time);
    // The finish price of the running research of the definition, 0 when none runs.
    static int finishPrice(Info* info);
    // "%dh %02dm %02ds" from one hour on, else "%dm %02ds"; negative counts as 0.
    static std::string formatTime(int64_t seconds);
    // Row i of a building at research level u whose research has `remainingSeconds` left.
    static Row rowState(int u, int i, int64_t remainingSeconds, long long gold, long long gem, long long time);

    // --- heroes ---
    // The hero step that prices the next level ("gold", "card"), null past the list.
    static Obj* heroStep(Info* hero);
    // No further level: the rarity's highest level is reached, or the steps run out.
    static bool heroMaxed(Info* hero);

    // --- requests ---
    // The paid requests of the research and hero popups go out through here; tests record them.
    using Sender = std::function<void(int id, Obj* params)>;
    static void setSender(Sender s);  // empty: the realtime socket (sendData)
    static void send(int id, Obj* params);

    static constexpr int kStartResearch = 22;
    static constexpr int kFinishResearch = 24;
    static constexpr int kLevelUpHero = 34;
};
