// `brennvale battle`: one level played headless by the built-in defence or a plan.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/BalancePlan.h"
#include "app/BattleRunner.h"
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "platform/engine/io/FileUtils.h"

// Turns the command-line options into a battle setup, plays it once and reports it. Game data is
// prepared first, because the range of --level comes from the level list; parsing then fills the
// setup and a few locals, which are copied over once parsing has succeeded. A plan file switches
// the built-in defence off. The exit code tells whether the battle could be played and reported,
// not who won: a lost battle returns 0 as well, while a bad option, unreadable data or a replay
// that cannot be written returns 2.
int commands::battle(int argc, char** argv) {
    BattleRunner::Setup setup;
    // whole64 binds to an unsigned long long, which need not be the same type as the setup's
    // uint64_t, so the seed goes through a local that starts at the setup's default.
    unsigned long long seed = setup.seed;
    bool inlinePaths = false, online = false;
    std::string plan, replayOut, error, defence = "scripted";
    // The level list decides the range of --level.
    if (!BattleRunner::prepareGame(error)) {
        std::fprintf(stderr, "battle: %s\n", error.c_str());
        return 2;
    }
    // A list that cannot be read counts 0 levels; raising that to 1 keeps the range from becoming
    // 1 to 0, and the run then reports the unreadable list itself.
    const int levels = std::max(1, BattleRunner::levelCount());
    CommandLine line("battle", "battle [options]",
                     "Plays one level of the demo world headless through the real loaders, with the built-in defence\n"
                     "(a tower on the free spot nearest the Town Center whenever the coins allow, the first wave called\n"
                     "when it is announced) or a plan of timed commands, and prints the result, the coins, the battle\n"
                     "record, frames, fixed steps, wall time and a hash of every frame.");
    line.whole("--level", setup.level, 1, levels, "the level, 1 to " + std::to_string(levels) + " (1)");
    line.whole("--difficulty", setup.difficulty, 1, 3, "1 to 3 (1)");
    line.number("--speed", setup.speed, BattleRunner::kMinSpeed, BattleRunner::kMaxSpeed, "game speed factor (1)");
    line.number("--dt", setup.dt, BattleRunner::kMinFrameTime, BattleRunner::kMaxFrameTime, "frame time in seconds (1/60)");
    line.whole64("--seed", seed, "the battle's random seed (1)");
    line.text("--defence", defence, "the built-in defence: scripted, none or greedy, as balance plays them (scripted)");
    line.text("--plan", plan, "play this plan's commands instead of the built-in defence");
    line.text("--replay-out", replayOut, "write the battle's replay to this file");
    line.flag("--inline-paths", inlinePaths, "path searches on the main thread (the battle is the same)");
    line.flag("--online", online, "an arena battle: the level's own strength, waves that never hold and come again");
    const CommandLine::Result parsed = line.parse(argc, argv, 2);
    if (parsed != CommandLine::kRun) return line.finish(parsed);
    setup.seed = seed;
    setup.threadedPaths = !inlinePaths;
    setup.online = online;
    if (!balanceplan::known(defence)) {
        std::fprintf(stderr, "battle: there is no defence '%s' (scripted, none, greedy)\n", defence.c_str());
        return 2;
    }
    setup.defence = balanceplan::make(defence);
    if (!plan.empty()) {
        if (!BattleRunner::readPlanFile(plan, setup.commands, error)) {
            std::fprintf(stderr, "battle: %s\n", error.c_str());
            return 2;
        }
        // The run asks setup.defence only while this is set, so the defence made above stays
        // unused with a plan.
        setup.builtInPlan = false;
    }
    BattleRunner runner;
    const BattleRunner::Outcome outcome = runner.run(setup);
    if (!outcome.ran) {
        std::fprintf(stderr, "battle: %s\n", outcome.error.c_str());
        return 2;
    }
    BattleRunner::print(setup, outcome);
    if (!replayOut.empty()) {
        if (!engine::FileUtils::getInstance()->writeStringToFile(BattleRunner::replayJson(setup, outcome), replayOut)) {
            std::fprintf(stderr, "battle: the replay cannot be written to %s\n", replayOut.c_str());
            return 2;
        }
        std::printf("replay: %s\n", replayOut.c_str());
    }
    return 0;
}
