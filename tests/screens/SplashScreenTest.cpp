// The splash screen's login branches, the preload that ends exactly when every answer is in,
// its pacing, and the waiting overlay with its time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <unistd.h>

#include "core/EntryScale.h"
#include "core/EventCodes.h"
#include "battle/units/UnitCatalogue.h"
#include "screens/ConfirmPopup.h"
#include "screens/Loading.h"
#include "tests/screens/ScreenFixture.h"
#include "ui/SmProgress.h"
#include "platform/engine/scene/ParticleSystem.h"

namespace {

struct Splash : ScreenTest {
    SplashScreen* splash = nullptr;
    void SetUp() override {
        ScreenTest::SetUp();
        splash = SplashScreen::createScene();
        frames(2);
    }
    // Answers the last HTTP request through the client, and lets the reply be delivered.
    void loginReply(const std::string& json, bool ok = true) {
        ASSERT_FALSE(http.empty());
        answerHttp(http.size() - 1, ok, json);
        frames(3);
    }
    ConfirmPopup* retryShown() { return splash->getRetryPopup(); }
    // Frames until pred() or the limit; true when it held.
    template <class P>
    bool until(P pred, int limit = 2000, float dt = kDt) {
        for (int i = 0; i < limit; ++i) {
            if (pred()) return true;
            frames(1, dt);
            usleep(1000);  // the preload's worker runs on its own thread
        }
        return pred();
    }
};

const char* kGoodLogin = R"({"ec":0,"session":"s-1","uid":7,"gold":321,"gem":12})";

}  // namespace

TEST_F(Splash, LoginSendsTheDeviceAndAsksForTheUnitConfigurationWhenItHasNone) {
    UnitCatalogue::clear();
    gm->setSignature("sig");
    splash->login();
    splash->login();  // one login at a time
    frames(3);
    ASSERT_EQ(http.size(), 1u);
    const Obj& p = http[0].params;
    EXPECT_EQ(http[0].code, 997);
    EXPECT_EQ(p.getString("version", ""), "20171214");
    EXPECT_EQ(p.getString("signature", ""), "sig");
    EXPECT_EQ(p.getString("deviceToken", ""), "push-token");
    EXPECT_EQ(p.getInt("config", -1), 1);
    EXPECT_EQ(p.getInt("platform", -1), gm->platform);
}

TEST_F(Splash, FailedOrUnusableLoginsAskToRetry) {
    struct Bad {
        const char* body;
        bool answered;  // false: no response at all (server down)
    };
    const Bad kBad[] = {{"", false}, {"not json", true}, {"{}", true}, {R"({"ec":0,"uid":3})", true},
                        {R"({"ec":401,"msg":"signature refused"})", true}};
    for (const Bad& bad : kBad) {
        SCOPED_TRACE(bad.body);
        director->reset();
        http.clear();
        splash = SplashScreen::createScene();
        splash->login();
        frames(3);
        loginReply(bad.body, bad.answered);
        if (!bad.answered) {  // the client tries once more by itself 2 s later
            frames(160);
            ASSERT_EQ(http.size(), 2u);
            loginReply(bad.body, false);
        }
        ConfirmPopup* retry = retryShown();
        ASSERT_NE(retry, nullptr);
        EXPECT_EQ(retry->getContentText(), "Network has problem, do you want to retry?");
        EXPECT_EQ(splash->getProgress(), nullptr);
        splash->retry(997);  // another failure keeps one question
        EXPECT_EQ(splash->getPopupCount(), 1);
        const size_t before = http.size();
        retry->pressRight();
        frames(3);
        ASSERT_EQ(http.size(), before + 1);
        EXPECT_EQ(http.back().code, 997);
    }
    loginReply(kGoodLogin);
    EXPECT_EQ(retryShown(), nullptr);
    EXPECT_NE(splash->getProgress(), nullptr);
}

