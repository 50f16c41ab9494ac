// DynamicObject: target ordering and reach, path answers, the walk and fight loop, commanded
// moves, crowd separation, animation fitting and units whose skeletons lack animations.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/map/PathFinder.h"
#include "battle/map/PathWorker.h"
#include "platform/engine/base/Rand48.h"
#include "battle/units/HPBar.h"
#include "tests/battle/units/WalkerFixture.h"

using walkers::Guard;
using walkers::Walkers;

namespace {

// The offset is in cells and may be negative. The engaged count is written straight into the unit,
// so no real opponents have to be spawned for it.
struct Placed {
    const char* name;
    float dx;     // cells from the searcher, same row
    int engaged;  // enemyCount set on it
};

// One findTarget call: the units are spawned in list order, which also settles ties, and both
// indexes refer to that list.
struct OrderCase {
    const char* what;
    const char* searcher;
    std::vector<Placed> units;
    int expected;    // index into units, -1 for none
    int enclosed;    // index of a unit walled in by obstacles, -1 for none
};

}  // namespace

// The expected winners follow from a score in cells, where the lowest wins and each engaged enemy
// adds five. A guard at 3 with one enemy scores 8 and loses to a free one at 6, while a guard at 1
// with one enemy scores 6 and beats 9. The full guard would score 2 + 10 = 12 against 14, so only
// an outright skip makes it lose. The walker with three enemies scores 17 against 19 and wins,
// which shows that monsters are not skipped.
TEST_F(Walkers, TheTargetIsTheBestScoredReachableOpponentWithRoomToFight) {
    const OrderCase cases[] = {
        {"the nearer of two free guards", "Walker", {{"Guard", 3, 0}, {"Guard", 6, 0}}, 0, -1},
        {"an engaged guard counts five cells farther", "Walker", {{"Guard", 3, 1}, {"Guard", 6, 0}}, 1, -1},
        {"a much nearer engaged guard still wins", "Walker", {{"Guard", 1, 1}, {"Guard", 9, 0}}, 0, -1},
        {"equal scores keep list order", "Walker", {{"Guard", 4, 0}, {"Guard", -4, 0}}, 0, -1},
        {"equal scores keep list order (mirrored)", "Walker", {{"Guard", -4, 0}, {"Guard", 4, 0}}, 0, -1},
        {"a full guard is skipped", "Walker", {{"Guard", 2, 2}, {"Guard", 14, 0}}, 1, -1},
        {"the Town Center is worth half a defender", "Walker", {{"Town Center", -12, 0}, {"Guard", 7, 0}}, 0, -1},
        {"a guard nearer than that bonus wins", "Walker", {{"Town Center", -12, 0}, {"Guard", 5, 0}}, 1, -1},
        {"ordinary towers are never a monster's target", "Walker", {{"Tower", 3, 0}, {"Guard", 10, 0}}, 1, -1},
        {"a walled-in guard is unreachable", "Walker", {{"Guard", 3, 0}, {"Guard", 8, 0}}, 1, 0},
        {"nothing reachable: no target", "Walker", {{"Guard", 3, 0}}, -1, 0},
        {"monsters are never skipped for being full", "Guard", {{"Walker", 2, 3}, {"Walker", -19, 0}}, 0, -1},
        {"a melee guard never targets a flyer", "Guard", {{"Flyer", 2, 0}, {"Walker", 3, 0}}, 1, -1},
    };
    // From cell 20 the offsets used here, -19 to 14, stay between columns 1 and 34 of the 40 wide
    // map.
    const float sx = 20, sy = 15;
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GameObject*> placed;
        for (size_t i = 0; i < c.units.size(); ++i) {
            const Placed& p = c.units[i];
            std::string name = p.name;
            GameObject* u = name == "Guard" ? spawn<Guard>(name, sx + p.dx, sy)
                            : (name == "Walker" || name == "Flyer") ? spawn<Monster>(name, sx + p.dx, sy)
                                                                     : spawn<GameObject>(name, sx + p.dx, sy);
            u->enemyCount = p.engaged;
            placed.push_back(u);
            // A 3 x 3 block is closed and its centre reopened, so the unit stands on a free cell
            // that no path can enter. For the guard 3 cells away that is columns 22 to 24, which
            // leaves the searcher at 20 outside the ring.
            if (static_cast<int>(i) == c.enclosed) {
                int cx = static_cast<int>(sx + p.dx), cy = static_cast<int>(sy);
                block(cx - 1, cy - 1, cx + 1, cy + 1);
                map->setFlag(cx, cy, PathNode::Open);
            }
        }
        std::string searcher = c.searcher;
        DynamicObject* s = searcher == "Guard" ? static_cast<DynamicObject*>(spawn<Guard>(searcher, sx, sy))
                                               : spawn<Monster>(searcher, sx, sy);
        // The farthest unit is 19 cells away, so with 30 cells of vision the score and the terrain
        // decide the result, not the sight.
        s->vision = 30 * kCell;
        GameObject* found = s->findTarget();
        EXPECT_EQ(found, c.expected < 0 ? nullptr : placed[static_cast<size_t>(c.expected)]);
        // The searcher joins the list to be removed with the rest, and the whole field is
        // reopened. Otherwise units and walls of one case would change the next one's answer.
        placed.push_back(s);
        for (GameObject* u : placed) map->removeObject(u);
        block(0, 0, 39, 29, PathNode::Open);
    }
}

