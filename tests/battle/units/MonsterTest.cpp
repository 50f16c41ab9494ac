// Monster: the road state machine (leave, return, resume, hunt), the leash, burrowing, hidden
// monsters, auras, split children and monsters without a usable lane.
#include <gtest/gtest.h>

#include "battle/units/GroundEffect.h"
#include "battle/units/HPBar.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "tests/battle/units/WalkerFixture.h"

using walkers::Guard;
using walkers::Walkers;

namespace {
template <class Pred>
bool runUntil(battlefixture::Battle* , GameMap* map, Pred done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        map->update(1.0f / 60, 1);
    }
    return done();
}
}  // namespace

TEST_F(Walkers, AMonsterLeavesTheRoadReturnsToItsProgressAndHuntsAtTheEnd) {
    auto* home = spawn<GameObject>("Town Center", 30, 24);
    WayPointPath* way = lane({{2, 12}, {8, 12}, {14, 12}, {20, 12}, {26, 12}, {32, 12}});
    auto* m = spawn<Monster>("Walker", 2, 12);
    m->setWay(way);
    ASSERT_TRUE(runUntil(this, map, [&] { return m->progress >= 2; }, 60 * 10));
    EXPECT_TRUE(m->onRoad);

    // A guard by the road draws the monster off it.
    auto* g = spawn<Guard>("Guard", m->getPositionX() / kCell + 3, 13);
    g->fireCooldown = 1e9f;
    ASSERT_TRUE(runUntil(this, map, [&] { return m->getTarget() == g; }, 60));
    EXPECT_FALSE(m->onRoad);
    const int progress = m->progress;
    ASSERT_TRUE(runUntil(this, map, [&] { return g->getHPBar()->getValue() < 1000; }, 60 * 5));

    // The guard falls: the monster heads back to the best point from its progress, not the start.
    g->kill();
    ASSERT_TRUE(runUntil(this, map, [&] { return m->returning; }, 90));
    EXPECT_EQ(m->returnIndex, way->findBest(m->getPosition(), progress));
    EXPECT_GE(m->returnIndex, 2);
    ASSERT_TRUE(runUntil(this, map, [&] { return m->onRoad; }, 60 * 10));
    EXPECT_FALSE(m->returning);

    // The end of the lane: it hunts the whole map and goes for the Town Center.
    ASSERT_TRUE(runUntil(this, map, [&] { return m->hunting; }, 60 * 20));
    EXPECT_GT(m->getFindRange(), 100 * kCell);
    ASSERT_TRUE(runUntil(this, map, [&] { return home->getHPBar()->getValue() < 2000; }, 60 * 20));
    EXPECT_EQ(m->getTarget(), home);
    frames(60 * 5);
    EXPECT_TRUE(m->inMap());
}

