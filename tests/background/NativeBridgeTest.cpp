/*
 * Exercises the traffic between the game and its host platform in both directions, with
 * DesktopHost as the platform. Calls go through the entry functions to the installed host, and its
 * answers arrive later as events in SuperManager's queue, with a code and a text that is often
 * JSON. The fixture gives each of its tests a new queue before it installs the host and the
 * bridge. Answers may come from other threads, so tests wait for a number of events and then read
 * them by position.
 */
#include <gtest/gtest.h>

#include <map>

#include <chrono>
#include <fstream>
#include <thread>

#include <rapidjson/document.h>

#include "core/EventCodes.h"
#include "core/SuperManager.h"
#include "net/NativeBridge.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/NativeUtil.h"

using host::DesktopHost;

namespace {
// Waits (without frames: the host pushes straight into the queue) for n queued events.
bool waitEvents(size_t n, double seconds = 3) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // True means at least n events, so a test that needs an exact number also checks eventCount.
    // Waiting removes nothing: n is the total so far, which is why a second wait asks for 2 and
    // not 1.
    while (SuperManager::getInstance()->eventCount() < n) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

SmEvent* eventAt(size_t i) {
    auto* m = SuperManager::getInstance();
    // The lock covers only the lookup, as another thread may be adding events. The returned
    // pointer must not be used once its event is destroyed; an index past the end gives null.
    std::lock_guard<std::mutex> lock(m->eventMutex);
    return i < m->events.size() ? m->events[i] : nullptr;
}

rapidjson::Document parse(const std::string& s) {
    rapidjson::Document d;
    // Malformed text throws nothing. It leaves a document that is not an object, and RapidJSON
    // asserts on member access to one, so check IsObject first where the text may be bad.
    d.Parse(s.c_str());
    return d;
}

struct BridgeFixture : ::testing::Test {
    DesktopHost hostApp;
    void SetUp() override {
        // Events left by an earlier test would be counted by waitEvents, so the old queue goes
        // first.
        SuperManager::destroyInstance();
        hostApp.install();
        // The 60 ms sleeps in tests that expect no further event are several times this delay.
        // Raising it near that figure would let those tests pass without proving anything.
        hostApp.setPurchaseDelay(std::chrono::milliseconds(10));
        hostApp.setVideoDelay(std::chrono::milliseconds(10));
        entry::installNativeBridge();
    }
    // hostApp is destroyed only after TearDown, so the receiver is removed first and a late answer
    // has nobody to reach.
    void TearDown() override { host::NativeUtil::setReceiver(nullptr); }
};
}  // namespace

TEST(NativeBridge, WithoutAHostTheMethodsCountAsMissing) {
    // The host is static state, so the test clears it and does not depend on which tests ran
    // before.
    host::NativeUtil::setHost(nullptr);
    EXPECT_EQ(entry::getNativeData(entry::kNativeDeviceId), "");
    EXPECT_FALSE(entry::isNetworkAvailable());
    EXPECT_FALSE(entry::isAppInstalled("com.example.any"));
    entry::fromCpp(entry::kHostPurchase, "{\"id\":\"gems1\",\"type\":2}");  // nothing happens, no crash
    entry::logAction("x", 1);
}

TEST_F(BridgeFixture, DeviceIdentifierIsMadeOnceAndKept) {
    std::string id = entry::getNativeData(entry::kNativeDeviceId);
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(entry::getNativeData(entry::kNativeDeviceId), id);
    // Another run of the app (a new host, the settings file read again) gives the same one.
    engine::UserDefault::getInstance()->reload();
    DesktopHost other;
    // The second host is asked directly and is not installed, so an equal answer must come from
    // what was stored.
    EXPECT_EQ(other.getNativeData(entry::kNativeDeviceId), id);
    EXPECT_FALSE(entry::getNativeData(entry::kNativeDtId).empty());
    EXPECT_FALSE(entry::getNativeData(entry::kNativeConfigKey).empty());
    EXPECT_EQ(entry::getNativeData(entry::kNativeConfigKey), other.getNativeData(entry::kNativeConfigKey));
    EXPECT_FALSE(entry::getNativeData(entry::kNativePushToken).empty());
    EXPECT_EQ(entry::getNativeData(12345), "");
}

