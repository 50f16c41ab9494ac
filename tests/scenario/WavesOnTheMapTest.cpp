// Two waves on a battlefield shown on the screen: the first called by two real taps on its
// pointer, monsters walking in from the edge and rising from a hole, the second called early
// for its reward, and the camera panned and pinched with injected touches meanwhile.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/map/GameWavePointer.h"
#include "battle/map/MapHole.h"
#include "platform/engine/input/EventDispatcher.h"
#include "tests/battle/BattleFixture.h"
#include "tests/ui/UiFixture.h"
#include "ui/SmTouchGroup.h"

using engine::Vec2;
using Phase = engine::EventDispatcher::Phase;

namespace {
// Builds a map with two roads and two waves on the UI screen, then drives both through play(). The
// host records coin changes and is a member, so it outlives the map, which TearDown removes first.
struct WavesOnTheMap : UiTest {
    FakeBattleHost host;
    GameMap* map = nullptr;
    engine::RefPtr<Obj> level;

    void SetUp() override {
        UiTest::SetUp();
        screen->setSingleTouch(false);
        SuperManager::setScale(1);
        auto* files = engine::FileUtils::getInstance();
        files->addSearchPath(files->getWritablePath(), true);
        for (const char* k : {"grunt", "bat", "towncenter"}) battlefixture::installSkeleton(k, battlefixture::kWalker);
        battlefixture::installSkeleton("undergroundrising", battlefixture::kLook);
        Obj* config = battlefixture::parse(battlefixture::kConfig);
        UnitCatalogue::loadConfig(config);
        // parse() hands over a reference that the caller owns: the config is released once loaded,
        // while the level is adopted by a RefPtr that lasts as long as the fixture.
        config->release();

        map = GameMap::create();
        map->setHost(&host);
        map->setSize(160, 90, 0);
        map->setDeterministic(true);
        // 160 by 90 cells of 24 units each make a map of 3840 by 2160.
        map->setMapSize(engine::Size(160 * 24, 90 * 24));
        map->setupView(map->getMapSize(), Vec2(960, 1080), 0, 1.0f, 0.3f);  // zoomed in, room to pan both ways
        screen->addChild(map);

        // Road 0 starts at the left edge and road 1 inside the map, each with two lanes. The first
        // wave sends 3 + 2 = 5 monsters and the second 2, which gives the counts of 5 and 7
        // checked in the test.
        level = engine::RefPtr<Obj>::adopt(battlefixture::parse(R"({
          "path": [
            {"x": 0, "y": 900, "point": 0, "path": [[0, 900, 1500, 900], [0, 930, 1500, 930]]},
            {"x": 1400, "y": 600, "point": 1, "path": [[1400, 600, 1500, 900], [1410, 600, 1510, 900]]}],
          "wave": [
            {"delay": 6, "fast": 5, "reward": 30, "group": [
              {"name": "Grunt", "count": 3, "duration": 1.5, "path": 0},
              {"name": "Grunt", "count": 2, "duration": 1, "path": 1}]},
            {"delay": 10, "fast": 8, "reward": 40, "group": [{"name": "Bat", "count": 2, "duration": 1, "path": 0}]}]})"));
        ASSERT_TRUE(level);
        ASSERT_TRUE(map->addRoads(level->at("path")));
        // Pointers are added in the order of the roads, so getPointer(0) is the one at the edge.
        map->addPointer(Vec2(60, 900));
        map->addPointer(Vec2(1400, 650));
        map->resetWaves(false);
        map->createWave(level->at("wave"));
        map->setTotal(2);
    }
    void TearDown() override {
        // The map goes first and the pool is emptied next, so that its units are let go before the
        // catalogue and the skeleton loader they were built from are cleared.
        map->removeFromParent();
        map = nullptr;
        engine::AutoreleasePool::getInstance()->clear();
        UnitCatalogue::clear();
        SkeletonLoader::destroyInstance();
        UiTest::TearDown();
    }
    // A frame on the screen with the battlefield's own step in it.
    void play(int n) {
        for (int i = 0; i < n; ++i) {
            frames(1);
            map->update(kDt, 1);
        }
    }
    Vec2 onScreen(engine::Node* node) {
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    // The position is worked out afresh for each tap, so the tap still hits its node after the
    // camera has panned or zoomed.
    void tapOn(engine::Node* node) {
        const Vec2 at = onScreen(node);
        tap(at.x, at.y);
        play(20);  // past the click debounce
    }
};
}  // namespace

TEST_F(WavesOnTheMap, TwoWavesOutOfRoadsAndAHoleTheSecondCalledEarlyWhileTheCameraMoves) {
    play(2 * 60);  // announced after 1 s and held for the player
    GameWavePointer* edge = map->getPointer(0);
    ASSERT_TRUE(edge->isVisible());
    ASSERT_EQ(map->getPhase(), GameWaveManager::WAITING_FOR_PLAYER);

    tapOn(edge);
    EXPECT_TRUE(edge->getFocused()) << "the first tap focuses";
    tapOn(edge);
    ASSERT_EQ(map->getRunning().size(), 1u) << "the second calls it";
    // The fallback of 0 makes the next check fail cleanly when no coins were paid, where back() on
    // an empty vector would be undefined.
    const int firstReward = host.coinChanges.empty() ? 0 : host.coinChanges.back();
    EXPECT_GT(firstReward, 20);

    // Pan and pinch while the monsters come.
    const Vec2 before = map->getCentre();
    // The finger goes from x = 900 to 900 - 400 = 500 in ten steps, a frame for each, and lifts
    // where the last move left it, so the release adds no jump.
    input()->touchBegan(0, Vec2(900, 300));
    for (int i = 1; i <= 10; ++i) {
        play(1);
        input()->touchMoved(0, Vec2(900 - 40.0f * i, 300));
    }
    input()->touchEnded(0, Vec2(500, 300));
    play(30);
    EXPECT_GT(map->getCentre().x, before.x) << "dragging left moves the view right";
    // Read after the pan has had 30 frames to settle, so only the pinch can account for a larger
    // zoom.
    const float zoom = map->getZoom();
    // Both fingers travel in one event. Their distance grows from 500 to 900 in five steps of 80,
    // which must zoom in.
    input()->dispatchTouches(Phase::Began, {{0, Vec2(700, 500)}, {1, Vec2(1200, 500)}});
    for (int i = 1; i <= 5; ++i) {
        play(1);
        input()->dispatchTouches(Phase::Moved, {{0, Vec2(700 - 40.0f * i, 500)}, {1, Vec2(1200 + 40.0f * i, 500)}});
    }
    input()->dispatchTouches(Phase::Ended, {{0, Vec2(500, 500)}, {1, Vec2(1400, 500)}});
    play(30);
    EXPECT_GT(map->getZoom(), zoom);
    EXPECT_TRUE(std::isfinite(map->getCentre().x) && std::isfinite(map->getCentre().y));

    play(3 * 60);
    EXPECT_EQ(map->countObjects(1), 5) << "three walked in, two rose";
    ASSERT_EQ(map->getHoles().size(), 2u);
    bool rose = false;
    // One hole that has let something out is enough; the loop does not ask which.
    for (MapHole* h : map->getHoles()) rose |= h->getLastTime() > 0;
    EXPECT_TRUE(rose) << "the inner road's monsters came out of its hole";

    // The second wave: announced 2 s after the first started; called early it pays.
    ASSERT_EQ(map->getWaiting().size(), 1u);
    ASSERT_TRUE(map->getPointerLayer()->isVisible());
    ASSERT_TRUE(edge->isVisible());
    map->refreshPointer();
    // The same two steps as for the first wave: one tap to focus, one to call.
    tapOn(edge);
    tapOn(edge);
    EXPECT_TRUE(map->getWaiting().empty());
    ASSERT_GE(host.coinChanges.size(), 2u);
    EXPECT_GT(host.coinChanges.back(), 0);
    // The full reward is 40, and part of the waiting time has already passed, so the payment must
    // lie strictly between 0 and 40.
    EXPECT_LT(host.coinChanges.back(), 40);
    play(2 * 60);
    // The two bats join the five grunts; nothing on this map fights them, so all seven are still
    // there.
    EXPECT_EQ(map->countObjects(1), 7);
}