TEST_F(Walkers, TheLeashJudgesAStrayChaseFromWhereTheRoadWasLeft) {
    auto* m = spawn<Monster>("Walker", 10, 10);
    const engine::Vec2 left(10 * kCell, 10 * kCell);
    const float reach = m->getFindRange();
    struct Case {
        const char* what;
        bool onRoad, returning;
        float away;  // map points from where it left the road
        bool fromLeavePoint;
    } cases[] = {
        {"on the road: its own place", true, false, 5 * reach, false},
        {"close to where it left", false, false, 1.9f * reach, false},
        {"strayed past twice its reach", false, false, 2.1f * reach, true},
        {"walking back: its own place", false, true, 5 * reach, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m->onRoad = c.onRoad;
        m->returning = c.returning;
        m->leavePoint = left;
        m->setPosition(left + engine::Vec2(c.away, 0));
        EXPECT_EQ(m->getFindCenter(), c.fromLeavePoint ? left : m->getPosition());
    }
}

TEST_F(Walkers, ABurrowerHidesWhenSeenSurfacesToAttackAndComesBack) {
    auto* home = spawn<GameObject>("Town Center", 30, 24);
    auto* tower = spawn<GameObject>("Tower", 6, 20);
    auto* mole = spawn<Monster>("Mole", 10, 10);
    mole->setWay(nullptr);
    mole->fireCooldown = 1e9f;  // it stands; its burrow checks still run
    ASSERT_NE(mole->ground, nullptr);
    frames(60);  // available once past its delay, but nobody sees it
    EXPECT_FALSE(mole->isUnderground());

    auto* g = spawn<Guard>("Guard", 12, 10);
    g->fireCooldown = 1e9f;
    ASSERT_TRUE(runUntil(this, map, [&] { return mole->isUnderground(); }, 60));
    EXPECT_TRUE(mole->isProtected());
    EXPECT_EQ(mole->getSkeleton()->getColor(), engine::Color3B(255, 0, 0));
    EXPECT_FALSE(mole->canFire(g));
    EXPECT_FALSE(mole->canFire(tower));
    EXPECT_TRUE(mole->canFire(home));
    EXPECT_EQ(g->findTarget(), nullptr);
    EXPECT_EQ(mole->onHit(0, 50, g, 1), 0);

    ASSERT_TRUE(runUntil(this, map, [&] { return !mole->isUnderground(); }, 70));
    EXPECT_EQ(mole->getSkeleton()->getColor(), engine::Color3B::WHITE);
    // Burrows again once past its delay, and an attack brings it up at once.
    ASSERT_TRUE(runUntil(this, map, [&] { return mole->isUnderground(); }, 60 * 2));
    mole->inAttackState();
    EXPECT_FALSE(mole->isUnderground());

    // A burrow of no length is ignored rather than tinting the monster for good.
    auto* flat = spawn<Monster>("FlatMole", 14, 10);
    EXPECT_EQ(flat->ground, nullptr);
}

TEST_F(Walkers, AHiddenMonsterIsRevealedBySoldiersNotTowers) {
    spawn<GameObject>("Tower", 12, 10);
    auto* shade = spawn<Monster>("Shade", 10, 10);
    shade->fireCooldown = 1e9f;  // stays put; its checks still run
    frames(2);
    EXPECT_TRUE(shade->invisible);
    EXPECT_FALSE(shade->isVisible());
    EXPECT_TRUE(shade->isProtected());

    auto* g = spawn<Guard>("Guard", 12, 12);
    g->fireCooldown = 1e9f;
    frames(31);
    EXPECT_FALSE(shade->invisible);
    EXPECT_TRUE(shade->isVisible());
    EXPECT_EQ(g->findTarget(), shade);

    map->removeObject(g);
    frames(31);
    EXPECT_TRUE(shade->invisible);
}

TEST_F(Walkers, AShamansAuraHastensOtherMonstersOnly) {
    auto* shaman = spawn<Monster>("Shaman", 10, 10);
    auto* friendly = spawn<Monster>("Walker", 12, 10);
    auto* g = spawn<Guard>("Guard", 10, 12);
    for (GameObject* u : {static_cast<GameObject*>(shaman), static_cast<GameObject*>(friendly), static_cast<GameObject*>(g)})
        u->fireCooldown = 1e9f;
    frames(10);
    EXPECT_GT(friendly->getScaleTime(), 1);
    EXPECT_FLOAT_EQ(shaman->getScaleTime(), 1);
    EXPECT_FLOAT_EQ(g->getScaleTime(), 1);
    EXPECT_EQ(shaman->auras.size(), 1u);
}

TEST_F(Walkers, SplitChildrenLandOnlyOnFreeCellsAndTakeALaneOrHunt) {
    WayPointPath* way = lane({{2, 15}, {20, 15}, {36, 15}});
    // Every other cell around the splitter is wall, and a tower stands beside it.
    for (int x = 14; x <= 26; ++x)
        for (int y = 9; y <= 21; ++y)
            if ((x + y) % 2 == 0) map->setFlag(x, y, PathNode::Obstacle);
    spawn<GameObject>("Tower", 23, 15);
    for (bool withRoads : {true, false}) {
        SCOPED_TRACE(withRoads ? "with a road group" : "without roads");
        auto* slime = spawn<Monster>("Slime", 20, 15);
        if (withRoads) {
            slime->setWayGroup(groups.back());
            slime->setWay(way);
        }
        const int before = map->countObjects(1);
        slime->onHit(0, 100000, nullptr, 1);
        EXPECT_EQ(map->countObjects(1), before - 1);  // the children wait for the step's end
        map->runPostedActions();
        std::vector<Monster*> children;
        for (GameObject* u : map->getObjects(1))
            if (u->isOnMap() && u->getInfo()->getName() == "Slimelet") children.push_back(static_cast<Monster*>(u));
        EXPECT_GE(children.size(), 1u);
        EXPECT_LE(children.size(), 8u);
        for (Monster* c : children) {
            PathNode* n = map->nodeAt(c->getPosition());
            EXPECT_EQ(n->getFlag(), 0);
            EXPECT_EQ(n->getObject(), nullptr);
            EXPECT_TRUE(c->inMap());
            EXPECT_EQ(c->hunting, !withRoads);
            if (withRoads) {
                EXPECT_NE(c->way, nullptr);
            }
        }
        frames(60);
        for (Monster* c : children) map->removeObject(c);
    }
}

TEST_F(Walkers, MonstersWithoutAUsableLaneHunt) {
    auto* empty = new WayPointPath();
    struct Case {
        const char* what;
        WayPointPath* way;
    } cases[] = {
        {"no lane", nullptr},
        {"an empty lane", empty},
        {"a lane of one point", lane({{12, 12}})},
    };
    spawn<GameObject>("Town Center", 30, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* m = spawn<Monster>("Walker", 10, 10);
        m->setWay(c.way);
        frames(60 * 3);
        EXPECT_TRUE(m->hunting);
        EXPECT_TRUE(finite(m));
        map->removeObject(m);
    }
    empty->release();
}
