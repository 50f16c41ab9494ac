// The first-time tutorial followed as a new player follows it on a 1920 x 1080 screen with the
// real fonts and the demo content: each step shows its text in a box wholly on the screen, lifts
// its widget above the dim, and a tap at the lit widget's centre leads to the next step, from the
// world map's first flag through the difficulty choice into the first battle. The back key
// leaves the tutorial. With BV_LOOKS_DIR set every step is drawn into a PNG there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "battle/map/GameMap.h"
#include "battle/map/TowerHolder.h"
#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/input/EventDispatcher.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/text/FreeTypeMetrics.h"
#include "screens/FinishPopup.h"
#include "screens/GameLevel.h"
#include "screens/GameWorld.h"
#include "screens/PlayScreen.h"
#include "screens/TutorialLayer.h"
#include "ui/SmButton.h"
#include "tests/support/LooksSnapshot.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmSprite.h"

#include "tests/screens/LevelScreenFixture.h"

namespace {

using engine::Vec2;

// Converts both content corners and takes the smaller coordinates and absolute differences, so a
// node mirrored by a negative scale still gets a box with positive width and height. Two corners
// describe scaled or mirrored nodes, not rotated ones.
engine::Rect worldBox(const engine::Node* n) {
    const engine::Size s = n->getContentSize();
    const Vec2 a = n->convertToWorldSpace(Vec2(0, 0)), b = n->convertToWorldSpace(Vec2(s.width, s.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

class PopupLayoutTutorial : public ::testing::Test {
public:
    // Real glyph widths are needed here because the step boxes are checked against the screen
    // edges with their actual text.
    static void SetUpTestSuite() {
        engine::FontMetrics::install(std::make_shared<engine::FreeTypeMetrics>());
        levelscreen::loadDemoContent();
    }
    // Puts the fixed-advance metrics back, as the installed metrics are global and would otherwise
    // carry over into suites that run later in the same process.
    static void TearDownTestSuite() { engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>()); }

    void SetUp() override {
        Manager::getInstance()->setEnergy(Manager::kEnergyMax);
        // Cleared before the screen opens, because leaving the tutorial stores 1 under this key
        // and the tutorial would then not start for the next test.
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 0);
        screen = levelscreen::open("tutorial-results.json");
    }
    // The screen goes first, while the singletons it works with still exist. The key ends at 1 so
    // that later suites do not find a tutorial waiting.
    void TearDown() override {
        screen->release();
        TutorialLayer::destroyInstance();
        SkeletonLoader::destroyInstance();
        director->reset();
        Manager::destroyInstance();
        SuperManager::getInstance()->clearEvents();
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
    }

    // Each step is a sixtieth of a second of game time, so frames(60) is one second however long
    // it really takes.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director->mainLoop(1.0f / 60);
    }
    // Sends press and release with one touch id through the dispatcher, in world coordinates, so
    // whatever lies on top at that point decides who gets the tap. The 20 frames after it make
    // 0.33 s, enough for the next tap to count.
    void tap(const Vec2& at) {
        director->getEventDispatcher()->touchBegan(3, at);
        director->getEventDispatcher()->touchEnded(3, at);
        frames(20);  // clicks closer than a quarter second are dropped
    }
    // The step showing now: its number, its text in a box on the screen, its widget lit.
    void expectStep(int action, const char* name) {
        SCOPED_TRACE(name);
        TutorialLayer* t = TutorialLayer::getInstance();
        // Half a second for the step to appear and settle. The ASSERTs below leave just this
        // helper when they fail; the calling test carries on with its next tap.
        frames(30);
        ASSERT_TRUE(t->isShowing());
        ASSERT_EQ(t->getCurrent(), action);
        // The picture is taken before the position checks, so a step whose box or arrow is
        // misplaced still leaves an image to look at.
        if (const char* looks = std::getenv("BV_LOOKS_DIR")) {
            std::string error;
            EXPECT_TRUE(testsupport::saveLooks(looks, name, &error)) << error;
        }
        const TutorialLayer::Config* config = t->getConfig(action);
        ASSERT_NE(config, nullptr);
        // A step without text is not required to show a box.
        if (!config->text.empty()) {
            EXPECT_TRUE(t->getBox()->isVisible());
            const engine::Rect box = worldBox(t->getBox());
            EXPECT_TRUE(box.getMinX() >= 0 && box.getMinY() >= 0 && box.getMaxX() <= 1920 && box.getMaxY() <= 1080)
                << "the box of step " << action << " leaves the screen at (" << box.getMinX() << ", " << box.getMinY() << ")";
        }
        // Checks the arrow's position point, not its whole extent, so part of its image may still
        // cross the edge.
        const Vec2 arrow = t->getArrow()->getPosition();
        EXPECT_TRUE(arrow.x >= 0 && arrow.y >= 0 && arrow.x <= 1920 && arrow.y <= 1080) << "the arrow of step " << action << " is off the screen";
        // Together these two lines fix the drawing order: dim, then the lifted widget, then the
        // text box.
        EXPECT_GT(TutorialLayer::kLiftDepth, t->getDim()->getGlobalZOrder()) << "the lit widget is drawn under the dim";
        EXPECT_LT(TutorialLayer::kLiftDepth, TutorialLayer::kBoxDepth);
    }
    // Where the player taps: the middle of the widget the step lights.
    Vec2 litCentre() {
        // With nothing lit the failure is recorded and the tap goes to the origin, instead of a
        // null node being read.
        engine::Node* lit = TutorialLayer::getInstance()->getLit();
        EXPECT_NE(lit, nullptr);
        return lit ? centre(lit) : Vec2();
    }
    Vec2 centre(const engine::Node* n) {
        const engine::Rect r = worldBox(n);
        return Vec2(r.getMidX(), r.getMidY());
    }
    // Ends on readiness, a load error or 30 seconds of real time, whichever comes first. The short
    // sleep leaves processor time for work outside the main loop. A failure with an empty message
    // therefore means the time ran out.
    void waitBattle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!screen->isBattleReady() && screen->getLoadError().empty() && std::chrono::steady_clock::now() < end) {
            director->mainLoop(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        ASSERT_TRUE(screen->isBattleReady()) << screen->getLoadError();
    }

    engine::Director* director = engine::Director::getInstance();
    PlayScreen* screen = nullptr;
};

TEST_F(PopupLayoutTutorial, ANewPlayerIsLedFromTheFirstFlagThroughTheFirstBattle) {
    screen->showWorld();
    TutorialLayer* t = TutorialLayer::getInstance();
    expectStep(TutorialLayer::PLAY_LEVEL1, "tutorial-01-play-level-1");
    ASSERT_FALSE(screen->getWorld()->getLevels().empty());
    // Taps the first flag itself instead of asking the tutorial what is lit, which proves that the
    // flag is reachable through the dim.
    tap(centre(screen->getWorld()->getLevels().front()));
    expectStep(TutorialLayer::EASY_MODE, "tutorial-02-easy-mode");
    tap(litCentre());
    waitBattle();
    expectStep(TutorialLayer::LOSE_HINT, "tutorial-03-lose-hint");
    // The two hints are left by a tap in the middle of the screen, with no widget to hit.
    tap(Vec2(960, 540));
    expectStep(TutorialLayer::PROTECT_HINT, "tutorial-04-protect-hint");
    tap(Vec2(960, 540));
    expectStep(TutorialLayer::BUILD_TOWER, "tutorial-05-build-tower");
    tap(litCentre());
    expectStep(TutorialLayer::BUILD_BARRACK, "tutorial-06-build-barrack");
    tap(litCentre());
    expectStep(TutorialLayer::TOWER_OPTIONS, "tutorial-07-tower-options");
    tap(litCentre());
    expectStep(TutorialLayer::DIRECT_SOLDIERS, "tutorial-08-direct-soldiers");
    tap(litCentre());
    expectStep(TutorialLayer::RALLY_POINT, "tutorial-09-rally-point");
    GameMap* map = screen->getGameMap();
    ASSERT_NE(map, nullptr);
    TowerHolder* barracks = nullptr;
    // Keeps the last spot that holds an object, which identifies the barracks as long as the
    // tutorial has had a single tower built by now.
    for (TowerHolder* s : map->getSpots())
        if (s->getObject()) barracks = s;
    ASSERT_NE(barracks, nullptr);
    // Read before the tap, as the distance below compares old and new positions.
    const Vec2 rallyBefore = barracks->getSpawnPoint();
    // The point is given in the hole's own coordinates and converted, since tap() expects world
    // coordinates.
    tap(t->getHole()->convertToWorldSpace(Vec2(50, 50)));
    EXPECT_NE(t->getCurrent(), TutorialLayer::RALLY_POINT);
    EXPECT_GT(barracks->getSpawnPoint().distance(rallyBefore), 1.0f) << "the soldiers' rally point moved";
    // Steps one frame at a time for at most 3600 frames, a minute of game time, and stops as soon
    // as the step arrives. If it never does, expectStep() reports it.
    for (int i = 0; i < 60 * 60 && t->getCurrent() != TutorialLayer::START_WAR; ++i) frames(1);  // the first wave notice
    expectStep(TutorialLayer::START_WAR, "tutorial-10-start-war");
    // Remembered before the first tap, so that both taps land on the same point even if the first
    // changes what is lit.
    const Vec2 pointer = litCentre();
    tap(pointer);
    if (t->getCurrent() == TutorialLayer::START_WAR) tap(pointer);  // the second tap of a double tap
    expectStep(TutorialLayer::SPEED_UP, "tutorial-11-speed-up");
    tap(litCentre());
    frames(10);
    EXPECT_NE(t->getCurrent(), TutorialLayer::SPEED_UP);
    EXPECT_EQ(screen->getSpeed(), 3.0f);
}

TEST_F(PopupLayoutTutorial, ALostFirstBattleLeadsToTheMapWithoutStartingTheTutorialOver) {
    screen->showWorld();
    TutorialLayer* t = TutorialLayer::getInstance();
    expectStep(TutorialLayer::PLAY_LEVEL1, "tutorial-lost-01");
    tap(litCentre());
    expectStep(TutorialLayer::EASY_MODE, "tutorial-lost-02");
    tap(litCentre());
    waitBattle();
    expectStep(TutorialLayer::LOSE_HINT, "tutorial-lost-03");
    tap(Vec2(960, 540));
    ASSERT_EQ(t->getCurrent(), TutorialLayer::PROTECT_HINT);
    // The false ends the battle as lost, while a hint is still showing.
    screen->requestStop(false, 0, nullptr);
    frames(60);
    // Must be fatal, since the popup is dereferenced two lines down.
    ASSERT_NE(screen->getFinishPopup(), nullptr);
    EXPECT_FALSE(t->isShowing()) << "the step showing when the battle ended holds the finish's taps";
    screen->getFinishPopup()->answer(FinishPopup::CONTINUE);
    frames(60);
    EXPECT_TRUE(screen->isWorldShowing());
    // Another step may show on the map; just the first one must not come back.
    EXPECT_FALSE(t->isShowing() && t->getCurrent() == TutorialLayer::PLAY_LEVEL1) << "the first step again";
    // Steps already passed are gone from the tutorial, so neither the flag nor the battle hint can
    // be offered a second time.
    EXPECT_FALSE(t->hasAction(TutorialLayer::PLAY_LEVEL1));
    EXPECT_FALSE(t->hasAction(TutorialLayer::LOSE_HINT));
}

TEST_F(PopupLayoutTutorial, TheBackKeyLeavesTheTutorialForGood) {
    screen->showWorld();
    expectStep(TutorialLayer::PLAY_LEVEL1, "tutorial-back");
    EXPECT_TRUE(screen->backPressed(true));
    EXPECT_FALSE(TutorialLayer::getInstance()->isShowing());
    EXPECT_TRUE(TutorialLayer::getInstance()->getPending().empty());
    // The default of 0 makes a key that was never written fail here.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("playTutorial", 0), 1);
    // Opens the map anew with the same call that brought up the first step, so the stored key has
    // to hold the tutorial back.
    screen->hideWorld();
    screen->showWorld();
    frames(5);
    EXPECT_FALSE(TutorialLayer::getInstance()->isShowing());
}

}  // namespace
