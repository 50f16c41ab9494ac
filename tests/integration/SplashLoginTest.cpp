// The splash screen against the dev server: a headless login that reaches the next screen,
// a server that is down, and a store purchase whose reply was lost, credited after the next login.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "battle/units/UnitCatalogue.h"
#include "core/EventCodes.h"
#include "screens/ConfirmPopup.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/DevServer.h"
#include "tests/support/FramesUntil.h"
#include "platform/engine/net/HttpClient.h"

namespace {

struct SplashOnline : ::testing::Test {
    DevServer server;
    RecordingHost host;
    GameManager* gm = nullptr;
    int nextScreens = 0;

    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
        host.deviceId = "splash-" + std::to_string(::getpid());
        host::NativeUtil::setHost(&host);
        std::remove(GameScreenPurchases::path().c_str());
        UnitCatalogue::clear();  // a fresh install: the log-in asks for the unit configuration
        engine::UserDefault::getInstance()->setIntegerForKey("load", 1);
        gm = GameManager::getInstance();
        gm->loadConfig("BRENNVALE");
        gm->loadJsonNames();
        gm->addPair(997, "player/login");
        gm->addPair(998, "player/connectFB");
        gm->addPair(999, "player/reset");
        gm->setJsonUrl(server.baseUrl());
        gm->setSignature(server.signature(host.deviceId, gm->platform));
        SIOManager::getInstance()->setUrl(server.socketUrl());
        engine::HttpClient::getInstance()->setTimeoutForConnect(5);
        engine::HttpClient::getInstance()->setTimeoutForRead(5);
        SplashScreen::setNextScreen([this] {
            ++nextScreens;
            return new ProbeScreen();
        });
    }
    void TearDown() override { resetScreens(); }

    GameScreen* current() { return dynamic_cast<GameScreen*>(gm->getScreen()); }
    bool atNextScreen() { return dynamic_cast<ProbeScreen*>(current()) != nullptr; }
    long long serverGems() {
        std::string reply;
        if (!server.control("{\"action\":\"player\",\"deviceId\":\"" + host.deviceId + "\"}", &reply)) return -1;
        Obj o;
        if (!o.loadFrom(reply.data(), int(reply.size()))) return -1;
        Obj* p = o.at("player") && o.at("player")->is(Obj::Map) ? o.at("player") : &o;
        if (Obj* d = p->at("data")) p = d;
        return p->getInt64("gem", -1);
    }
};

}  // namespace

TEST_F(SplashOnline, LogsInPreloadsAndReachesTheNextScreen) {
    SplashScreen::createScene()->login();
    ASSERT_TRUE(framesUntil([&] { return atNextScreen(); })) << "still on the splash";
    EXPECT_EQ(nextScreens, 1);
    EXPECT_FALSE(gm->getSession().empty());
    EXPECT_GT(gm->getUID(), 0);
    EXPECT_EQ(gm->currentDelay(), 0);
    // What the server received: one login with the fields it checks.
    std::string state = server.state();
    EXPECT_NE(state.find("\"version\":\"20171214\""), std::string::npos) << state;
    EXPECT_NE(state.find("\"deviceToken\":"), std::string::npos) << state;  // shown hidden, as a secret
    EXPECT_NE(state.find("\"config\":1"), std::string::npos) << state;      // no unit configuration here
}

TEST_F(SplashOnline, AServerThatIsDownAsksToRetry) {
    server.stop();
    SplashScreen* splash = SplashScreen::createScene();
    splash->login();
    ASSERT_TRUE(framesUntil([&] { return splash->getRetryPopup() != nullptr; }, 30));
    EXPECT_FALSE(splash->isLoggingIn());
    EXPECT_EQ(splash->getProgress(), nullptr);
}

TEST_F(SplashOnline, APurchaseWhoseReplyWasLostIsCreditedAfterTheNextLogin) {
    SplashScreen::createScene()->login();
    ASSERT_TRUE(framesUntil([&] { return atNextScreen(); }));
    const long long before = serverGems();
    ASSERT_GE(before, 0);

    // The store says paid; the socket closes instead of the reply.
    ASSERT_TRUE(server.closeSocketNext(8));
    const std::string order = "SANDBOX.splash.1";
    gm->pushEvent(EventCode::kPurchaseCompleted, "{\"receipt\":\"sandbox-receipt:" + order +
                                                     ":bv.gem1\",\"signature\":\"sandbox\",\"orderId\":\"" + order +
                                                     "\",\"packageId\":\"bv.gem1\",\"type\":2,\"name\":\"Gems\"}");
    ASSERT_TRUE(framesUntil([&] { return serverGems() > before; }));
    framesUntil([] { return false; }, 0.5);
    EXPECT_TRUE(GameScreenPurchases::isKept(order));
    EXPECT_TRUE(host.texts(-15).empty());
    const long long credited = serverGems();

    // The next login sends the report again; the server answers it once more, the order is
    // finished and nothing is credited twice.
    nextScreens = 0;
    current()->gotoSplash()->login();
    ASSERT_TRUE(framesUntil([&] { return atNextScreen() && !GameScreenPurchases::isKept(order); }));
    EXPECT_EQ(host.texts(-15), std::vector<std::string>{order});
    EXPECT_EQ(serverGems(), credited);
    EXPECT_EQ(Manager::getInstance()->getGem(), credited);
}
