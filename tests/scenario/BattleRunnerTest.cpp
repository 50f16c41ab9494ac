// Whole battles, headless, through the real loaders: the demo's first level won by the built-in
// defence, the test pack's losable level lost, the same seed giving the same trace with path
// workers and inline, a replay reproducing its hash, and plans and replays that are refused.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/BattleRunner.h"
#include "platform/engine/io/FileUtils.h"

namespace {
// The pack is reached through ".." from BV_ASSETS_DIR, so it has to sit beside the assets
// directory, and the macro has to be defined when this is compiled.
std::string testPack() { return std::string(BV_ASSETS_DIR) + "/../testpack/"; }

// Puts the text under the writable path and returns the full path, which the tests hand to the
// readers. A failed write is only an EXPECT: the path still comes back, and the caller goes on to
// fail on its own checks.
std::string writeFile(const std::string& name, const std::string& text) {
    auto* files = engine::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + name;
    EXPECT_TRUE(files->writeStringToFile(text, path));
    return path;
}

// Sets only level, seed and speed. The rest keeps the defaults of Setup, so a test that cares
// about the built-in plan or the path workers changes those fields on the returned value.
BattleRunner::Setup quick(int level, uint64_t seed) {
    BattleRunner::Setup s;
    s.level = level;
    s.seed = seed;
    s.speed = 3;
    return s;
}
}  // namespace

TEST(BattleRunner, TheFirstLevelIsWonByTheBuiltInDefence) {
    BattleRunner runner;
    BattleRunner::Outcome o = runner.run(quick(1, 7));
    ASSERT_TRUE(o.ran) << o.error;
    EXPECT_TRUE(o.won) << o.error;
    EXPECT_GE(o.coins, 100);
    EXPECT_LT(o.coins, 1000);
    EXPECT_NE(o.record.find("\"creep\""), std::string::npos) << o.record;
    EXPECT_EQ(o.stars, 1);
    EXPECT_GT(o.kills, 0);
    EXPECT_FALSE(o.commands.empty());
    // One battle frame per display frame at 60 a second, the result handed over in the last;
    // speed 1 or 3 a frame's fixed steps, none in the end-of-battle sweep (3 s of battle at least).
    EXPECT_EQ(o.battleFrames + 1, o.frames);
    // For 3000 battle frames the steps have to number more than 2460: at least one a frame, with
    // up to 540 frames let off for the sweep.
    EXPECT_GT(o.fixedSteps, o.battleFrames - 3 * 60 * 3);
    // At speed 3 the 3 s of sweep pass in 60 display frames, which would otherwise have made 3
    // steps each, so 180 come off the top: 3000 battle frames allow at most 8820 steps.
    EXPECT_LE(o.fixedSteps, 3LL * o.battleFrames - 3 * 60);
}

// Each battle is turned into a replay and back into a setup in memory, without a file, then run on
// the same runner. The hash, coins and recorded commands have to match the first run.
TEST(BattleRunner, TheScriptedDefencePlaysEveryCommandKindAndEachBattleReplaysToItsHash) {
    BattleRunner runner;
    std::set<int> kinds;
    for (int level : {1, 7}) {  // level 7 is long enough for a repair
        BattleRunner::Setup s = quick(level, 1);
        s.speed = level == 1 ? 3 : 1;  // the defence's speed button then goes both ways
        BattleRunner::Outcome first = runner.run(s);
        ASSERT_TRUE(first.ran) << first.error;
        // The set gathers the kinds of both levels and drops repeats, so neither battle has to use
        // every kind by itself.
        for (const auto& c : first.commands) kinds.insert(c.kind);
        BattleRunner::Outcome again = runner.run(BattleRunner::setupOf(BattleRunner::replayOf(s, first)));
        EXPECT_EQ(again.hash, first.hash) << "level " << level;
        EXPECT_EQ(again.refused, 0);
        EXPECT_TRUE(again.commands == first.commands) << "a replay records the same commands again";
        EXPECT_EQ(again.coins, first.coins);
    }
    // A kind added to what the defence plays, or one it stops playing, changes this number.
    EXPECT_EQ(kinds.size(), 11u) << "command kinds the defence used";
}

