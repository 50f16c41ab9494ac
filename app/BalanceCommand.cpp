// `brennvale balance`: every level (or those named) at every difficulty with several defences
// over N seeds, in worker processes on all cores; the table, a CSV of every battle and a chart.
// `balance --worker` is one battle of it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/BalancePlan.h"
#include "app/BalanceReport.h"
#include "app/BalanceSweep.h"
#include "app/BattleRunner.h"
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "core/Obj.h"
#include "platform/engine/io/FileUtils.h"

namespace {
// Runs a balance sweep in two roles. The controlling process reads the lists of levels,
// difficulties and plans, bounds the number of battles, makes the output folder, has BalanceSweep
// run the jobs and turns the results into a BalanceReport, which it prints and writes out. Started
// with --worker, the same command plays one battle and prints one result line instead. Both roles
// call prepareGame before their options are declared, because the allowed level range comes from
// the loaded level list.
constexpr int kMaxSeeds = 1000;
// Bounds the whole product, which the seed limit alone does not: with 3 difficulties, 3 plans and
// 1000 seeds a level costs 9000 battles, so 22 levels (198000) fit and 23 (207000) do not.
constexpr long long kMaxBattles = 200000;

// "1,3-5": whole numbers from lo to hi, in order, each once.
bool readList(const std::string& text, int lo, int hi, std::vector<int>& out, std::string& why) {
    out.clear();
    size_t at = 0;
    // With <= a trailing comma or an empty text still yields one empty item, which goes to
    // readWhole like any other instead of being skipped silently.
    while (at <= text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(at, end - at);
        // The search starts at the second character, so a leading minus is not taken for a range:
        // "3-5" splits at 1, while "-3" goes to readWhole whole.
        const size_t dash = item.find('-', 1);
        long long a = 0, b = 0;
        // Without a dash, substr(0, npos) is the entire item and the upper end is not read at all.
        // On failure out may already hold earlier items, so callers must not use it.
        if (!CommandLine::readWhole(item.substr(0, dash), lo, hi, a, why) ||
            (dash != std::string::npos && !CommandLine::readWhole(item.substr(dash + 1), lo, hi, b, why)))
            return false;
        // A single number is a range of one: "4" runs the loop below from 4 to 4.
        if (dash == std::string::npos) b = a;
        if (b < a) {
            why = "'" + item + "' is a range that runs backwards";
            return false;
        }
        // Overlaps are dropped as they come: "1-3,2-4" gives 1, 2, 3, 4.
        for (long long v = a; v <= b; ++v)
            if (std::find(out.begin(), out.end(), static_cast<int>(v)) == out.end()) out.push_back(static_cast<int>(v));
        // After the last item end is text.size(), so this steps one past it and ends the loop.
        at = end + 1;
    }
    // The order typed does not matter: "5,1-3" comes out as 1, 2, 3, 5.
    std::sort(out.begin(), out.end());
    return true;
}

// Splits at commas like readList but keeps the order given; a repeated name counts once, at its
// first place. Names must match exactly, so the space in "scripted, none" makes " none" unknown.
// On failure why lists the known plans and out may be partly filled.
bool readPlans(const std::string& text, std::vector<std::string>& out, std::string& why) {
    out.clear();
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string name = text.substr(at, end - at);
        if (!balanceplan::known(name)) {
            std::string all;
            for (const auto& n : balanceplan::names()) all += (all.empty() ? "" : ", ") + n;
            why = "there is no plan '" + name + "' (plans: " + all + ")";
            return false;
        }
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
        at = end + 1;
    }
    return true;
}

// Replaces the file's contents. Binary mode keeps the PNG's bytes unchanged, and the explicit
// flush brings out errors, such as a full disk, that buffering would hide until the destructor. A
// failed open also ends as false, since the stream stays in its failed state.
bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    return static_cast<bool>(f.flush());
}

// An existing folder is reused and its contents are left alone; an existing path of another kind
// is refused. mkdir makes one level only, so the parent must exist: the output folder has to be
// made before its replays folder.
bool makeFolder(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    return mkdir(path.c_str(), 0755) == 0;
}

// --- the worker: one battle, one result line ---