TEST_F(BridgeFixture, NetworkStateAndInstalledApps) {
    EXPECT_TRUE(entry::isNetworkAvailable());
    hostApp.setNetworkAvailable(false);
    // The same call now answers differently, so the state is read anew and not remembered from the
    // first call.
    EXPECT_FALSE(entry::isNetworkAvailable());
    EXPECT_FALSE(entry::isAppInstalled("com.example.other"));
    hostApp.setAppInstalled("com.example.other", true);
    EXPECT_TRUE(entry::isAppInstalled("com.example.other"));
}

TEST_F(BridgeFixture, PurchaseCompletesWithATestReceiptThroughTheQueue) {
    entry::fromCpp(entry::kHostPurchase, "{\"id\":\"gems_pack_1\",\"type\":2}");
    ASSERT_TRUE(waitEvents(1));
    SmEvent* e = eventAt(0);
    EXPECT_EQ(e->getCode(), EventCode::kPurchaseCompleted);
    auto d = parse(e->getText());
    ASSERT_TRUE(d.IsObject());
    for (const char* key : {"receipt", "signature", "orderId", "packageId", "name"}) {
        ASSERT_TRUE(d.HasMember(key) && d[key].IsString()) << key;
        EXPECT_GT(d[key].GetStringLength(), 0u) << key;
    }
    EXPECT_STREQ(d["packageId"].GetString(), "gems_pack_1");
    EXPECT_EQ(d["type"].GetInt(), 2);
    // Queue clearing keeps the purchase.
    SuperManager::getInstance()->clearEvents();
    EXPECT_EQ(SuperManager::getInstance()->eventCount(), 1u);
    // The order id taken from the receipt is what marks the purchase as finished with the host.
    entry::fromCpp(entry::kHostFinishOrder, d["orderId"].GetString());
    EXPECT_EQ(hostApp.finishedOrders().size(), 1u);
}

TEST_F(BridgeFixture, BadOrCancelledPurchasesSendNothing) {
    hostApp.setPurchasesCancelled(true);
    entry::fromCpp(entry::kHostPurchase, "{\"id\":\"gems_pack_1\",\"type\":2}");
    // Switched back at once, so the cancelled purchase must take its outcome when it is made. If
    // that were decided when the delay ends, a completed purchase would arrive and the count below
    // would not be 0.
    hostApp.setPurchasesCancelled(false);
    entry::fromCpp(entry::kHostPurchase, "not json");
    // Valid JSON, but without a product id.
    entry::fromCpp(entry::kHostPurchase, "{\"type\":2}");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(SuperManager::getInstance()->eventCount(), 0u);
}

TEST_F(BridgeFixture, EachProductEndsAsConfigured) {
    using Outcome = host::DesktopHost::PurchaseOutcome;
    // An outcome set for one product does send an event when it is Cancelled, unlike
    // setPurchasesCancelled, which sends none. Three purchases therefore give two events, as
    // NoAnswer stays silent.
    hostApp.setPurchaseOutcome("p.cancel", Outcome::Cancelled);
    hostApp.setPurchaseOutcome("p.fail", Outcome::Failed);
    hostApp.setPurchaseOutcome("p.never", Outcome::NoAnswer);
    for (const char* p : {"p.cancel", "p.fail", "p.never"})
        entry::fromCpp(entry::kHostPurchase, std::string("{\"id\":\"") + p + "\",\"type\":2}");
    ASSERT_TRUE(waitEvents(2));
    // The two expected events are in; this leaves time for a wrong third one to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ASSERT_EQ(SuperManager::getInstance()->eventCount(), 2u);
    // Keyed by product, so the check does not depend on which answer came first. The expected
    // codes are 2 for cancelled and 1 for failed.
    std::map<std::string, int> ec;
    for (int i = 0; i < 2; ++i) {
        auto d = parse(eventAt(i)->getText());
        EXPECT_FALSE(d.HasMember("orderId") || d.HasMember("receipt"));
        ec[d["packageId"].GetString()] = d["ec"].GetInt();
    }
    EXPECT_EQ(ec, (std::map<std::string, int>{{"p.cancel", 2}, {"p.fail", 1}}));
}

// The host thread waits for the video's due time while new answers are posted; they must not
// pull that time out from under the wait (the queue grows and moves as they come).
TEST_F(BridgeFixture, AnswersPostedWhileTheHostWaitsForALaterOneAllArrive) {
    // Long against the 30 ms pause and the purchases' 10 ms, so the twenty purchases fall due
    // before the video that was requested first. They take places 0 to 19 and the video takes 20.
    hostApp.setVideoDelay(std::chrono::milliseconds(300));
    entry::fromCpp(entry::kHostVideo, "{\"type\":2}");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the host is waiting on it now
    for (int i = 0; i < 20; ++i) entry::fromCpp(entry::kHostPurchase, "{\"id\":\"p" + std::to_string(i) + "\",\"type\":2}");
    ASSERT_TRUE(waitEvents(21));
    EXPECT_EQ(eventAt(20)->getCode(), EventCode::kVideoFinished);  // the late one last
}

