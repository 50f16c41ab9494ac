/*
 * Runs the path search on benchmark maps and compares path costs with known optima. Each sampled
 * scenario is solved twice: first by the shared search under a neighbour rule that forbids cutting
 * corners, which must match the listed optimum, then by the finder's fast check under the game's
 * looser rule, which must not cost more. On small maps a Dijkstra run also gives the exact cost
 * for the looser rule.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "battle/map/PathFinder.h"
#include "battle/map/PathWorker.h"
#include "tests/paths/PathTestGrid.h"

namespace {

const std::string kMaps = std::string(BV_TEST_DATA) + "/maps/";

// The benchmark lengths forbid cutting corners; our rule allows it. The search loop and
// open list run here under the benchmark's neighbour rule to compare exactly, and under
// our own rule, whose lengths must never be longer (and must equal a Dijkstra's).
void checkMap(const std::string& name, int every) {
    const pathtest::Grid g = pathtest::loadMap(kMaps + name + ".map");
    ASSERT_GT(g.width, 0) << name;
    const auto scenarios = pathtest::loadScenarios(kMaps + name + ".map.scen", g.height);
    ASSERT_FALSE(scenarios.empty());

    PathFinder f;
    f.setSize(g.width, g.height, 0);
    f.setFlags(g.flags.data(), g.width, g.height);
    PathWorker* fast = f.getFastCheck();
    auto blocked = [](PathNode* n) { return n->getFlag() != PathNode::Open; };
    auto estimate = [](PathNode* n, PathNode* goal) { return pathtest::octile(n, goal); };
    pathsearch::StateGrid grid(f.getNode(0, 0), g.width, g.height);
    PathOpenList open;
    auto noCorners = [&](PathNode* n, PathNodeState** out) {
        pathsearch::findNeighbors(grid, n, out, blocked);
        // Odd indexes are the diagonal steps. A step from (4,4) to (5,5) is dropped unless (5,4)
        // and (4,5) are both open. Testing out[j] first also keeps getNode inside the map, because
        // an existing diagonal cell implies both side cells.
        for (int j = 1; j < 8; j += 2) {
            if (out[j] && (blocked(f.getNode(n->x + pathsearch::kDx[j], n->y)) || blocked(f.getNode(n->x, n->y + pathsearch::kDy[j])))) {
                out[j] = nullptr;
            }
        }
    };

    int checked = 0;
    for (size_t i = 0; i < scenarios.size(); i += static_cast<size_t>(every)) {
        const auto& s = scenarios[i];
        PathNode* start = f.getNode(s.sx, s.sy);
        PathNode* goal = f.getNode(s.gx, s.gy);
        SCOPED_TRACE(testing::Message() << name << " scenario " << i);
        // An optimum of 0 marks a pair with no path, except when start and goal coincide, where 0
        // is the real length.
        const bool unreachable = s.optimal == 0 && start != goal;
        const double tolerance = s.tolerance;

        PathNodeState* strict = pathsearch::search(grid, open, start, goal, estimate, noCorners);
        if (unreachable) {
            EXPECT_EQ(strict, nullptr);
        } else {
            ASSERT_NE(strict, nullptr);
            EXPECT_NEAR(pathtest::pathCost(pathsearch::backtrace(strict)), s.optimal, tolerance);
        }

        PathNodeState* ours = fast->doFind(start, goal, estimate, nullptr, blocked);
        // Cutting corners can open a way between pairs the benchmark calls unreachable, so a path
        // is accepted there, but finding none is right only for those pairs.
        if (ours) {
            const double cost = pathtest::pathCost(fast->backtrace(ours));
            if (!unreachable) {
                EXPECT_LE(cost, s.optimal + tolerance);
            }
            if (g.width * g.height <= 20000) {
                EXPECT_NEAR(cost, pathtest::dijkstra(g, s.sx, s.sy, s.gx, s.gy, true), 1e-3);
            }
        } else {
            EXPECT_TRUE(unreachable);
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(BenchmarkMaps, ArenaPathsCostTheirKnownOptimum) { checkMap("arena", 1); }
TEST(BenchmarkMaps, RoomMapPathsCostTheirOptimumAndUnreachablePairsFindNone) { checkMap("rmtst01", 3); }
TEST(BenchmarkMaps, LargeGameMapPathsCostTheirKnownOptimum) { checkMap("AR0011SR", 97); }
TEST(BenchmarkMaps, RandomObstaclePathsCostTheirKnownOptimum) { checkMap("random512-10-0", 113); }
TEST(BenchmarkMaps, MazePathsCostTheirKnownOptimum) { checkMap("maze512-1-0", 997); }

}  // namespace