TEST_F(Walkers, PathAnswersAreFollowedToCellCentresAndLateOnesIgnored) {
    block(10, 2, 10, 20);  // a wall to walk around
    auto* g = spawn<Guard>("Guard", 5, 8);
    auto* w = spawn<Monster>("Walker", 15, 8);
    g->setTarget(w);
    g->findPath();
    EXPECT_TRUE(g->pathPending);
    // findPath only files the request, and the answer is applied by the scans. After the second
    // one the guard must already be walking.
    map->scanPathResult();
    map->scanPathResult();
    ASSERT_FALSE(g->pathPending);
    EXPECT_EQ(g->getState(), GameObject::MOVING);
    ASSERT_GE(g->waypoints.size(), 2u);
    // The last waypoint is left out because it is the target's exact position, not a cell centre;
    // it is checked after the loop.
    for (size_t i = 0; i + 1 < g->waypoints.size(); ++i) {
        const engine::Vec2& p = g->waypoints[i];
        EXPECT_FLOAT_EQ(std::fmod(p.x, kCell), kCell / 2) << i;
        // Waypoints carry y multiplied by 1.5, while the cell grid does not. The factor has to be
        // divided out before a waypoint is compared with a cell or looked up with nodeAt.
        EXPECT_FLOAT_EQ(std::fmod(p.y / 1.5f, kCell), kCell / 2) << i;
        // Around the wall, never through it.
        EXPECT_EQ(map->nodeAt(engine::Vec2(p.x, p.y / 1.5f))->getFlag(), 0) << i;
    }
    EXPECT_EQ(g->waypoints.back(), engine::Vec2(w->getPositionX(), w->getPositionY() * 1.5f));
    EXPECT_FLOAT_EQ(g->pathTimer, 0.5f);  // a walking target far away

    // An answer that arrives after the unit changed its state is dropped.
    g->stop();
    // The first answer's waypoints are emptied by hand, so that the check at the end can fail only
    // through the second, late answer.
    g->waypoints.clear();
    g->setTarget(w);
    g->findPath();
    g->stop();
    map->scanPathResult();
    map->scanPathResult();
    EXPECT_TRUE(g->waypoints.empty());
    EXPECT_EQ(g->getState(), GameObject::IDLE);
}

