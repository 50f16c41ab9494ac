// GameMap: the registry's walks and removal rules, serials, the instance rule, range and
// nearest queries, free cells, footprints, coins and after-images.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/map/MapGeometry.h"
#include "platform/engine/scene/DrawNode.h"
#include "tests/battle/BattleFixture.h"

using battlefixture::Battle;
using battlefixture::Fighter;

namespace {

// Runs a scripted action once, on its first step.
class Scripted : public Fighter {
public:
    // The base step runs before the script, so the step is already counted in `actions` when the
    // script removes this very unit. That is why a unit that kills itself still shows one action.
    void action(float dt) override {
        Fighter::action(dt);
        if (script) {
            // The script is moved to a local and the member cleared before the call. A script may
            // then assign a new one without destroying the closure that is running, and it cannot
            // run again on the next step. The explicit nullptr is needed because a moved-from
            // std::function is left in an unspecified state.
            auto s = std::move(script);
            script = nullptr;
            s(this);
        }
    }
    std::function<void(Scripted*)> script;
};

// Stays protected for its whole life, so a search that has it well within range can be seen to
// pass it over.
class Shielded : public GameObject {
public:
    bool isProtected() override { return true; }
};

}  // namespace

// Removal inside the walk is checked from both sides: `later` goes before its turn and must not
// act, while `before` and `monster` must each act exactly once although the list around them has
// lost two units.
TEST_F(Battle, RemovalDuringAStepSkipsNothingAndTouchesNothingFreed) {
    auto* killer = spawn<Scripted>("Fighter", 5, 5);
    auto* before = spawn<Fighter>("Fighter", 6, 5);
    auto* later = spawn<Fighter>("Fighter", 7, 5);
    auto* monster = spawn<Fighter>("Grunt", 8, 5);
    // One unit kills itself and the next one in the list within its own action.
    killer->script = [later](Scripted* self) {
        later->kill();
        self->kill();
    };
    // Only the recycled list and this test still hold them.
    engine::RefPtr<GameObject> watchLater(later), watchKiller(killer);
    // Draining the pool before the step drops references that are merely pending, so the count of
    // 1 checked at the end is the one held by `watchLater`.
    engine::AutoreleasePool::getInstance()->clear();
    map->fixedStep(1.0f / 60);
    EXPECT_EQ(killer->actions, 1);
    EXPECT_EQ(before->actions, 1);
    EXPECT_EQ(later->actions, 0);  // removed earlier in the stage: not acted on
    EXPECT_EQ(monster->actions, 1);
    EXPECT_EQ(map->getObjects(2).size(), 1u);  // compacted when the stage ended, order kept
    EXPECT_EQ(map->getObjects(2)[0], before);
    // A second step shows that the removal lasts: the survivor goes on to 2 actions and the
    // removed unit stays at 0.
    map->fixedStep(1.0f / 60);
    EXPECT_EQ(before->actions, 2);
    EXPECT_EQ(later->actions, 0);
    frames(120);  // bodies play out and are let go
    EXPECT_TRUE(map->getRecycled().empty());
    EXPECT_EQ(watchLater->getReferenceCount(), 1u);
}

// `earlier` sits ahead of `killer` in the same list. If removing the projectile compacted the unit
// lists at once, `last` would slide from index 2 to index 1 while the walk stands at index 1, and
// would lose its turn.
TEST_F(Battle, AProjectileLeavingMidWalkDoesNotCompactTheUnitLists) {
    auto* earlier = spawn<Fighter>("Fighter", 4, 5);
    auto* killer = spawn<Scripted>("Fighter", 5, 5);
    auto* last = spawn<Fighter>("Fighter", 7, 5);
    engine::Node* shot = engine::Node::create();
    map->addBullet(shot);
    killer->script = [this, earlier, shot](Scripted*) {
        earlier->kill();
        map->removeBullet(shot, 0, 0);
    };
    map->fixedStep(1.0f / 60);
    EXPECT_EQ(earlier->actions, 1);
    EXPECT_EQ(last->actions, 1);  // still visited, once
    EXPECT_TRUE(map->getBullets().empty());
    // `killer` and `last` remain; the entry of `earlier` is gone by the end of the step.
    EXPECT_EQ(map->getObjects(2).size(), 2u);
}

