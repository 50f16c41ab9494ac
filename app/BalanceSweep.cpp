// The balance sweep: [jobs] the battles asked for, [line] the worker's result line, [run] the
// worker processes with their limits.
#include "app/BalanceSweep.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <deque>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

// Plays battles in child processes and gathers one result per job. run() turns each job into a
// command line, starts it through spawn(), and collects its output over a pipe until end of file.
// finish() then combines that output with the exit status into a Result. The worker's side of the
// exchange is resultLine(), read back here by parseResultLine(), so the two must agree on keys and
// ranges. A single thread drives it all: poll() waits on the pipes, and results are stored by job
// index, so finishing order does not matter.
extern char** environ;

// --- [jobs] ---

std::vector<BalanceSweep::Job> BalanceSweep::jobsFor(const std::vector<int>& levels, const std::vector<int>& difficulties,
                                                     const std::vector<std::string>& plans, int seeds, uint64_t firstSeed) {
    // Levels {1, 2}, one difficulty, one plan, 2 seeds and firstSeed 5 give (1, 5), (1, 6), (2,
    // 5), (2, 6) as level and seed. An empty list or a seed count of zero gives no jobs.
    std::vector<Job> jobs;
    for (int level : levels)
        for (int difficulty : difficulties)
            for (const std::string& plan : plans)
                for (int i = 0; i < seeds; ++i) jobs.push_back({level, difficulty, plan, firstSeed + static_cast<uint64_t>(i)});
    return jobs;
}

// Strictly option and value in turn: rerunCommand() walks this list in steps of two, so an option
// without a value would shift its pairs.
std::vector<std::string> BalanceSweep::workerArgs(const Job& job) {
    return {"--level", std::to_string(job.level), "--difficulty", std::to_string(job.difficulty),
            "--plan",  job.plan,                  "--seed",       std::to_string(job.seed)};
}

// Built from workerArgs() so that both name the same battle. Level 2, difficulty 1, scripted, seed
// 7 gives "brennvale battle --level 2 --difficulty 1 --seed 7"; another plan is added as
// --defence.
std::string BalanceSweep::rerunCommand(const Job& job) {
    std::string line = "brennvale battle";
    const auto args = workerArgs(job);
    for (size_t i = 0; i < args.size(); i += 2) {
        if (args[i] == "--plan" && job.plan == "scripted") continue;  // the battle command's default
        line += " " + (args[i] == "--plan" ? std::string("--defence") : args[i]) + " " + args[i + 1];
    }
    return line;
}

// All four job fields are in the name, so the battles of one sweep do not overwrite each other's
// replays: level2-d1-scripted-seed7.json.
std::string BalanceSweep::replayName(const Job& job) {
    return "level" + std::to_string(job.level) + "-d" + std::to_string(job.difficulty) + "-" + job.plan + "-seed" +
           std::to_string(job.seed) + ".json";
}