TEST_F(Walkers, AWalkerStopsWhenItsTargetIsInRangeAndFights) {
    auto* g = spawn<Guard>("Guard", 5, 10);
    auto* w = spawn<Monster>("Walker", 9, 10);  // within the guard's sight
    w->fireCooldown = 1e9f;                      // the walker stands and takes it
    // The move is not a commanded one (first flag false), so the guard may break it off for the
    // walker. Its goal at column 30 lies far behind the walker at 9, so ending up within range
    // shows that it stopped for the fight.
    g->moveTo(engine::Vec2(30 * kCell, 10 * kCell), false, true);
    g->setTarget(w);
    // Only 4 s are simulated, so a timer of 100 does not run out during the test.
    g->pathTimer = 100;
    frames(60 * 4);
    EXPECT_LE(g->getDistance(w), g->getRange());
    EXPECT_LT(w->getHPBar()->getValue(), 100);
    EXPECT_TRUE(finite(g));
}

// The first flag of moveTo makes the move a commanded one, which forcedMove records until the unit
// arrives. The walker one cell away would be an obvious target, so a null target after a second
// shows that it was ignored.
TEST_F(Walkers, ACommandedMoveIgnoresEnemiesAndRunsFaster) {
    auto* g = spawn<Guard>("Guard", 5, 10);
    spawn<Monster>("Walker", 6, 10)->fireCooldown = 1e9f;
    const float x0 = g->getPositionX();
    g->moveTo(engine::Vec2(35 * kCell, 10 * kCell), true, true);
    frames(60);
    EXPECT_EQ(g->getTarget(), nullptr);
    // Steering starts from rest, so a little less than 1.5 x speed x 1 s.
    const float moved = g->getPositionX() - x0;
    EXPECT_GT(moved, 1.2f * g->getSpeed());
    EXPECT_LT(moved, 1.5f * g->getSpeed() + 1);
    // Ten more seconds let the guard finish its 30 cells, after which the command must be cleared,
    // or the unit would go on ignoring enemies.
    frames(60 * 10);
    EXPECT_FALSE(g->forcedMove);
    EXPECT_NE(g->getState(), GameObject::MOVING);
}