// The aura nodes are children of the battlefield while the units' own aura tables also point at
// them. Both go in the same teardown, so neither side may read what the other has already freed.
TEST_F(Battle, ABattlefieldGoesWithUnitsAndTheirAurasOnIt) {
    for (int i = 0; i < 4; ++i) {
        auto* u = spawn("Grunt", 5 + i, 5);
        engine::Node* aura = engine::Node::create();
        map->addChild(aura);
        u->auras[aura].node = aura;  // the way walkers keep their aura looks on the battlefield
    }
    // With the pool drained, no pending reference keeps the battlefield or its units alive past
    // the release below.
    engine::AutoreleasePool::getInstance()->clear();
    map->release();  // units, auras and lists go in one teardown
    // The fixture's pointer would dangle after the release, so a new battlefield takes its place;
    // building it also makes it the current instance.
    map = new GameMap();
    EXPECT_EQ(GameMap::getInstance(), map);
}

TEST_F(Battle, UnitsAddedDuringAWalkWaitForTheNextOne) {
    auto* spawner = spawn<Scripted>("Fighter", 5, 5);
    Fighter* added = nullptr;
    // `added` is captured by reference because the unit does not exist until the script runs
    // inside the step.
    spawner->script = [this, &added](Scripted*) { added = spawn<Fighter>("Fighter", 9, 9); };
    map->fixedStep(1.0f / 60);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->actions, 0);
    // The new unit joins the walk one step after it was spawned, so its first action falls here.
    map->fixedStep(1.0f / 60);
    EXPECT_EQ(added->actions, 1);
}

// A call runs the actions that were waiting when it began. The 3 is posted while 1 runs, so the
// first call gives 1, 2 and the second adds 3. An action that posts itself again therefore cannot
// keep one call going forever.
TEST_F(Battle, PostedActionsRunInOrderAndLaterPostsWait) {
    std::vector<int> ran;
    map->postAction([&] {
        ran.push_back(1);
        map->postAction([&] { ran.push_back(3); });
    });
    map->postAction([&] { ran.push_back(2); });
    map->runPostedActions();
    EXPECT_EQ(ran, std::vector<int>({1, 2}));
    map->runPostedActions();
    EXPECT_EQ(ran, std::vector<int>({1, 2, 3}));
}

// Serials count up from 1 and a removal gives nothing back: with 1 removed, the next unit gets 3.
// The second removal of the same unit must not take another entry with it, so `b` is still listed.
TEST_F(Battle, SerialsAreNeverReusedAndRemovalIsIdempotent) {
    auto* a = spawn("Fighter", 5, 5);
    auto* b = spawn("Fighter", 6, 5);
    EXPECT_EQ(a->getSerial(), 1u);
    EXPECT_EQ(b->getSerial(), 2u);
    map->removeObject(a);
    map->removeObject(a);
    EXPECT_EQ(map->getObjects(2).size(), 1u);
    auto* c = spawn("Fighter", 7, 5);
    EXPECT_EQ(c->getSerial(), 3u);
    EXPECT_EQ(map->getLastObject(), c);
    // Adding a listed unit again must leave one entry for it, or it would act twice a step. The
    // list stays at `b` and `c`.
    map->addObject(c, engine::Vec2(1, 1));  // already there: ignored
    EXPECT_EQ(map->getObjects(2).size(), 2u);
}

