/*
 * Tests path requests that are answered later: how they are replaced, cancelled, delivered and
 * dropped while workers search. requestPath links a PathInfo to the asking listener; later calls
 * to scanPathResult start the searches and hand finished paths to onPathResult from inside the
 * scan. The tests therefore keep scanning, mostly through pumpUntil, until the answers are in. The
 * determinism test replays one scripted run in several modes and compares the delivery logs, while
 * the stress test looks for linked requests that never get an answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <tuple>

#include "battle/map/PathFinder.h"
#include "battle/map/PathWorker.h"
#include "platform/engine/base/Rand48.h"
#include "tests/paths/PathTestGrid.h"

namespace {

const PathBlocked obstacle = [](PathNode* n) { return n->getFlag() != PathNode::Open; };
const PathEstimate octile = [](PathNode* n, PathNode* g) { return pathtest::octile(n, g); };

using Cells = std::vector<std::pair<int, int>>;
// Turns node pointers into coordinates. Nodes belong to one PathFinder, so paths from two separate
// runs can be compared only in this form.
Cells cells(const Path& p) {
    Cells out;
    for (PathNode* n : p) out.emplace_back(n->x, n->y);
    return out;
}

// A unit that asks for paths and writes down what it was given.
struct Asker : PathListener {
    using Log = std::vector<std::tuple<int, uint64_t, int, Cells>>;  // frame, request number, asker, path
    explicit Asker(int id, Log* log = nullptr) : id(id), log(log) {}
    // The PathInfo is still linked during the callback, which is how the sequence number can be
    // read here. The log entry and the clearing of asked must come before onResult: that hook may
    // call requestPath again and so link a new PathInfo with another number.
    void onPathResult(const Path& p) override {
        ++results;
        last = p;
        asked = nullptr;
        if (log) log->emplace_back(frame ? *frame : 0, getPathInfo()->sequence, id, cells(p));
        if (onResult) onResult(p);
    }
    int id;
    Log* log;
    // Points at the frame counter of the running script, so that an entry carries the frame of
    // delivery and not the frame of asking. When null, frame 0 is logged.
    const int* frame = nullptr;
    int results = 0;
    Path last;
    // Set by the stress test when it asks and cleared by a delivery or a cancel. A value left over
    // at the end means a request vanished without a callback.
    PathInfo* asked = nullptr;
    std::function<void(const Path&)> onResult;
};

void fillRandom(PathFinder& f, engine::Rand48& rng, double density) {
    for (int x = 0; x < f.getWidth(); ++x) {
        for (int y = 0; y < f.getHeight(); ++y) f.setFlag(x, y, rng.nextDouble() < density ? PathNode::Obstacle : PathNode::Open);
    }
}

PathNode* randomNode(PathFinder& f, engine::Rand48& rng) {
    return f.getNode(rng.nextInt(0, f.getWidth() - 1), rng.nextInt(0, f.getHeight() - 1));
}

// Scans until nothing is in flight or the limit is reached; returns the scans used.
int pumpUntil(PathFinder& f, const std::function<bool()>& done, int limit) {
    // The condition is tested before each scan, so one that already holds costs 0 scans. The short
    // sleep gives the workers time to finish: a limit of 5000 allows at least one second.
    for (int i = 0; i < limit; ++i) {
        if (done()) return i;
        f.scanPathResult();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The last scan may have brought the answer, hence one more test. -1 means the limit ran out,
    // which is why callers check for a result of at least 0.
    return done() ? limit : -1;
}

TEST(PathFinderRequests, CancelledAndReplacedRequestsAreNeverDelivered) {
    // 0 workers searches inline during the scan, 3 uses threads; the rules for cancelled requests
    // must hold in both.
    for (int workers : {0, 3}) {
        SCOPED_TRACE(workers);
        PathFinder f;
        f.setSize(20, 10, workers);
        Asker a(1), b(2), c(3);
        f.requestPath(&a, f.getNode(0, 0), f.getNode(5, 5), octile, obstacle, obstacle);
        // A listener has one request at a time. This one takes the place of the first, so a must
        // hear once, about (9,0), and never about (5,5).
        PathInfo* second = f.requestPath(&a, f.getNode(0, 0), f.getNode(9, 0), octile, obstacle, obstacle);
        EXPECT_EQ(a.getPathInfo(), second);
        f.requestPath(&b, f.getNode(0, 0), f.getNode(3, 3), octile, obstacle, obstacle);
        b.setPathInfo(nullptr);  // cancelled before dispatch
        auto gone = std::make_unique<Asker>(4);
        f.requestPath(gone.get(), f.getNode(1, 1), f.getNode(2, 2), octile, obstacle, obstacle);
        f.requestPath(&c, f.getNode(0, 9), f.getNode(19, 9), octile, obstacle, obstacle);
        f.scanPathResult();
        gone.reset();  // destroyed while its search may be running
        ASSERT_GE(pumpUntil(f, [&] { return a.results && c.results; }, 5000), 0);
        // Lets searches for abandoned requests finish and then scans three more times. Without
        // this, a stale result could still be on its way and the counts of 1 and 0 below would
        // prove little.
        f.waitForWorkers();
        for (int i = 0; i < 3; ++i) f.scanPathResult();
        EXPECT_EQ(a.results, 1);
        EXPECT_EQ(a.last.back(), f.getNode(9, 0));
        EXPECT_EQ(a.getPathInfo(), nullptr);
        EXPECT_EQ(b.results, 0);
        EXPECT_EQ(c.results, 1);
        EXPECT_EQ(cells(c.last), (Cells{{0, 9}, {19, 9}}));
    }
}

TEST(PathFinderRequests, NoPathStillAnswersWithAnEmptyPath) {
    PathFinder f;
    f.setSize(5, 5, 1);
    // Fills the whole column x = 2, so even a diagonal step cannot get from the left side to the
    // right.
    for (int y = 0; y < 5; ++y) f.setFlag(2, y, PathNode::Obstacle);
    Asker a(1);
    f.requestPath(&a, f.getNode(0, 0), f.getNode(4, 4), octile, obstacle, obstacle);
    ASSERT_GE(pumpUntil(f, [&] { return a.results > 0; }, 5000), 0);
    EXPECT_TRUE(a.last.empty());
}

TEST(PathFinderRequests, ListenersMayAskAgainFromTheCallback) {
    PathFinder f;
    f.setSize(30, 20, 2);
    Asker a(1);
    int round = 0;
    a.onResult = [&](const Path&) {
        // Each delivery asks for the next path until the fifth. The fourth delivery makes round 4
        // and asks from (4,0); the fifth makes round 5 and stops, which is why the last path
        // starts at (4,0).
        if (++round < 5) f.requestPath(&a, f.getNode(round, 0), f.getNode(29, 19 - round), octile, obstacle, obstacle);
    };
    f.requestPath(&a, f.getNode(0, 0), f.getNode(29, 19), octile, obstacle, obstacle);
    ASSERT_GE(pumpUntil(f, [&] { return a.results == 5; }, 10000), 0);
    EXPECT_EQ(a.last.front(), f.getNode(4, 0));
    EXPECT_LE(f.getThreadCount(), 2);
}

TEST(PathFinderRequests, BattleTornDownFromInsideADelivery) {
    PathFinder f;
    f.setSize(12, 12, 4);
    f.setDeterministic(true);
    Asker first(1), second(2), third(3);
    // Tears the grid down while scanPathResult is still handing out results. The scan has to
    // notice this before it turns to second, whose path would point at nodes that are gone.
    first.onResult = [&](const Path&) { f.destroyPathData(); };
    f.requestPath(&first, f.getNode(0, 0), f.getNode(5, 5), octile, obstacle, obstacle);
    f.requestPath(&second, f.getNode(0, 0), f.getNode(6, 6), octile, obstacle, obstacle);
    f.scanPathResult();
    f.requestPath(&third, f.getNode(0, 0), f.getNode(7, 7), octile, obstacle, obstacle);
    f.scanPathResult();
    EXPECT_EQ(first.results, 1);
    EXPECT_EQ(second.results, 0) << "nothing is delivered once the grid is gone";
    EXPECT_EQ(second.getPathInfo(), nullptr);
    EXPECT_EQ(third.getPathInfo(), nullptr);
    EXPECT_EQ(f.getWidth(), 0);
    // Scanning a finder that has been torn down must remain possible.
    f.scanPathResult();
}

TEST(PathFinderRequests, SizingAgainDropsEverySearchFirst) {
    PathFinder f;
    f.setSize(64, 64, 8);
    std::vector<std::unique_ptr<Asker>> askers;
    for (int i = 0; i < 12; ++i) {
        askers.emplace_back(new Asker(i));
        f.requestPath(askers.back().get(), f.getNode(0, i), f.getNode(63, 63 - i), octile, obstacle, obstacle);
    }
    f.scanPathResult();  // eight searches running, four queued
    f.setSize(10, 10, 2);
    // setSize replaces the nodes that the old requests refer to, so it has to unlink each
    // listener, whether its search was running or still queued.
    for (auto& a : askers) EXPECT_EQ(a->getPathInfo(), nullptr);
    EXPECT_EQ(f.getWidth(), 10);
    EXPECT_EQ(f.getWorkerCount(), 2);
    f.requestPath(askers[0].get(), f.getNode(0, 0), f.getNode(9, 9), octile, obstacle, obstacle);
    ASSERT_GE(pumpUntil(f, [&] { return askers[0]->results == 1; }, 5000), 0);
    EXPECT_EQ(askers[1]->results, 0);
}

TEST(PathFinderRequests, WorkerThreadsStartOnlyWhenGivenWork) {
    PathFinder f;
    f.setSize(16, 16, 8);
    EXPECT_EQ(f.getThreadCount(), 0);
    f.scanPathResult();
    EXPECT_EQ(f.getThreadCount(), 0);
    Asker a(1), b(2);
    f.requestPath(&a, f.getNode(0, 0), f.getNode(15, 15), octile, obstacle, obstacle);
    f.requestPath(&b, f.getNode(0, 15), f.getNode(15, 0), octile, obstacle, obstacle);
    f.scanPathResult();
    // Up to eight workers are allowed, but two requests need two threads.
    EXPECT_EQ(f.getThreadCount(), 2);
    f.setDeterministic(true);
    // Once in deterministic mode, a single scan must have brought in both results, with no polling
    // for the threads started before the switch.
    f.scanPathResult();
    EXPECT_EQ(a.results + b.results, 2);
}

using Log = Asker::Log;

// A scripted run: some askers ask each frame, some cancel; returns what was delivered.
Log scripted(int workers, bool deterministic, bool barrier) {
    PathFinder f;
    f.setSize(80, 45, workers);
    f.setDeterministic(deterministic);
    // The random draws never depend on what was delivered. Runs with different worker counts
    // therefore make the same requests in the same order, and equal request numbers mean the same
    // start and goal.
    engine::Rand48 rng(99);
    fillRandom(f, rng, 0.2);
    Log log;
    int frame = 0;
    std::vector<std::unique_ptr<Asker>> askers;
    for (int i = 0; i < 40; ++i) {
        askers.emplace_back(new Asker(i, &log));
        askers.back()->frame = &frame;
    }
    for (frame = 0; frame < 60; ++frame) {
        for (auto& a : askers) {
            const double r = rng.nextDouble();
            if (r < 0.15) {
                f.requestPath(a.get(), randomNode(f, rng), randomNode(f, rng), octile, obstacle, obstacle);
            } else if (r < 0.18) {
                a->setPathInfo(nullptr);
            }
        }
        // With the barrier, the searches already handed out are finished before the scan, so the
        // frame of a delivery no longer depends on thread timing.
        if (barrier) f.waitForWorkers();
        f.scanPathResult();
    }
    return log;
}

// Where two delivery logs first differ, for a readable failure.
std::string firstDifference(const Log& a, const Log& b) {
    // Compares the part both logs share, then their lengths: logs of 3 and 5 entries with the same
    // first three give "lengths 3 vs 5".
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) {
            return "entry " + std::to_string(i) + ": frame " + std::to_string(std::get<0>(a[i])) + " request " +
                   std::to_string(std::get<1>(a[i])) + " vs frame " + std::to_string(std::get<0>(b[i])) + " request " +
                   std::to_string(std::get<1>(b[i]));
        }
    }
    return a.size() == b.size() ? "none" : "lengths " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
}

TEST(PathFinderDeterminism, DeterministicModeMatchesThreadedRunsWithABarrier) {
    const auto reference = scripted(8, true, false);
    // Guards against a script that delivers next to nothing, for which the comparisons below would
    // pass without meaning.
    ASSERT_GT(reference.size(), 100u);
    const auto again = scripted(8, true, false);
    EXPECT_TRUE(again == reference) << "run to run, " << firstDifference(again, reference);

    // The plain threaded mode, held at a barrier before each scan, hands over the same
    // results in the same frames; only the order within a frame may differ.
    auto threaded = scripted(8, false, true);
    auto sorted = [](Log v) {
        // Tuples sort by frame and then by request number. Order within a frame is evened out,
        // while a result that moved to another frame still shows up as a difference.
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_TRUE(sorted(threaded) == sorted(reference)) << firstDifference(sorted(threaded), sorted(reference));

    // In deterministic mode results come in request order.
    for (size_t i = 1; i < reference.size(); ++i) EXPECT_LT(std::get<1>(reference[i - 1]), std::get<1>(reference[i]));

    // Searching inline changes the frames (everything is dispatched at once) but not a path.
    const auto inline0 = scripted(0, true, false);
    const auto inlineAgain = scripted(0, true, false);
    EXPECT_TRUE(inlineAgain == inline0) << firstDifference(inlineAgain, inline0);
    // Same request, same path, on whichever worker it ran.
    std::map<uint64_t, Cells> byRequest;
    for (auto& [frame, request, id, path] : inline0) byRequest[request] = path;
    size_t same = 0;
    for (auto& [frame, request, id, path] : reference) {
        auto it = byRequest.find(request);
        // An earlier or later delivery decides whether a request is answered before its asker
        // cancels or replaces it, so some requests are answered in one run and not in the other.
        // Those are skipped, and the count below makes sure that more than half were really
        // compared.
        if (it == byRequest.end()) continue;
        EXPECT_EQ(it->second, path) << "request " << request;
        ++same;
    }
    EXPECT_GT(same, reference.size() / 2);
}

// Many units asking, re-asking and going away at once, the battlefield torn down while
// searches run. Every request still linked at the end must be answered within a bounded
// number of scans: a stranded result would hang here.
TEST(PathFinderStress, ManyUnitsAskAndCancelAtOnce) {
    engine::Rand48 rng(5);
    for (int round = 0; round < 3; ++round) {
        auto f = std::make_unique<PathFinder>();
        f->setSize(96, 64, 8);
        fillRandom(*f, rng, 0.25);
        std::vector<std::unique_ptr<Asker>> askers;
        for (int i = 0; i < 200; ++i) askers.emplace_back(new Asker(i));
        for (int frame = 0; frame < 120; ++frame) {
            for (auto& a : askers) {
                const double r = rng.nextDouble();
                // Per frame, an asker has a 20% chance to ask, 3% to cancel and 1% to be destroyed
                // and replaced by a new one, each possibly with a search still running.
                if (r < 0.2) {
                    a->asked = f->requestPath(a.get(), randomNode(*f, rng), randomNode(*f, rng), octile, obstacle, obstacle);
                } else if (r < 0.23) {
                    a->setPathInfo(nullptr);
                    // A cancelled request gets no callback, so the mark has to be cleared by hand.
                    a->asked = nullptr;
                } else if (r < 0.24) {
                    const int id = a->id;
                    a.reset(new Asker(id));
                }
            }
            // Occupancy changes while searches read it.
            for (int k = 0; k < 20; ++k) f->setObject(randomNode(*f, rng), reinterpret_cast<GameObject*>(uintptr_t(16 * (k + 1))));
            f->scanPathResult();
        }
        if (round == 2) {
            f.reset();  // destroyed with searches in flight
            // Here the askers outlive the finder. Its destructor must unlink them, or each would
            // keep a pointer to a PathInfo that no longer belongs to anyone.
            for (auto& a : askers) EXPECT_EQ(a->getPathInfo(), nullptr);
            continue;
        }
        auto answered = [&] {
            // No PathInfo means answered, cancelled or never asked.
            return std::all_of(askers.begin(), askers.end(), [](const auto& a) { return a->getPathInfo() == nullptr; });
        };
        EXPECT_GE(pumpUntil(*f, answered, 20000), 0);
        // A dropped link alone would satisfy the wait above. This shows that the link ended in a
        // real onPathResult call.
        for (auto& a : askers) EXPECT_EQ(a->asked, nullptr);
    }
}

}  // namespace
