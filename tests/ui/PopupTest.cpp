/*
 * Checks popups on a test screen: the order and timing of their callbacks, how they stack with the
 * cloud layer among them, and whether popup or screen gets a tap, the back key or a click. Popups
 * that log their callbacks are shown and hidden while the tests advance a clock of sixty frames a
 * second. show and hide change the stack at once, but onShow, the removal after hide and the back
 * key wait for later frames, so the number of frames run is part of what is tested. Some tests
 * swap or drop the current screen to see that popups do not stay tied to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/EntryScale.h"
#include "platform/engine/scene/LayerColor.h"
#include "platform/engine/render/Renderer.h"
#include "tests/ui/UiFixture.h"
#include "ui/SmButton.h"
#include "ui/SmPopup.h"

using engine::Vec2;

namespace {
// Logs the set callbacks and the overridden hooks under different texts, so that both and their
// order show. The hooks do not call the base class, and the callbacks still run.
class LoggingPopup : public SmPopup {
public:
    static LoggingPopup* make(std::vector<std::string>* log, const std::string& name) {
        auto* p = new LoggingPopup();
        p->autorelease();
        p->setPosition(960, 540);
        p->log = log;
        p->name = name;
        // The lambda is kept by the popup, so it holds a plain pointer: a counted one would keep
        // the popup alive for good.
        p->setPreShow([p] { p->log->push_back(p->name + " preShow cb"); });
        p->setOnShow([p] { p->log->push_back(p->name + " onShow cb"); });
        p->setOnHide([p] { p->log->push_back(p->name + " onHide cb"); });
        return p;
    }
    void preShow() override { log->push_back(name + " preShow"); }
    void onShow() override { log->push_back(name + " onShow"); }
    void onHide() override { log->push_back(name + " onHide"); }
    bool requestBack(bool outsideTap) override { return allowBack; }
    // Borrowed: it has to outlive the calls that write to it.
    std::vector<std::string>* log;
    std::string name;
    bool allowBack = true;
};
}  // namespace

TEST_F(UiTest, ShowAndHideRunTheirCallbacksInOrderAndTime) {
    std::vector<std::string> log;
    engine::RefPtr<LoggingPopup> p(LoggingPopup::make(&log, "p"));
    p->show();
    EXPECT_TRUE(director->isNextDeltaTimeZero());
    EXPECT_EQ(log, (std::vector<std::string>{"p preShow cb", "p preShow"}));
    EXPECT_EQ(p->getParent(), screen);
    frames(1);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], "p onShow cb");
    EXPECT_EQ(log[3], "p onShow");
    frames(20);
    EXPECT_FLOAT_EQ(p->getScale(), 1.0f);

    log.clear();
    p->hide();
    // hide takes the popup off the stack and disables it at once; the node itself stays for a few
    // frames.
    EXPECT_EQ(screen->getPopupCount(), 0);
    EXPECT_FALSE(p->isEnable());
    frames(2);
    EXPECT_EQ(p->getParent(), screen);  // still there during the hide delay
    p->show();                         // shown again: the removal is cancelled
    frames(10);
    EXPECT_EQ(p->getParent(), screen);
    EXPECT_TRUE(p->isShowing());
    p->hide();
    frames(4);
    EXPECT_EQ(p->getParent(), nullptr);
    // Two hides, but the first was cancelled before it took the popup away, so onHide ran once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "p onHide"), 1);
}

TEST_F(UiTest, ShowWithoutAScreenDoesNothing) {
    // Without a screen show gives up before the callbacks, so not even preShow is logged.
    SuperManager::getInstance()->setScreen(nullptr);
    std::vector<std::string> log;
    engine::RefPtr<LoggingPopup> p(LoggingPopup::make(&log, "p"));
    p->show();
    EXPECT_FALSE(p->isShowing());
    EXPECT_TRUE(log.empty());
}

TEST_F(UiTest, TheStackOrdersPopupsAndTheCloudFollowsTheTop) {
    std::vector<std::string> log;
    engine::RefPtr<LoggingPopup> a(LoggingPopup::make(&log, "a")), b(LoggingPopup::make(&log, "b")),
        c(LoggingPopup::make(&log, "c"));
    // An opacity of 0 means no cloud, so the cloud skips c and goes under b, though c is on top.
    c->setCloudOpacity(0);
    b->setHideBelow(true);
    b->setCloudColor(0x102030);
    b->setCloudOpacity(0x1B4);  // only the low byte counts
    a->show();
    b->show();
    c->show();
    // Two apart, which leaves an odd order free for the cloud just below a popup.
    EXPECT_EQ(a->getLocalZOrder(), 1026);
    EXPECT_EQ(b->getLocalZOrder(), 1028);
    EXPECT_EQ(c->getLocalZOrder(), 1030);
    EXPECT_TRUE(c->getCanDraw());
    EXPECT_TRUE(b->getCanDraw());
    EXPECT_FALSE(a->getCanDraw());
    frames(20);
    engine::LayerColor* cloud = screen->getCloud();
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->getLocalZOrder(), 1027);  // just below b, the top one with a cloud
    EXPECT_EQ(cloud->getOpacity(), 0xB4);
    EXPECT_EQ(cloud->getColor(), engine::Color3B(0x10, 0x20, 0x30));

    engine::RefPtr<LoggingPopup> fixed(LoggingPopup::make(&log, "f"));
    fixed->setFixedOrder(5000);
    fixed->show();
    EXPECT_EQ(fixed->getLocalZOrder(), 5002);
    engine::RefPtr<LoggingPopup> d(LoggingPopup::make(&log, "d"));
    d->show();
    EXPECT_EQ(d->getLocalZOrder(), 1032);  // fixed-order popups do not raise the others

    screen->hideAllPopup();
    EXPECT_EQ(screen->getPopupCount(), 0);
    EXPECT_FALSE(cloud->isVisible());
}

TEST_F(UiTest, ASingleTaskPopupReplacesItsTwin) {
    std::vector<std::string> log;
    engine::RefPtr<LoggingPopup> a(LoggingPopup::make(&log, "a")), b(LoggingPopup::make(&log, "b")),
        other(LoggingPopup::make(&log, "o"));
    a->setSingleTaskID(7);
    b->setSingleTaskID(7);
    a->show();
    other->show();
    // Shares task 7 with a, so a is hidden, while other, which was given no task, stays: two are
    // left, b on top.
    b->show();
    EXPECT_FALSE(a->isShowing());
    EXPECT_TRUE(other->isShowing());
    EXPECT_EQ(screen->getPopupCount(), 2);
    EXPECT_EQ(screen->getPopups().back(), b.get());
}

TEST_F(UiTest, TouchesOutsideDismissAndPopupsAreModal) {
    std::vector<std::string> log;
    engine::RefPtr<LoggingPopup> p(LoggingPopup::make(&log, "p"));
    // In the popup's own coordinates; on the screen that is 860 to 1060 across and 440 to 640 up.
    p->setBound(engine::Rect(-100, -100, 200, 200));  // around the screen centre
    int below = 0;
    SmButton* under = screen->addButton("", Vec2(100, 100), Vec2(0.5f, 0.5f));
    under->setContentSize(engine::Size(100, 100));
    under->setFastMode(true);
    under->setOnClick([&] { ++below; });
    SmButton* inside = p->addButton("", Vec2(0, 0), Vec2(0.5f, 0.5f));
    inside->setContentSize(engine::Size(50, 50));
    int clicked = 0;
    inside->setFastMode(true);
    inside->setOnClick([&] { ++clicked; });
    p->show();
    frames(20);

    // A touch that begins outside and ends inside is no dismissal, nor a click on the button it
    // ends over.
    input()->touchBegan(1, Vec2(100, 100));  // outside, over the button below
    input()->touchEnded(1, Vec2(960, 540));  // ... ending inside: nothing at all
    EXPECT_TRUE(p->isShowing());
    EXPECT_EQ(clicked, 0);
    EXPECT_EQ(below, 0);

    p->setCanDismiss(false);
    // Not dismissed, the popup still swallows the tap, and the button under it gets nothing.
    tap(100, 100);
    EXPECT_TRUE(p->isShowing());
    EXPECT_EQ(below, 0);

    tap(960, 540);
    EXPECT_EQ(clicked, 1);
    p->setCanDismiss(true);
    // Dismissal is allowed again, but requestBack has the last word.
    p->allowBack = false;
    tap(100, 100);
    EXPECT_TRUE(p->isShowing());
    p->allowBack = true;
    tap(100, 100);
    EXPECT_FALSE(p->isShowing());
    frames(10);
    tap(100, 100);
    EXPECT_EQ(below, 1);  // with the popup gone the screen's own button gets it
}

TEST_F(UiTest, TheBackKeyGoesToTheTopPopupOrTheScreen) {
    std::vector<std::string> log;
    engine::RefPtr<LoggingPopup> p(LoggingPopup::make(&log, "p"));
    p->show();
    p->setCanBack(false);
    // A popup that may not go back still takes the key, so the screen counts no back.
    input()->pressBack();
    frames(1);
    EXPECT_TRUE(p->isShowing());
    EXPECT_EQ(screen->backs, 0);
    p->setCanBack(true);
    input()->pressBack();
    EXPECT_TRUE(p->isShowing());  // on the next frame, not inside the key handler
    frames(1);
    EXPECT_FALSE(p->isShowing());
    EXPECT_EQ(screen->backs, 0);
    input()->pressBack();
    frames(1);
    EXPECT_EQ(screen->backs, 1);
    screen->setEnable(false);
    input()->pressBack();
    frames(1);
    EXPECT_EQ(screen->backs, 1);
}

TEST_F(UiTest, ClicksCloserThanAQuarterSecondAreDropped) {
    std::vector<float> ran;
    auto click = [&] { screen->requestClick([&] { ran.push_back(entry::currentTime()); }); };
    float t0 = entry::currentTime();
    click();
    frames(6);  // +0.1 s
    click();
    frames(12);  // +0.3 s
    // 0.3 s after the first click but 0.2 s after the dropped one: it runs, so a dropped click
    // does not start the wait again.
    click();
    frames(6);
    ASSERT_EQ(ran.size(), 2u);
    // A click runs 0.02 s after it is asked for, but on a frame, so it may come up to one frame
    // late; that is the tolerance.
    EXPECT_NEAR(ran[0] - t0, 0.02, 1.0 / 60 + 1e-4);
    EXPECT_NEAR(ran[1] - t0, 0.32, 1.0 / 60 + 1e-4);

    screen->onStop();
    frames(60);
    click();
    frames(6);
    EXPECT_EQ(ran.size(), 2u);  // a stopped screen takes no click for a minute
}

TEST_F(UiTest, StoppingTheScreenEndsEveryPopupOnce) {
    std::vector<std::string> log;
    engine::RefPtr<LoggingPopup> a(LoggingPopup::make(&log, "a")), b(LoggingPopup::make(&log, "b"));
    a->show();
    b->show();
    frames(2);
    log.clear();
    // Stopping does not wait for the hide delay: both popups have had their onHide when it
    // returns, and the frames after it must not run it again.
    screen->onStop();
    EXPECT_EQ(std::count(log.begin(), log.end(), "a onHide"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b onHide"), 1);
    EXPECT_EQ(a->getParent(), nullptr);
    frames(10);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a onHide"), 1);

    // The same popup on the next screen has one parent.
    auto* next = TestScreen::create();
    director->getRunningScene()->addChild(next);
    SuperManager::getInstance()->setScreen(next);
    a->show();
    EXPECT_EQ(a->getParent(), next);
    EXPECT_EQ(next->getPopupCount(), 1);
}

TEST_F(UiTest, APopupOutlivesAScreenThatWasNeverStopped) {
    std::vector<std::string> log;
    engine::RefPtr<LoggingPopup> kept(LoggingPopup::make(&log, "kept"));
    kept->show();
    frames(2);
    // The screen goes without onStop: the popup it stacked must not keep pointing at it.
    screen->removeFromParent();
    // The fixture's pointer is cleared too, since the screen may be freed by now.
    screen = nullptr;
    EXPECT_FALSE(kept->isShowing());
    EXPECT_EQ(kept->getScreen(), nullptr);
    kept->hide();  // nothing to do, and nothing freed touched

    auto* next = TestScreen::create();
    director->getRunningScene()->addChild(next);
    SuperManager::getInstance()->setScreen(next);
    kept->show();
    EXPECT_EQ(kept->getParent(), next);
    EXPECT_EQ(next->getPopupCount(), 1);
}

TEST_F(UiTest, ResumeClosesTheNetworkWhenTooManyEventsWait) {
    auto* m = SuperManager::getInstance();
    for (int i = 0; i < 2; ++i) m->pushEvent(5, "reply");
    screen->onResume();
    EXPECT_EQ(m->eventCount(), 2u);
    // Two waiting events were left alone; with this third one, resuming empties the queue, ends
    // the delay and leaves a single notice.
    m->pushEvent(6, "reply");
    m->delay(3);
    screen->onResume();
    EXPECT_EQ(m->currentDelay(), 0);
    ASSERT_EQ(m->eventCount(), 1u);  // only the network-closed notice is left
}

TEST_F(UiTest, HiddenBelowPopupsAreNotDrawn) {
    engine::RecordingRenderer rec;
    director->setRenderer(&rec);
    std::vector<std::string> log;
    engine::RefPtr<LoggingPopup> a(LoggingPopup::make(&log, "a")), b(LoggingPopup::make(&log, "b"));
    // Without clouds the two layers added below are what gets drawn, so the entries can be
    // counted.
    a->setCloudOpacity(0);
    b->setCloudOpacity(0);
    a->addChild(engine::LayerColor::create(engine::Color4B(1, 1, 1, 255), 10, 10));
    b->addChild(engine::LayerColor::create(engine::Color4B(2, 2, 2, 255), 10, 10));
    a->show();
    b->show();
    frames(1);
    EXPECT_EQ(rec.entries().size(), 2u);
    b->setHideBelow(true);
    screen->checkCloud();
    frames(1);
    // The entries are those of the last frame, or there would be three by now.
    ASSERT_EQ(rec.entries().size(), 1u);
    EXPECT_EQ(rec.entries()[0].command.color.r, 2);
}

TEST_F(UiTest, TheCloseButtonHidesEvenWhenBackIsRefused) {
    std::vector<std::string> log;
    engine::RefPtr<LoggingPopup> p(LoggingPopup::make(&log, "p"));
    p->setBackground(engine::LayerColor::create(engine::Color4B(9, 9, 9, 255), 400, 300));
    EXPECT_EQ(p->getBound(), engine::Rect(0, 0, 400, 300));
    p->setCanBack(false);
    // Back is refused in both ways, so when the popup goes it is the button that closed it.
    p->allowBack = false;
    SmButton* close = p->addCloseButton("", Vec2(380, 280));
    close->setContentSize(engine::Size(20, 20));
    EXPECT_EQ(close->getLocalZOrder(), 10);
    p->show();
    frames(20);
    // The popup's origin is the screen centre; 25 more points of touch area around the button.
    tap(960 + 380 + 36, 540 + 280);
    frames(20);
    EXPECT_TRUE(p->isShowing());  // past the widened area, and outside taps are refused
    // Half the button's 20 plus 25 reaches 35 to the side: 1375 hits and 1376 misses. Both lie
    // past the popup's right edge at 1360, so a miss counts as an outside tap.
    tap(960 + 380 + 35, 540 + 280);
    frames(2);
    EXPECT_FALSE(p->isShowing());
}

TEST_F(UiTest, APopupOfADerivedClassIsCentredLikeOneFromCreateAndAScreenIsNot) {
    // Derived popups are made with new: a button laid out at their origin sits mid-screen.
    struct Derived : SmPopup {};
    auto* p = new Derived();
    p->autorelease();
    EXPECT_EQ(p->getPosition(), SmPopup::create()->getPosition());
    SmButton* b = SmButton::create(engine::Size(100, 60));
    b->setAnchorPoint(Vec2(0.5f, 0.5f));
    p->addChild(b);
    p->show();
    frames(30);
    // (50, 30) is the middle of the 100 x 60 button, which stands on the popup's origin.
    EXPECT_EQ(b->convertToWorldSpace(Vec2(50, 30)), Vec2(960, 540));
    int clicks = 0;
    b->setOnClick([&] { ++clicks; });
    tap(960, 540);
    frames(30);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(screen->getPosition(), Vec2(0, 0));
}
