// `brennvale replay FILE`: a recorded battle played again and its hash checked.
#include <cstdio>
#include <string>

#include "app/BattleRunner.h"
#include "app/CommandLine.h"
#include "app/Commands.h"

// Reads a recorded battle into a Setup, runs it with BattleRunner and turns the result into an
// exit code. The file supplies both the battle and the hash it should end with; the options can
// replace that hash, move the path searches or choose arena rules. Errors that stop the battle go
// to stderr and give 2, while a hash that differs gives 1 after the normal report.
int commands::replay(int argc, char** argv) {
    std::string file, expect, error;
    bool inlinePaths = false, online = false;
    CommandLine line("replay", "replay FILE [options]",
                     "Plays a recorded battle again (its level, difficulty, seed, game-data version and every command\n"
                     "at its step) and prints what the battle command prints. Exit 1 when the hash differs from the\n"
                     "recorded one (or --expect), 2 when the file is not a replay this game can play.");
    line.argument("FILE", file, true, "the replay (battle --replay-out writes one)");
    line.text("--expect", expect, "the hash the replay must give (instead of the recorded one)");
    line.flag("--inline-paths", inlinePaths, "path searches on the main thread (the battle is the same)");
    line.flag("--online", online, "play it as an arena battle: the level's own strength, waves that never hold");
    const CommandLine::Result parsed = line.parse(argc, argv, 2);
    if (parsed != CommandLine::kRun) return line.finish(parsed);

    BattleRunner::Setup setup;
    std::string expected;
    if (!BattleRunner::readReplay(file, setup, expected, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        return 2;
    }
    // Set after the read, so the command line has the last word over what readReplay put in the
    // setup.
    setup.threadedPaths = !inlinePaths;
    setup.online = online;
    if (!expect.empty()) expected = expect;
    BattleRunner runner;
    const BattleRunner::Outcome outcome = runner.run(setup);
    if (!outcome.ran) {
        std::fprintf(stderr, "replay: %s: %s\n", file.c_str(), outcome.error.c_str());
        return 2;
    }
    BattleRunner::print(setup, outcome);
    // Compared as text, so --expect must be written exactly as hex() writes it. With no hash from
    // the file or the option, nothing is compared and the result is 0.
    if (!expected.empty() && expected != BattleRunner::hex(outcome.hash)) {
        std::printf("replay: hash differs (expected %s)\n", expected.c_str());
        return 1;
    }
    return 0;
}