TEST_F(Splash, ALoginReplyIsInstalledThenThePreloadHoldsEvents) {
    splash->login();
    frames(3);
    loginReply(kGoodLogin);
    EXPECT_EQ(gm->getSession(), "s-1");
    EXPECT_EQ(Manager::getInstance()->getGold(), 321);
    ASSERT_NE(splash->getProgress(), nullptr);
    EXPECT_GT(gm->currentDelay(), 9000);
    SmProgress* bar = splash->getProgress();
    // 360 design units wide, as tall as its picture.
    EXPECT_NEAR(bar->getContentSize().width * bar->getScaleX(), entry::scalef(360), 0.5f);
    EXPECT_FLOAT_EQ(bar->getScaleY(), entry::scalef(1));
    splash->afterLogin();  // runs once
    EXPECT_EQ(splash->getProgress(), bar);
}

TEST_F(Splash, AnExpiredSocialTokenRelinksOnceARun) {
    std::vector<std::pair<int, int>> relinks;
    GameScreen::setSocialLogin(
        [&](int force, int choice) {
            relinks.emplace_back(force, choice);
            gm->pushEvent(EventCode::kFacebookLogin, 1, "");  // the kit fails
        },
        nullptr);
    const char* expired = R"({"ec":0,"session":"s-1","tokenExpired":1})";
    splash->login();
    frames(3);
    loginReply(expired);
    EXPECT_EQ(relinks, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(splash->getProgress(), nullptr);
    // The failure logs in again on the device; the token is still expired, and this time the
    // game goes on without a second relink.
    ASSERT_TRUE(until([&] { return http.size() == 2; }, 200));
    loginReply(expired);
    EXPECT_EQ(relinks.size(), 1u);
    EXPECT_NE(splash->getProgress(), nullptr);
}

TEST_F(Splash, PreloadEndsWhenTheLastAnswerIsIn) {
    // Pages answer one frame later, so the loads stay in flight for a while.
    std::vector<std::function<void(bool)>> pending;
    int answered = 0;
    SkeletonLoader::getInstance()->setTextureLoader(
        [&](const std::string&, std::function<void(bool)> done) { pending.push_back(std::move(done)); });
    std::vector<std::string> names = SplashScreen::preloadNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "each name once";

    // A name asked twice and a name already in the cache, as the last one.
    std::vector<std::string> asked = names;
    asked.push_back(names.front());
    SkeletonLoader::getInstance()->getSkeleton(names.back());
    splash->afterLogin();
    splash->preloadSkeletons(asked);
    int answersWhenDone = -1;
    for (int i = 0; i < 4000 && answersWhenDone < 0; ++i) {
        if (!pending.empty()) {
            auto done = std::move(pending.front());
            pending.erase(pending.begin());
            ++answered;
            done(false);
        }
        frames(1);
        usleep(1000);
        if (!(SplashScreen::getPreloadMask() & 1)) answersWhenDone = answered;
    }
    // Every name but the cached one needed a page; none finished the wait early.
    EXPECT_EQ(answersWhenDone, int(names.size()) - 1);
    EXPECT_EQ(splash->waitingSkeletons(), 0u);
}

TEST_F(Splash, AnEmptyPreloadListFinishesAtOnce) {
    splash->afterLogin();
    ASSERT_TRUE(until([] { return !(SplashScreen::getPreloadMask() & 1); }));  // the real list
    splash->preloadSkeletons({});
    EXPECT_EQ(splash->waitingSkeletons(), 0u);
    EXPECT_FALSE(SplashScreen::getPreloadMask() & 1);
}

TEST_F(Splash, PacedByThePreviousRunThenSwitchesToTheNextScreen) {
    engine::UserDefault::getInstance()->setIntegerForKey("load", 50);
    int made = 0;
    SplashScreen::setNextScreen([&] {
        ++made;
        return new ProbeScreen();
    });
    gm->pushEvent(EventCode::kPurchaseCompleted, R"({"orderId":"during"})");
    splash->afterLogin();
    EXPECT_EQ(splash->getExpected(), 20);  // capped
    // Sparks stream from the bar's filling end, from its left end on.
    engine::ParticleSystem* flow = splash->getFlow();
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(flow->isActive());
    const float barLeft = splash->getProgress()->getPositionX() - entry::scalef(180);
    EXPECT_FLOAT_EQ(flow->getPositionX(), barLeft);
    gm->pushEvent(EventCode::kGoldChanged, "");
    ASSERT_TRUE(until([&] { return splash->isDone(); }));
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("load", 0), 5);  // a quick preload, at least 5
    EXPECT_EQ(gm->currentDelay(), 0);
    // The preload's clearing kept the host's purchase and dropped the rest.
    auto q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].first, EventCode::kPurchaseCompleted);
    dropQueue();

    EXPECT_LT(splash->getElapsed(), splash->getExpected());
    ASSERT_TRUE(until([&] { return splash->getElapsed() > splash->getExpected(); }, 400, 0.1f));
    EXPECT_FLOAT_EQ(splash->getProgress()->getPercent(), 1.0f);
    EXPECT_FLOAT_EQ(flow->getPositionX(), barLeft + entry::scalef(360));  // at the full bar's end, and stopped
    EXPECT_FALSE(flow->isActive());
    ASSERT_TRUE(until([&] { return dynamic_cast<ProbeScreen*>(current()) != nullptr; }, 400, 0.1f));
    EXPECT_EQ(made, 1);
    frames(3);
    EXPECT_EQ(SplashScreen::getInstance(), nullptr);  // gone with its scene
}

