// The level screen as the current screen, headless: what each manager event and server reply
// does (the meta-game popups replaced by a recording PlayPopups, the world map real), the
// start of a session, the back key, and going to the background and back.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EventCodes.h"
#include "core/SmAudioManager.h"
#include "platform/engine/base/Device.h"
#include "screens/Dot.h"
#include "screens/GameWorld.h"
#include "screens/GameWorldBar.h"
#include "screens/GameWorldFriendLayer.h"
#include "screens/Hint.h"
#include "screens/MessagePopup.h"
#include "screens/PlayPopups.h"
#include "screens/PlayScreen.h"
#include "screens/PromotionNode.h"
#include "screens/RewardButton.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ScreenFixture.h"

namespace {
// A missing object is written as "null", so the spy can record a call without testing its
// arguments first.
std::string json(Obj* o) { return o ? o->toString() : "null"; }

// Records every popup call as "name args".
struct SpyPopups : PlayPopups {
    // Tests compare the whole list, which checks the order of the calls and also that no other
    // popup was called.
    std::vector<std::string> calls;
    // What the spy answers when the screen asks whether a popup is open, or whether the daily
    // popup will show. A test sets them to stage that situation; all start as false.
    bool taskShowing = false, achievementShowing = false, arenaStartShowing = false, dailyShows = false;
    std::function<void()> dailyClose;

    void showAchievements(Obj* r) override { calls.push_back("showAchievements " + json(r->at("achievements"))); }
    void setAchievementsDone(Obj* l) override { calls.push_back("setAchievementsDone " + json(l)); }
    bool isAchievementDoneShowing() override { return achievementShowing; }
    void checkRate() override { calls.push_back("checkRate"); }
    void showDailyTasks(Obj* l) override { calls.push_back("showDailyTasks " + json(l)); }
    bool isTaskPopupShowing() override { return taskShowing; }
    void setTaskCount(int n) override { calls.push_back("setTaskCount " + std::to_string(n)); }
    void showTopReward(int code, Obj* a) override { calls.push_back("showTopReward " + std::to_string(code) + " " + json(a)); }
    void showFriends(Obj* f, int current, int goal) override {
        calls.push_back("showFriends " + json(f) + " " + std::to_string(current) + "/" + std::to_string(goal));
    }
    // Only the code is recorded, so the expected text says nothing about the error number or the
    // body.
    void onTopReply(int ec, int code, Obj*) override { calls.push_back("onTopReply " + std::to_string(code)); }
    void onShopListing(Obj*) override { calls.push_back("onShopListing"); }
    void showWheel(Obj*) override { calls.push_back("showWheel"); }
    void showArena(Obj*) override { calls.push_back("showArena"); }
    void hideArena() override { calls.push_back("hideArena"); }
    void showArenaStart(Obj*) override { calls.push_back("showArenaStart"); }
    void hideArenaStart() override { calls.push_back("hideArenaStart"); }
    bool isArenaStartShowing() override { return arenaStartShowing; }
    void showArenaResult(Obj*) override { calls.push_back("showArenaResult"); }
    void showUpgradeDone(Info* unit) override { calls.push_back("showUpgradeDone " + unit->getName()); }
    void refreshFastAds() override { calls.push_back("refreshFastAds"); }
    void showWalkthrough(int n) override { calls.push_back("showWalkthrough " + std::to_string(n)); }
    void showAds(Obj* p) override { calls.push_back("showAds " + json(p)); }
    // With `dailyShows` false the screen is told that nothing opened, and the callback is dropped
    // without being run. With true the callback is kept, and the test decides when the popup
    // closes by calling it.
    bool showDaily(std::function<void()> onClose) override {
        calls.push_back("showDaily");
        if (dailyShows) dailyClose = std::move(onClose);
        return dailyShows;
    }
};

// Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. Broken JSON
// marks the test as failed and prints the text, but the object is still returned.
Obj parse(const std::string& text) {
    Obj o;
    EXPECT_TRUE(o.loadFrom(text.data(), int(text.size()))) << text;
    return o;
}

// Surrounds a real screen with three substitutes: the spy takes the popups, `sent` takes the
// requests, and `clock` is the time the manager reads. A test usually calls open(), which starts
// the session, then settle() to forget that start. After that route() hands over a server reply
// and event() a manager event, both directly to the screen and past the queue.
class PlayRoutes : public ScreenTest {
protected:
    // Runs once for the whole suite. The catalogue is therefore shared, and changes made to its
    // units by one test are not undone by loading it again.
    static void SetUpTestSuite() {
        GameManager::getInstance()->loadConfig("BRENNVALE");
        ASSERT_TRUE(UnitCatalogue::loadFile("config.dat"));
    }
    // The spy and the clock are installed before open() creates the screen, because the session
    // start already calls popups. Setting "playTutorial" to 1 keeps the tutorial away, and
    // resetting the device record leaves just the addresses opened by this test.
    void SetUp() override {
        ScreenTest::SetUp();
        SmAudioManager::getInstance()->setSoundExt(".ogg");
        GameMap::setSoundLoadingFloor(0);
        engine::FileUtils::getInstance()->setPopupNotify(false);
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
        engine::Device::resetRecord();
        spy = std::make_shared<SpyPopups>();
        PlayPopups::install(spy);
        // The clock is read through `this` at each call, so adding to the field moves time for the
        // manager at once.
        Manager::setClock([this] { return clock; });
        Manager::getInstance()->setEnergy(Manager::kEnergyMax);
    }
    // The screen goes first, while its popups and clock are still installed. The clock has to be
    // removed because its lambda points into this fixture, which is about to be destroyed.
    // Deleting the results file keeps progress from reaching the next test.
    void TearDown() override {
        screen = nullptr;
        PlayPopups::install(nullptr);
        Manager::setClock(nullptr);
        ScreenTest::TearDown();
        std::remove("routes-results.json");
    }

