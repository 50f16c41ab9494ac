// The settings popup, the rating prompt, the walkthrough and promotion popups, the research
// speed-up, the encyclopedia and the new-monster notice, on the level screen with the demo
// content.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "platform/engine/base/Device.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/input/EventDispatcher.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/host/NativeUtil.h"
#include "platform/social/StoreReview.h"
#include "screens/AdsPopup.h"
#include "screens/EncyPopup.h"
#include "screens/FastAds.h"
#include "screens/GameWorld.h"
#include "screens/MetaPopups.h"
#include "screens/MonsterMoniter.h"
#include "screens/PlayScreen.h"
#include "screens/RatePopup.h"
#include "screens/SettingPopup.h"
#include "screens/TutorialLayer.h"
#include "screens/VideoPopup.h"
#include "ui/CountDownAction.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScrollView.h"
#include "ui/SmSlider.h"

#include "tests/screens/LevelScreenFixture.h"

namespace {

// Stands in for the native side. Calls from the game are kept in order as code and text, so a test
// can count them afterwards, as the research test does with code -5. The answers never vary: there
// is a network, no app is installed and native data is empty.
struct VideoHost : host::NativeHost {
    std::vector<std::pair<int, std::string>> calls;
    void fromCpp(int code, const std::string& text) override { calls.emplace_back(code, text); }
    std::string getNativeData(int) override { return ""; }
    bool isNetworkAvailable() override { return true; }
    bool isAppInstalled(const std::string&) override { return false; }
};

// Runs each test on a freshly opened level screen. The popups, the settings and the unit catalogue
// are process-wide, so whatever a test changes there must be put back, either here or at the end
// of the test itself.
class SmallPopups : public ::testing::Test {
protected:
    // Runs once for the whole suite. The unit entries loaded here are shared by its tests, which
    // is why a test that starts a research on one of them has to undo it.
    static void SetUpTestSuite() {
        engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
        levelscreen::loadDemoContent();
    }

    // The order matters: the settings are written before the screen is opened, so anything it
    // reads while being built comes from these values and not from the test before.
    void SetUp() override {
        host::NativeUtil::setHost(&host);
        engine::UserDefault* settings = engine::UserDefault::getInstance();
        settings->setIntegerForKey("playTutorial", 1);
        for (const char* key : {"rate", "rate_accept", "rate_refuse"}) settings->setIntegerForKey(key, 0);
        // There is one seen mark per catalogue entry. Without clearing them, a monster announced
        // in one test would count as already known in the next.
        for (Info* i : UnitCatalogue::getInfos()) settings->setIntegerForKey(MonsterMoniter::seenKey(i).c_str(), 0);
        engine::Device::resetRecord();
        StoreReview::getInstance().reset();
        screen = levelscreen::open("small-popups.json");
    }
    void TearDown() override {
        SettingPopup::destroyInstance();
        RatePopup::destroyInstance();
        // The rating test installs a lambda that refers to its local day counter. That local no
        // longer exists here, so the lambda has to go before anything asks for the day again.
        RatePopup::setToday(nullptr);
        VideoPopup::destroyInstance();
        EncyPopup::destroyInstance();
        screen->release();
        TutorialLayer::destroyInstance();
        SkeletonLoader::destroyInstance();
        director->reset();
        Manager::destroyInstance();
        SuperManager::getInstance()->clearEvents();
        // The host is a member of the fixture and dies with it, so the global pointer is cleared
        // last, after the teardown steps that might still call it.
        host::NativeUtil::setHost(nullptr);
    }
    // Advances the game by n steps of 1/60 s, so 150 frames are 2.5 s of game time.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director->mainLoop(1.0f / 60);
    }
    // Builds the array of unit names that the monster monitor takes, keeping the order and any
    // repeats.
    Obj* names(std::initializer_list<const char*> list) {
        Obj* o = Obj::create(Obj::Array);
        for (const char* n : list) o->add(n);
        return o;
    }

    engine::Director* director = engine::Director::getInstance();
    // Opened in SetUp and released in TearDown; tests only borrow it.
    PlayScreen* screen = nullptr;
    VideoHost host;
};

