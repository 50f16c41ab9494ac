// The daily reward, the daily tasks and the achievements against the dev server, headless: a
// login on one day and on the next (the server's clock moved) shows and pays each day's reward
// once; battles that finish a task raise the task badge and its collect pays once; an
// achievement step reached over several battles is announced and paid once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "battle/map/GameMap.h"
#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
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
#include "screens/AchievementDone.h"
#include "screens/DailyItem.h"
#include "screens/DailyPopup.h"
#include "screens/DailyTask.h"
#include "screens/DailyTaskItem.h"
#include "screens/Dot.h"
#include "screens/FinishPopup.h"
#include "screens/GameWorld.h"
#include "screens/LoadingLayer.h"
#include "screens/MetaPopups.h"
#include "screens/PlayScreen.h"
#include "screens/TaskPopup.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "tests/integration/DeviceHost.h"
#include "tests/support/DevServer.h"

namespace {
constexpr long long kDayMs = 24LL * 3600 * 1000;

engine::RefPtr<Obj> parse(const std::string& text) {
    engine::RefPtr<Obj> o = engine::RefPtr<Obj>::adopt(new Obj());
    EXPECT_TRUE(o->loadFrom(text.data(), int(text.size()))) << text;
    return o;
}

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class DailyOnline : public ::testing::Test {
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
        host.deviceId = "daily-" + std::to_string(::getpid()) + "-" + std::to_string(++n);
        host::NativeUtil::setHost(&host);
        gm->setJsonUrl(server.baseUrl());
        gm->addPair(997, "player/login");
        gm->setSignature(server.signature(host.deviceId, 2));
        gm->setSession("");
        SIOManager::getInstance()->setUrl(server.socketUrl());
        engine::HttpClient::getInstance()->setTimeoutForConnect(30);
        engine::HttpClient::getInstance()->setTimeoutForRead(30);
        Manager::getInstance()->setEnergy(Manager::kEnergyMax);
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
        MetaPopups::installForGame();
        // The middle of a day of the server's clock: no day boundary passes during a test.
        const long long now = nowMs();
        dayStart = now / kDayMs * kDayMs;
        ASSERT_TRUE(server.setClockOffset(dayStart + kDayMs / 2 - now));
    }
    void TearDown() override {
        if (screen) screen->release();
        SIOManager::getInstance()->close();
        DailyPopup::destroyInstance();
        TaskPopup::destroyInstance();
        AchievementDone::destroyInstance();
        PlayPopups::install(nullptr);
        SkeletonLoader::destroyInstance();
        director->reset();
        gm->clearEvents();
        gm->setScreen(nullptr);
        Manager::destroyInstance();
        host::NativeUtil::setHost(nullptr);
        std::remove(("daily-results-" + host.deviceId + ".json").c_str());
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

    // The login reply over HTTP, installed as the splash screen installs it.
    engine::RefPtr<Obj> login() {
        const std::string body = R"({"deviceId":")" + host.deviceId + R"(","session":"","platform":2,"deviceToken":"","version":"20171214","signature":")" +
                                 server.signature(host.deviceId, 2) + R"(","config":0})";
        engine::RefPtr<Obj> reply = parse(server.post("player/login", body));
        Manager::getInstance()->setData(reply.get());
        gm->setDailyReward(reply.get());
        gm->setSession(reply->getString("session", ""));
        SIOManager::getInstance()->close();
        return reply;
    }
    // What the server holds for this player.
    engine::RefPtr<Obj> stored() {
        std::string reply;
        EXPECT_TRUE(server.control(R"({"action":"player","deviceId":")" + host.deviceId + R"("})", &reply));
        return parse(reply);
    }

    void openScreen() {
        auto* scene = engine::Scene::create();
        screen = PlayScreen::create("daily-results-" + host.deviceId + ".json");
        screen->retain();
        scene->addChild(screen);
        gm->setScreen(screen);
        director->runWithScene(scene);
    }
    // A won battle of the first level, then back to the world map.
    void win() {
        ASSERT_TRUE(screen->openMap(0, 1));
        ASSERT_TRUE(runUntil([&] { return screen->isBattleReady(); })) << screen->getLoadError();
        screen->getGameMap()->forceStop();
        screen->setSpeedUp(true);
        ASSERT_TRUE(runUntil([&] { return screen->isWaitingForResult(); }, 30));
        ASSERT_TRUE(runUntil([&] { return !screen->isWaitingForResult(); }, 20));
        ASSERT_NE(screen->getFinishPopup(), nullptr);
        screen->getFinishPopup()->answer(FinishPopup::CONTINUE);
        screen->hideAllPopup();
        ASSERT_TRUE(runUntil([&] { return screen->isWorldShowing(); }, 10));
    }
    DailyTaskItem* taskRow(int id) {
        DailyTask* panel = TaskPopup::getInstance()->getDailyTask();
        for (engine::Node* n : panel->getGrid()->getContent()->getChildren())
            if (auto* r = dynamic_cast<DailyTaskItem*>(n); r && r->isVisible() && r->getId() == id) return r;
        return nullptr;
    }

    // Battles here are won by forceStop, which no replay reproduces: results are not played again.
    DevServer server{DevServer::Options{":memory:", {"--verify", "off"}, {}}};
    DeviceHost host;
    GameManager* gm = nullptr;
    engine::Director* director = engine::Director::getInstance();
    PlayScreen* screen = nullptr;
    long long dayStart = 0;
};
}  // namespace