// Each construction takes over the instance, and a battlefield being destroyed clears it only if
// it is still the current one. Releasing `older` therefore changes nothing, and releasing `newer`
// leaves nullptr; the instance does not fall back to the fixture's battlefield, which is still
// alive.
TEST_F(Battle, OnlyTheCurrentBattlefieldClearsTheInstance) {
    EXPECT_EQ(GameMap::getInstance(), map);
    auto* older = new GameMap();
    auto* newer = new GameMap();
    EXPECT_EQ(GameMap::getInstance(), newer);
    older->release();
    EXPECT_EQ(GameMap::getInstance(), newer);
    newer->release();
    EXPECT_EQ(GameMap::getInstance(), nullptr);
}

TEST_F(Battle, UnitsAroundAPointComeNearestFirstWithAGivenFirstAheadAndTheMaskPickingGroups) {
    // Units 24 points wide; physics y is 1.5 times the map y.
    auto* near = spawn("Grunt", 10, 10);
    auto* twinA = spawn("Grunt", 20, 10);
    auto* twinB = spawn("Grunt", 20, 10);
    auto* far = spawn("Grunt", 30, 10);
    auto* friendly = spawn("Fighter", 10, 20);
    auto* shielded = spawn<Shielded>("Grunt", 11, 10);
    // The point is given in physics coordinates, so row 10 becomes 10 x 24 x 1.5 = 360. It then
    // lies level with the units in row 10, and their distances are purely horizontal.
    const engine::Vec2 p(15 * kCell, 10 * kCell * 1.5f);
    // near and the twins: 5 cells from centre to point, less the radius of 24.
    auto found = map->findObjects(p, 1, 5 * kCell, nullptr, 10);
    ASSERT_EQ(found.size(), 3u);
    auto it = found.begin();
    EXPECT_EQ((it++)->second, near);  // groups and lists walked in order: ties keep it
    EXPECT_EQ((it++)->second, twinA);
    EXPECT_EQ((it++)->second, twinB);
    EXPECT_FLOAT_EQ(found.begin()->first, 5 * kCell - kCell);

    // A `first` in range comes first under -1; with limit 1 it is alone.
    found = map->findObjects(p, 1, 5 * kCell, twinB, 1);
    ASSERT_EQ(found.size(), 1u);
    // The key -1 is a marker, not a distance: it sorts ahead of the 96 of the others, so a caller
    // that reads from begin() meets the preferred unit first.
    EXPECT_EQ(found.begin()->first, -1);
    EXPECT_EQ(found.begin()->second, twinB);
    found = map->findObjects(p, 1, 5 * kCell, twinB, 10);
    // Still three and not four: the unit taken as first is not listed a second time under its own
    // distance.
    EXPECT_EQ(found.size(), 3u);
    EXPECT_EQ(found.begin()->second, twinB);
    // Out of range, protected or removed firsts are not taken.
    EXPECT_EQ(map->findObjects(p, 1, 5 * kCell, far, 1).size(), 3u);
    EXPECT_EQ(map->findObjects(p, 1, 20 * kCell, shielded, 10).count(-1), 0u);
    // The removed twin is passed as first on purpose; what remains in range is `near` and `twinB`.
    map->removeObject(twinA);
    EXPECT_EQ(map->findObjects(p, 1, 5 * kCell, twinA, 10).size(), 2u);
    // The mask picks the groups.
    EXPECT_EQ(map->findObjects(p, 2, 100 * kCell, nullptr, 10).size(), 1u);
    EXPECT_EQ(map->findObjects(p, 3, 100 * kCell, nullptr, 10).size(), 4u);
    (void)friendly;
}