int worker(int argc, char** argv) {
    BattleRunner::Setup setup;
    BalanceSweep::Job job;
    unsigned long long seed = 1;
    std::string replayOut, error;
    // Must come before the options, because levelCount below sets the range of --level.
    if (!BattleRunner::prepareGame(error)) {
        std::printf("balance worker: %s\n", error.c_str());
        return 2;
    }
    // Keeps the range 1 to levels valid even when the level list gives no count.
    const int levels = std::max(1, BattleRunner::levelCount());
    CommandLine line("balance --worker", "balance --worker [options]", "One battle of a balance sweep; prints its result line.");
    line.whole("--level", job.level, 1, levels, "the level");
    line.whole("--difficulty", job.difficulty, 1, 3, "1 to 3");
    line.text("--plan", job.plan, "the defence");
    line.whole64("--seed", seed, "the battle's random seed");
    line.whole("--frames", setup.maxFrames, 1, 10000000, "battle frames before the battle counts as never ending");
    line.text("--replay-out", replayOut, "write the battle's replay to this file");
    // Parsing starts at 3, past the program name, "balance" and "--worker".
    const CommandLine::Result parsed = line.parse(argc, argv, 3);
    if (parsed != CommandLine::kRun) return line.finish(parsed);
    if (!balanceplan::known(job.plan)) {
        std::printf("balance worker: there is no plan '%s'\n", job.plan.c_str());
        return 2;
    }
    job.seed = seed;
    setup.level = job.level;
    setup.difficulty = job.difficulty;
    setup.seed = seed;
    setup.defence = balanceplan::make(job.plan);
    BattleRunner runner;
    const BattleRunner::Outcome o = runner.run(setup);
    BalanceSweep::Result r;
    r.job = job;
    // Three outcomes: a battle that did not run is failed, one that ran but carries an error is
    // undecided, and one that ran without an error is done. The report averages only the done
    // ones.
    r.status = !o.ran ? BalanceSweep::kFailed : o.error.empty() ? BalanceSweep::kDone : BalanceSweep::kUndecided;
    r.error = o.error;
    r.won = o.won;
    r.stars = o.stars;
    r.homeHealth = o.homeHealth;
    r.coinsStart = o.coinsStart;
    r.coinsEarned = o.coinsEarned;
    r.coinsSpent = o.coinsSpent;
    r.wavesReached = o.wavesReached;
    r.waveTotal = o.waveTotal;
    r.kills = o.kills;
    // Frames become seconds at 60 a second: 5400 frames are 90 seconds of battle time.
    r.battleSeconds = o.battleFrames / 60.0;
    r.hash = BattleRunner::hex(o.hash);
    {
        // Kills by tower kind, from the battle record's "building" entries.
        Obj record(Obj::Map);
        record.loadFrom(o.record.data(), static_cast<int>(o.record.size()));
        // A record without a "building" map leaves towerKills empty, and entries that are not maps
        // are passed over.
        if (const Obj* buildings = record.at("building"))
            for (const auto& kv : buildings->getMap())
                if (kv.second && kv.second->is(Obj::Map)) r.towerKills[kv.first] = kv.second->getInt("kill", 0);
    }
    // The replay is written only when one was asked for and the battle ran. A failed write
    // overrides the status, so even a won battle then counts as having no result.
    if (o.ran && !replayOut.empty() &&
        !engine::FileUtils::getInstance()->writeStringToFile(BattleRunner::replayJson(setup, o), replayOut)) {
        r.status = BalanceSweep::kFailed;
        r.error = "the replay cannot be written to " + replayOut;
    }
    std::printf("%s\n", BalanceSweep::resultLine(r).c_str());
    std::fflush(stdout);
    // 0 even for a failed or undecided battle: the status travels in the printed line, and 2 above
    // means that no result line was made.
    return 0;
}