const char* BalanceSweep::statusName(Status status) {
    switch (status) {
        case kDone: return "done";
        case kUndecided: return "undecided";
        case kTimedOut: return "timed out";
        case kCrashed: return "crashed";
        case kFailed: return "failed";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "failed";
}

// --- [line] ---

namespace {
// finish() spells this prefix out again to find the line, so a change here must be made there too.
constexpr const char* kPrefix = "result: ";
}

// wallSeconds is left out because the parent process measures it in finish().
std::string BalanceSweep::resultLine(const Result& r) {
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> w(text);
    w.StartObject();
    w.Key("level"); w.Int(r.job.level);
    w.Key("difficulty"); w.Int(r.job.difficulty);
    w.Key("plan"); w.String(r.job.plan.c_str());
    w.Key("seed"); w.Uint64(r.job.seed);
    // Sent as its number, 0 for kDone to 4 for kFailed, so the order of the enum is part of the
    // line's format.
    w.Key("status"); w.Int(r.status);
    w.Key("error"); w.String(r.error.c_str());
    w.Key("won"); w.Bool(r.won);
    w.Key("stars"); w.Int(r.stars);
    w.Key("home"); w.Double(r.homeHealth);
    w.Key("coinsStart"); w.Int(r.coinsStart);
    w.Key("earned"); w.Int(r.coinsEarned);
    w.Key("spent"); w.Int(r.coinsSpent);
    w.Key("waves"); w.Int(r.wavesReached);
    w.Key("waveTotal"); w.Int(r.waveTotal);
    w.Key("kills"); w.Int(r.kills);
    w.Key("battleSeconds"); w.Double(r.battleSeconds);
    w.Key("towerKills");
    w.StartObject();
    for (const auto& kv : r.towerKills) {
        w.Key(kv.first.c_str());
        w.Int(kv.second);
    }
    w.EndObject();
    w.Key("hash"); w.String(r.hash.c_str());
    w.EndObject();
    return kPrefix + std::string(text.GetString());
}

bool BalanceSweep::parseResultLine(const std::string& line, Result& r, std::string& error) {
    if (line.compare(0, std::strlen(kPrefix), kPrefix) != 0) {
        error = "not a result line";
        return false;
    }
    rapidjson::Document d;
    d.Parse(line.c_str() + std::strlen(kPrefix));
    if (d.HasParseError() || !d.IsObject()) {
        error = "the result line is not a JSON object";
        return false;
    }
    // The type is tested before GetInt(), which RapidJSON asserts on. Both bounds are inclusive,
    // and out keeps its value when the check fails.
    auto whole = [&](const char* key, int& out, int lo, int hi) {
        if (!d.HasMember(key) || !d[key].IsInt() || d[key].GetInt() < lo || d[key].GetInt() > hi) {
            error = std::string("the result's \"") + key + "\" is missing or out of range";
            return false;
        }
        out = d[key].GetInt();
        return true;
    };
    auto number = [&](const char* key, double& out) {
        if (!d.HasMember(key) || !d[key].IsNumber()) {
            error = std::string("the result's \"") + key + "\" is not a number";
            return false;
        }
        out = d[key].GetDouble();
        return true;
    };
    int status = 0;
    double home = 0;
    // The chain stops at the first bad field, which is the one the error names. Fields before it
    // are already written to r by then, so a caller must not use r after false.
    if (!whole("level", r.job.level, 1, INT_MAX) || !whole("difficulty", r.job.difficulty, 1, 3) ||
        !whole("status", status, kDone, kFailed) || !whole("stars", r.stars, 0, 3) ||
        !whole("coinsStart", r.coinsStart, INT_MIN, INT_MAX) || !whole("earned", r.coinsEarned, 0, INT_MAX) ||
        !whole("spent", r.coinsSpent, 0, INT_MAX) || !whole("waves", r.wavesReached, 0, INT_MAX) ||
        !whole("waveTotal", r.waveTotal, 0, INT_MAX) || !whole("kills", r.kills, 0, INT_MAX) || !number("home", home) ||
        !number("battleSeconds", r.battleSeconds))
        return false;
    if (!d.HasMember("seed") || !d["seed"].IsUint64() || !d.HasMember("plan") || !d["plan"].IsString() ||
        !d.HasMember("won") || !d["won"].IsBool() || !d.HasMember("towerKills") || !d["towerKills"].IsObject()) {
        error = "the result's seed, plan, won or towerKills is missing";
        return false;
    }
    r.job.seed = d["seed"].GetUint64();
    r.job.plan = d["plan"].GetString();
    r.status = static_cast<Status>(status);
    // Error and hash are optional: when missing or not a string they become empty and the line
    // still counts.
    r.error = d.HasMember("error") && d["error"].IsString() ? d["error"].GetString() : "";
    r.won = d["won"].GetBool();
    r.homeHealth = static_cast<float>(home);
    r.hash = d.HasMember("hash") && d["hash"].IsString() ? d["hash"].GetString() : "";
    // Cleared first so that no kills from an earlier use of r remain; entries that are not
    // integers are skipped.
    r.towerKills.clear();
    for (auto it = d["towerKills"].MemberBegin(); it != d["towerKills"].MemberEnd(); ++it)
        if (it->value.IsInt()) r.towerKills[it->name.GetString()] = it->value.GetInt();
    return true;
}

// --- [run] ---

namespace {
using Clock = std::chrono::steady_clock;

std::string selfPath() {
    char path[PATH_MAX];
    // readlink() adds no terminator, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string("brennvale");
}

struct Worker {
    size_t index = 0;  // in the jobs
    pid_t pid = -1;
    int fd = -1;
    std::string output;
    Clock::time_point started;
    bool killed = false;
};

// Starts the worker with its stdout and stderr on a pipe; false with the reason.
bool spawn(const std::vector<std::string>& argv, Worker& w, std::string& error) {
    int fds[2];
    // Close-on-exec keeps this pipe out of workers started later. One that inherited the write end
    // would delay end of file here until it exited itself. The copies made by dup2 for descriptors
    // 1 and 2 do not carry the flag, so the worker keeps those.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("no pipe for a worker: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<char*> args;
    // These pointers borrow from argv, which must stay unchanged until posix_spawn() returns.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Its own process group, so a stopped worker takes its children (which hold the pipe) along.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int rc = posix_spawn(&w.pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read() would never report end of file after the
    // worker exits.
    close(fds[1]);
    // posix_spawn() returns the error number itself, so rc is used and not errno.
    if (rc != 0) {
        close(fds[0]);
        error = "the worker " + argv[0] + " cannot be started: " + std::strerror(rc);
        return false;
    }
    w.fd = fds[0];
    // run() reads each pipe until it is empty; a blocking read would stall there on one quiet
    // worker and hold up the others and their time limits.
    fcntl(w.fd, F_SETFL, fcntl(w.fd, F_GETFL) | O_NONBLOCK);
    w.started = Clock::now();
    return true;
}

// The result from what the worker printed and how it ended.
BalanceSweep::Result finish(const BalanceSweep::Job& job, Worker& w, int status, double timeLimit) {
    BalanceSweep::Result r;
    r.job = job;
    r.wallSeconds = std::chrono::duration<double>(Clock::now() - w.started).count();
    std::string lastLine, parseError;
    bool parsed = false;
    size_t at = 0;
    // The last line counts even without a newline at its end. The last line with text is kept to
    // explain a failure.
    while (at < w.output.size()) {
        size_t end = w.output.find('\n', at);
        if (end == std::string::npos) end = w.output.size();
        const std::string line = w.output.substr(at, end - at);
        if (!line.empty()) lastLine = line;
        // Parsed into a copy that already holds wallSeconds, so a line rejected halfway leaves r
        // untouched.
        BalanceSweep::Result candidate = r;
        if (line.rfind("result: ", 0) == 0) {
            parsed = BalanceSweep::parseResultLine(line, candidate, parseError);
            if (parsed) r = candidate;
        }
        at = end + 1;
    }
    r.job = job;  // what was asked, whatever the worker said
    // Tested first because a killed worker also counts as ended by a signal and would otherwise be
    // reported as crashed. A worker that exits by itself with a parsed result keeps the status it
    // reported, whatever its exit code.
    if (w.killed) {
        r.status = BalanceSweep::kTimedOut;
        r.error = "no result within the limit of " + std::to_string(static_cast<int>(timeLimit)) + " s (worker killed)";
    } else if (WIFSIGNALED(status)) {
        r.status = BalanceSweep::kCrashed;
        r.error = std::string("the worker died of signal ") + std::to_string(WTERMSIG(status)) + " (" +
                  strsignal(WTERMSIG(status)) + ")";
    } else if (!parsed) {
        r.status = BalanceSweep::kFailed;
        r.error = "no result from the worker (exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")" +
                  (lastLine.empty() ? std::string() : ": " + lastLine);
    }
    return r;
}
}  // namespace