TEST_F(SmallPopups, TheSlidersSetTheVolumesAtOnceAndTheyOutliveTheAudioManager) {
    SettingPopup::showSetting();
    SettingPopup* p = SettingPopup::getInstance();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isShowing());
    EXPECT_EQ(p->getIdLabel()->getString(), "UID: 000000");

    p->getMusicSlider()->setValue(0.25f);
    // The change handler is called by hand after the value is set, so the test does not depend on
    // whether setting a value from code fires it.
    p->getMusicSlider()->getOnChanged()(0.25f);
    p->getSoundSlider()->getOnChanged()(1.7f);  // past the end: full volume
    EXPECT_FLOAT_EQ(SmAudioManager::getInstance()->getMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(SmAudioManager::getInstance()->getSoundVolume(), 1.f);
    EXPECT_FLOAT_EQ(p->getSoundSlider()->getValue(), 1.f);

    // A new run reads them back; a volume out of range in the settings file is clamped.
    SmAudioManager::destroyInstance();
    // The old manager is gone and this call builds a new one, so 0.25 can only have come from the
    // stored settings.
    EXPECT_FLOAT_EQ(SmAudioManager::getInstance()->getMusicVolume(), 0.25f);
    // Written straight into the settings, past the setter and its limits, so the 0 expected below
    // shows that loading clamps as well.
    engine::UserDefault::getInstance()->setFloatForKey("soundVolume", -3.f);
    SmAudioManager::destroyInstance();
    EXPECT_FLOAT_EQ(SmAudioManager::getInstance()->getSoundVolume(), 0.f);
    // TearDown does not destroy the audio manager, so it is left with an audible volume for the
    // tests that follow.
    SmAudioManager::getInstance()->setSoundVolume(0.75f);
    SmAudioManager::getInstance()->setSoundExt(".ogg");
}

// Follows the credits through three showings: one closed by a tap, one by the back key and one
// left to run to its end.
TEST_F(SmallPopups, TheCreditsScrollByThemselvesUntilTouchedAndATapOutsideClosesThem) {
    SettingPopup::showSetting();
    SettingPopup* p = SettingPopup::getInstance();
    p->showAbout();
    ASSERT_NE(p->getAbout(), nullptr);
    EXPECT_TRUE(p->getAbout()->isVisible());
    EXPECT_TRUE(p->isAutoScrolling());
    frames(20);
    const float moved = p->getCredits()->getCurrentOffset();
    // The list moves 1.5 units a frame, so 20 frames give 30. The tolerance is one frame's step,
    // for a scroll that starts a frame early or late.
    EXPECT_NEAR(moved, 20 * 1.5f, 1.5f);

    // A finger on the list stops the scrolling; the list stays open.
    const engine::Vec2 list = p->getCredits()->convertToWorldSpace(engine::Vec2(300, 285));
    // The point was taken inside the list and converted to world space, because it goes through
    // the dispatcher like a real touch and must land on the list whatever its position on the
    // screen.
    director->getEventDispatcher()->touchBegan(1, list);
    director->getEventDispatcher()->touchEnded(1, list);
    EXPECT_FALSE(p->isAutoScrolling());
    EXPECT_TRUE(p->getAbout()->isVisible());

    // A tap beside the list closes the credits; the next showing starts at the top again.
    director->getEventDispatcher()->touchBegan(2, engine::Vec2(60, 60));
    director->getEventDispatcher()->touchEnded(2, engine::Vec2(60, 60));
    EXPECT_FALSE(p->getAbout()->isVisible());
    EXPECT_TRUE(p->isShowing());
    // The back key closes the credits before the popup.
    p->showAbout();
    p->goBack();
    EXPECT_FALSE(p->getAbout()->isVisible());
    EXPECT_TRUE(p->isShowing());
    p->showAbout();
    // The first showing had scrolled about 30 units, so an offset of 0 proves that reopening
    // rewinds the list.
    EXPECT_FLOAT_EQ(p->getCredits()->getCurrentOffset(), 0.f);
    EXPECT_TRUE(p->isAutoScrolling());
    // At the end it stops there.
    frames(2000);
    // 2000 frames would carry the list 3000 units, more than the credits are long. The offset has
    // to equal the maximum exactly, so the last step may not overshoot.
    EXPECT_FALSE(p->isAutoScrolling());
    EXPECT_FLOAT_EQ(p->getCredits()->getCurrentOffset(), p->getCredits()->getMaxOffset());
}