TEST_F(BridgeFixture, RewardedVideoFinishesAfterADelay) {
    entry::fromCpp(entry::kHostVideo, "{\"type\":2}");
    EXPECT_EQ(SuperManager::getInstance()->eventCount(), 0u);
    ASSERT_TRUE(waitEvents(1));
    EXPECT_EQ(eventAt(0)->getCode(), EventCode::kVideoFinished);
    auto d = parse(eventAt(0)->getText());
    EXPECT_EQ(d["ec"].GetInt(), 0);
    EXPECT_EQ(d["done"].GetInt(), 1);
    // Offline, the video fails at once and pays nothing.
    hostApp.setNetworkAvailable(false);
    entry::fromCpp(entry::kHostVideo, "{\"type\":2}");
    ASSERT_TRUE(waitEvents(2));
    auto f = parse(eventAt(1)->getText());
    EXPECT_NE(f["ec"].GetInt(), 0);
    EXPECT_EQ(f["done"].GetInt(), 0);
}

TEST_F(BridgeFixture, AnalyticsAreValidJsonLinesInTheLocalLog) {
    // Lines from earlier runs would upset the check that exactly two lines exist.
    std::remove(DesktopHost::analyticsLogPath().c_str());
    // The quotes and the line break survive only if they are escaped when written; a raw line
    // break would also split this entry over two lines.
    entry::logAction("level \"1\" won\n", 3);
    entry::logPurchase("Iap-paid-gems", 199, "USD");
    std::ifstream f(DesktopHost::analyticsLogPath());
    std::string l1, l2, l3;
    ASSERT_TRUE(std::getline(f, l1));
    ASSERT_TRUE(std::getline(f, l2));
    EXPECT_FALSE(std::getline(f, l3));
    auto a = parse(l1), b = parse(l2);
    ASSERT_TRUE(a.IsObject());
    EXPECT_STREQ(a["eventName"].GetString(), "level \"1\" won\n");
    EXPECT_EQ(a["valueToSum"].GetInt(), 3);
    ASSERT_TRUE(b.IsObject());
    EXPECT_STREQ(b["fb_currency"].GetString(), "USD");
}

TEST_F(BridgeFixture, LocalNotificationsAreRecordedAndReplacedById) {
    entry::pushOffline("Energy is full", 3600, 0, 7);
    entry::pushOffline("Come \"back\"", 86400, 86400, 8);
    entry::pushOffline("Energy is full again", 1800, 0, 7);
    auto n = hostApp.notifications();
    // Three calls leave two entries. The second use of id 7 drops the first and goes to the end,
    // so the order is 8, then 7.
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].content, "Come \"back\"");
    EXPECT_EQ(n[0].delta, 86400);
    EXPECT_EQ(n[1].content, "Energy is full again");
    EXPECT_EQ(n[1].delay, 1800);
    EXPECT_EQ(n[1].id, 7);
}

TEST_F(BridgeFixture, HostThreadsPushEventsInTheirOrder) {
    std::thread a([] {
        for (int i = 0; i < 50; ++i) host::NativeUtil::fromNative(EventCode::kPushNotification, std::to_string(i));
    });
    std::thread b([] {
        for (int i = 0; i < 50; ++i) host::NativeUtil::fromNative(-99, std::to_string(i));
    });
    a.join();
    b.join();
    ASSERT_TRUE(waitEvents(100));
    // The two threads may interleave in any way, so only the order within each is checked. The
    // code tells whose event it is, and each counter follows the numbers of one thread.
    int nextA = 0, nextB = 0;
    for (size_t i = 0; i < 100; ++i) {
        SmEvent* e = eventAt(i);
        int& next = e->getCode() == -99 ? nextB : nextA;
        EXPECT_EQ(e->getText(), std::to_string(next));
        ++next;
    }
    hostApp.openPushNotification("{\"a\":1}");
    ASSERT_TRUE(waitEvents(101));
    EXPECT_EQ(eventAt(100)->getCode(), EventCode::kPushNotification);
}
