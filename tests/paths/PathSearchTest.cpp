/*
 * Checks grid search, smoothing and the mapping between map points, pixels and cells against
 * independent references. Random or hand-drawn boards are searched through the finder's fast
 * worker, and the goal state it returns is back-traced into a path. Path costs are compared with a
 * plain Dijkstra, and the order among equal costs with a linear-scan open list run through the
 * same search template. The finder's cell size follows a global scale, so a test that changes the
 * scale sets it back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/map/PathFinder.h"
#include "battle/map/PathOpenList.h"
#include "battle/map/PathWorker.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Rand48.h"
#include "tests/paths/PathTestGrid.h"

namespace {

using pathtest::Grid;

// Keeps its own copy of the grid, so a Board can be built straight from a temporary such as the
// result of fromRows.
struct Board {
    explicit Board(const Grid& g) : grid(g) {
        finder.setSize(g.width, g.height, 0);
        finder.setFlags(g.flags.data(), g.width, g.height);
    }
    PathNode* node(int x, int y) { return finder.getNode(x, y); }
    PathWorker* fast() { return finder.getFastCheck(); }
    Grid grid;
    PathFinder finder;
};

// The same rule as Grid::blocked, so the worker and the reference Dijkstra agree on which cells
// cannot be left.
const PathBlocked obstacle = [](PathNode* n) { return n->getFlag() != PathNode::Open; };
// Never more than the true cost for steps of 1 and sqrt 2, which is why a search using it must
// return the optimum.
const PathEstimate octile = [](PathNode* n, PathNode* g) { return pathtest::octile(n, g); };

// Turns nodes into coordinates, so that expected paths can be written as literals and a failure
// prints readable cells.
std::vector<std::pair<int, int>> cells(const Path& p) {
    std::vector<std::pair<int, int>> out;
    for (PathNode* n : p) out.emplace_back(n->x, n->y);
    return out;
}

// Draws one number per cell in row order, so a seed fixes the whole map. Density 0 gives a fully
// open grid, since no draw is below 0.
Grid randomGrid(engine::Rand48& rng, int w, int h, double density) {
    Grid g;
    g.width = w;
    g.height = h;
    g.flags.resize(static_cast<size_t>(w) * h);
    for (auto& f : g.flags) f = rng.nextDouble() < density ? PathNode::Obstacle : PathNode::Open;
    return g;
}

TEST(PathSearch, CostsEqualDijkstraOnRandomMaps) {
    engine::Rand48 rng(20261222);
    // Of the 300 queries (12 maps by 25), more than 150 must be found and more than 10 must fail.
    // The fixed seed keeps these counts stable; changing the seed, sizes or densities may need new
    // limits.
    int found = 0, unreachable = 0;
    for (int map = 0; map < 12; ++map) {
        // Grows from 40 x 24 at 8% obstacles on map 0 to 73 x 46 at 41% on map 11, which is where
        // unreachable goals become likely.
        const Grid g = randomGrid(rng, 40 + map * 3, 24 + map * 2, 0.08 + 0.03 * map);
        Board b(g);
        for (int q = 0; q < 25; ++q) {
            const int sx = rng.nextInt(0, g.width - 1), sy = rng.nextInt(0, g.height - 1);
            const int gx = rng.nextInt(0, g.width - 1), gy = rng.nextInt(0, g.height - 1);
            // Corner cutting is on because the worker also lets a diagonal step pass between two
            // blocked cells. With false, the reference would report longer or missing paths.
            const double expected = pathtest::dijkstra(g, sx, sy, gx, gy, true);
            PathNodeState* goal = b.fast()->doFind(b.node(sx, sy), b.node(gx, gy), octile, nullptr, obstacle);
            SCOPED_TRACE(testing::Message() << "map " << map << " from " << sx << "," << sy << " to " << gx << "," << gy);
            if (std::isinf(expected)) {
                EXPECT_EQ(goal, nullptr);
                ++unreachable;
                continue;
            }
            ASSERT_NE(goal, nullptr);
            const Path raw = b.fast()->backtrace(goal);
            EXPECT_EQ(raw.front(), b.node(sx, sy));
            EXPECT_EQ(raw.back(), b.node(gx, gy));
            // Costs are compared, not cells, because several shortest paths may exist. pathCost
            // gives -1 for a gap or a repeated cell, so a broken chain fails here as well.
            EXPECT_NEAR(pathtest::pathCost(raw), expected, 1e-3);
            EXPECT_NEAR(goal->g, expected, 1e-3);
            ++found;
        }
    }
    // The maps must exercise both outcomes.
    EXPECT_GT(found, 150);
    EXPECT_GT(unreachable, 10);
}

// The heap must pop exactly what the backward linear scan pops: same expansion order, same
// paths, for estimates with few ties (octile), many ties (none at all) and the game's
// heavily weighted one.
TEST(PathSearch, HeapExpandsInTheLinearScanOrder) {
    // The third estimate overstates the cost, so its paths need not be shortest; only agreement
    // between the two lists matters. Three cells away along a row, an open node gets 3 * 32 = 96
    // and a flagged one (3 + 1024) * 32 = 32864, so flagged cells are put off rather than
    // forbidden.
    const PathEstimate estimates[] = {
        octile,
        [](PathNode*, PathNode*) { return 0.0f; },
        [](PathNode* n, PathNode* g) { return (distance(n, g) / PathFinder::cellSize() + (n->getFlag() ? 1024.0f : 0.0f)) * 32.0f; },
    };
    engine::Rand48 rng(7);
    for (int map = 0; map < 6; ++map) {
        // Density runs from 0 to 0.25; the empty first map has the most equal-cost routes and so
        // tests the tie order hardest.
        const Grid g = randomGrid(rng, 36, 28, 0.05 * map);
        Board b(g);
        // A second set of search states over the same nodes, so heapGoal can still be back-traced
        // after the linear search has run.
        pathsearch::StateGrid linearGrid(b.node(0, 0), g.width, g.height);
        pathtest::LinearOpenList linear;
        for (int e = 0; e < 3; ++e) {
            const PathBlocked expand = e == 2 ? PathBlocked() : obstacle;
            for (int q = 0; q < 10; ++q) {
                PathNode* s = b.node(rng.nextInt(0, g.width - 1), rng.nextInt(0, g.height - 1));
                PathNode* t = b.node(rng.nextInt(0, g.width - 1), rng.nextInt(0, g.height - 1));
                PathNodeState* heapGoal = b.fast()->doFind(s, t, estimates[e], nullptr, expand);
                // expand is empty for the third estimate, so it is tested before being called, and
                // an empty one means nothing is blocked.
                auto blocked = [&](PathNode* n) { return expand ? expand(n) : false; };
                PathNodeState* linearGoal = pathsearch::search(linearGrid, linear, s, t, estimates[e], [&](PathNode* n, PathNodeState** out) {
                    pathsearch::findNeighbors(linearGrid, n, out, blocked);
                });
                SCOPED_TRACE(testing::Message() << "map " << map << " estimate " << e << " query " << q);
                ASSERT_EQ(heapGoal == nullptr, linearGoal == nullptr);
                if (heapGoal) {
                    // Cells are compared here because a different choice among ties could give
                    // another path of equal cost, which a cost check would miss.
                    EXPECT_EQ(cells(b.fast()->backtrace(heapGoal)), cells(pathsearch::backtrace(linearGoal)));
                }
            }
        }
    }
}

// Driven directly with pushes, drops of f and pops over values full of ties (negative,
// both zeros, infinity), the heap must pop the same states in the same order.
TEST(PathSearch, OpenListPopsWhatTheLinearScanPops) {
    // The two zeros compare equal although their bits differ, so a heap ordering by bit pattern
    // must treat them as one value. The repeated 1.0 makes ties more frequent.
    const float values[] = {-3.5f, -0.0f, 0.0f, 1.0f, 1.0f, 2.4142135f, 7.0f, INFINITY};
    engine::Rand48 rng(11);
    for (int round = 0; round < 20; ++round) {
        // a[i] and b[i] are twins with equal f, one for each list, because the slot field carries
        // a list's own bookkeeping. The vectors are never resized, so the pointers held by the
        // lists stay valid.
        std::vector<PathNodeState> a(300), b(300);
        PathOpenList heap;
        pathtest::LinearOpenList linear;
        std::vector<int> fresh(300);
        for (int i = 0; i < 300; ++i) fresh[static_cast<size_t>(i)] = i;
        std::vector<int> popsHeap, popsLinear;
        size_t next = 0;
        for (int step = 0; step < 900; ++step) {
            const double r = rng.nextDouble();
            // Once the 300 states are used up, draws below 0.45 fall through to the branch that
            // lowers f, and pops keep their share of about 30%.
            if (r < 0.45 && next < fresh.size()) {
                const size_t i = static_cast<size_t>(fresh[next++]);
                a[i].f = b[i].f = values[rng.nextLong() % 8];
                heap.push(&a[i]);
                linear.push(&b[i]);
            } else if (r < 0.7) {
                const size_t i = static_cast<size_t>(rng.nextLong() % 300);
                // Asked of the heap's twin, because LinearOpenList::push leaves slot untouched.
                // States not yet pushed or already popped are skipped.
                if (!a[i].isOpen()) continue;
                const float lower = values[rng.nextLong() % 8];
                // An equal value is let through on purpose. Lowering f must not renew a state's
                // age: if A is pushed with 7, then B with 1, and A drops to 1, B still pops first
                // as the later push.
                if (!(lower <= a[i].f)) continue;
                a[i].f = b[i].f = lower;
                heap.decreased(&a[i]);
                linear.decreased(&b[i]);
            } else if (!heap.empty()) {
                ASSERT_FALSE(linear.empty());
                PathNodeState* x = heap.pop();
                PathNodeState* y = linear.pop();
                // Marks both twins closed, as a search would, so the isOpen test above keeps them
                // from being lowered after their pop.
                x->slot = y->slot = PathNodeState::OnClosed;
                popsHeap.push_back(static_cast<int>(x - a.data()));
                popsLinear.push_back(static_cast<int>(y - b.data()));
            }
        }
        EXPECT_EQ(popsHeap, popsLinear) << "round " << round;
        EXPECT_GT(popsHeap.size(), 100u);
    }
}

TEST(PathSearch, AmongEqualFTheLatestAddedIsExpandedFirst) {
    // From (0,0) towards (2,1), (1,0) and (1,1) tie at f = 1 + sqrt 2; (1,1) is opened
    // after (1,0), so it is expanded first and becomes the goal's parent.
    Board b(pathtest::fromRows({"...", "...", "..."}));
    PathNodeState* goal = b.fast()->doFind(b.node(0, 0), b.node(2, 1), octile, nullptr, obstacle);
    ASSERT_NE(goal, nullptr);
    using C = std::vector<std::pair<int, int>>;
    // Both routes cost 1 + sqrt 2, so the tie rule alone decides; expanding (1,0) first would give
    // (0,0), (1,0), (2,1) instead.
    EXPECT_EQ(cells(b.fast()->backtrace(goal)), (C{{0, 0}, {1, 1}, {2, 1}}));

    pathsearch::StateGrid grid(b.node(0, 0), 3, 3);
    pathtest::LinearOpenList linear;
    auto none = [](PathNode*) { return false; };
    PathNodeState* linearGoal = pathsearch::search(grid, linear, b.node(0, 0), b.node(2, 1), octile,
                                                   [&](PathNode* n, PathNodeState** out) { pathsearch::findNeighbors(grid, n, out, none); });
    EXPECT_EQ(cells(pathsearch::backtrace(linearGoal)), (C{{0, 0}, {1, 1}, {2, 1}}));
}

TEST(PathSearch, TrivialBlockedAndCornerSearchesAnswerWithoutLeavingTheGrid) {
    using C = std::vector<std::pair<int, int>>;
    // Row strings are top first; node row 0 is the last string.
    Board b(pathtest::fromRows({
        ".#...",
        "#....",
        ".....",
        "..#..",
    }));
    // Gives an empty list when nothing is found, which stays distinct from the one-cell path of a
    // start that is its own goal.
    auto find = [&](int sx, int sy, int gx, int gy) {
        PathNodeState* s = b.fast()->doFind(b.node(sx, sy), b.node(gx, gy), octile, nullptr, obstacle);
        return s ? cells(b.fast()->backtrace(s)) : C{};
    };
    EXPECT_EQ(find(3, 1, 3, 1), (C{{3, 1}})) << "start equal to goal";
    EXPECT_EQ(find(1, 1, 2, 0), (C{{1, 1}, {2, 0}})) << "a blocked goal is still reached";
    EXPECT_EQ(find(2, 0, 4, 0), C{}) << "a blocked start expands nothing";
    EXPECT_EQ(find(2, 0, 2, 0), (C{{2, 0}})) << "unless it is the goal";
    // (0,3) is walled in by (1,3) and (0,2) but the diagonal squeeze between them is allowed.
    EXPECT_EQ(find(0, 3, 1, 2), (C{{0, 3}, {1, 2}}));
    // Off-grid neighbours are skipped from a corner.
    EXPECT_EQ(find(4, 3, 4, 1).size(), 3u);
}

TEST(PathSearch, ClearLinesAreSeenAndPathsAreSmoothedAlongThem) {
    using C = std::vector<std::pair<int, int>>;
    Board b(pathtest::fromRows({
        ".....",
        "..#..",
        ".....",
    }));
    PathWorker* w = b.fast();
    // The start cell is tested, the end cell is not.
    EXPECT_FALSE(w->hasLine(b.node(2, 1), b.node(4, 1), obstacle));
    // (2,1) is blocked but is the end here, so it is not tested; in the next check it lies in the
    // middle and breaks the line.
    EXPECT_TRUE(w->hasLine(b.node(0, 1), b.node(2, 1), obstacle));
    EXPECT_FALSE(w->hasLine(b.node(0, 1), b.node(4, 1), obstacle));
    EXPECT_TRUE(w->hasLine(b.node(0, 0), b.node(4, 0), obstacle));
    EXPECT_TRUE(w->hasLine(b.node(2, 1), b.node(2, 1), obstacle));

    const Path straight({b.node(0, 0), b.node(1, 0), b.node(2, 0)});
    EXPECT_EQ(cells(w->smoothenPath(straight, obstacle)), (C{{0, 0}, {2, 0}}));
    // Around the obstacle: lines from (0,1) reach (2,2) and (3,2) but not (4,1), so the
    // cell before the first blocked line is kept.
    const Path around({b.node(0, 1), b.node(1, 2), b.node(2, 2), b.node(3, 2), b.node(4, 1)});
    EXPECT_EQ(cells(w->smoothenPath(around, obstacle)), (C{{0, 1}, {3, 2}, {4, 1}}));
    const Path two({b.node(0, 0), b.node(4, 2)});
    // A two-point path comes back unchanged even though (2,1), halfway along its line, is blocked.
    EXPECT_EQ(w->smoothenPath(two, obstacle), two);

    const Path bend({b.node(0, 0), b.node(1, 0), b.node(2, 0), b.node(3, 1), b.node(4, 2), b.node(4, 1)});
    // Only cells where the step direction changes survive, besides both ends: (1,0) turns to (1,1)
    // at (2,0), then to (0,-1) at (4,2). No obstacle test is involved.
    EXPECT_EQ(cells(w->compressPath(bend)), (C{{0, 0}, {2, 0}, {4, 2}, {4, 1}}));
}

TEST(PathSearch, WorkerSmoothsTheSearchResult) {
    // A whole request run inline: back-traced and smoothed with the line test.
    struct Sink : PathListener {
        void onPathResult(const Path& p) override { got = p; ++calls; }
        Path got;
        int calls = 0;
    } sink;
    Board b(pathtest::fromRows({".......", "...#...", "......."}));
    b.finder.requestPath(&sink, b.node(0, 1), b.node(6, 1), octile, obstacle, obstacle);
    b.finder.scanPathResult();  // dispatch (inline)
    b.finder.scanPathResult();  // delivery
    ASSERT_EQ(sink.calls, 1);
    // The straight row is blocked at (3,1), so at least one cell must remain between start and
    // goal.
    ASSERT_GE(sink.got.size(), 3);
    EXPECT_EQ(sink.got.front(), b.node(0, 1));
    EXPECT_EQ(sink.got.back(), b.node(6, 1));
    for (int i = 1; i < sink.got.size(); ++i) EXPECT_TRUE(b.fast()->hasLine(sink.got.at(i - 1), sink.got.at(i), obstacle));
}

TEST(PathGrid, PointsMapToCellsAndBackInsideTheGrid) {
    SuperManager::setScale(2.0f);  // a cell is 12 map points
    PathFinder f;
    f.setSize(10, 6, 0);
    ASSERT_FLOAT_EQ(PathFinder::cellSize(), 12.0f);
    // The grid covers 120 x 72 map points. Finite points outside it clamp to the nearest edge
    // cell, so 1e9 gives column 9, while NaN and both infinities give 0.
    struct Case {
        float x, y;
        int cx, cy;
    } cases[] = {
        {0, 0, 0, 0},       {11.9f, 12.0f, 0, 1}, {-5, -300, 0, 0},   {1e9f, 1e9f, 9, 5},
        {119.9f, 71.9f, 9, 5}, {60, 30, 5, 2},    {NAN, 30, 0, 2},    {INFINITY, -INFINITY, 0, 0},
    };
    for (const Case& c : cases) {
        PathNode* n = f.nodeAt(engine::Vec2(c.x, c.y));
        EXPECT_EQ(n->x, c.cx) << c.x;
        EXPECT_EQ(n->y, c.cy) << c.y;
    }
    // The point is the cell's lower corner, 3 * 12 and 2 * 12, not its centre (42, 30).
    EXPECT_EQ(f.pointAt(f.getNode(3, 2)), engine::Vec2(36, 24));
    // Ground distance weighs vertical offsets 1.5 times.
    EXPECT_FLOAT_EQ(distance(f.getNode(0, 0), f.getNode(0, 2)), 36.0f);
    EXPECT_FLOAT_EQ(distance(f.getNode(0, 0), f.getNode(4, 0)), 48.0f);

    // Footprints near an edge produce coordinates well outside the grid: none may be written.
    for (int x : {-3, -2, -1, 10, 11, 12}) EXPECT_FALSE(f.isInside(x, 0));
    for (int y : {-2, -1, 6, 7}) EXPECT_FALSE(f.isInside(0, y));
    EXPECT_TRUE(f.isInside(9, 5));
    // As a plain row-major index this would be 3 * 10 - 2 = 28, which is cell (8,2), so x and y
    // need separate range checks.
    f.setFlag(-2, 3, PathNode::Obstacle);
    f.setFlag(9, 7, PathNode::Obstacle);
    f.setFlag(nullptr, 1);
    f.setFlag(4, 3, PathNode::Obstacle);
    EXPECT_EQ(f.getNode(4, 3)->getFlag(), PathNode::Obstacle);
    SuperManager::setScale(1.0f);
}

TEST(PathGrid, CollisionPixelsBecomeFlagsWithRowZeroAtTheBottom) {
    // Alpha decides first: 100 or less gives 1 even for black. Otherwise a colour channel of 100
    // or less gives 3, and 101 in all four channels is still open.
    struct Px {
        uint8_t r, g, b, a;
        uint8_t flag;
    } table[] = {
        {255, 255, 255, 255, 0}, {101, 101, 101, 101, 0}, {100, 255, 255, 255, 3}, {255, 255, 0, 255, 3},
        {0, 0, 0, 255, 3},       {255, 255, 255, 100, 1}, {0, 0, 0, 0, 1},
    };
    for (const Px& p : table) EXPECT_EQ(PathFinder::flagOfPixel(p.r, p.g, p.b, p.a), p.flag);

    // A 3 x 2 picture: its top row is the map's row 1.
    const uint8_t rgba[] = {
        0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 0,  // top
        255, 255, 255, 255, 255, 255, 255, 255, 9, 9, 9, 255,
    };
    PathFinder f;
    f.setSize(3, 3, 0);  // one row taller than the picture: the extra row stays open
    // Set before the picture is read and expected to survive, because the picture covers just node
    // rows 0 and 1.
    f.setFlag(1, 2, PathNode::Obstacle);
    // The flip goes by the picture's height: its top row lands on 2 - 1 - 0 = 1. Flipping by the
    // grid's height would put it on row 2.
    f.setFlagsFromPixels(rgba, 3, 2);
    EXPECT_EQ(f.getNode(0, 1)->getFlag(), 3);
    EXPECT_EQ(f.getNode(1, 1)->getFlag(), 0);
    EXPECT_EQ(f.getNode(2, 1)->getFlag(), 1);
    EXPECT_EQ(f.getNode(0, 0)->getFlag(), 0);
    EXPECT_EQ(f.getNode(2, 0)->getFlag(), 3);
    EXPECT_EQ(f.getNode(1, 2)->getFlag(), 3);
}

}  // namespace