// Progress on a terminal as a bar redrawn in place, otherwise a plain line every tenth.
class ProgressBar {
public:
    // Looks at descriptor 2 because the progress goes to stderr; stdout can be redirected for the
    // table without losing the bar.
    explicit ProgressBar(bool quiet) : quiet_(quiet), tty_(isatty(2) != 0), began_(std::chrono::steady_clock::now()) {}
    // Takes the number of battles finished so far, the total and the latest result. The plain
    // branch subtracts 1 from the unsigned done, so done has to start at 1.
    void operator()(size_t done, size_t total, const BalanceSweep::Result& last) {
        // Quiet drops the trouble lines as well; those battles are still listed on stdout after
        // the sweep, from the report's failures.
        if (quiet_) return;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
        // A battle without a result is named at once. On a terminal the bar is erased first
        // (carriage return, then clear to the end of the line), or the message would be written
        // over it.
        if (last.status != BalanceSweep::kDone) {
            if (tty_) std::fprintf(stderr, "\r\033[K");
            std::fprintf(stderr, "balance: level %d, difficulty %d, %s, seed %llu %s: %s\n", last.job.level, last.job.difficulty,
                         last.job.plan.c_str(), static_cast<unsigned long long>(last.job.seed),
                         BalanceSweep::statusName(last.status), last.error.c_str());
        }
        if (tty_) {
            // Integer division rounds down, so the bar is full only at the end: 50 of 200 battles
            // fill 10 of the 40 places.
            const int width = 40, filled = static_cast<int>(width * done / std::max<size_t>(1, total));
            // Assumes the rest goes at the average pace so far: 50 of 200 battles in 30 s leave
            // 150 at 0.6 s each, about 90 s.
            const double eta = done ? elapsed / done * (total - done) : 0;
            std::fprintf(stderr, "\r[%s%s] %zu/%zu battles, %.0f s, about %.0f s left ", std::string(filled, '#').c_str(),
                         std::string(width - filled, '.').c_str(), done, total, elapsed, eta);
            // Leaves the finished bar on its own line, so that what is printed next does not
            // overwrite it.
            if (done == total) std::fprintf(stderr, "\n");
        } else if (done * 10 / total != (done - 1) * 10 / total || done == total) {
            // Printed when the count enters a new tenth: of 250 battles, the 25th moves done * 10
            // / total from 0 to 1 and prints, the 26th does not. The last battle prints too,
            // whatever the total.
            std::fprintf(stderr, "balance: %zu/%zu battles, %.1f s\n", done, total, elapsed);
        }
        std::fflush(stderr);
    }

private:
    bool quiet_, tty_;
    // Set at construction and the base of the elapsed and remaining times, so the bar should be
    // made just before the sweep starts.
    std::chrono::steady_clock::time_point began_;
};
}  // namespace