    // The level screen, started as the current screen (its session starts with it).
    void open(const std::string& profile = "{}") {
        Obj* p = new Obj(parse(profile));
        Manager::getInstance()->setData(p);
        // Gives up the reference from `new`; from here on the profile lives by the one the manager
        // holds.
        p->release();
        screen = PlayScreen::create("routes-results.json");
        // A request without parameters is recorded as "{}", the same as one with an empty map.
        screen->setSender([this](int id, Obj* params) { sent.push_back({id, params ? params->toString() : "{}"}); });
        gm->setScreen(screen.get());
        auto* scene = engine::Scene::create();
        director->runWithScene(scene);
        scene->addChild(screen.get());
        frames(2);
    }
    // Forgets what the start of the session did and the balance events queued so far.
    void settle() {
        spy->calls.clear();
        sent.clear();
        dropQueue();
    }
    std::vector<int> sentIds() const {
        std::vector<int> ids;
        for (auto& s : sent) ids.push_back(s.first);
        return ids;
    }
    // A reply as the socket delivers it: a counted object the handlers may keep.
    bool route(int code, int ec, const std::string& body) {
        engine::RefPtr<Obj> o = engine::RefPtr<Obj>::adopt(new Obj(parse(body)));
        // An error number is written into the body as well, as in a real reply. A list has no
        // place for it, and for ec 0 the body stays as the test wrote it.
        if (ec != 0 && o->is(Obj::Map)) o->add("ec", ec);
        return screen->onNetworkEvent(ec, code, o.get());
    }
    // A hint that exists but is not showing counts as "", so hiding it is enough to forget an old
    // text.
    std::string hint() { return screen->getHint() && screen->getHint()->isShowingText() ? screen->getHint()->getText() : ""; }
    void event(int code, int flag = 0, const std::string& text = "") {
        auto* e = new SmEvent(code, flag, text);
        screen->processEvent(e);
        e->release();
    }
    void press() { screen->backPressed(false); }