// Unlike the search around a point, this one does cut its result at the limit, and a given first
// uses up one of the places.
TEST_F(Battle, FindObjectsAroundAUnitStopsAtTheLimit) {
    auto* seeker = spawn("Fighter", 10, 10);
    auto* a = spawn("Grunt", 12, 10);
    auto* b = spawn("Grunt", 13, 10);
    spawn("Grunt", 14, 10);
    // d = centre distance - candidate radius, strictly below the range.
    auto found = map->findObjects(seeker, 1, 2 * kCell - kCell, nullptr, 10);
    EXPECT_TRUE(found.empty());  // exactly at the range: out
    found = map->findObjects(seeker, 1, 2 * kCell - kCell + 0.01f, nullptr, 10);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.begin()->second, a);
    found = map->findObjects(seeker, 1, 100 * kCell, nullptr, 2);
    EXPECT_EQ(found.size(), 2u);
    // `b` is at 72 - 24 = 48, behind `a` at 24, yet it leads as the given first. The one place
    // left goes to `a`.
    found = map->findObjects(seeker, 1, 100 * kCell, b, 2);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found.begin()->second, b);
    EXPECT_EQ(std::next(found.begin())->second, a);
}

// The Fighter at 11 is closer to the seeker than either Grunt but is outside mask 1. Mask 4
// matches nobody on the field, and the answer is nullptr.
TEST_F(Battle, FindReturnsTheNearestOfTheMask) {
    auto* seeker = spawn("Fighter", 10, 10);
    spawn("Grunt", 20, 10);
    auto* close = spawn("Grunt", 13, 11);
    spawn("Fighter", 11, 10);
    EXPECT_EQ(map->find(seeker, 1), close);
    EXPECT_EQ(map->find(seeker, 4), nullptr);
}

