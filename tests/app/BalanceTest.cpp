// The balance sweep's workers (their failures become rows, never gaps), its result lines, the
// curve rules, and the demo levels' tuning played for real on a few seeds.
#include <gtest/gtest.h>

#include <iostream>

#include <string>
#include <vector>

#include "app/BalanceReport.h"
#include "app/BalanceSweep.h"

namespace {
BalanceSweep::Job job(int level, int difficulty, const std::string& plan, uint64_t seed) { return {level, difficulty, plan, seed}; }

// Builds a finished battle by hand for the report tests. The seed is fixed at 1, so each level,
// difficulty and plan has one battle in these lists.
BalanceSweep::Result result(int level, int difficulty, const std::string& plan, bool won, float home) {
    BalanceSweep::Result r;
    r.job = job(level, difficulty, plan, 1);
    r.status = BalanceSweep::kDone;
    r.won = won;
    // A lost battle has no home left, so a health passed along with won = false is dropped.
    r.homeHealth = won ? home : 0;
    return r;
}

// Looks for text anywhere inside a line, so a test can name the part it cares about and leave the
// rest of the wording free.
bool mentions(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}
}  // namespace

// Runs real shell processes as workers that die by a signal, overrun the time limit, exit with a
// code, or print a cut-off result line. In each case both battles must come back with the matching
// status and an error that says what happened.
TEST(BalanceSweep, EveryBrokenWorkerGivesItsBattleAFailedRow) {
    struct Case {
        const char* script;
        BalanceSweep::Status status;
        const char* error;
    } cases[] = {
        {"kill -SEGV $$", BalanceSweep::kCrashed, "signal 11"},
        {"sleep 30", BalanceSweep::kTimedOut, "limit of 1 s"},
        {"echo the level list is gone; exit 2", BalanceSweep::kFailed, "exit 2): the level list is gone"},
        {"echo 'result: {\"level\": 1'", BalanceSweep::kFailed, "no result"},
    };
    for (const Case& c : cases) {
        BalanceSweep::Options options;
        // The shell takes the word after the script as its $0, so anything appended to this
        // command reaches the script as positional parameters and is ignored. In the first script
        // $$ is the shell's own process id, so the worker itself dies of signal 11.
        options.worker = {"/bin/sh", "-c", c.script, "worker"};
        options.jobs = 2;
        // One second is far below the 30 the sleeping worker wants, which forces the time-out
        // without making the test slow.
        options.timeLimit = 1;
        const std::vector<BalanceSweep::Job> jobs{job(2, 3, "greedy", 41), job(4, 1, "none", 42)};
        size_t reported = 0;
        // The callback runs as battles complete; its last call must report 2 of 2 even though both
        // workers failed.
        const auto results = BalanceSweep::run(jobs, options, [&](size_t done, size_t total, const BalanceSweep::Result&) {
            reported = done;
            EXPECT_EQ(total, 2u);
        });
        ASSERT_EQ(results.size(), 2u) << c.script;
        EXPECT_EQ(reported, 2u);
        // Results stand in the order of the jobs, not in the order the two parallel workers ended,
        // so index i can be compared directly.
        for (size_t i = 0; i < jobs.size(); ++i) {
            EXPECT_EQ(results[i].status, c.status) << c.script;
            EXPECT_EQ(results[i].job.seed, jobs[i].seed);
            EXPECT_NE(results[i].error.find(c.error), std::string::npos) << c.script << ": " << results[i].error;
        }
        const auto failures = BalanceReport(results).failures();
        ASSERT_EQ(failures.size(), 2u);
        // A failure line carries the command that replays the battle, with level, difficulty, plan
        // and seed taken from the job.
        EXPECT_TRUE(mentions(failures, "brennvale battle --level 2 --difficulty 3 --defence greedy --seed 41")) << failures[0];
    }
}

