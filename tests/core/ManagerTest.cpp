/*
 * Drives the SuperManager singleton frame by frame and checks what reaches the screen registered
 * with it. Tests push events, call step() with a chosen frame time, and read the codes and texts
 * that a recording target collected. Delays and timeouts advance by that frame time, so seconds of
 * game time pass without waiting. The fixture destroys the manager after each test, so queued
 * events and timers do not carry over into the next one.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/EventCodes.h"
#include "core/SmEventTarget.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/UserDefault.h"

namespace {

// Copies the code and text out of each event during the call and keeps no pointer to it, so the
// records stay valid after the event is released.
struct RecordingScreen : SmEventTarget {
    std::vector<int> codes;
    std::vector<std::string> texts;
    int pauses = 0, resumes = 0;
    void processEvent(SmEvent* e) override {
        codes.push_back(e->getCode());
        texts.push_back(e->getText());
    }
    void onPause() override { ++pauses; }
    void onResume() override { ++resumes; }
};

class Manager : public ::testing::Test {
protected:
    void SetUp() override {
        m = SuperManager::getInstance();
        m->setScreen(&screen);
    }
    // Runs before the fixture's members are destroyed, so the manager is gone before the screen it
    // points to.
    void TearDown() override { SuperManager::destroyInstance(); }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) m->step(dt);
    }
    SuperManager* m = nullptr;
    RecordingScreen screen;
};

TEST_F(Manager, OneEventPerFrameOldestFirst) {
    m->pushEvent(1, "first");
    m->pushEvent(2, 7, "second");
    frames(1);
    EXPECT_EQ(screen.codes, std::vector<int>({1}));
    frames(1);
    EXPECT_EQ(screen.codes, std::vector<int>({1, 2}));
    // Further frames on an empty queue must deliver nothing, which shows that an event is not
    // repeated.
    frames(3);
    EXPECT_EQ(screen.codes.size(), 2u);
    EXPECT_EQ(screen.texts[1], "second");
}

TEST_F(Manager, DelayHoldsEventsForItsLength) {
    m->pushEvent(5, "held");
    m->delay(0.5f);
    int frame = 0;
    // The cap of 100 frames turns an event that never arrives into a failed check instead of an
    // endless loop.
    while (screen.codes.empty() && frame < 100) {
        m->step(1.0f / 60);
        ++frame;
    }
    // 0.5 s at 60 fps: about 30 frames held, the next one delivers.
    EXPECT_GE(frame, 30);
    EXPECT_LE(frame, 32);
}

TEST_F(Manager, CloseNetworkKeepsOnlyHostEvents) {
    m->pushEvent(21, "reply");
    m->pushEvent(EventCode::kPurchaseCompleted, "receipt");
    m->pushEvent(-103, "energy");
    m->pushEvent(EventCode::kVideoFinished, "video");
    m->pushEvent(EventCode::kPushNotification, "push");
    // Sets a delay and starts the timeout so that closing has something to clear. With three
    // seconds of delay still in force, the five frames below would deliver nothing.
    m->delay(3);
    m->startCheckTimeout();
    m->closeNetwork(false);
    EXPECT_EQ(m->currentDelay(), 0);
    EXPECT_EQ(m->checkTimeout, -1);
    frames(5);
    EXPECT_EQ(screen.codes, std::vector<int>({EventCode::kPurchaseCompleted, EventCode::kVideoFinished,
                                              EventCode::kPushNotification}));

    screen.codes.clear();
    m->pushEvent(3, "x");
    // With true, the waiting event is dropped and one closing event with an empty text takes its
    // place.
    m->closeNetwork(true);
    frames(3);
    EXPECT_EQ(screen.codes, std::vector<int>({EventCode::kNetworkClosed}));
    EXPECT_EQ(screen.texts.back(), "");
}

TEST_F(Manager, WatchdogClosesTheNetwork) {
    m->startCheckTimeout();
    m->pushEvent(9, "late");
    // Nine seconds are not enough to trip the watchdog, so stopping it reports that it was still
    // running. The second round lasts 662 frames, about 11 seconds, and finds it already ended.
    frames(9 * 60, 1.0f / 60);
    EXPECT_TRUE(m->stopCheckTimeout());
    m->startCheckTimeout();
    frames(11 * 60 + 2, 1.0f / 60);
    EXPECT_FALSE(m->stopCheckTimeout());
    ASSERT_FALSE(screen.codes.empty());
    EXPECT_EQ(screen.codes.back(), EventCode::kNetworkClosed);
}

TEST_F(Manager, EventsWithoutAScreenAreReleased) {
    m->setScreen(nullptr);
    Obj* payload = new Obj();
    // The new object starts with one reference and this adds a second for the test. The push takes
    // over the first, so the count falls back to 1 once the event is dropped, and the object can
    // still be inspected.
    payload->retain();
    m->pushEvent(4, payload);
    frames(1);
    EXPECT_EQ(payload->getReferenceCount(), 1u);  // the event released its reference
    payload->release();
    EXPECT_EQ(m->eventCount(), 0u);
}

TEST_F(Manager, EventsPushedFromManyThreadsAllArriveInEachThreadsOrder) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([this, t] {
            // The code carries both thread and sequence: 3007 is event 7 of thread 3. Dividing by
            // 1000 and taking the remainder recovers them, which works because each thread pushes
            // fewer than 1000 events.
            for (int i = 0; i < 250; ++i) m->pushEvent(t * 1000 + i, "");
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(m->eventCount(), 2000u);
    // One event is delivered per frame, so 2000 events need 2000 frames.
    frames(2000);
    ASSERT_EQ(screen.codes.size(), 2000u);
    // Each thread's events keep their order.
    std::vector<int> last(8, -1);
    for (int c : screen.codes) {
        EXPECT_GT(c % 1000, last[c / 1000]);
        last[c / 1000] = c % 1000;
    }
}

TEST_F(Manager, HandlerMayPushWithoutDeadlock) {
    // Pushes from inside the delivery of an event, which would hang if step() held a non-recursive
    // queue lock during the call. Event 1 arrives in the first frame and the event 2 it pushes in
    // the second, so two are seen.
    struct Echo : SmEventTarget {
        SuperManager* m;
        int seen = 0;
        void processEvent(SmEvent* e) override {
            ++seen;
            if (e->getCode() == 1) m->pushEvent(2, "");
        }
    } echo;
    echo.m = m;
    m->setScreen(&echo);
    m->pushEvent(1, "");
    frames(2);
    EXPECT_EQ(echo.seen, 2);
}

TEST_F(Manager, ChangeStatsTogglesOrApplies) {
    auto* settings = engine::UserDefault::getInstance();
    settings->setBoolForKey("stats", false);
    // True applies the stored setting and leaves it unchanged, even when repeated; false flips it
    // and applies the result. The fallback given to each read is the opposite of the expected
    // value, so a missing key fails too.
    m->changeStats(true);
    m->changeStats(true);
    EXPECT_FALSE(settings->getBoolForKey("stats", true));
    EXPECT_FALSE(engine::Director::getInstance()->isDisplayStats());
    m->changeStats(false);
    EXPECT_TRUE(settings->getBoolForKey("stats", false));
    EXPECT_TRUE(engine::Director::getInstance()->isDisplayStats());
    m->changeStats(false);
    EXPECT_FALSE(settings->getBoolForKey("stats", true));
}

TEST_F(Manager, GameTimeAdvancesByTheFramesAndPauseAndResumeReachTheScreen) {
    double before = SuperManager::getGameTime();
    frames(10, 0.1f);
    // The tolerance covers the rounding of adding 0.1 as a float ten times.
    EXPECT_NEAR(SuperManager::getGameTime() - before, 1.0, 1e-5);
    EXPECT_GT(SuperManager::getRealTime(), 1700000000000LL);
    m->pause();
    m->resume();
    EXPECT_EQ(screen.pauses, 1);
    EXPECT_EQ(screen.resumes, 1);
}

TEST_F(Manager, AFreshManagerStartsWithTheProductionDefaults) {
    EXPECT_EQ(m->keyHour, -10);
    EXPECT_EQ(m->checkTimeout, -1);
    EXPECT_EQ(m->getNetworkMaxCount(), 8);
    EXPECT_EQ(m->platform, 2);
    EXPECT_EQ(m->platformName, "android");
    EXPECT_EQ(SuperManager::getInstance(), m);
}

}  // namespace
