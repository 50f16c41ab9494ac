// The level screen against the dev server: a battle's result whose reply was lost is sent again
// with the same body and paid once; the start of a session reaches the world map and the wheel;
// a video reported twice pays once; a battle the energy cannot pay spends nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"
#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EventCodes.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "net/SIOManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/engine/net/HttpClient.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/host/NativeUtil.h"
#include "screens/FinishPopup.h"
#include "screens/GameScreen.h"
#include "screens/GameWorld.h"
#include "screens/PlayPopups.h"
#include "screens/PlayScreen.h"
#include "screens/PlayScreenResults.h"
#include "screens/PromotionNode.h"
#include "ui/SmButton.h"
#include "tests/integration/DeviceHost.h"
#include "tests/support/DevServer.h"

namespace {
// Requests of one id the server received, as JSON texts of their parameters.
std::vector<std::string> received(DevServer& server, int id) {
    Obj state(Obj::Map);
    const std::string text = server.state();
    std::vector<std::string> out;
    if (!state.loadFrom(text.data(), static_cast<int>(text.size()))) return out;
    Obj* list = state.at("requests");
    for (int i = 0; list && i < list->size(); ++i)
        if (list->at(i)->getInt("id", -1) == id) out.push_back(list->at(i)->at("params")->toString());
    return out;
}

class PlayOnline : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
        SuperManager::setScale(1);
        gm = GameManager::getInstance();
        gm->loadConfig("BRENNVALE");
        ASSERT_TRUE(UnitCatalogue::loadFile("config.dat"));
        SmAudioManager::getInstance()->setSoundExt(".ogg");
        GameMap::setSoundLoadingFloor(0);
        engine::FileUtils::getInstance()->setPopupNotify(false);

        static int n = 0;
        host.deviceId = "play-" + std::to_string(::getpid()) + "-" + std::to_string(++n);
        host::NativeUtil::setHost(&host);
        gm->setJsonUrl(server.baseUrl());
        gm->addPair(997, "player/login");
        gm->setSignature(server.signature(host.deviceId, 2));
        gm->setSession("");
        SIOManager::getInstance()->setUrl(server.socketUrl());
        engine::HttpClient::getInstance()->setTimeoutForConnect(30);
        engine::HttpClient::getInstance()->setTimeoutForRead(30);
        Manager::getInstance()->setEnergy(Manager::kEnergyMax);
        // A player past the first steps: the world map starts no tutorial.
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
    }
    void TearDown() override {
        if (screen) screen->release();
        SIOManager::getInstance()->close();
        SkeletonLoader::destroyInstance();
        director->reset();
        gm->clearEvents();
        gm->setScreen(nullptr);
        Manager::destroyInstance();
        host::NativeUtil::setHost(nullptr);
    }

    bool runUntil(const std::function<bool()>& done, double seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            director->mainLoop(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }

    void openScreen() {
        auto* scene = engine::Scene::create();
        screen = PlayScreen::create("online-results-" + host.deviceId + ".json");
        screen->retain();
        screen->setReplyObserver([this](int code, int ec, Obj* reply) {
            if (code == 21 && ec == 0) replies.push_back(reply->toString());
        });
        scene->addChild(screen);
        gm->setScreen(screen);
        director->runWithScene(scene);
    }

    // Plays a battle of the first level from the screen and ends it: won by a forced stop,
    // lost by the Town Center falling. Runs until the result went out.
    void battle(bool win) {
        ASSERT_TRUE(screen->openMap(0, 1));
        ASSERT_TRUE(runUntil([&] { return screen->isBattleReady(); })) << screen->getLoadError();
        if (win) screen->getGameMap()->forceStop();
        else screen->getHomeTower()->kill();
        screen->setSpeedUp(true);
        ASSERT_TRUE(runUntil([&] { return screen->isWaitingForResult(); }, 20));
    }

    // Battles here are won by forceStop, which no replay reproduces: results are not played again.
    DevServer server{DevServer::Options{":memory:", {"--verify", "off"}, {}}};
    DeviceHost host;
    GameManager* gm = nullptr;
    engine::Director* director = engine::Director::getInstance();
    PlayScreen* screen = nullptr;
    std::vector<std::string> replies;
};
}  // namespace