    // Milliseconds. Adding 5 * 60 * 1000 moves time on by five minutes without waiting.
    long long clock = 1000000000000LL;
    std::shared_ptr<SpyPopups> spy;
    engine::RefPtr<PlayScreen> screen;
    std::vector<std::pair<int, std::string>> sent;
};

using Calls = std::vector<std::string>;

// Runs the replies one after another on the same screen, so balances carry over from row to row.
// For each one it compares the return value, the popup calls, the follow-up requests and the hint,
// and an empty expectation means that nothing of that kind may happen.
TEST_F(PlayRoutes, EachReplyReachesItsPopupOrTheWorldMapAndOnlyTheSocialLinkGoesOn) {
    open();
    settle();
    GameWorld* world = screen->getWorld();
    Manager* economy = Manager::getInstance();
    // Starting balances for the rows that follow: gold goes from 100 to 150 and 250, gems from 10
    // to 14 and 19.
    economy->setGold(100);
    economy->setGem(10);
    struct Case {
        int code, ec;
        const char* body;
        bool consumed;
        Calls calls;
        // Ids the screen sends in response. A successful reply 5 is followed by request 3, a
        // refused one by none.
        std::vector<int> sends;
        std::string hint;                         // the failure shown ("" none)
        std::function<void()> check = nullptr;    // the world map and the balances
    } cases[] = {
        {1, 0, R"({"onlyAward":1,"achievements":[{"id":2}]})", true, {"setAchievementsDone [{\"id\":2}]"}, {}, ""},
        {1, 0, R"({"achievements":[{"id":3}]})", true, {"showAchievements [{\"id\":3}]"}, {}, ""},
        {1, 0, R"({"achievements":[]})", true, {}, {}, ""},
        {1, 500, R"({"msg":"no achievements now"})", true, {}, {}, "no achievements now"},
        {2, 0, R"({"addGold":50,"gold":150})", true, {}, {}, "", [&] { EXPECT_EQ(economy->getGold(), 150); }},
        {2, 0, R"({"addGem":4,"gem":14})", true, {}, {}, "", [&] { EXPECT_EQ(economy->getGem(), 14); }},
        {2, 409, R"({"msg":"achievement not finished"})", true, {}, {}, ""},  // the asking popup says it
        {3, 0, R"([{"id":1}])", true, {"showDailyTasks [{\"id\":1}]"}, {}, ""},
        {3, 500, R"({"msg":"tasks are resting"})", true, {}, {}, "tasks are resting"},
        {5, 0, R"({"addGold":100,"gold":250})", true, {}, {3}, "", [&] { EXPECT_EQ(economy->getGold(), 250); }},
        {5, 0, R"({"addGem":5,"gem":19})", true, {}, {3}, "", [&] { EXPECT_EQ(economy->getGem(), 19); }},
        {5, 409, R"({"msg":"already collected"})", true, {}, {}, "already collected"},
        {4, 0, R"({"count":2})", true, {"setTaskCount 2"}, {}, "",
         [&] { EXPECT_EQ(world->getTaskDot()->getLabel()->getString(), "2"); }},
        {4, 0, R"({"count":0,"topAward":{"rank":1},"topIAPAward":{"rank":2}})", true,
         {"setTaskCount 0", "showTopReward 33 {\"rank\":1}", "showTopReward 37 {\"rank\":2}"}, {}, ""},
        {4, 0, R"({"topAward":{}})", true, {}, {}, ""},
        {4, 500, R"({"msg":"count is resting"})", true, {}, {}, ""},
        {11, 0, R"([{"id":1,"bought":0}])", true, {}, {}, "",
         [&] { ASSERT_NE(world->getNewPack(), nullptr); EXPECT_TRUE(world->getNewPack()->isVisible()); }},
        {11, 0, R"([{"id":1,"bought":1}])", true, {}, {}, "", [&] { EXPECT_FALSE(world->getNewPack()->isVisible()); }},
        {11, 500, R"({"msg":"no packs today"})", true, {}, {}, "no packs today"},
        {16, 0, R"({"2":[{"avatar":""}]})", true, {}, {}, "",
         [&] { EXPECT_EQ(world->getFriendLayer()->groups.size(), 1u); }},
        {16, 500, R"({"msg":"friends are resting"})", true, {}, {}, "", [&] { EXPECT_EQ(world->getLastUpdateFriend(), 0); }},
        {17, 0, R"({"friends":[{"id":"f"}],"current":2,"goal":5})", true, {"showFriends [{\"id\":\"f\"}] 2/5"}, {}, ""},
        {17, 500, R"({"msg":"friends are resting"})", true, {}, {}, "friends are resting"},
        {30, 0, R"({"gold":900,"addGold":100,"waitAds":600})", true, {}, {}, "", [&] {
             // Gold was 250 before this reply, so adding the 100 would give 350. Expecting 900
             // shows that the total in the reply is what counts.
             EXPECT_EQ(economy->getGold(), 900);
             EXPECT_TRUE(world->getRewardButton()->isVisible());
             // A wait of 600 leaves the button on the map but disabled.
             EXPECT_FALSE(world->getRewardButton()->isEnable());
         }},
        {30, 409, R"({"msg":"not yet","waitAds":0})", true, {}, {}, "",
         [&] { EXPECT_TRUE(world->getRewardButton()->isVisible()); }},
        {31, 0, "{}", true, {"onTopReply 31"}, {}, ""},
        {32, 0, "{}", true, {"onTopReply 32"}, {}, ""},
        {35, 0, "{}", true, {"onTopReply 35"}, {}, ""},
        {36, 0, "{}", true, {"onTopReply 36"}, {}, ""},
        {36, 500, R"({"msg":"ranks are resting"})", true, {}, {}, "ranks are resting"},
        {42, 0, "{}", true, {"showArena"}, {}, ""},
        {42, 409, R"({"msg":"already in the arena"})", true, {}, {}, "already in the arena"},
        {43, 0, "{}", true, {"showArenaStart"}, {}, ""},
        {44, 0, "{}", true, {}, {}, ""},  // no match of the player's: ignored
        {998, 500, R"({"msg":"link refused"})", false, {}, {}, ""},  // the root screen says it
        {7, 0, "{}", false, {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " ec " + std::to_string(c.ec) + " " + c.body);
        spy->calls.clear();
        sent.clear();
        // There is no hint object until one has been needed. Hiding it keeps the failure text of
        // one row from being read as the result of the next.
        if (screen->getHint()) screen->getHint()->setVisible(false);
        EXPECT_EQ(route(c.code, c.ec, c.body), c.consumed);
        EXPECT_EQ(spy->calls, c.calls);
        EXPECT_EQ(sentIds(), c.sends);
        EXPECT_EQ(hint(), c.hint);
        if (c.check) c.check();
    }
}

// Checks the conditions one at a time: first past level eight with nothing open, where the rating
// is asked for, then with the achievement popup open, where the achievements are still passed on
// but the rating is not.
TEST_F(PlayRoutes, AchievementsOfABattleAskForARatingOnlyPastLevelEightAndWithNothingElseShowing) {
    open();
    settle();
    // Finishing levels 1 to 8 makes 9 the current level, the first at which the rating may be
    // asked for.
    for (int level = 1; level <= 8; ++level) Manager::getInstance()->onUpdateLevel(level, 1);
    ASSERT_EQ(Manager::getInstance()->getLevel(), 9);
    route(1, 0, R"({"onlyAward":1,"achievements":[]})");
    EXPECT_EQ(spy->calls, Calls{"checkRate"});
    spy->calls.clear();
    spy->achievementShowing = true;
    route(1, 0, R"({"onlyAward":1,"achievements":[{"id":1}]})");
    EXPECT_EQ(spy->calls, Calls{"setAchievementsDone [{\"id\":1}]"});
    // An open task popup keeps its own count.
    spy->calls.clear();
    spy->taskShowing = true;
    route(4, 0, R"({"count":5})");
    EXPECT_EQ(spy->calls, Calls{});
}

// The session start requests the shop data itself and sets a wait flag. The first reply finds the
// flag set, clears it and stays away from the popup; the next finds it clear and counts as a
// listing the player asked for.
TEST_F(PlayRoutes, TheStartsShopDataOnlySetsThePromotionAndALaterListingGoesToTheShop) {
    open();
    settle();
    // Without the flag the first reply would go to the shop and the test would follow the wrong
    // path.
    ASSERT_TRUE(screen->getWaitShop());
    route(25, 0, R"({"special":{"remainTime":60}})");
    EXPECT_EQ(spy->calls, Calls{});
    EXPECT_FALSE(screen->getWaitShop());
    EXPECT_TRUE(screen->getWorld()->getProBtn()->isVisible());
    route(25, 0, R"({"gem":[]})");  // no offer: the button goes
    EXPECT_EQ(spy->calls, Calls{"onShopListing"});
    EXPECT_FALSE(screen->getWorld()->getProBtn()->isVisible());
    // A failure clears the wait as well, and says why.
    screen->setWaitShop(true);
    route(25, 500, R"({"msg":"the shop is closed"})");
    EXPECT_FALSE(screen->getWaitShop());
    EXPECT_EQ(hint(), "the shop is closed");
}

// `waitSpin` tells the two cases apart. While it is set the wheel opens if a free or ad spin is
// left, and a failure passes silently; once it is clear the player has asked, so the wheel opens
// even at zero and a failure is shown.
TEST_F(PlayRoutes, TheWheelOpensByItselfOnlyWithASpinLeftAndOnRequestAlways) {
    open();
    settle();
    struct Case {
        bool waitSpin;
        int ec;
        const char* body;
        Calls calls;
        std::string hint;
    } cases[] = {
        {true, 0, R"({"spinRemain":0,"adsSpinCount":0})", {}, ""},
        {true, 0, R"({"spinRemain":0,"adsSpinCount":2})", {"showWheel"}, ""},
        // Counts from the server at the ends of their range: no spin below zero, no wrap above.
        {true, 0, R"({"spinRemain":-1,"adsSpinCount":0})", {}, ""},
        {true, 0, R"({"spinRemain":9223372036854775807,"adsSpinCount":9223372036854775807})", {"showWheel"}, ""},
        {true, 500, R"({"msg":"wheel is resting"})", {}, ""},
        {false, 0, R"({"spinRemain":0,"adsSpinCount":0})", {"showWheel"}, ""},
        {false, 500, R"({"msg":"wheel is resting"})", {}, "wheel is resting"},
    };
    // The largest 64-bit counts in the table guard the sum of both: 9223372036854775807 added to
    // itself wraps to -2, which would read as no spin left. The row with -1 must count as none.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.waitSpin ? "waiting " : "asked ") + c.body);
        spy->calls.clear();
        if (screen->getHint()) screen->getHint()->setVisible(false);
        // Set for each row, because any reply to 38 clears it, failures included.
        screen->setWaitSpin(c.waitSpin);
        EXPECT_TRUE(route(38, c.ec, c.body));
        EXPECT_EQ(spy->calls, c.calls);
        EXPECT_FALSE(screen->getWaitSpin());
        EXPECT_EQ(hint(), c.hint);
    }
}

TEST_F(PlayRoutes, ManagerEventsRefreshTheWorldMapAndReachTheRootScreenBut108OnlyEndsAnArenaMatch) {
    open();
    settle();
    GameWorld* world = screen->getWorld();
    // The event carries no amount, so the balance has to be in the manager first; the screen reads
    // it from there for the map and for the bar.
    Manager::getInstance()->setGem(77);
    // False means the event goes on to the root screen. The temporary pointer lives until the
    // whole expression ends, so the event stays valid during the call.
    EXPECT_FALSE(screen->onEvent(engine::RefPtr<SmEvent>::adopt(new SmEvent(EventCode::kGemsChanged, "")).get()));
    EXPECT_EQ(world->getGem()->getValue(), 77);
    EXPECT_EQ(screen->getHudText(PlayScreen::GEMS), "77");

    world->setNeedFocus(false);
    event(EventCode::kStarsChanged, 0);
    EXPECT_FALSE(world->getNeedFocus());
    event(EventCode::kStarsChanged, 1);
    EXPECT_FALSE(world->getNeedFocus()) << "the focus is taken at once on the map that shows";

    // front() on an empty list is undefined, so the test stops here if the catalogue is empty.
    ASSERT_FALSE(UnitCatalogue::getInfos().empty());
    const std::string unit = UnitCatalogue::getInfos().front()->getName();
    event(EventCode::kResearchFinished, 0, unit);
    EXPECT_EQ(spy->calls, (Calls{"refreshFastAds", "showUpgradeDone " + unit}));
    spy->calls.clear();
    // A name that the catalogue does not know still refreshes the ads but opens no popup, since
    // there is no unit to show.
    event(EventCode::kResearchFinished, 0, "no-such-unit");
    EXPECT_EQ(spy->calls, Calls{"refreshFastAds"});

    // Off the arena the lost connection is not this screen's.
    settle();
    gm->pushEvent(EventCode::kGoldChanged, "");
    EXPECT_FALSE(screen->onEvent(engine::RefPtr<SmEvent>::adopt(new SmEvent(EventCode::kSocketClosed, "")).get()));
    EXPECT_EQ(hint(), "");
    // The queued gold event is still there: a connection lost off the arena clears nothing.
    EXPECT_EQ(queued().size(), 1u);

    // In the arena start popup it ends the wait; the host's events stay queued.
    spy->arenaStartShowing = true;
    // Joins the gold event already in the queue. After the match ends one event is left, and it is
    // this one: the balance event was dropped and the host's purchase was kept.
    gm->pushEvent(EventCode::kPurchaseCompleted, "{}");
    EXPECT_TRUE(screen->onEvent(engine::RefPtr<SmEvent>::adopt(new SmEvent(EventCode::kSocketClosed, "")).get()));
    EXPECT_EQ(hint(), PlayScreen::kLeftMatchText);
    EXPECT_EQ(spy->calls, Calls{"hideArenaStart"});
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0].first, EventCode::kPurchaseCompleted);
    EXPECT_TRUE(screen->isWorldShowing());
}