TEST_F(SmallPopups, TheRatingPromptWaitsTwoDaysThreeAfterARefusalAndNeverAfterAnAcceptance) {
    int today = 100;
    // The lambda reads the variable by reference, so assigning to it later moves the prompt's
    // calendar without installing a new clock.
    RatePopup::setToday([&] { return today; });
    engine::UserDefault::getInstance()->setIntegerForKey("rate", 98);
    RatePopup* rate = RatePopup::getInstance();
    struct Step {
        int day;
        bool shows;
    };
    EXPECT_TRUE(rate->checkToShow());  // two days after the stored one
    // Showing the prompt stores the current day, so later waits count from 100 and no longer from
    // 98.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("rate", 0), 100);
    rate->refuse();
    // Day 102 is the telling one: two days after day 100 would be enough without the refusal, but
    // now the prompt has to wait for the third day, 103.
    for (Step s : {Step{101, false}, Step{102, false}, Step{103, true}}) {
        today = s.day;
        EXPECT_EQ(rate->checkToShow(), s.shows) << "day " << s.day;
    }
    rate->accept();
    EXPECT_EQ(StoreReview::getInstance().getOpenCount(), 1);
    // Day 110 is already a week after the last showing, well past both waits, so only the
    // acceptance can be holding the prompt back.
    for (int day : {110, 200, 365}) {
        today = day;
        EXPECT_FALSE(rate->checkToShow()) << "day " << day;
    }
    // Neither the back key nor a tap beside it closes it.
    EXPECT_FALSE(rate->getCanBack());
    EXPECT_FALSE(rate->getCanDismiss());
}

TEST_F(SmallPopups, APushedWalkthroughShowsOnceAndOpensItsLevelsPage) {
    // Connects the level screen to the real popups; checkVideo below relies on it to bring up the
    // walkthrough.
    MetaPopups::installForGame();
    // The setting holds the number of the walkthrough to show. The same 7 comes back from the
    // popup and ends the address it opens.
    engine::UserDefault::getInstance()->setIntegerForKey("video", 7);
    screen->checkVideo();
    // The number is used up by the showing itself, not by opening the page, so a player who
    // ignores the walkthrough is not shown it again.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("video", 0), -2);
    VideoPopup* v = VideoPopup::getInstance();
    EXPECT_TRUE(v->isShowing());
    EXPECT_EQ(v->getNumber(), 7);
    v->openChannel();
    ASSERT_EQ(engine::Device::openedURLs().size(), 1u);
    EXPECT_EQ(engine::Device::openedURLs()[0], std::string(VideoPopup::kChannel) + "/7");
    EXPECT_FALSE(v->isShowing());
    // The installed popups are process-wide and TearDown leaves them alone, so they are removed
    // here.
    PlayPopups::install(nullptr);
}

TEST_F(SmallPopups, APromotionActsByItsTargetAndABrokenOneIsNotShown) {
    std::vector<std::pair<GameWorld::Button, std::string>> opened;
    // A copy of the hooks, put back at the end of the test. The replacement below refers to a
    // local vector and must not be called once the test has returned.
    GameWorld::Hooks hooks = GameWorld::getInstance()->getHooks();
    GameWorld::getInstance()->getHooks().onButton = [&](GameWorld::Button b, Obj* data) {
        opened.emplace_back(b, data ? data->getString("tab", "") : "");
    };
    // Builds a promotion as the server would send it. An empty url leaves the field out altogether
    // instead of sending an empty text.
    auto promotion = [](const std::string& target, const std::string& url) {
        Obj* o = Obj::create(Obj::Map);
        o->add("title", "WINTER SALE");
        o->add("buttonText", "OPEN");
        o->add("target", target);
        if (!url.empty()) o->add("url", url);
        return o;
    };
    // The targets that open the game's own screens go through the world map's buttons.
    AdsPopup* chest = AdsPopup::show(promotion("shop_chest", ""));
    ASSERT_NE(chest, nullptr);
    EXPECT_TRUE(chest->isShowing());
    chest->act();
    EXPECT_FALSE(chest->isShowing());

    AdsPopup* web = AdsPopup::show(promotion("url", "https://brennvale.example/news"));
    ASSERT_NE(web, nullptr);
    web->act();
    // The record was emptied in SetUp, so a count of one also shows that acting on the chest
    // promotion opened no page.
    ASSERT_EQ(engine::Device::openedURLs().size(), 1u);
    EXPECT_EQ(engine::Device::openedURLs()[0], "https://brennvale.example/news");

    // From the server: no page but a web page goes to the browser, and a promotion without its
    // texts or with an unknown target is not built.
    EXPECT_EQ(AdsPopup::show(promotion("url", "file:///etc/passwd")), nullptr);
    EXPECT_EQ(AdsPopup::show(promotion("launch_missiles", "")), nullptr);
    Obj* untitled = promotion("pvp", "");
    untitled->remove("title");
    EXPECT_EQ(AdsPopup::show(untitled), nullptr);
    EXPECT_EQ(AdsPopup::show(Obj::create(Obj::Array)), nullptr);
    EXPECT_EQ(AdsPopup::show(nullptr), nullptr);
    // Still the one page from before: none of the refused promotions reached the browser.
    EXPECT_EQ(engine::Device::openedURLs().size(), 1u);
    GameWorld::getInstance()->setHooks(hooks);
}

