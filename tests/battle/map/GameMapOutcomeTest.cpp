// The end of a battle: when it is won or lost, the ring that brings the player's buildings
// down from the Town Center outwards, the reward, and the result handed over exactly once.
#include <gtest/gtest.h>

#include <vector>

#include "battle/units/Info.h"
#include "core/Obj.h"
#include "tests/battle/BattleFixture.h"

using battlefixture::Battle;
using battlefixture::Fighter;
using battlefixture::parse;
using engine::Vec2;

namespace {
// The fixture's catalogue with the Town Center marked as the home building.
struct Outcome : Battle {
    GameObject* home = nullptr;
    void SetUp() override {
        Battle::SetUp();
        UnitCatalogue::getInfo("Town Center")->specialType = 1;
        home = spawn("Town Center", 20, 15);
        host.homeLocation = home->getPosition();
        map->setLevelLoaded(true);
    }
    void seconds(float s) {
        for (int i = 0, n = int(s * 60 + 0.5f); i < n; ++i) map->update(1.0f / 60, 1);
    }
};

// A killed unit records when it went.
struct Building : Fighter {
    std::vector<int>* order = nullptr;
    int id = 0;
    void kill() override {
        if (order && isLiving()) order->push_back(id);
        Fighter::kill();
    }
};
}  // namespace

TEST_F(Outcome, WonOnceEveryWaveIsOverAndNoMonsterIsLeft) {
    auto* grunt = spawn("Grunt", 5, 5);
    Obj* waves = parse(R"({"w": [{"delay": 1, "group": [{"name": "Grunt", "count": 1, "path": 0}]}]})");
    Obj* roads = parse(R"({"p": [{"path": [[0, 100, 200, 100], [0, 110, 200, 110]]}]})");
    ASSERT_TRUE(map->addRoads(roads->at("p")));
    map->resetWaves(true);
    map->createWave(waves->at("w"));
    grunt->kill();
    seconds(0.5f);
    EXPECT_FALSE(map->isFinished()) << "a wave still waits";
    seconds(0.6f);  // the wave starts and its monster arrives
    EXPECT_FALSE(map->isFinished());
    map->forEach(1, [](GameObject* m) { m->kill(); });
    seconds(0.1f);
    ASSERT_TRUE(map->isFinished());
    EXPECT_TRUE(map->isWon());
    EXPECT_EQ(host.stops, 0) << "the finish timer runs first";
    seconds(3.1f);
    EXPECT_EQ(host.stops, 1);
    EXPECT_TRUE(host.won);
    EXPECT_GE(host.stopCoins, 100);
    EXPECT_LT(host.stopCoins, 200);
    seconds(2);
    EXPECT_EQ(host.stops, 1);
    waves->release();
    roads->release();
}

TEST_F(Outcome, LostBuildingsCrumbleFromTheTownCenterOutAndTheResultWaitsForTheRing) {
    map->setMapSize(engine::Size(6000, 1000));
    std::vector<int> order;
    const float cells[] = {40, 30, 200, 24};  // x in cells; 200 cells are 4320 points from home
    for (int i = 0; i < 4; ++i) {
        auto* b = spawn<Building>("Tower", cells[i], 15);
        b->order = &order;
        b->id = i;
    }
    spawn("Grunt", 5, 5);
    home->kill();
    seconds(0.1f);
    ASSERT_TRUE(map->isFinished());
    EXPECT_FALSE(map->isWon());
    EXPECT_EQ(map->countObjects(1), 1) << "monsters win and stand";
    seconds(3.5f);
    EXPECT_EQ(host.stops, 0) << "the ring has not reached the far building yet";
    seconds(3.5f);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 0, 2}));
    EXPECT_EQ(host.stops, 1);
    EXPECT_FALSE(host.won);
    EXPECT_EQ(host.stopCoins, 0) << "a loss pays nothing but what was picked up";
    seconds(1);
    EXPECT_EQ(host.stops, 1);
}

TEST_F(Outcome, AQueuedBuildingThatDiesMeanwhileIsOnlyLetGo) {
    map->setMapSize(engine::Size(4000, 1000));
    std::vector<int> order;
    auto* far = spawn<Building>("Tower", 150, 15);
    far->order = &order;
    home->kill();
    seconds(0.1f);
    ASSERT_EQ(map->getSweepQueue().size(), 1u);
    far->kill();  // dies of something else while waiting for the ring
    order.clear();
    seconds(8);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(host.stops, 1);
}

TEST_F(Outcome, ForceStopHandsAWinOverAlmostAtOnce) {
    spawn("Grunt", 5, 5);
    map->forceStop();
    EXPECT_EQ(map->countObjects(1), 0) << "the monsters lose";
    seconds(1.0f / 60);
    EXPECT_EQ(host.stops, 1);
    EXPECT_TRUE(host.won);
}

TEST_F(Outcome, ABattlefieldWithoutALoadedLevelIsNeverDecided) {
    map->setLevelLoaded(false);
    home->kill();
    seconds(1);
    EXPECT_FALSE(map->isFinished());
}