// Follows the session start along its timeline: the requests and the daily popup at once, the
// video check after one second, the gift and the promotion after three. Frames are counted at 60 a
// second.
TEST_F(PlayRoutes, TheSessionStartsWithTheHostTheWheelTheShopAndThePacks) {
    engine::UserDefault::getInstance()->setIntegerForKey("video", 4);
    open(R"({"gift":{"gold":10},"popup":{"image":"ad.png"}})");
    // The order is part of the expectation: the reward count, the wheel, the shop, then the packs.
    EXPECT_EQ(sentIds(), (std::vector<int>{4, 38, 25, 11}));
    EXPECT_EQ(host.texts(-13), std::vector<std::string>{""});
    EXPECT_TRUE(screen->getWaitSpin());
    EXPECT_TRUE(screen->getWaitShop());
    EXPECT_EQ(spy->calls, Calls{"showDaily"});
    frames(70);  // the video check after a second, once
    EXPECT_EQ(spy->calls, (Calls{"showDaily", "showWalkthrough 4"}));
    // The stored 4 has been replaced by -2, so the walkthrough does not come up again in the
    // frames that follow.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("video", 0), -2);
    spy->calls.clear();
    // 70 + 130 frames make about 3.3 s, just past the three-second mark.
    frames(130);  // 3 s: the gift and the promotion popup, each taken out of the profile
    EXPECT_EQ(spy->calls, (Calls{"showTopReward 47 {\"gold\":10}", "showAds {\"image\":\"ad.png\"}"}));
    EXPECT_FALSE(Manager::getInstance()->getData()->contain("gift"));
    EXPECT_FALSE(Manager::getInstance()->getData()->contain("popup"));
    spy->calls.clear();
    // Run a second time it finds neither gift nor popup in the profile, so nothing is shown twice.
    screen->whenReady();
    EXPECT_EQ(spy->calls, Calls{});
}