std::vector<BalanceSweep::Result> BalanceSweep::run(const std::vector<Job>& jobs, const Options& options, const Progress& progress) {
    std::vector<Result> results(jobs.size());
    std::vector<std::string> prefix = options.worker;
    if (prefix.empty()) prefix = {selfPath(), "balance", "--worker"};
    // At least one: with zero no worker would start and the loop below would never end.
    const int parallel = std::max(1, options.jobs);
    std::deque<size_t> pending;
    for (size_t i = 0; i < jobs.size(); ++i) pending.push_back(i);
    std::vector<Worker> running;
    size_t done = 0;
    // Results land at their job's index while progress is called in finishing order.
    auto complete = [&](size_t index, Result r) {
        results[index] = std::move(r);
        ++done;
        if (progress) progress(done, jobs.size(), results[index]);
    };
    while (!pending.empty() || !running.empty()) {
        while (!pending.empty() && static_cast<int>(running.size()) < parallel) {
            const size_t index = pending.front();
            pending.pop_front();
            std::vector<std::string> argv = prefix;
            for (const std::string& a : workerArgs(jobs[index])) argv.push_back(a);
            argv.push_back("--frames");
            argv.push_back(std::to_string(options.battleFrames));
            if (!options.replayDir.empty()) {
                argv.push_back("--replay-out");
                argv.push_back(options.replayDir + "/" + replayName(jobs[index]));
            }
            Worker w;
            w.index = index;
            std::string error;
            // A failed start still fills its row, with kFailed as the default status, and the loop
            // goes on to the next pending job.
            if (!spawn(argv, w, error)) {
                Result r;
                r.job = jobs[index];
                r.error = error;
                complete(index, r);
                continue;
            }
            running.push_back(std::move(w));
        }
        std::vector<pollfd> fds;
        for (const Worker& w : running) fds.push_back({w.fd, POLLIN, 0});
        // Wakes at least about every 100 ms, so time limits are checked even when no worker
        // prints.
        if (!fds.empty()) poll(fds.data(), fds.size(), 100);
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < running.size();) {
            Worker& w = running[i];
            bool closed = false;
            char buffer[4096];
            for (;;) {
                const ssize_t n = read(w.fd, buffer, sizeof buffer);
                if (n > 0) {
                    // Past 1 MiB the output is still read but dropped, since a full pipe would
                    // block the worker. The size is tested before appending, so the text can
                    // exceed the mark by up to 4095 bytes.
                    if (w.output.size() < (1u << 20)) w.output.append(buffer, static_cast<size_t>(n));
                    continue;
                }
                // Zero means every write end is closed. An empty pipe or an interrupted read just
                // waits for the next pass; other errors end the worker's reading.
                closed = n == 0 || (errno != EAGAIN && errno != EINTR);
                break;
            }
            if (!closed && !w.killed && std::chrono::duration<double>(now - w.started).count() > options.timeLimit) {
                // The negative pid addresses the whole process group, whose id equals the worker's
                // pid because spawn() set the group to 0. The worker stays in the list until its
                // pipe closes, and the flag prevents a second kill.
                kill(-w.pid, SIGKILL);
                w.killed = true;
            }
            if (!closed) {
                ++i;
                continue;
            }
            int status = 0;
            // Collects the exit status so no zombie remains, trying again when a signal interrupts
            // the wait.
            while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
            close(w.fd);
            // Copied because w refers into running and is no longer valid for this worker after
            // the erase.
            const size_t index = w.index;
            Result r = finish(jobs[index], w, status, options.timeLimit);
            // The next worker moves into position i, so i is not advanced.
            running.erase(running.begin() + static_cast<long>(i));
            complete(index, std::move(r));
        }
    }
    return results;
}