TEST(BalanceSweep, ResultLinesRoundTripAndRefuseDamage) {
    BalanceSweep::Result r;
    // The seed is the largest 64-bit value. A double cannot hold it exactly, so reading it back as
    // a floating-point number would change it.
    r.job = job(7, 2, "greedy", 18446744073709551615ull);
    r.status = BalanceSweep::kUndecided;
    // The quotes inside the error check that the line escapes text on writing and restores it on
    // reading.
    r.error = "not decided \"soon\"";
    r.won = true;
    r.stars = 2;
    r.homeHealth = 0.25f;
    r.coinsEarned = 310;
    r.coinsSpent = 420;
    r.wavesReached = 4;
    r.waveTotal = 5;
    r.towerKills = {{"Archer Tower", 12}, {"Barracks", 3}};
    BalanceSweep::Result back;
    std::string error;
    ASSERT_TRUE(BalanceSweep::parseResultLine(BalanceSweep::resultLine(r), back, error)) << error;
    EXPECT_EQ(back.job.seed, r.job.seed);
    EXPECT_EQ(back.job.plan, "greedy");
    EXPECT_EQ(back.status, BalanceSweep::kUndecided);
    EXPECT_EQ(back.error, r.error);
    EXPECT_FLOAT_EQ(back.homeHealth, 0.25f);
    EXPECT_EQ(back.towerKills, r.towerKills);
    // In turn: an object without its fields, JSON that is not an object, a line with another
    // prefix, and a difficulty of 9 with the remaining fields absent.
    for (const char* bad : {"result: {}", "result: [1]", "hash: 12", "result: {\"level\": 1, \"difficulty\": 9}"})
        EXPECT_FALSE(BalanceSweep::parseResultLine(bad, back, error)) << bad;
}

// Starts from a table without faults, then spoils one cell or one level at a time and expects the
// message for exactly that place.
TEST(BalanceReport, CurveRulesNameTheCellThatBreaksThem) {
    std::vector<BalanceSweep::Result> good;
    for (int level = 1; level <= 3; ++level)
        for (int d = 1; d <= 3; ++d) {
            // The scripted plan wins when d <= 4 - level: three difficulties on level 1, two on
            // level 2, one on level 3. Home health falls with both numbers, for example 0.7 at
            // level 1, difficulty 1 and 0.4 at level 2, difficulty 2.
            good.push_back(result(level, d, "scripted", d <= 4 - level, 1.0f - 0.2f * level - 0.1f * d));
            good.push_back(result(level, d, "none", false, 0));
        }
    EXPECT_TRUE(BalanceReport(good).curveFaults().empty());

    struct Case {
        int level, difficulty;
        std::string plan;
        bool won;
        float home;
        const char* fault;
    } cases[] = {
        {1, 1, "scripted", false, 0, "level 1, difficulty 1, scripted: the easiest difficulty is not always won"},
        {2, 3, "scripted", true, 0.9f, "level 2, difficulty 3, scripted: the defence does better than at difficulty 2"},
        {3, 2, "none", true, 0.1f, "level 3, difficulty 2, none: won without a defence"},
        {3, 0, "scripted", true, 1.0f, "level 3 is easier than level 2"},  // 0: every difficulty
    };
    // Each case works on a new copy of the good table, so faults do not add up. The second one
    // gives level 2 a win with 0.9 at difficulty 3, against 0.4 at difficulty 2; the last one
    // turns all three difficulties of level 3 into full-health wins.
    for (const Case& c : cases) {
        auto results = good;
        for (auto& r : results)
            if (r.job.level == c.level && (r.job.difficulty == c.difficulty || c.difficulty == 0) && r.job.plan == c.plan)
                r = result(c.level, r.job.difficulty, c.plan, c.won, c.home);
        const auto faults = BalanceReport(results).curveFaults();
        EXPECT_TRUE(mentions(faults, c.fault)) << c.fault << (faults.empty() ? "" : "; first: " + faults[0]);
    }
    auto crashed = good;
    // Entry 0 is the scripted battle of level 1, difficulty 1. A battle without a result is a
    // fault in itself, so a crash cannot pass for a good curve.
    crashed[0].status = BalanceSweep::kCrashed;
    EXPECT_TRUE(mentions(BalanceReport(crashed).curveFaults(), "1 battles without a result"));
}

#ifdef BV_BRENNVALE_EXE
// The demo levels on four seeds, as the designers' sweep judges them on twenty: the scripted
// defence wins every level at the easiest difficulty, a harder difficulty never helps it, nobody
// wins without a defence, and no level is easier than the one before.
TEST(BalanceTuning, DemoLevelsHoldTheCurve) {
    BalanceSweep::Options options;
    options.worker = {BV_BRENNVALE_EXE, "balance", "--worker"};
    options.jobs = 8;
    auto jobs = BalanceSweep::jobsFor({1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3}, {"scripted"}, 4, 1);
    // The undefended runs need fewer battles than the scripted ones: difficulties 1 and 3 on a
    // single seed, added to the same sweep.
    for (const auto& j : BalanceSweep::jobsFor({1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 3}, {"none"}, 1, 1)) jobs.push_back(j);
    const BalanceReport report(BalanceSweep::run(jobs, options));
    for (const std::string& f : report.curveFaults()) ADD_FAILURE() << f;
    // The whole table is printed just when a fault was added above, to show the neighbours of the
    // faulty cell.
    if (HasFailure()) std::cout << report.table();
}
#endif