TEST_F(PlayRoutes, ANewPlayersTutorialKeepsTheAlertTheDailyPopupAndTheWheelAway) {
    // Replaces the 1 from SetUp and has to come before open(), which decides whether the tutorial
    // starts.
    engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 0);
    open(R"({"message":"Welcome back","gift":{"gold":10}})");
    ASSERT_TRUE(TutorialLayer::getInstance()->isShowing());
    // Request 38, the wheel, is missing from the usual start; the other three still go out in
    // their order.
    EXPECT_EQ(sentIds(), (std::vector<int>{4, 25, 11}));
    EXPECT_EQ(screen->getAlert(), nullptr);
    EXPECT_FALSE(screen->getWaitSpin());
    // 200 frames are about 3.3 s, long enough for the gift to have shown if the tutorial did not
    // hold it back.
    frames(200);
    EXPECT_EQ(spy->calls, Calls{});
}

TEST_F(PlayRoutes, AnOpenDailyPopupHoldsTheWheelRequestUntilItCloses) {
    // The spy stands for the daily popup: it shows, and the screen waits for its close.
    spy = std::make_shared<SpyPopups>();
    spy->dailyShows = true;
    // Takes the place of the spy from SetUp. It must happen before open(), because the daily popup
    // is asked for during the session start.
    PlayPopups::install(spy);
    open();
    EXPECT_EQ(sentIds(), (std::vector<int>{4, 25, 11}));
    // Calling an empty function would throw, so the test stops here if the screen handed over no
    // callback.
    ASSERT_TRUE(spy->dailyClose);
    sent.clear();
    spy->dailyClose();
    EXPECT_EQ(sentIds(), std::vector<int>{38});
}

