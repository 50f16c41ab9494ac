// The guided overlay: which steps end on which report, touch gating, the layout of the box,
// the arrow and the guide, and the event hold while a step shows.
#include <gtest/gtest.h>

#include <cmath>

#include "core/EntryScale.h"
#include "core/SmEvent.h"
#include "core/SuperManager.h"
#include "screens/SmartFlow.h"
#include "screens/TutorialLayer.h"
#include "tests/ui/UiFixture.h"
#include "ui/SmButton.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
// The layer is a singleton, so it is destroyed after each test; otherwise finished steps and
// pending ones would carry over into the next.
struct Tutorial : UiTest {
    TutorialLayer* layer = nullptr;
    int done = 0;
    void SetUp() override {
        UiTest::SetUp();
        layer = TutorialLayer::getInstance();
        layer->active();
    }
    // The layer goes first, while the screen it was shown on still exists.
    void TearDown() override {
        TutorialLayer::destroyInstance();
        UiTest::TearDown();
    }
    TutorialLayer::Callback count() {
        return [this] { ++done; };
    }
    // The middle anchor makes at the centre of the 80 by 80 button, so tapping the same
    // coordinates hits it. The screen keeps the button alive; the returned pointer is only
    // borrowed.
    SmButton* button(Vec2 at, bool enabled = true) {
        auto* b = SmButton::create(engine::Size(80, 80));
        b->setAnchorPoint(Vec2(0.5f, 0.5f));
        b->setPosition(at);
        b->setFastMode(true);
        b->setOnClick([this] { ++clicks; });
        b->setEnable(enabled);
        screen->addChild(b);
        return b;
    }
    // Counts clicks that reach a button, apart from done, which counts finished steps.
    int clicks = 0;
};
}  // namespace

TEST_F(Tutorial, OnlyTheStepShowingEndsAndItsCallbackRunsOnce) {
    layer->startAction(4, Vec2(500, 500), count());
    ASSERT_TRUE(layer->isShowing());
    EXPECT_EQ(layer->getParent(), screen);
    // Step 5 is not the one showing, so its report neither ends step 4 nor uses up step 5, as
    // hasAction(5) confirms below.
    layer->onAction(5);
    EXPECT_TRUE(layer->isShowing());
    EXPECT_EQ(done, 0);
    layer->onAction(4);
    // The repeated report finds no step showing, so done stays at 1.
    layer->onAction(4);
    EXPECT_FALSE(layer->isShowing());
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(layer->hasAction(4));
    EXPECT_TRUE(layer->hasAction(5));
    EXPECT_EQ(layer->getCurrent(), -1);
}

TEST_F(Tutorial, TheNoActionCodeShowsNoStepAndEndsNothing) {
    layer->startAction(TutorialLayer::kNoAction, Vec2(100, 100), count());
    EXPECT_FALSE(layer->isShowing());
    EXPECT_EQ(layer->getCurrent(), -1);
    // With no step showing, this report must not be taken as matching the idle state.
    layer->onAction(TutorialLayer::kNoAction);
    EXPECT_EQ(done, 0);
}

TEST_F(Tutorial, AnUnrelatedReportDoesNotCancelADelayedStep) {
    SmButton* b = button(Vec2(400, 300));
    // While the one-second delay runs there is no current step, and getCurrent stays at -1.
    layer->startAction(5, b, count(), 1.0f);
    EXPECT_EQ(layer->getCurrent(), -1);
    // This report arrives during the wait; the 70 frames that follow outlast the delay, and step 5
    // must still appear.
    layer->onAction(11);
    frames(70);
    EXPECT_EQ(layer->getCurrent(), 5);
    EXPECT_TRUE(layer->isVisible());
}

TEST_F(Tutorial, OnlyTheLitWidgetReceivesTouches) {
    SmButton* lit = button(Vec2(400, 300));
    button(Vec2(1200, 300));  // another widget, dark
    // With a delay of 0 the button is lit at once, so target and depth can be checked without
    // running a frame.
    layer->startAction(5, lit, [this] { layer->onAction(5); }, 0);
    EXPECT_EQ(layer->getTarget(), lit);
    EXPECT_EQ(lit->getGlobalZOrder(), TutorialLayer::kLiftDepth);
    // The dark button is enabled and would count a click, so zero clicks means the overlay held
    // the touch back.
    tap(1200, 300);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(layer->isShowing());
    tap(400, 300);
    EXPECT_EQ(clicks, 1);
    // The button's own handler only counts clicks, so the report is sent by hand. Ending the step
    // also puts the button back to its former depth of 0.
    layer->onAction(5);
    EXPECT_FALSE(layer->isShowing());
    EXPECT_EQ(lit->getGlobalZOrder(), 0);
}