// Runs a and b share one setup and one runner, so a battle that left state behind in the runner
// would show as a different hash. Run c changes nothing but where the paths are searched.
TEST(BattleRunner, TheSameSeedGivesTheSameBattleWithWorkersAndInline) {
    BattleRunner runner;
    BattleRunner::Setup s = quick(1, 42);
    BattleRunner::Outcome a = runner.run(s);
    BattleRunner::Outcome b = runner.run(s);
    s.threadedPaths = false;
    BattleRunner::Outcome c = runner.run(s);
    ASSERT_TRUE(a.ran && b.ran && c.ran);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.hash, c.hash);
    EXPECT_EQ(a.frames, c.frames);
}

// Here the replay goes through its JSON text and a file, so whatever the battle depends on has to
// survive being written and read.
TEST(BattleRunner, AReplayReproducesItsHash) {
    BattleRunner runner;
    BattleRunner::Setup s = quick(1, 9);
    BattleRunner::Outcome first = runner.run(s);
    ASSERT_TRUE(first.ran) << first.error;
    const std::string path = writeFile("replay.json", BattleRunner::replayJson(s, first));

    // Starts from a default setup, not a copy of s, so the level, seed and commands can only come
    // from the file.
    BattleRunner::Setup again;
    std::string expected, error;
    ASSERT_TRUE(BattleRunner::readReplay(path, again, expected, error)) << error;
    // The file carries the hash as text, so the number is put through the same hex form before
    // comparing.
    EXPECT_EQ(expected, BattleRunner::hex(first.hash));
    EXPECT_FALSE(again.builtInPlan) << "a replay plays its own commands only";
    BattleRunner::Outcome second = runner.run(again);
    ASSERT_TRUE(second.ran) << second.error;
    EXPECT_EQ(BattleRunner::hex(second.hash), expected);
    EXPECT_EQ(second.commands.size(), first.commands.size());
}

