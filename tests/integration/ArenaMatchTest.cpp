// Two game clients meet in the arena of one dev server: each is the brennvale program playing
// `brennvale arena` headless through the game's own screens, in its own process (the game's
// manager, socket and screens are one per process, as on a phone) and with its own writable
// folder (its own device and player). The test is the referee: it reads their steps, makes one
// vanish at a chosen step or restarts the server, and checks every balance and rating against
// the server's store and the rating formula: bets paid or given back exactly once. The server
// verifies each report by playing its replay again, so an honest client's result must pass.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/Obj.h"
#include "platform/engine/io/FileUtils.h"
#include "tests/support/DevServer.h"

namespace {

const std::string kProgram = std::string(BV_ASSETS_DIR) + "/../app/brennvale";
constexpr int kPrice = 100, kTax = 10;
constexpr int kStartElo = 1000;

// The rating change of the server's formula (K = 32).
int eloChange(int mine, int other, bool won) {
    const double expected = 1 / (1 + std::pow(10.0, (other - mine) / 400.0));
    return static_cast<int>(std::lround(32 * ((won ? 1 : 0) - expected)));
}
int winnings(int bet) { return bet - bet * kTax / 100; }

// One `brennvale arena` process and the lines it prints.
class ArenaClient {
public:
    ArenaClient(const std::string& name, const std::string& server, const std::vector<std::string>& args) {
        const std::string home = engine::FileUtils::getInstance()->getWritablePath() + "arena-" + name + "-" + std::to_string(::getpid());
        std::string cmd = "rm -rf '" + home + "' && mkdir -p '" + home + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        int out[2];
        if (::pipe(out) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::setenv("BRENNVALE_WRITABLE_DIR", home.c_str(), 1);
            std::vector<std::string> all = {kProgram, "arena", "--mute", "--server", server};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(kProgram.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        reader = std::thread([this, fd = out[0]] {
            std::string pending;
            char buf[4096];
            for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
                pending.append(buf, size_t(n));
                for (size_t eol; (eol = pending.find('\n')) != std::string::npos; pending.erase(0, eol + 1)) {
                    std::lock_guard<std::mutex> lock(mutex);
                    lines.push_back(pending.substr(0, eol));
                    changed.notify_all();
                }
            }
            ::close(fd);
            std::lock_guard<std::mutex> lock(mutex);
            closed = true;
            changed.notify_all();
        });
    }
    ~ArenaClient() {
        if (pid > 0 && status < 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (reader.joinable()) reader.join();
    }

    // The first line starting with `prefix` (waiting up to `seconds`), "" when none came.
    std::string line(const std::string& prefix, double seconds = 60) {
        std::unique_lock<std::mutex> lock(mutex);
        std::string found;
        changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
            for (auto& l : lines)
                if (l.rfind(prefix, 0) == 0) return found = l, true;
            return closed;
        });
        if (found.empty())
            for (auto& l : lines)
                if (l.rfind(prefix, 0) == 0) found = l;
        return found;
    }
    // The last line starting with `prefix` so far.
    std::string last(const std::string& prefix) {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->rfind(prefix, 0) == 0) return *it;
        return "";
    }
    // The exit code once the program ended (-1 when it did not within `seconds`).
    int exitCode(double seconds = 120) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (status < 0 && std::chrono::steady_clock::now() < end) {
            int st = 0;
            if (::waitpid(pid, &st, WNOHANG) == pid) status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            else std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status;
    }
    std::string all() {
        std::lock_guard<std::mutex> lock(mutex);
        std::string s;
        for (auto& l : lines) s += l + "\n";
        return s;
    }
    int uid() { return number(line("arena: player uid"), R"(uid (\d+))"); }

    static int number(const std::string& text, const char* pattern, int group = 1) {
        std::smatch m;
        return std::regex_search(text, m, std::regex(pattern)) ? std::stoi(m[group]) : -1;
    }

private:
    pid_t pid = -1;
    int status = -1;
    std::thread reader;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    bool closed = false;
};

struct Stored {
    long long gold = -1, gem = -1;
    int elo = -1;
    bool entry = false;  // an arena entry still held
};

class ArenaMatch : public ::testing::Test {
protected:
    static DevServer::Options options() {
        DevServer::Options o;
        o.db = engine::FileUtils::getInstance()->getWritablePath() + "arena-match-" + std::to_string(::getpid()) + ".db";
        std::remove(o.db.c_str());
        o.env = {{"BV_ARENA_BOT_MS", "0"}};  // two real players meet, no bot
        // Every report is played again by the runner as an arena battle before it counts.
        o.extraArgs = {"--verify", "required"};
        return o;
    }
    void SetUp() override {
        if (::access(kProgram.c_str(), X_OK) != 0) GTEST_SKIP() << kProgram << " is not built";
        ASSERT_TRUE(server.ok()) << server.error();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(server.port()); }

    Stored stored(int uid) {
        std::string reply;
        EXPECT_TRUE(server.control(R"({"action":"player","uid":)" + std::to_string(uid) + "}", &reply));
        Obj o;
        Stored s;
        if (!o.loadFrom(reply.data(), int(reply.size()))) return s;
        s.gold = o.getInt64("gold", -1);
        s.gem = o.getInt64("gem", -1);
        s.elo = o.getInt("elo", -1);
        Obj* e = o.at("arenaEntry");
        s.entry = e && e->is(Obj::Map);
        return s;
    }

    // The balances a client printed on a line ("player gold G, gems M").
    static std::pair<long long, long long> printed(const std::string& line) {
        return {ArenaClient::number(line, R"(gold (\d+), gems (\d+))", 1), ArenaClient::number(line, R"(gold (\d+), gems (\d+))", 2)};
    }