TEST_F(DailyOnline, EachDaysLoginRewardIsShownAndPaidOnce) {
    engine::RefPtr<Obj> day1 = login();
    ASSERT_EQ(day1->getInt("ec", -1), 0);
    const long long gold1 = day1->getInt64("gold", -1), gem1 = day1->getInt64("gem", -1);
    ASSERT_GT(day1->getInt64("addGold", 0), 0);
    openScreen();
    // The session opens the calendar on today's reward; the first socket request tells the
    // server the login's reply arrived.
    ASSERT_TRUE(runUntil([&] { return DailyPopup::getInstance()->isShowing() && !screen->getWaitShop(); }, 20));
    DailyPopup* popup = DailyPopup::getInstance();
    ASSERT_GT(popup->getItemCount(), 1);
    EXPECT_TRUE(popup->itemAt(0)->isToday());
    EXPECT_EQ(popup->getCredits(), 1);
    EXPECT_EQ(Manager::getInstance()->getGold(), gold1);
    EXPECT_EQ(stored()->getInt64("gold", -1), gold1);

    // Later the same day: nothing new, nothing paid, the calendar stays closed by itself.
    popup->hide();
    engine::RefPtr<Obj> again = login();
    EXPECT_EQ(again->getInt64("addGold", -1) + again->getInt64("addGem", -1), 0);
    EXPECT_EQ(again->getInt64("gold", -1), gold1);
    EXPECT_FALSE(popup->show(true));

    // The next day: its own reward, once.
    ASSERT_TRUE(server.setClockOffset(dayStart + kDayMs + kDayMs / 2 - nowMs()));
    engine::RefPtr<Obj> day2 = login();
    EXPECT_EQ(day2->getInt("dailyLogin", 0), 2);
    const long long addGem = day2->getInt64("addGem", 0);
    ASSERT_GT(addGem, 0);
    EXPECT_EQ(day2->getInt64("gem", -1), gem1 + addGem);
    EXPECT_EQ(day2->getInt64("gold", -1), gold1);
    EXPECT_TRUE(popup->show(true));
    EXPECT_TRUE(popup->itemAt(1)->isToday());
    EXPECT_TRUE(popup->itemAt(0)->isClaimed());
    EXPECT_EQ(popup->getCredits(), 2);
    popup->hide();
    EXPECT_TRUE(popup->show(false));  // opened again from the map: shown, not credited again
    EXPECT_EQ(popup->getCredits(), 2);
    EXPECT_EQ(stored()->getInt64("gem", -1), gem1 + addGem);
    runUntil([] { return false; }, 3.5);  // the session's timers run out before the teardown
}