// A step waiting for a click on a disabled button could never end. The hole becomes the target
// instead, and a tap far from the button finishes the step.
TEST_F(Tutorial, ADisabledNodeMakesTheWholeScreenTheTarget) {
    SmButton* off = button(Vec2(400, 300), false);
    layer->startAction(7, off, count(), 0);
    EXPECT_EQ(layer->getTarget(), layer->getHole());
    tap(1700, 900);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(layer->isShowing());
}

// With a point as target the hole stays local to it, unlike the disabled node above, where a tap
// anywhere counts.
TEST_F(Tutorial, ATapOnTheHoleAtAPointEndsTheStep) {
    layer->startAction(3, Vec2(900, 500), count());
    tap(1500, 100);  // outside the hole: nothing
    EXPECT_EQ(done, 0);
    tap(900, 500);
    EXPECT_EQ(done, 1);
}

// The event is held and not dropped: it is delivered once, in the frames after the step has ended.
TEST_F(Tutorial, EventsWaitWhileAStepShows) {
    layer->startAction(3, Vec2(900, 500), count());
    SuperManager::getInstance()->pushEvent(42, "reply");
    frames(5);
    EXPECT_EQ(screen->events, 0);
    layer->onAction(3);
    frames(5);
    EXPECT_EQ(screen->events, 1);
}

TEST_F(Tutorial, TheArrowPointsFromItsOffsetTheBoxKeepsItsSmallestSizeAndTheGuideStandsOpposite) {
    // For offset (0, 150) theta is 90 degrees, which gives -180. For (-200, 100) theta is about
    // 153.43, which gives about -243.43. Step 15 shows its arrow without a box.
    struct Case {
        int action;
        Vec2 point;
        bool boxVisible;
        float rotation;
    };
    // Arrow offsets (0, 150) and (-200, 100): the arrow turns by -theta - 90 degrees.
    const Case cases[] = {{1, Vec2(960, 300), true, -180.0f},
                          {2, Vec2(1500, 500), true, float(-std::atan2(100.0, -200.0) * 180 / M_PI - 90)},
                          {15, Vec2(500, 800), false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        layer->startAction(c.action, c.point, count());
        EXPECT_EQ(layer->getBox()->isVisible(), c.boxVisible);
        EXPECT_NEAR(layer->getArrow()->getRotation(), c.rotation, 0.01f);
        const auto* config = layer->getConfig(c.action);
        Vec2 at = layer->getArrow()->getPosition();
        EXPECT_NEAR(at.x, c.point.x + config->arrowOffset.x, 0.01f);
        EXPECT_NEAR(at.y, c.point.y + config->arrowOffset.y, 0.01f);
        // A short text still gets the smallest box.
        EXPECT_GE(layer->getBox()->getContentSize().width, 400);
        EXPECT_GE(layer->getBox()->getContentSize().height, 231);
        // Not every step needs a guide, so its place is checked only when there is one.
        if (auto* guide = layer->getGuide()) {
            // The middle of the 1920 wide screen decides the side. Step 1 has its arrow at exactly
            // 960, which does not count as right, so the guide stands at 1620; step 2 has it at
            // 1500 - 200 = 1300, so the guide stands at 300.
            bool right = at.x > 960;
            EXPECT_FLOAT_EQ(guide->getPosition().x, right ? 300 : 1620);
        }
        // Ends this step so that the next round can show its own on the same layer.
        layer->onAction(c.action);
    }
}

TEST_F(Tutorial, SkipEmptiesEverythingAndReleasesEvents) {
    layer->startAction(3, Vec2(900, 500), count());
    layer->skip();
    EXPECT_FALSE(layer->isShowing());
    EXPECT_TRUE(layer->getPending().empty());
    // A delay left above 0 would keep holding events back after the tutorial is gone.
    EXPECT_EQ(SuperManager::getInstance()->currentDelay(), 0);
    // Skipping is not finishing, so the step's callback does not run.
    EXPECT_EQ(done, 0);
}

TEST_F(Tutorial, SmartFlowLetsUntakenTouchesThrough) {
    SmButton* below = button(Vec2(300, 300));
    auto* flow = SmartFlow::create();
    flow->setContentSize(engine::Size(1920, 1080));
    // Depth 50 and the full-screen size put the flow over the button, so it meets the touch first.
    screen->addChild(flow, 50);
    int flowDone = 0;
    flow->setOnDone([&] { ++flowDone; });
    tap(300, 300);
    EXPECT_EQ(flowDone, 1);
    EXPECT_EQ(clicks, 1);  // the touch went on to the button below
    (void)below;
}