// Only the part of the velocity that points at the overlapping neighbour is halved: 10 towards a
// guard 12 points ahead becomes 5, and 10 away from one behind stays 10. Coincident guards have no
// direction between them, and normalising that zero offset would give NaN.
TEST_F(Walkers, SeparationHalvesTheVelocityIntoTheCrowdAndStaysFinite) {
    struct Case {
        const char* what;
        engine::Vec2 other;  // offset of the second guard, map points
        engine::Vec2 expected;
    } cases[] = {
        {"overlap ahead: half the push into it is removed", {12, 0}, {5, 0}},
        {"overlap behind: nothing to remove", {-12, 0}, {10, 0}},
        {"coincident: no direction, no change", {0, 0}, {10, 0}},
        {"apart: no change", {40, 0}, {10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs with the crowd grid off and on, since both ways of finding neighbours
        // must give the same velocity.
        for (bool grid : {false, true}) {
            map->getCrowd().setEnabled(grid);
            auto* a = spawn<Guard>("Guard", 10, 10);
            auto* b = spawn<Guard>("Guard", 10, 10);
            b->setPosition(a->getPosition() + c.other);
            b->onAdded();
            a->velocity = engine::Vec2(10, 0);
            a->collide(a->getGroup());
            EXPECT_FLOAT_EQ(a->velocity.x, c.expected.x);
            EXPECT_FLOAT_EQ(a->velocity.y, c.expected.y);
            // Guards left behind would be neighbours of the next pair, which is spawned at the
            // same point.
            map->removeObject(a);
            map->removeObject(b);
        }
    }
    // A barracks-like heap of coincident walkers spreads out without a NaN.
    std::vector<Guard*> heap;
    // Six guards start on one point with goals in columns 20 to 25, so their wishes to move differ
    // slightly while they still overlap.
    for (int i = 0; i < 6; ++i) {
        heap.push_back(spawn<Guard>("Guard", 20, 15));
        heap.back()->moveTo(engine::Vec2((20 + i) * kCell, 20 * kCell), false, true);
    }
    frames(120);
    for (Guard* g : heap) EXPECT_TRUE(finite(g));
}

// The expected scales fit an attack animation of 0.5 s. A delay of 0.25 plays it at 0.5 / 0.25 =
// 2, while a delay of 1 keeps the normal speed and fills the rest with idling. A delay of 0 must
// not be divided by and also gives 1.
TEST_F(Walkers, AnimationsFitSpeedAndAttackDelay) {
    auto* g = spawn<Guard>("Guard", 10, 10);
    struct Case {
        float delay;
        float scale;
        bool idleAfter;
    } cases[] = {{0.25f, 2.0f, false}, {0.5f, 1.0f, false}, {0.0f, 1.0f, false}, {1.0f, 1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        // Going through IDLE makes every attack a fresh state change that picks the animation and
        // its scale anew.
        g->updateState(GameObject::IDLE, 0);
        g->attackDelay = c.delay;
        g->updateState(GameObject::ATTACKING, 0);
        auto* e = g->getSkeleton()->getCurrent(0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getAnimationName(), "attack");
        EXPECT_FLOAT_EQ(e->getTimeScale(), c.scale);
        EXPECT_EQ(g->idleAfterAttack, c.idleAfter);
        // The cooldown is 1 for all four delays, so it does not depend on attackDelay.
        EXPECT_FLOAT_EQ(g->fireCooldown, 0.5f + 0.5f);
    }
    g->updateState(GameObject::MOVING, 0);
    EXPECT_EQ(g->getSkeleton()->getCurrent(0)->getAnimationName(), "walk");
    EXPECT_FLOAT_EQ(g->getSkeleton()->getCurrent(0)->getTimeScale(), 3.0f / 4);
}

TEST_F(Walkers, MissingAnimationsLeaveTheUnitStandingAndTheBattleGoingOn) {
    // No "walk" and no "attack": it walks in its idle pose and never strikes.
    auto* stiff = spawn<Monster>("Stiff", 10, 10);
    auto* g = spawn<Guard>("Guard", 11, 10);
    // The guard is kept from striking, so only the stiff unit could change anything in this fight.
    g->fireCooldown = 1e9f;
    stiff->moveTo(engine::Vec2(11 * kCell, 10 * kCell), false, true);
    EXPECT_EQ(stiff->getSkeleton()->getCurrent(0)->getAnimationName(), "idle");
    frames(60 * 3);
    EXPECT_TRUE(finite(stiff));
    EXPECT_NE(stiff->getState(), GameObject::ATTACKING);
    EXPECT_EQ(g->getHPBar()->getValue(), 1000);

    // A special action whose animation is missing is skipped, not timed by nothing.
    auto* caster = spawn<Monster>("Caster", 20, 20);
    frames(30);
    EXPECT_FALSE(caster->specialActive);
    EXPECT_LE(caster->fireCooldown, 0);
    EXPECT_LE(caster->specialTimer, 0.5f);
}

TEST_F(Walkers, ReachMatchesABoundedSearchOnRandomTerrain) {
    // The bounded best-first search with the reach rules, as the fast-check worker runs it.
    auto searched = [&](DynamicObject* u, GameObject* t) {
        PathNode* start = map->nodeAt(u->getFindCenter());
        const float reach = u->getFindRange();
        const int bit = u->passBit();
        PathEstimate h = [](PathNode* n, PathNode* g) { return distance(n, g) * 5; };
        // The start is exempt from both rules, so a unit that stands on a closed cell can still
        // leave it. Distance is measured from the start, not along the path.
        PathBlocked expand = [start, bit, reach](PathNode* n) {
            return n != start && ((n->getFlag() & bit) != 0 || distance(start, n) > reach);
        };
        return map->getFastCheck()->doFind(start, map->nodeAt(t->getPosition()), h, PathBlocked(), expand) != nullptr;
    };
    engine::Rand48 rng(3);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 30; ++y)
            if (rng.nextDouble() < 0.3) map->setFlag(x, y, rng.nextDouble() < 0.5 ? PathNode::Outside : PathNode::Obstacle);
    auto* m = spawn<Monster>("Walker", 20, 15);
    auto* g = spawn<Guard>("Guard", 10, 10);
    int reached = 0, total = 0;
    for (float vision : {2.f, 5.f, 9.f}) {
        m->vision = g->vision = vision * kCell;
        for (int i = 0; i < 150; ++i) {
            engine::Vec2 at(rng.nextInt(0, 39) * kCell + 3, rng.nextInt(0, 29) * kCell + 3);
            for (DynamicObject* u : {static_cast<DynamicObject*>(m), static_cast<DynamicObject*>(g)}) {
                // The two units take turns as searcher and target, and only the target is moved to
                // the random point.
                GameObject* t = u == m ? static_cast<GameObject*>(g) : m;
                t->setPosition(at);
                bool expected = searched(u, t);
                EXPECT_EQ(u->hasPath(t), expected) << vision << " " << at.x << "," << at.y;
                reached += expected ? 1 : 0;
                ++total;
                // Both go back to their home cells before the roles change; otherwise the next
                // search would start from the random point.
                g->setPosition(engine::Vec2(10 * kCell, 10 * kCell));
                m->setPosition(engine::Vec2(20 * kCell, 15 * kCell));
            }
        }
    }
    // Of the 900 checks, more than 20 must be reachable and more than 20 not, or a hasPath with a
    // constant answer could pass.
    EXPECT_GT(reached, 20);
    EXPECT_LT(reached, total - 20);
}

TEST_F(Walkers, UnitsThatDieWhileTheirPathIsSearchedAreNeverCalledBack) {
    // Real worker threads, and walkers that die and are let go while their searches run.
    map->release();
    map = new GameMap();
    map->setHost(&host);
    map->setMapSize(engine::Size(40 * kCell, 30 * kCell));
    map->setSize(40, 30, 4);
    // Threads search while the main thread goes on; each scan waits for the last one's searches,
    // so how fast the threads run never changes the outcome.
    map->setDeterministic(true);
    // The first wall is open only in rows 25 to 29 and the second only in rows 0 to 4, so each
    // path has to go down and then up again across the field.
    block(12, 0, 12, 24);
    block(24, 5, 24, 29);
    // The test holds its own references, so it decides when the guards that die lose their last
    // outside owner.
    std::vector<engine::RefPtr<Guard>> walkers;
    for (int i = 0; i < 40; ++i) {
        auto* g = spawn<Guard>("Guard", 1 + i % 3, 2 + (i % 13) * 2);
        g->moveTo(engine::Vec2(38 * kCell, (2 + i % 25) * kCell), false, false);
        walkers.emplace_back(g);
    }
    map->update(1.0f / 60, 1);  // the searches are handed to the workers
    std::vector<engine::RefPtr<Guard>> alive;
    // Every second guard dies right after its search was handed out, which leaves 20 dead and 20
    // alive. Clearing walkers then drops the test's hold on the dead, so nothing here keeps them
    // for a late answer.
    for (size_t i = 0; i < walkers.size(); ++i) {
        if (i % 2) walkers[i]->kill();
        else alive.push_back(walkers[i]);
    }
    walkers.clear();
    for (int f = 0; f < 1500; ++f) {
        map->update(1.0f / 60, 3);
        engine::AutoreleasePool::getInstance()->clear();  // the dead are let go as their fall ends
    }
    // The workers finish first and then the last answers are delivered, so no search is still
    // running when the survivors are checked.
    map->waitForWorkers();
    map->scanPathResult();
    int arrived = 0;
    for (auto& g : alive) {
        EXPECT_TRUE(finite(g.get()));
        arrived += g->getPositionX() > 30 * kCell ? 1 : 0;
    }
    // Column 30 lies beyond both walls, so more than half of the 20 survivors must have followed a
    // real path round them.
    EXPECT_GT(arrived, 10);
}