TEST_F(DailyOnline, BattlesFinishATaskAndAnAchievementStepAndEachRewardIsPaidOnce) {
    login();
    openScreen();
    // Today's reward first; the wheel's look waits for it to close.
    ASSERT_TRUE(runUntil([&] { return DailyPopup::getInstance()->isShowing() && !screen->getWaitShop(); }, 20));
    DailyPopup::getInstance()->hide();
    ASSERT_TRUE(runUntil([&] { return !screen->getWaitSpin(); }, 20));
    screen->hideAllPopup();
    GameWorld* world = screen->getWorld();
    ASSERT_NE(world, nullptr);

    // The day's first task is two wins: the badge shows its reward waiting.
    ASSERT_NO_FATAL_FAILURE(win());
    ASSERT_NO_FATAL_FAILURE(win());
    ASSERT_TRUE(runUntil([&] { return world->getTaskDot()->isVisible(); }, 10));
    auto* tasksButton = dynamic_cast<SmButton*>(world->getTaskDot()->getParent());
    ASSERT_NE(tasksButton, nullptr);
    tasksButton->onClickCallback();
    ASSERT_TRUE(runUntil([&] { return TaskPopup::getInstance()->isShowing() && taskRow(1); }, 10));
    EXPECT_GE(TaskPopup::getInstance()->getNotifyCount(), 1);
    EXPECT_EQ(world->getTaskDot()->getLabel()->getString(), std::to_string(TaskPopup::getInstance()->getNotifyCount()));
    DailyTaskItem* row = taskRow(1);
    ASSERT_EQ(row->getCaption(), DailyTaskItem::COLLECT);

    const long long before = stored()->getInt64("gold", -1);
    const int badge = TaskPopup::getInstance()->getNotifyCount();
    // The collect's reply is lost: the server paid, the client learns it from its next login.
    ASSERT_TRUE(server.dropNext(5));
    row->act(row->getButton()->getCode());
    ASSERT_TRUE(runUntil([&] { return stored()->getInt64("gold", -1) == before + 100; }, 10));
    EXPECT_EQ(login()->getInt64("gold", -1), before + 100);
    EXPECT_EQ(Manager::getInstance()->getGold(), before + 100);
    runUntil([] { return false; }, 0.5);  // the dropped request fails on the closed socket
    TaskPopup::getInstance()->hide();
    screen->hideAllPopup();
    tasksButton->onClickCallback();
    ASSERT_TRUE(runUntil([&] { return TaskPopup::getInstance()->isShowing() && taskRow(1) && taskRow(1)->getCaption() == DailyTaskItem::COMPLETED; }, 10));
    EXPECT_EQ(TaskPopup::getInstance()->getNotifyCount(), badge - 1);
    EXPECT_EQ(world->getTaskDot()->isVisible(), badge > 1);
    // The same collect sent again: answered as the first, not paid.
    taskRow(1)->act(-1);
    ASSERT_TRUE(runUntil([&] { return !LoadingLayer::getInstance()->isShowing(); }, 10));
    runUntil([] { return false; }, 0.5);
    EXPECT_EQ(stored()->getInt64("gold", -1), before + 100);
    EXPECT_EQ(Manager::getInstance()->getGold(), before + 100);
    TaskPopup::getInstance()->hide();

    // The third win reaches the first step of "Conqueror": announced on the way back, paid once.
    ASSERT_NO_FATAL_FAILURE(win());
    AchievementDone* done = AchievementDone::getInstance();
    ASSERT_TRUE(runUntil([&] { return done->isShowing(); }, 10));
    EXPECT_EQ(done->getId(), 1);
    const long long beforeStep = stored()->getInt64("gold", -1);
    done->getCollect()->onClickCallback();
    ASSERT_TRUE(runUntil([&] { return !done->isShowing(); }, 10));
    runUntil([] { return false; }, 0.5);
    EXPECT_EQ(stored()->getInt64("gold", -1), beforeStep + 100);
    EXPECT_EQ(Manager::getInstance()->getGold(), beforeStep + 100);
    runUntil([] { return false; }, 3.5);
}