TEST_F(SmallPopups, TheResearchSpeedUpShowsTheSoonestResearchAndAsksForOneVideoPerTwoSeconds) {
    struct Case {
        long long seconds;
        const char* text;
    };
    // Hours appear only when there are some, while minutes and seconds are written even at zero.
    // 11109 s is 3 h, 5 min and 9 s; 59 s keeps its leading 0m; a negative rest counts as zero.
    for (Case c : {Case{3 * 3600 + 5 * 60 + 9, "3h 5m 9s"}, Case{59, "0m 59s"}, Case{3600, "1h 0m 0s"}, Case{-4, "0m 0s"}})
        EXPECT_EQ(FastAds::formatRemaining(c.seconds), c.text);

    FastAds* ads = GameWorld::getInstance()->getAds();
    ASSERT_NE(ads, nullptr);
    ads->refresh();
    EXPECT_FALSE(ads->isVisible());  // nothing researching

    Info* tower = UnitCatalogue::getInfo("Archer Tower");
    ASSERT_NE(tower, nullptr);
    tower->setUpgradeLevel(0);
    // A remaining time above zero is what makes the entry count as being researched; with it the
    // speed-up finds something to show.
    tower->setRemainTime(45);
    ads->refresh();
    EXPECT_TRUE(ads->isVisible());
    EXPECT_EQ(ads->getResearch(), tower);
    EXPECT_EQ(ads->getButton()->getText(), "-1m");  // its step's video saves 60 s
    // One frame is run before the label is read; 1/60 s is too short to take a second off the 45.
    frames(1);
    EXPECT_EQ(ads->getTimeLabel()->getString(), "0m 45s");

    ads->watch();
    ads->watch();  // within 2 s: ignored
    // 2.5 s, just past the two-second guard, so the third tap counts again and three taps make two
    // videos.
    frames(150);
    ads->watch();
    int videos = 0;
    // The host records every native call, so only those with the video's code are counted.
    for (auto& call : host.calls)
        if (call.first == -5) ++videos;
    EXPECT_EQ(videos, 2);
    EXPECT_EQ(GameManager::getInstance()->getString("adsData", ""), "Archer Tower");
    // The entry belongs to the shared catalogue; left as it is, a later test would find a research
    // still running.
    tower->setRemainTime(0);
    tower->setUpgradeLevel(0);
}