    DevServer server{options()};
};

TEST_F(ArenaMatch, TwoClientsMeetBetPlayAndTheWinnerTakesTheBetAsTheServerAndTheFormulaSay) {
    ArenaClient a("a", url(), {"--bet", "10"});
    ArenaClient b("b", url(), {"--bet", "10", "--lose"});
    ASSERT_EQ(a.exitCode(), 0) << a.all();
    ASSERT_EQ(b.exitCode(), 0) << b.all();
    int winners = 0;
    for (ArenaClient* c : {&a, &b}) {
        SCOPED_TRACE(c->all());
        const auto start = printed(c->line("arena: open"));
        const std::string result = c->line("arena: result");
        const bool won = result.rfind("arena: result won", 0) == 0;
        winners += won;
        const Stored s = stored(c->uid());
        // What the client shows is what the server holds, and what the rules give.
        EXPECT_EQ(printed(result), std::make_pair(s.gold, s.gem));
        EXPECT_EQ(s.gold, start.first - kPrice);
        EXPECT_EQ(s.gem, start.second + (won ? winnings(10) : -10));
        const int change = eloChange(kStartElo, kStartElo, won);
        EXPECT_EQ(s.elo, kStartElo + change);
        EXPECT_NE(result.find(std::string(won ? "+ " : "- ") + std::to_string(std::abs(change))), std::string::npos);
        EXPECT_FALSE(s.entry);
        // The arena opened again afterwards shows the same balances.
        EXPECT_EQ(printed(c->last("arena: open")), printed(result));
    }
    EXPECT_EQ(winners, 1);
}

TEST_F(ArenaMatch, APeerGoneAtAnyStepEndsWithEveryBetPaidOrGivenBackOnce) {
    struct Case {
        const char* stopAt;
        bool voided;  // the match cannot be played: both entries come back
    } cases[] = {{"searching", true}, {"opponent", true}, {"battle", false}, {"reported", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        if (std::string(c.stopAt) == "searching") {
            // Alone in the queue, then gone: the entry comes back.
            ArenaClient gone("gone", url(), {"--bet", "20", "--stop-at", "searching"});
            ASSERT_EQ(gone.exitCode(), 3) << gone.all();
            const auto start = printed(gone.line("arena: open"));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const Stored s = stored(gone.uid());
            EXPECT_EQ(std::make_pair(s.gold, s.gem), start) << gone.all();
            EXPECT_FALSE(s.entry);
            continue;
        }
        ArenaClient stays("stays", url(), {"--bet", "20"});
        ArenaClient gone("gone", url(), {"--bet", "20", "--lose", "--stop-at", c.stopAt});
        ASSERT_EQ(gone.exitCode(), 3) << gone.all();
        const int ended = stays.exitCode();
        const std::string story = stays.all() + "---\n" + gone.all();
        const auto startStays = printed(stays.line("arena: open"));
        const auto startGone = printed(gone.line("arena: open"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Stored s = stored(stays.uid()), g = stored(gone.uid());
        EXPECT_FALSE(s.entry || g.entry) << story;
        if (c.voided) {
            EXPECT_EQ(ended, 1) << story;  // no battle
            EXPECT_EQ(std::make_pair(s.gold, s.gem), startStays) << story;
            EXPECT_EQ(std::make_pair(g.gold, g.gem), startGone) << story;
            EXPECT_EQ(printed(stays.line("arena: no battle")), startStays) << story;
            EXPECT_EQ(s.elo, kStartElo);
            continue;
        }
        // Played: one winner, both prices kept, the loser's bet gone, the winner's grown.
        EXPECT_EQ(ended, 0) << story;
        const bool stayerWon = stays.line("arena: result won", 0) != "";
        EXPECT_EQ(s.gold, startStays.first - kPrice) << story;
        EXPECT_EQ(g.gold, startGone.first - kPrice) << story;
        EXPECT_EQ(s.gem, startStays.second + (stayerWon ? winnings(20) : -20)) << story;
        EXPECT_EQ(g.gem, startGone.second + (stayerWon ? -20 : winnings(20))) << story;
        EXPECT_EQ(s.elo + g.elo, 2 * kStartElo) << story;
        EXPECT_EQ(printed(stays.line("arena: result")), std::make_pair(s.gold, s.gem)) << story;
        // Gone in the battle: a forfeit.
        if (std::string(c.stopAt) == "battle") {
            EXPECT_TRUE(stayerWon) << story;
        }
    }
}

TEST_F(ArenaMatch, AServerRestartMidMatchGivesBothEntriesBackOnceAndLeavesNoClientWaiting) {
    ArenaClient a("ra", url(), {"--bet", "50"});
    ArenaClient b("rb", url(), {"--bet", "50"});
    ASSERT_NE(a.line("arena: opponent"), "") << a.all();
    ASSERT_NE(b.line("arena: opponent"), "") << b.all();
    const int ua = a.uid(), ub = b.uid();
    const auto startA = printed(a.line("arena: open")), startB = printed(b.line("arena: open"));
    ASSERT_TRUE(server.restart());
    // Both lose the connection and leave the match.
    EXPECT_EQ(a.exitCode(), 1) << a.all();
    EXPECT_EQ(b.exitCode(), 1) << b.all();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const Stored sa = stored(ua), sb = stored(ub);
        EXPECT_EQ(std::make_pair(sa.gold, sa.gem), startA) << a.all();
        EXPECT_EQ(std::make_pair(sb.gold, sb.gem), startB) << b.all();
        EXPECT_FALSE(sa.entry || sb.entry);
        EXPECT_EQ(sa.elo, kStartElo);
        if (run == 0) {  // nothing is given back twice
            ASSERT_TRUE(server.restart());
        }
    }
}

}  // namespace