TEST_F(Splash, WithoutANextScreenAPlainOneFollows) {
    splash->afterLogin();
    ASSERT_TRUE(until([&] { return current() && current() != static_cast<GameScreen*>(splash); }, 400, 0.1f));
    EXPECT_EQ(dynamic_cast<SplashScreen*>(current()), nullptr);
}

TEST_F(Splash, HostEventsSurviveTheSplashStart) {
    director->reset();
    gm->pushEvent(EventCode::kPurchaseCompleted, R"({"orderId":"early"})");
    gm->pushEvent(EventCode::kVideoFinished, "{}");
    gm->pushEvent(EventCode::kGoldChanged, "");
    splash = SplashScreen::createScene();
    auto q = queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].first, EventCode::kPurchaseCompleted);
    EXPECT_EQ(q[1].first, EventCode::kVideoFinished);
}

TEST_F(Splash, TheLoadingLayerIsOneFadingInstanceThatAForcedShowHoldsAndAHideCancelsItsTimeOut) {
    LoadingLayer* layer = LoadingLayer::getInstance();
    layer->show(0, false, true);
    layer->hide(false);
    EXPECT_TRUE(layer->isShowing());
    layer->show(0, true, false);  // a plain show does not undo the force
    EXPECT_TRUE(layer->isForced());
    layer->hide(true);
    EXPECT_FALSE(layer->isShowing());
    frames(30);
    EXPECT_EQ(layer->getParent(), nullptr);

    // It fades in over a quarter of a second; a second show does not start it again.
    layer->show(0, true, false);
    EXPECT_EQ(layer->getOpacity(), 0);
    frames(8);
    const int half = layer->getOpacity();
    EXPECT_GT(half, 0);
    EXPECT_LT(half, 255);
    layer->show(0, false, false);
    EXPECT_GE(layer->getOpacity(), half);
    frames(20);
    EXPECT_EQ(layer->getOpacity(), 255);
    int children = 0;
    for (engine::Node* n : splash->getChildren()) children += n == layer;
    EXPECT_EQ(children, 1);

    // hideAfter
    layer->show(0.5f, false, false);
    frames(40);
    EXPECT_FALSE(layer->isShowing());

    // A hide cancels the time-out.
    int timeouts = 0;
    layer->setOnTimeout([&] { ++timeouts; });
    layer->setTimeout(1);
    layer->show(0, false, false);
    layer->hide(false);
    frames(90);
    EXPECT_EQ(timeouts, 0);
    layer->show(0, false, false);
    frames(90);
    EXPECT_EQ(timeouts, 1);
    layer->hide(true, true);
}

TEST_F(Splash, TheDefaultTimeOutLogsInAgainFromAnyScreen) {
    LoadingLayer* layer = LoadingLayer::getInstance();
    ASSERT_TRUE(layer->getOnTimeout());
    // Another screen waits for a server that never answers.
    auto* other = new ProbeScreen();
    splash->startTransition(other);
    frames(3);
    layer->setTimeout(0.5f);
    layer->show(0, false, false);
    ASSERT_TRUE(until([&] { return dynamic_cast<SplashScreen*>(current()) != nullptr; }, 120));
    ASSERT_TRUE(until([&] { return !http.empty(); }, 30));
    EXPECT_EQ(http.back().code, 997);
    EXPECT_FALSE(layer->isShowing());
}
