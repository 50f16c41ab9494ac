#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// One balance sweep: battles (level x difficulty x plan x seed) played in worker processes, as
// many at once as asked (the battle's singletons allow one battle per process), each with a wall
// clock limit. A worker is this program's `balance --worker` (or any program given), which plays
// one battle and prints one "result:" line. A worker that crashes, hangs past the limit or
// prints no result gives its battle a failed result with the reason: the sweep goes on and
// every battle asked for has a row. Main thread.
class BalanceSweep {
public:
    struct Job {
        int level = 1, difficulty = 1;
        std::string plan = "scripted";
        uint64_t seed = 1;
    };
    enum Status { kDone, kUndecided, kTimedOut, kCrashed, kFailed };
    struct Result {
        Job job;
        Status status = kFailed;
        std::string error;  // why it is not kDone
        bool won = false;
        int stars = 0;
        float homeHealth = 0;  // share of the Town Center's hit points left
        int coinsStart = 0, coinsEarned = 0, coinsSpent = 0;
        int wavesReached = 0, waveTotal = 0;
        int kills = 0;
        double battleSeconds = 0;  // battle time
        double wallSeconds = 0;    // the worker's whole run
        std::map<std::string, int> towerKills;  // by tower kind (soldiers count for their barracks)
        std::string hash;
    };
    struct Options {
        std::vector<std::string> worker;  // argv before the job's options; empty: this program's balance --worker
        int jobs = 1;
        double timeLimit = 60;       // wall seconds per battle
        int battleFrames = 72000;    // battle frames before a battle counts as never ending
        std::string replayDir;       // when set, each worker writes its battle's replay there
    };
    using Progress = std::function<void(size_t done, size_t total, const Result& last)>;

    // Every combination, levels outermost, seeds firstSeed..firstSeed+seeds-1 innermost.
    static std::vector<Job> jobsFor(const std::vector<int>& levels, const std::vector<int>& difficulties,
                                    const std::vector<std::string>& plans, int seeds, uint64_t firstSeed);
    // Results in the order of `jobs`.
    static std::vector<Result> run(const std::vector<Job>& jobs, const Options& options, const Progress& progress = {});

    // The worker's options for a job, and the line it prints.
    static std::vector<std::string> workerArgs(const Job& job);
    static std::string resultLine(const Result& result);
    static bool parseResultLine(const std::string& line, Result& result, std::string& error);
    // The command that plays the battle again as the sweep did, and the replay file's name.
    static std::string rerunCommand(const Job& job);
    static std::string replayName(const Job& job);
    static const char* statusName(Status status);
};