// Controls a sweep from options to report. It returns 2 when the sweep cannot be set up or its
// results cannot be written, 1 when a battle has no result or a requested curve check fails, and
// otherwise 0.
int commands::balance(int argc, char** argv) {
    // Decided before anything else, since the worker has its own options; --worker counts only as
    // the first word after "balance".
    if (argc > 2 && std::string(argv[2]) == "--worker") return worker(argc, argv);
    std::string error;
    if (!BattleRunner::prepareGame(error)) {
        std::fprintf(stderr, "balance: %s\n", error.c_str());
        return 2;
    }
    const int levelCount = BattleRunner::levelCount();
    if (levelCount < 1) {
        std::fprintf(stderr, "balance: the level list cannot be read\n");
        return 2;
    }
    std::string levelText = "1-" + std::to_string(levelCount), difficultyText = "1-3", planText = "scripted,none,greedy";
    std::string out = "balance-out";
    int seeds = 5, jobs = 0, timeLimit = 60, minutes = 20;
    unsigned long long firstSeed = 1;
    bool replays = false, check = false, quiet = false;
    // hardware_concurrency may return 0 when the number is unknown, hence the floor of one worker.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    CommandLine line("balance", "balance [options]",
                     "Plays every level (or those named) at every difficulty with each plan over N seeds, each battle in a\n"
                     "worker process, as many at once as there are cores, and writes the table (level x difficulty x\n"
                     "plan: win rate, stars, the Town Center's health left, coins earned and spent, waves reached, battle\n"
                     "time, kills by tower kind) to the terminal and table.csv, every battle to battles.csv with the\n"
                     "command that plays it again, and the chart to chart.svg and chart.png, in the output folder.\n"
                     "Plans: scripted (the scripted defence, every command kind), none (the first wave called, nothing\n"
                     "built), greedy (the cheapest tower on every free spot, then upgrades). A battle that crashes, is\n"
                     "not decided in its battle time or passes the time limit is reported with its seed; the sweep goes\n"
                     "on. Exit 1 when a battle has no result or (with --check) the demo curve does not hold.");
    line.text("--levels", levelText, "levels, as 1,3-5 (all: 1-" + std::to_string(levelCount) + ")");
    line.text("--difficulties", difficultyText, "difficulties, as 1-3 (1-3)");
    line.text("--plans", planText, "plans, as scripted,none (scripted,none,greedy)");
    line.whole("--seeds", seeds, 1, kMaxSeeds, "seeds per level, difficulty and plan, 1 to " + std::to_string(kMaxSeeds) + " (5)");
    line.whole64("--first-seed", firstSeed, "the first seed; the others follow it (1)");
    line.whole("--jobs", jobs, 0, 1024, "battles at once, 0 for one per core (0: " + std::to_string(cores) + " here)");
    line.text("--out", out, "the output folder (balance-out)");
    line.whole("--time-limit", timeLimit, 1, 3600, "wall seconds a battle may take before its worker is stopped (60)");
    line.whole("--battle-minutes", minutes, 1, 600, "battle minutes before a battle counts as never ending (20)");
    line.flag("--replays", replays, "also write every battle's replay into replays/ in the output folder");
    line.flag("--check", check, "judge the demo curve (exit 1 when it does not hold)");
    line.flag("--quiet", quiet, "no progress");
    const CommandLine::Result parsed = line.parse(argc, argv, 2);
    if (parsed != CommandLine::kRun) return line.finish(parsed);

    std::vector<int> levels, difficulties;
    std::vector<std::string> plans;
    std::string why;
    if (!readList(levelText, 1, levelCount, levels, why)) {
        std::fprintf(stderr, "balance: --levels %s\n", why.c_str());
        return 2;
    }
    if (!readList(difficultyText, 1, 3, difficulties, why)) {
        std::fprintf(stderr, "balance: --difficulties %s\n", why.c_str());
        return 2;
    }
    if (!readPlans(planText, plans, why)) {
        std::fprintf(stderr, "balance: --plans: %s\n", why.c_str());
        return 2;
    }
    // The lists are free of duplicates by now, so the product is the exact number of battles: 10
    // levels, 3 difficulties, 3 plans and 5 seeds make 450.
    const long long total = static_cast<long long>(levels.size()) * difficulties.size() * plans.size() * seeds;
    if (total > kMaxBattles) {
        std::fprintf(stderr, "balance: %lld battles asked for, at most %lld in one sweep\n", total, kMaxBattles);
        return 2;
    }
    // Keeps firstSeed + seeds from wrapping round to small numbers: with 5 seeds the highest first
    // seed accepted is UINT64_MAX - 5.
    if (firstSeed > UINT64_MAX - static_cast<unsigned long long>(seeds)) {
        std::fprintf(stderr, "balance: --first-seed leaves no room for %d seeds\n", seeds);
        return 2;
    }
    const std::string replayDir = replays ? out + "/replays" : "";
    // The output folder comes first because the replays folder lies inside it.
    if (!makeFolder(out) || (replays && !makeFolder(replayDir))) {
        std::fprintf(stderr, "balance: the output folder %s cannot be made\n", out.c_str());
        return 2;
    }

    BalanceSweep::Options options;
    options.jobs = jobs > 0 ? jobs : cores;
    options.timeLimit = timeLimit;
    // Minutes to frames, at 60 seconds a minute and 60 frames a second: 20 minutes are 72000
    // frames. The longest, 600 minutes, gives 2160000, within the range the worker's --frames
    // accepts.
    options.battleFrames = minutes * 60 * 60;
    options.replayDir = replayDir;
    const auto began = std::chrono::steady_clock::now();
    ProgressBar bar(quiet);
    const auto results = BalanceSweep::run(BalanceSweep::jobsFor(levels, difficulties, plans, seeds, firstSeed), options,
                                           [&bar](size_t done, size_t all, const BalanceSweep::Result& r) { bar(done, all, r); });
    // Measured before the report is built, so the printed time covers the battles and not the
    // tables or the chart.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const BalanceReport report(results);

    std::printf("%s", report.table().c_str());
    std::printf("battles: %lld in %.1f s on %d workers\n", total, wall, options.jobs);
    // The && chain stops at the first file that cannot be written; the later ones are then not
    // attempted.
    bool ok = writeFile(out + "/battles.csv", report.battlesCsv()) && writeFile(out + "/table.csv", report.cellsCsv()) &&
              writeFile(out + "/chart.svg", report.chartSvg());
    std::vector<unsigned char> png;
    std::string pngError;
    // A chart that does not render only prints its reason and leaves ok true, while a PNG that
    // renders but cannot be written counts as a failed write.
    if (ok && report.chartPng(png, pngError))
        ok = writeFile(out + "/chart.png", std::string(png.begin(), png.end()));
    else if (ok)
        std::fprintf(stderr, "balance: the chart does not render: %s\n", pngError.c_str());
    if (!ok) {
        std::fprintf(stderr, "balance: the results cannot be written to %s\n", out.c_str());
        return 2;
    }
    // The temporary string behind the last c_str() lives until the whole printf call ends, so the
    // pointer stays valid while it is used.
    std::printf("written: %s/table.csv, %s/battles.csv (each battle's rerun command), %s/chart.svg, %s/chart.png%s\n",
                out.c_str(), out.c_str(), out.c_str(), out.c_str(), replays ? (", " + replayDir + "/").c_str() : "");
    const auto failures = report.failures();
    for (const std::string& f : failures) std::printf("no result: %s\n", f.c_str());
    int status = failures.empty() ? 0 : 1;
    // The check can raise the status to 1 but does not clear a 1 already set by battles without a
    // result.
    if (check) {
        const auto faults = report.curveFaults();
        for (const std::string& f : faults) std::printf("curve: %s\n", f.c_str());
        if (faults.empty()) std::printf("curve: holds\n");
        else status = 1;
    }
    return status;
}