TEST_F(PlayRoutes, TheAlertWaitsForOkWhichOpensOnlyAWebAddress) {
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://brennvale.example/news", true}, {"HTTP://brennvale.example", true}, {"", false},
        {"file:///etc/passwd", false}, {"intent://scan#Intent;end", false}, {"javascript:alert(1)", false},
        {"https://", false}, {"https:///path", false}, {"http://a b", false}, {"brennvale.example", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(PlayScreen::isWebAddress(c.url), c.opened);
    }
    open(R"({"message":"Maintenance tonight at 22:00","url":"https://brennvale.example/news"})");
    // Kept to compare by address after the back key: the same popup must still be there, not a new
    // one with the same text.
    MessagePopup* alert = screen->getAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getMessage(), "Maintenance tonight at 22:00");
    press();  // the back key leaves it, and does not ask to quit either
    frames(2);
    EXPECT_EQ(screen->getAlert(), alert);
    EXPECT_EQ(hint(), "");
    // Stands for the OK button. The address is opened and the screen lets go of the alert, so the
    // pointer is not used after this.
    alert->press();
    EXPECT_EQ(engine::Device::openedURLs(), std::vector<std::string>{"https://brennvale.example/news"});
    EXPECT_EQ(screen->getAlert(), nullptr);
}