// The rectangle covers x 10 to 40 and y 20 to 60. Beside an edge one axis counts; past a corner
// both do: (7, 16) is 3 left and 4 below, which gives 5.
TEST(MapGeometry, APointIsItsDistanceFromTheRectangleAndZeroOnOrInside) {
    const engine::Rect r(10, 20, 30, 40);
    struct Case {
        engine::Vec2 p;
        float d;
    } cases[] = {
        {{15, 30}, 0}, {{10, 20}, 0}, {{40, 60}, 0}, {{0, 30}, 10},
        {{50, 30}, 10}, {{20, 70}, 10}, {{20, 10}, 10}, {{7, 16}, 5}, {{43, 64}, 5},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(distance(r, c.p), c.d) << c.p.x << "," << c.p.y;
}

TEST_F(Battle, TheBestPointIsTheNearestFreeCellOrNoneAndStaysOnItsSide) {
    // The centre of cell (10, 10). As long as that cell is free, the point must come back
    // untouched and not be snapped anywhere.
    engine::Vec2 open(10.5f * kCell, 10.5f * kCell);
    engine::Vec2 p = open;
    EXPECT_TRUE(map->findBestPoint(p));
    EXPECT_EQ(p, open);
    map->setFlag(10, 10, PathNode::Obstacle);
    EXPECT_TRUE(map->findBestPoint(p));
    EXPECT_NE(map->nodeAt(p), map->getNode(10, 10));
    EXPECT_EQ(map->nodeAt(p)->getFlag(), 0);
    // An 11 by 11 block around the point leaves no free cell within the default reach. The call
    // must then report false and leave the point as it was.
    for (int x = 5; x < 16; ++x)
        for (int y = 5; y < 16; ++y) map->setFlag(x, y, PathNode::Obstacle);
    // The earlier successful search moved `p`, so it is put back before the failing case is tried.
    p = open;
    EXPECT_FALSE(map->findBestPoint(p));
    EXPECT_EQ(p, open);
    // A reach below one point never flips the point across the centre.
    p = engine::Vec2(2 * kCell, 2 * kCell);
    engine::Vec2 centre(kCell, kCell);
    map->findBestPoint(p, centre, 0.5f);
    EXPECT_GE(p.x, centre.x - 0.5f);
    EXPECT_GE(p.y, centre.y - 0.5f);
    // Positions are held 5 points inside the field: x -10 becomes 5, and y 5000 becomes 30 x 24 -
    // 5 = 715.
    EXPECT_EQ(map->validPosition(engine::Vec2(-10, 5000)), engine::Vec2(5, 30 * kCell - 5));
}

TEST_F(Battle, FootprintsMarkBuildingsOnlyWithinTheGrid) {
    auto* tower = spawn("Tower", 10.5f, 10.5f);
    // size 4: x in [9, 12), y in [10, 11)
    for (int x = 8; x <= 12; ++x)
        for (int y = 9; y <= 11; ++y) {
            bool inside = x >= 9 && x < 12 && y == 10;
            EXPECT_EQ(map->getNode(x, y)->getObject() == tower, inside) << x << "," << y;
        }
    // A walker leaves no mark in the grid, so a moving unit never has to clear the cell it stood
    // on.
    auto* walker = spawn("Fighter", 20, 20);
    EXPECT_EQ(map->nodeAt(walker->getPosition())->getObject(), nullptr);

    auto* home = spawn("Town Center", 25, 10);
    int marked = 0;
    // The whole grid is scanned, and the centre of each marked cell, stretched by 1.5 into physics
    // coordinates, must lie on or inside the building. A mark outside its real shape would block
    // free ground.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 30; ++y)
            if (map->getNode(x, y)->getObject() == home) {
                ++marked;
                engine::Vec2 ground((x + 0.5f) * kCell, (y + 0.5f) * kCell * 1.5f);
                EXPECT_LE(home->getDistance(ground), 0) << x << "," << y;
            }
    // Without this the loop would also pass for a building that marked no cell at all.
    EXPECT_GT(marked, 0);

    auto* corner = spawn("Tower", 0.2f, 0.2f);  // its footprint reaches past the grid's edge
    EXPECT_EQ(map->getNode(0, 0)->getObject(), corner);  // and only the inside is written
    map->removeObject(tower);
    map->removeObject(corner);
    // Row 10 is the one row the tower had marked, so checking it shows that the removal wiped the
    // whole footprint.
    for (int x = 8; x <= 12; ++x) EXPECT_EQ(map->getNode(x, 10)->getObject(), nullptr);
}

TEST_F(Battle, RemovingUnitsPaysDropsAndPlaysDestruction) {
    auto* grunt = spawn("Grunt", 10, 10);
    auto* tower = spawn("Tower", 20, 10);
    // Selecting the tower first lets the test show that removing a unit also drops the selection,
    // which would otherwise point at a removed unit.
    map->setSelected(tower);
    map->removeObject(grunt);
    EXPECT_EQ(host.coins, 7);
    EXPECT_EQ(map->coins, 7);
    // Counted after the grunt has gone, so the difference below comes from the tower alone. It is
    // +1 and not 0 because the tower stays attached while its destruction plays.
    size_t children = map->getChildrenCount();
    map->removeObject(tower);
    EXPECT_EQ(map->getSelected(), nullptr);
    EXPECT_EQ(map->getChildrenCount(), children + 1);  // "towerdestroy"
    frames(60);
    EXPECT_TRUE(map->getRecycled().empty());
    EXPECT_EQ(tower->getParent(), nullptr);
}

TEST_F(Battle, CoinRewardsFloatAwayAndAfterImagesComeAtMostOncePerInterval) {
    size_t children = map->getChildrenCount();
    // A reward of 0 must cause neither a call to the host nor a floating node.
    map->addMoreCoin(0, engine::Vec2(100, 100));
    EXPECT_TRUE(host.coinChanges.empty());
    EXPECT_EQ(map->getChildrenCount(), children);
    map->addMoreCoin(5, engine::Vec2(100, 100));
    EXPECT_EQ(host.coins, 5);
    EXPECT_EQ(map->coins, 5);
    frames(150);
    EXPECT_EQ(map->getChildrenCount(), children);  // the floating reward removed itself

    auto* u = spawn("Fighter", 10, 10);
    // Counted again because the spawned unit has itself changed the number of children.
    children = map->getChildrenCount();
    map->requestShadow(u);
    map->requestShadow(u);
    EXPECT_EQ(map->getChildrenCount(), children + 1);
    // The second request came at the same moment and was dropped. After 0.3 s the interval has
    // passed, and the new after-image joins the first, which is still showing.
    map->update(0.3f, 1);
    map->requestShadow(u);
    EXPECT_EQ(map->getChildrenCount(), children + 2);
}

// Speed stretches the frame's time, not the step: 0.05 s is 3 steps at speed 1, and at speed 3 it
// becomes 0.15 s and 9 steps, 12 in total. A step of constant length keeps the simulation equally
// fine at each speed.
TEST_F(Battle, FrameRunsFixedStepsOfASixtiethAndNothingAtSpeedZero) {
    auto* u = spawn<Fighter>("Fighter", 10, 10);
    map->update(0.05f, 1);
    EXPECT_EQ(u->actions, 3);
    map->update(0.05f, 3);
    EXPECT_EQ(u->actions, 12);
    float t = map->getGameTime();
    map->update(0.05f, 0);
    EXPECT_EQ(u->actions, 12);
    EXPECT_EQ(map->getGameTime(), t);
}

// The rest becomes a step of its own: 1.5 k gives one whole step and one of half the length, and k
// / 2 gives just the short one. A sliver such as 1e-7 makes no step, so rounding in 0.05 cannot
// turn 3 steps into 4.
TEST(FixedSteps, AFrameIsCutIntoWholeStepsAndOneRestWithACap) {
    const float k = GameMap::kFixedStep;
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float t;
        int steps;
    } cases[] = {
        {0, 0},      {-1, 0},     {1e-7f, 0},   {k, 1},   {0.05f, 3}, {0.15f, 9}, {k * 1.5f, 2}, {k / 2, 1},
        // A frame far too long (a stalled device, a bad replay) stops at the cap.
        {1e30f, GameMap::kMaxFixedSteps}, {inf, GameMap::kMaxFixedSteps}, {std::nanf(""), 0},
    };
    for (const auto& c : cases) {
        const GameMap::FixedSteps s = GameMap::fixedStepsOf(c.t);
        EXPECT_EQ(s.count(), c.steps) << c.t;
        EXPECT_LT(s.rest, k) << c.t;
        // Whole steps plus rest must add up to the frame's time. The capped rows are left out
        // because they throw time away, and the rows without steps because their input is
        // negative, negligible or not a number.
        if (c.steps > 0 && c.steps < GameMap::kMaxFixedSteps) {
            EXPECT_NEAR(s.whole * k + s.rest, c.t, 1e-6) << c.t;
        }
    }
}

