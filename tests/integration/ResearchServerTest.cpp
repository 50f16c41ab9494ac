// The hero level-up and research popups against the dev server: a hero level bought once
// however often the button is pressed, a research step started with gold and its timer, then
// finished with gems, with the balances taken from the replies and matching the server's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "platform/engine/net/HttpClient.h"
#include "screens/ConfirmPopup.h"
#include "screens/HeroPopup.h"
#include "screens/Research.h"
#include "screens/UpgradeDetails.h"
#include "screens/UpgradeView.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/DevServer.h"
#include "tests/support/FramesUntil.h"

namespace {

struct ResearchOnline : ::testing::Test {
    DevServer server;
    RecordingHost host;
    GameManager* gm = nullptr;

    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
        host.deviceId = "research-" + std::to_string(::getpid());
        host::NativeUtil::setHost(&host);
        std::remove(GameScreenPurchases::path().c_str());
        engine::UserDefault::getInstance()->setIntegerForKey("load", 1);
        gm = GameManager::getInstance();
        gm->loadConfig("BRENNVALE");
        gm->loadJsonNames();
        gm->addPair(997, "player/login");
        gm->setJsonUrl(server.baseUrl());
        gm->setSignature(server.signature(host.deviceId, gm->platform));
        ASSERT_TRUE(UnitCatalogue::loadFile("config.dat"));
        SIOManager::getInstance()->setUrl(server.socketUrl());
        engine::HttpClient::getInstance()->setTimeoutForConnect(5);
        engine::HttpClient::getInstance()->setTimeoutForRead(5);
        SplashScreen::setNextScreen([] { return new ProbeScreen(); });
    }
    void TearDown() override {
        HeroPopup::destroyInstance();
        UpgradeDetails::destroyInstance();
        resetScreens();
        UnitCatalogue::clear();
    }

    GameScreen* current() { return dynamic_cast<GameScreen*>(gm->getScreen()); }
    // The player's document as the server holds it.
    Obj serverPlayer() {
        std::string reply;
        Obj o;
        if (server.control("{\"action\":\"player\",\"deviceId\":\"" + host.deviceId + "\"}", &reply))
            o.loadFrom(reply.data(), int(reply.size()));
        return o;
    }
    // Parameters of the requests with that id the server received, as compact JSON.
    std::vector<std::string> received(int id) {
        Obj state;
        const std::string text = server.state();
        std::vector<std::string> out;
        if (!state.loadFrom(text.data(), int(text.size()))) return out;
        Obj* list = state.at("requests");
        for (int i = 0; list && i < list->size(); ++i) {
            if (list->at(i)->getInt("id", -1) != id) continue;
            // Only what the popups choose: the fields every request carries are left out.
            Obj* p = list->at(i)->at("params");
            Obj mine;
            for (const char* k : {"name", "hero"})
                if (p && p->contain(k)) mine.add(k, p->getString(k, ""));
            out.push_back(mine.toString());
        }
        return out;
    }
};

TEST_F(ResearchOnline, HeroLevelUpThenResearchStartedAndFinishedWithGems) {
    SplashScreen::createScene()->login();
    ASSERT_TRUE(framesUntil([&] { return dynamic_cast<ProbeScreen*>(current()) != nullptr; })) << "still on the splash";
    Manager* economy = Manager::getInstance();
    Info* hero = UnitCatalogue::getHeroInfo("Knight");
    Info* tower = UnitCatalogue::getInfo("Archer Tower");
    ASSERT_TRUE(hero && tower);
    ASSERT_EQ(hero->getUpgradeLevel(), 0);
    ASSERT_EQ(hero->getRemain(), 1);

    // A second card from a wooden chest makes the first level-up affordable.
    Obj* chest = new Obj();
    chest->add("packageId", 11);
    sendData(27, chest);
    chest->release();
    ASSERT_TRUE(framesUntil([&] { return hero->getRemain() == 2; }));

    HeroPopup* popup = HeroPopup::getInstance();
    popup->show(hero);
    ASSERT_TRUE(popup->isShowing());
    const long long goldBefore = economy->getGold();
    popup->levelUp();
    popup->levelUp();
    ASSERT_TRUE(framesUntil([&] { return !popup->isPending(); }));
    framesUntil([] { return false; }, 0.3);  // anything else on its way arrives
    EXPECT_EQ(received(34), (std::vector<std::string>{R"({"hero":"Knight"})"}));
    EXPECT_EQ(hero->getUpgradeLevel(), 1);
    EXPECT_EQ(hero->getRemain(), 0);
    EXPECT_EQ(economy->getGold(), goldBefore - 200);

    // Research: gold to start, then a running timer of the step's 60 s.
    UpgradeDetails* details = UpgradeDetails::getInstance();
    details->show(tower);
    details->start(0);
    details->start(0);
    ASSERT_TRUE(framesUntil([&] { return !details->isPending(); }));
    framesUntil([] { return false; }, 0.3);
    EXPECT_EQ(received(22), (std::vector<std::string>{R"({"name":"Archer Tower"})"}));
    EXPECT_EQ(economy->getGold(), goldBefore - 200 - 300);
    EXPECT_GT(tower->getRemainTime(), 50);
    EXPECT_LE(tower->getRemainTime(), 60);
    ASSERT_EQ(details->getRows().at(0)->getState(), Research::State::Running);

    // Finishing now: the confirmed gem price, paid once.
    const long long gemsBefore = economy->getGem();
    const int price = Research::finishPrice(tower);
    EXPECT_EQ(price, 5);  // ceil(5 * (51..60) / 60)
    details->finishNow();
    auto* ask = dynamic_cast<ConfirmPopup*>(current()->getPopups().back());
    ASSERT_NE(ask, nullptr);
    ask->pressRight();
    details->finishNow();
    ASSERT_TRUE(framesUntil([&] { return !details->isPending(); }));
    framesUntil([] { return false; }, 0.3);
    EXPECT_EQ(received(24), (std::vector<std::string>{R"({"name":"Archer Tower"})"}));
    EXPECT_EQ(tower->getUpgradeLevel(), 1);
    EXPECT_EQ(economy->getGem(), gemsBefore - price);
    EXPECT_EQ(details->getRows().at(0)->getState(), Research::State::Completed);
    EXPECT_EQ(details->getRows().at(1)->getState(), Research::State::Available);

    Obj player = serverPlayer();
    EXPECT_EQ(player.getInt64("gold", -1), economy->getGold());
    EXPECT_EQ(player.getInt64("gem", -1), economy->getGem());
}

}  // namespace