TEST_F(PlayOnline, ALostReplyIsResentWithTheSameBodyAndPaidOnce) {
    const std::string session = server.login(host.deviceId);
    ASSERT_FALSE(session.empty());
    gm->setSession(session);
    openScreen();

    // The server pays the result and closes the connection instead of answering it.
    ASSERT_TRUE(server.closeSocketNext(21));
    battle(true);
    ASSERT_TRUE(runUntil([&] { return screen->getRetryPopup() && screen->getRetryPopup()->isShowing(); }, 20));
    EXPECT_EQ(screen->getResults().size(), 1);
    screen->answerRetry(true);
    ASSERT_TRUE(runUntil([&] { return !screen->isWaitingForResult(); }, 20));
    ASSERT_NE(screen->getFinishPopup(), nullptr);
    EXPECT_TRUE(screen->getFinishPopup()->isWin());
    EXPECT_TRUE(screen->getResults().empty());

    std::vector<std::string> sent = received(server, 21);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], sent[1]);
    ASSERT_EQ(replies.size(), 1u);
    Obj first(Obj::Map);
    ASSERT_TRUE(first.loadFrom(replies[0].data(), static_cast<int>(replies[0].size())));
    const long long goldAfterWin = first.getInt64("gold", -1);
    const int paid = first.getInt("addGold", -1);
    EXPECT_GT(paid, 0);
    EXPECT_EQ(Manager::getInstance()->getGold(), goldAfterWin);

    // The next result, a loss, starts from the gold paid once.
    screen->getFinishPopup()->answer(FinishPopup::CONTINUE);
    screen->hideAllPopup();
    // A reply that never comes: after the time-out the retry is offered; "later" keeps it.
    screen->setResultTimeout(1);
    ASSERT_TRUE(server.dropNext(21));
    battle(false);
    ASSERT_TRUE(runUntil([&] { return screen->getRetryPopup() && screen->getRetryPopup()->isShowing(); }, 20));
    screen->answerRetry(false);
    EXPECT_EQ(screen->getResults().size(), 1);
    screen->setResultTimeout(20);
    // The next battle's result goes out after the stored one, which the server answers again.
    battle(false);
    ASSERT_TRUE(runUntil([&] { return !screen->isWaitingForResult(); }, 20));
    sent = received(server, 21);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[3], sent[2]);
    ASSERT_EQ(replies.size(), 3u);
    Obj last(Obj::Map);
    ASSERT_TRUE(last.loadFrom(replies[2].data(), static_cast<int>(replies[2].size())));
    EXPECT_EQ(last.getInt("addStar", -1), 0);
    Obj lossBody(Obj::Map);
    ASSERT_TRUE(lossBody.loadFrom(sent[2].data(), static_cast<int>(sent[2].size())));
    Obj lossBody2(Obj::Map);
    ASSERT_TRUE(lossBody2.loadFrom(sent[4].data(), static_cast<int>(sent[4].size())));
    EXPECT_EQ(last.getInt64("gold", -1), goldAfterWin + lossBody.getInt("gold", 0) + lossBody2.getInt("gold", 0));
    EXPECT_TRUE(screen->getResults().empty());
}

namespace {
struct WheelSpy : PlayPopups {
    int wheels = 0;
    void showWheel(Obj*) override { ++wheels; }
};

TEST_F(PlayOnline, TheSessionsFirstRepliesSetThePromotionAndTheNewPackAndOpenTheWheelWithAFreeSpin) {
    const std::string session = server.login(host.deviceId);
    ASSERT_FALSE(session.empty());
    gm->setSession(session);
    auto spy = std::make_shared<WheelSpy>();
    PlayPopups::install(spy);
    openScreen();
    GameWorld* world = screen->getWorld();
    const bool answered = runUntil([&] {
        return spy->wheels > 0 && !screen->getWaitShop() && world->getNewPack() && !screen->getWaitSpin();
    }, 20);
    PlayPopups::install(nullptr);
    ASSERT_TRUE(answered);
    EXPECT_EQ(spy->wheels, 1);
    EXPECT_TRUE(world->getProBtn()->isVisible());
    EXPECT_TRUE(world->getNewPack()->isVisible());
    for (int id : {4, 38, 25, 11}) EXPECT_EQ(received(server, id).size(), 1u) << id;
    // The session's timers (video check, gift) and the skeleton loads the new buttons started
    // run out before the teardown, which would otherwise leave them holding the screen.
    runUntil([] { return false; }, 3.5);
}
}  // namespace

TEST_F(PlayOnline, AVideoDeliveredTwicePaysOnceAndABattleTheEnergyCannotPayIsRefusedWithNothingSpent) {
    const std::string session = server.login(host.deviceId);
    ASSERT_FALSE(session.empty());
    gm->setSession(session);
    openScreen();
    std::vector<std::string> videoReplies;
    screen->setReplyObserver([&](int code, int ec, Obj* reply) {
        if (code == 30) videoReplies.push_back(std::to_string(ec) + " " + reply->toString());
    });
    ASSERT_TRUE(runUntil([&] { return !screen->getWaitShop() && !screen->getWaitSpin(); }, 20));

    // The host reports the video twice (a repeated callback): one request 30, paid once.
    GameScreen::requestVideoReward(3, "");
    const std::string watched = R"({"ec":0,"done":1})";
    gm->pushEvent(EventCode::kVideoFinished, watched);
    gm->pushEvent(EventCode::kVideoFinished, watched);
    ASSERT_TRUE(runUntil([&] { return !videoReplies.empty(); }, 20));
    runUntil([] { return false; }, 1);
    EXPECT_EQ(received(server, 30).size(), 1u);
    ASSERT_EQ(videoReplies.size(), 1u);
    Obj reply(Obj::Map);
    const std::string body = videoReplies[0].substr(videoReplies[0].find(' ') + 1);
    ASSERT_TRUE(reply.loadFrom(body.data(), static_cast<int>(body.size())));
    ASSERT_EQ(videoReplies[0].substr(0, 2), "0 ") << videoReplies[0];
    EXPECT_EQ(Manager::getInstance()->getGold(), reply.getInt64("gold", -2));

    // Four energy does not pay for the hardest difficulty (5): no battle, nothing spent or sent.
    Manager::getInstance()->setEnergy(4);
    EXPECT_FALSE(screen->openMap(0, 3));
    EXPECT_EQ(Manager::getInstance()->getEnergy(), 4);
    EXPECT_EQ(screen->getGameMap(), nullptr);
    EXPECT_TRUE(screen->isWorldShowing());
    screen->hideAllPopup();  // the offer to watch a video for energy
    EXPECT_TRUE(received(server, 21).empty());
    runUntil([] { return false; }, 3.5);  // the session's timers run out before the teardown
}