TEST_F(Battle, AHugeFrameRunsTheCappedStepsAndCountsThem) {
    auto* u = spawn<Fighter>("Fighter", 10, 10);
    // The difference is compared, not the counter itself, so steps run before this frame do not
    // matter.
    const long long before = map->getFixedStepCount();
    map->update(1e30f, 1);
    EXPECT_EQ(u->actions, GameMap::kMaxFixedSteps);
    EXPECT_EQ(map->getFixedStepCount() - before, GameMap::kMaxFixedSteps);
}

namespace {
// Hunts the nearest opponent and fights it; counts actions taken while dead.
class Brawler : public Fighter {
public:
    // The living check comes first, before this step can kill the unit. The target is chosen
    // before the base action so that this step can already use it; when no opponent is left, find
    // gives nullptr and the unit stays without one.
    void action(float dt) override {
        if (!isLiving()) ++actedDead;
        if (!hasTarget()) setTarget(GameMap::getInstance()->find(this, opponentsOf(group)));
        Fighter::action(dt);
    }
    int actedDead = 0;
};
}  // namespace

// Rebuilds the registry's bookkeeping from scratch after each frame of a real fight and compares
// it with what the units and lists say themselves.
TEST_F(Battle, ABrawlKeepsTheRegistryConsistent) {
    // These references keep fallen units readable after the battlefield has let them go, since the
    // checks below visit all 32 units to the end.
    std::vector<engine::RefPtr<Brawler>> all;
    for (int i = 0; i < 16; ++i) {
        all.emplace_back(spawn<Brawler>("Fighter", 5 + i, 10));
        all.emplace_back(spawn<Brawler>("Grunt", 5 + i, 11.2f));
    }
    for (int frame = 0; frame < 900; ++frame) {
        // Switching between speeds 3 and 1 varies the number of steps a frame. The average is 2,
        // so 900 frames make about 30 s of battle.
        map->update(1.0f / 60, frame % 2 ? 1 : 3);
        std::map<GameObject*, int> targeted;
        std::set<GameObject*> listed;
        for (auto& [group, list] : map->getObjects())
            for (GameObject* u : list) {
                EXPECT_TRUE(listed.insert(u).second) << "a unit in two lists";
                EXPECT_EQ(u->getGroup(), group);
                EXPECT_TRUE(u->isLiving() && u->isOnMap());
            }
        for (auto& u : all) {
            // A unit off the map no longer counts as an attacker, so a death must also lower the
            // enemy count of whoever it was fighting.
            if (u->isOnMap() && u->getTarget()) targeted[u->getTarget()] += 1;
            EXPECT_TRUE(std::isfinite(u->getPositionX()) && std::isfinite(u->getPositionY()));
            EXPECT_GE(u->getScaleTime(), 0.000001f);
            EXPECT_LE(u->getScaleTime(), 2);
            EXPECT_EQ(u->actedDead, 0);
        }
        // A separate pass, because `targeted` is complete only once every attacker has been
        // counted. A unit nobody aims at gets 0 from operator[].
        for (auto& u : all)
            if (u->isOnMap()) { EXPECT_EQ(u->getEnemyCount(), targeted[u.get()]) << "frame " << frame; }
        // Stops at the first bad frame; one broken count would otherwise be reported again for
        // each later frame.
        if (HasFailure()) break;
    }
    // Grunts hit for 10 and soldiers for 30: the soldiers win, and nothing is left to fight.
    EXPECT_TRUE(map->getObjects(1).empty());
    EXPECT_FALSE(map->getObjects(2).empty());
}