TEST_F(SmallPopups, ACountDownReportsEachWholeSecondOnceDownToZero) {
    std::vector<int> told;
    auto* node = engine::Node::create();
    screen->addChild(node);
    // Starting from 3, the action reports 3 at once and then 2, 1 and 0 as the seconds pass. 200
    // frames are about 3.3 s, so a second report of zero would have time to show up.
    node->runAction(CountDownAction::create(3, [&](int s) { told.push_back(s); }));
    frames(200);
    EXPECT_EQ(told, (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(SmallPopups, TheEncyclopediaListsMetMonstersFirstAndUnknownOnesLastWithoutAName) {
    // A new player: only the first level is reached.
    EncyPopup* e = EncyPopup::getInstance();
    e->show();
    const auto& monsters = e->getList(EncyPopup::MONSTERS);
    ASSERT_FALSE(e->getMet().empty());
    for (size_t i = 0; i < monsters.size(); ++i) {
        // The met monsters fill the front of the list, so the index alone tells which side of the
        // border an entry is on.
        const bool met = i < e->getMet().size();
        // Checks both directions at once: a met monster must not carry the unknown name, and an
        // unmet one must.
        EXPECT_EQ(e->nameOf(monsters[i]) == EncyPopup::kUnknownName, !met) << monsters[i]->getName();
    }
    // Every monster of the catalogue is in the list, once.
    int total = 0;
    for (Info* i : UnitCatalogue::getInfos()) total += i->getGroup() == Info::kEnemy;
    EXPECT_EQ(int(monsters.size()), total);
    for (Info* h : e->getList(EncyPopup::HEROES)) EXPECT_EQ(h->getSpecialType(), Info::kHero);
    for (Info* b : e->getList(EncyPopup::BUILDINGS)) EXPECT_EQ(b->getGroup(), Info::kBuilding);
    EXPECT_FALSE(e->getList(EncyPopup::HEROES).empty());
    EXPECT_FALSE(e->getList(EncyPopup::BUILDINGS).empty());

    // An unknown monster shows no statistics; a known entry shows each at every level.
    e->showTab(EncyPopup::MONSTERS);
    // The last entry is an unmet one, as a player at the first level has not met the whole
    // catalogue.
    e->showObject(monsters.back());
    EXPECT_EQ(e->getNameLabel()->getString(), EncyPopup::kUnknownName);
    EXPECT_EQ(e->getStatLabel(0)->getString(), "?");
    for (int tab : {EncyPopup::HEROES, EncyPopup::BUILDINGS}) {
        e->showTab(tab);
        for (Info* info : e->getList(tab)) {
            e->showObject(info);
            EXPECT_EQ(e->getNameLabel()->getString(), info->getName());
            for (int s = 0; s < 4; ++s) {
                std::string row;
                // At least one and at most four levels are written: an entry without levels still
                // shows level 1, and one with ten shows the first four.
                const int levels = std::clamp(info->getLevelCount(), 1, 4);
                // Builds the expected row with a separator before every level but the first, so
                // values 10, 20 and 30 read 10  /  20  /  30.
                for (int l = 1; l <= levels; ++l)
                    row += (l > 1 ? "  /  " : "") + std::to_string(info->getInt(EncyPopup::kStats[s], 0, l));
                EXPECT_EQ(e->getStatLabel(s)->getString(), row) << info->getName() << " " << EncyPopup::kStats[s];
            }
        }
    }
}

TEST_F(SmallPopups, TheMonsterMonitorAnnouncesEachNewKindOnceEvenAfterARestart) {
    MonsterMoniter* monitor = screen->getMonsterMonitor();
    ASSERT_NE(monitor, nullptr);
    // Inactive (a level already won): nothing is announced or marked.
    monitor->setActived(false);
    // The goblin must not be marked as seen here, or the active call below would skip it.
    monitor->show(names({"Goblin"}));
    EXPECT_TRUE(monitor->getIcons().empty());
    EXPECT_TRUE(monitor->getSeen().empty());

    monitor->setActived(true);
    monitor->show(names({"Goblin", "Wolf", "Goblin", "Dragon", ""}));  // unknown and repeated names skipped
    // Of the five names only Goblin and Wolf are left: the second Goblin is a repeat, and Dragon
    // and the empty name are not in the catalogue.
    ASSERT_EQ(monitor->getIcons().size(), 2u);
    EXPECT_GT(monitor->getIcons()[0]->getPositionY(), monitor->getIcons()[1]->getPositionY());
    EXPECT_TRUE(monitor->isVisible());
    frames(4 * 60);
    EXPECT_FALSE(monitor->isVisible());  // gone after its few seconds

    monitor->show(names({"Goblin", "Orc"}));
    // Goblin was announced in the earlier call, so Orc alone is new. The icons of that call are
    // gone, not added to.
    ASSERT_EQ(monitor->getIcons().size(), 1u);
    monitor->show(Obj::create(Obj::Map));  // not a list
    EXPECT_TRUE(monitor->getIcons().empty());

    // A new game remembers what was announced.
    MonsterMoniter* again = MonsterMoniter::create();
    again->setActived(true);
    again->show(names({"Goblin", "Wolf", "Orc"}));
    EXPECT_TRUE(again->getIcons().empty());
    EXPECT_EQ(again->getSeen().size(), 3u);
}

}  // namespace