TEST_F(PlayRoutes, BackTwiceWithinASecondQuitsAndTwoSecondsApartOnlyAsksAgain) {
    open();
    press();
    frames(1);
    EXPECT_EQ(hint(), PlayScreen::kQuitText);
    // With the frame before it this makes about two seconds, so the next press counts as a first
    // one again and only asks.
    frames(120);
    press();
    frames(1);
    EXPECT_FALSE(director->isEnded());
    // Half a second after the second press, inside the one-second limit, so the third press quits.
    frames(30);
    press();
    frames(1);
    EXPECT_TRUE(director->isEnded());
}

TEST_F(PlayRoutes, ReturningAfterHalfAnHourLogsInAgainAndSoonerAsksForTheRewardCount) {
    open();
    settle();
    // Three events from the host and one balance event. The short absence must keep all four, the
    // long one only the first three.
    gm->pushEvent(EventCode::kVideoFinished, "{\"ec\":0,\"done\":1}");
    gm->pushEvent(EventCode::kPurchaseCompleted, "{}");
    gm->pushEvent(EventCode::kPushNotification, "{}");
    gm->pushEvent(EventCode::kGoldChanged, "");
    sent.clear();
    screen->onPause();
    // Five minutes is under the limit: the session goes on, and request 4 alone fetches the reward
    // count.
    clock += 5 * 60 * 1000;
    screen->onResume();
    EXPECT_EQ(sentIds(), std::vector<int>{4});
    EXPECT_EQ(queued().size(), 4u) << "nothing waiting is dropped";
    EXPECT_EQ(gm->getScreen(), screen.get());

    screen->onPause();
    // The second pause starts its own measurement, so these 31 minutes are over the limit without
    // the earlier five.
    clock += 31 * 60 * 1000;
    screen->onResume();
    EXPECT_NE(dynamic_cast<SplashScreen*>(gm->getScreen()), nullptr);
    // The splash drops what belonged to the old session, never what the host reported.
    std::vector<int> kept;
    for (auto& q : queued()) kept.push_back(q.first);
    EXPECT_EQ(kept, (std::vector<int>{EventCode::kVideoFinished, EventCode::kPurchaseCompleted,
                                      EventCode::kPushNotification}));
    // Gives the splash time to send its first request. It goes out over HTTP with code 997, not
    // through the screen's sender.
    frames(7);
    ASSERT_EQ(http.size(), 1u);
    EXPECT_EQ(http[0].code, 997);
}