TEST(BattleRunner, PlansAndReplaysThatCannotRunAreRefused) {
    std::vector<BattleRunner::Command> commands;
    std::string error;
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"not json", "is not a JSON object"},
        {R"({"commands": 3})", "is not a list"},
        {R"({"commands": [{"frame": 1, "fly": 2}]})", "names no command"},
        {R"({"commands": [{"frame": 1, "build": 0, "tower": "Castle"}]})", "does not have"},
        {R"({"commands": [{"frame": 9, "call": 0}, {"frame": 3, "call": 0}]})", "comes before"},
        {R"({"commands": [{"build": 0}]})", "no \"frame\""},
    };
    for (const auto& c : cases) {
        // Both outputs are emptied before each case; otherwise a message left by the case before
        // could satisfy the search for the reason.
        commands.clear();
        error.clear();
        EXPECT_FALSE(BattleRunner::readPlanFile(writeFile("plan.json", c.text), commands, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    }
    // Replays: each damaged field is named with what it wants; the file is named too.
    const std::string base = R"("format": 2, "difficulty": 1, "speed": 1, "dt": 0.0166667, "commands": [])";
    // The reasons are parts of the expected message, matched by search, so some cases give only
    // its beginning.
    const struct {
        const char* fields;
        const char* reason;
    } replays[] = {
        {R"("level": "1", "seed": "3", "content": "c")", "\"level\" wants a whole number from 1 to 9, not the text \"1\""},
        {R"("level": 0, "seed": "3", "content": "c")", "\"level\" wants a whole number from 1 to 9, not 0"},
        {R"("level": 1.5, "seed": "3", "content": "c")", "\"level\" wants a whole number"},
        {R"("seed": "3", "content": "c")", "\"level\" wants a whole number from 1 to 9 and is missing"},
        {R"("level": 1, "seed": "-5", "content": "c")", "\"seed\" wants a text of digits"},
        {R"("level": 1, "seed": "1e3", "content": "c")", "\"seed\" wants"},
        {R"("level": 1, "seed": "99999999999999999999999", "content": "c")", "\"seed\" wants"},
        {R"("level": 1, "seed": 3, "content": "c")", "\"seed\" wants"},
        {R"("level": 1, "seed": "3", "content": 5)", "\"content\" wants the game data's version as a text"},
        {R"("level": 1, "seed": "3")", "\"content\" wants"},
        {R"("level": 1, "seed": "3", "content": "c", "dt": 1e-30)", "\"dt\" wants a number from 0.001 to 0.1"},
        {R"("level": 1, "seed": "3", "content": "c", "difficulty": 9)", "\"difficulty\" wants a whole number from 1 to 3"},
        {R"("level": 1, "seed": "3", "content": "c", "format": 1)", "the replay has format 1; this game plays format 2"},
        {R"("level": 1, "seed": "3", "content": "c", "squad": [{"kind": 2, "name": "Castle", "research": 0, "remain": 1}])",
         "squad entry 0 names \"Castle\", which the game does not have"},
        {R"("level": 1, "seed": "3", "content": "c", "commands": [{"frame": 2, "skill": "Meteor", "x": 1}])",
         "command 0 \"skill\" wants a point"},
        {R"("level": 1, "seed": "3", "content": "c", "commands": [{"frame": 2, "pause": 2}])", "\"pause\" wants 1 (paused) or 0"},
        {R"("level": 1, "seed": "3", "content": "c", "commands": [{"frame": 2, "sell": 1, "call": 0}])", "names two commands"},
    };
    BattleRunner::Setup s;
    std::string expected;
    for (const auto& c : replays) {
        // A field given twice: the case's own value comes last and wins.
        const std::string path = writeFile("bad.json", "{" + base + ", " + c.fields + "}");
        error.clear();
        EXPECT_FALSE(BattleRunner::readReplay(path, s, expected, error)) << c.fields;
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the file's path.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.fields << " -> " << error;
    }
    EXPECT_FALSE(BattleRunner::readReplay("/nonexistent/replay.json", s, expected, error));
    EXPECT_NE(error.find("/nonexistent/replay.json cannot be read (no such file)"), std::string::npos) << error;
    // Every field here is well formed, so reading succeeds; that the content differs from the
    // loaded game data comes out only when the battle is run.
    const std::string other = writeFile("other.json", "{" + base + R"(, "level": 1, "seed": "3", "content": "0000"})");
    ASSERT_TRUE(BattleRunner::readReplay(other, s, expected, error)) << error;
    BattleRunner runner;
    BattleRunner::Outcome o = runner.run(s);
    EXPECT_FALSE(o.ran);
    EXPECT_NE(o.error.find("other game data"), std::string::npos) << o.error;
    // A setup made in code never passes through readReplay, so the runner itself has to refuse a
    // level that does not exist.
    EXPECT_FALSE(runner.run(quick(99, 1)).ran);
}

TEST(BattleRunner, ALosableLevelIsLostAndTheResultComesOnce) {
    auto* files = engine::FileUtils::getInstance();
    // The search paths belong to the shared FileUtils, so they are copied before the pack is added
    // and can be put back whole.
    const std::vector<std::string> paths = files->getSearchPaths();
    files->addSearchPath(testPack(), true);
    BattleRunner runner;
    BattleRunner::Setup s = quick(1, 5);  // the pack's losable level comes first
    s.builtInPlan = true;
    BattleRunner::Outcome o = runner.run(s);
    // Restored before the first ASSERT, which leaves the test at once when it fails and would hand
    // the pack's levels on to later tests.
    files->setSearchPaths(paths);
    ASSERT_TRUE(o.ran) << o.error;
    EXPECT_FALSE(o.won);
    EXPECT_EQ(o.stars, 0);
    // With 12 kills, for example, the battle has to pay exactly 12 coins.
    EXPECT_EQ(o.coins, o.kills) << "a lost battle pays a coin a kill and no win bonus";
    EXPECT_TRUE(o.error.empty()) << o.error;
}