TEST_F(Battle, DebugDrawingShowsCellsAndUnitsOnlyWhileOn) {
    engine::DrawNode* debug = map->getDebugNode();
    ASSERT_NE(debug, nullptr);
    // The factor 2/3 undoes the 1.5 between map and physics heights, so shapes given in physics
    // coordinates land on the units as drawn.
    EXPECT_FLOAT_EQ(debug->getScaleY(), 2.0f / 3) << "drawn in physics coordinates";
    EXPECT_EQ(debug->getOpacity(), 100);
    EXPECT_EQ(debug->getLocalZOrder(), 9999);
    spawn("Fighter", 10, 10);
    map->update(1.0f / 60, 1);
    EXPECT_EQ(debug->getVertexCount(), 0u);
    map->setDebug(true);
    map->update(1.0f / 60, 1);
    const size_t drawn = debug->getVertexCount();
    EXPECT_GT(drawn, 0u) << "the unit's shapes and its occupied cells";
    map->update(1.0f / 60, 1);
    // The lone unit has nobody to fight, so two frames in a row must draw the same number of
    // vertices. A missing clear would double it.
    EXPECT_EQ(debug->getVertexCount(), drawn) << "cleared and drawn again each frame, not piled up";
    map->setDebug(false);
    map->update(1.0f / 60, 1);
    // Turning the drawing off must also wipe the last frame's shapes, or they would stay on
    // screen.
    EXPECT_EQ(debug->getVertexCount(), 0u);
}