// Compares a pause off the arena, which queues no socket event, with one while the arena start
// popup is open, which queues kSocketClosed as the last event.
TEST_F(PlayRoutes, LeavingDuringAnArenaMatchClosesTheSocketAndEndsTheMatch) {
    open();
    // Off the arena the socket stays.
    screen->onPause();
    for (auto& q : queued()) EXPECT_NE(q.first, EventCode::kSocketClosed);
    screen->onResume();
    spy->arenaStartShowing = true;
    screen->onPause();
    auto waiting = queued();
    ASSERT_FALSE(waiting.empty());
    EXPECT_EQ(waiting.back().first, EventCode::kSocketClosed);
    // The queued event is thrown away and the same code is handed to the screen directly after the
    // return, so the hint comes from a single delivery.
    dropQueue();
    // One minute stays under the half-hour limit, so the return does not lead to a new login.
    clock += 60 * 1000;
    screen->onResume();
    event(EventCode::kSocketClosed);
    EXPECT_EQ(hint(), PlayScreen::kLeftMatchText);
    EXPECT_TRUE(screen->isWorldShowing());
}
}  // namespace

namespace {
TEST_F(PlayRoutes, InABattleBackPausesAndAnArenaBattleEndsWhenItsConnectionGoesOrItsResultIsRefused) {
    open();
    settle();
    ASSERT_TRUE(screen->openMap(0, 1));
    // A limit in real time, because loading runs on worker threads and does not follow the frame
    // count.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!screen->isBattleReady() && screen->getLoadError().empty() && std::chrono::steady_clock::now() < end) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_TRUE(screen->isBattleReady()) << screen->getLoadError();
    press();
    frames(1);
    EXPECT_TRUE(screen->getGameMap()->isPaused());
    EXPECT_EQ(hint(), "");

    // A refused arena result ends the match as a lost connection does.
    screen->requestStart(0, true);
    ASSERT_TRUE(screen->getOnline());
    EXPECT_TRUE(route(46, 500, R"({"msg":"result refused"})"));
    EXPECT_EQ(hint(), PlayScreen::kLeftMatchText);
    EXPECT_TRUE(screen->isWorldShowing());

    // Hides the text of the first ending; otherwise the second check could pass on the old hint.
    screen->getHint()->setVisible(false);
    screen->requestStart(0, true);
    ASSERT_TRUE(screen->getOnline());
    event(EventCode::kSocketClosed);
    EXPECT_EQ(hint(), PlayScreen::kLeftMatchText);
    EXPECT_TRUE(screen->isWorldShowing());
    EXPECT_FALSE(screen->getOnline());
}

// The screen acts on the link reply but returns false, so the root screen still receives it and
// installs the profile. The gems are already 45 by then, the total from the reply.
TEST_F(PlayRoutes, ALinkedAccountShowsTheWorldThenAsksForTheFriendsAndTheRootInstallsIt) {
    open();
    settle();
    EXPECT_FALSE(route(998, 0, R"({"session":"s","levelArray":[1,2],"addGem":20,"gem":45})"));
    EXPECT_TRUE(screen->isWorldShowing());
    EXPECT_TRUE(screen->getWorld()->getNeedFocus());
    EXPECT_EQ(Manager::getInstance()->getGem(), 45);
    // The requests for friends are delayed, so none may have gone out yet.
    EXPECT_EQ(sentIds(), std::vector<int>{});
    // 100 frames are about 1.67 s, just past the delay; 17 then goes out before 16, and the
    // loading layer shows while they are pending.
    frames(100);  // 1.5 s
    EXPECT_EQ(sentIds(), (std::vector<int>{17, 16}));
    EXPECT_TRUE(LoadingLayer::getInstance()->isShowing());
}
}  // namespace
