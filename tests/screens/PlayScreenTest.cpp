// The level screen over the demo content, headless, with its requests recorded: difficulty and
// energy, battles started from the screen and finished, the result request and its reply, the
// retry and the results kept for later, the finish popup's branches.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/input/EventDispatcher.h"
#include "screens/CleanAllPopup.h"
#include "battle/units/HPBar.h"
#include "screens/FinishPopup.h"
#include "screens/GameAsset.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "screens/GameBar.h"
#include "screens/GameBarConfirm.h"
#include "screens/PausePopup.h"
#include "screens/SuggestHard.h"
#include "ui/SmLabelHtml.h"
#include "ui/SmButton.h"
#include "screens/GameWorld.h"
#include "screens/LoadingLayer.h"
#include "screens/PlayScreen.h"
#include "ui/SmLabel.h"
#include "screens/Dot.h"
#include "screens/TaskPopup.h"
#include "screens/GameLevel.h"
#include "ui/SmGridView.h"
#include "screens/SettingPopup.h"
#include "screens/PlayScreenResults.h"
#include "screens/StarSelector.h"
#include "screens/TutorialLayer.h"
#include "platform/engine/image/SpriteFrameCache.h"

#include "tests/screens/LevelScreenFixture.h"

namespace {
struct Sent {
    int id;
    std::string body;
    Obj obj() const {
        Obj o(Obj::Map);
        o.loadFrom(body.data(), static_cast<int>(body.size()));
        return o;
    }
};

Obj* reply(const std::string& json) {
    Obj* o = new Obj(Obj::Map);
    EXPECT_TRUE(o->loadFrom(json.data(), static_cast<int>(json.size()))) << json;
    return o;
}

class Play : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
        levelscreen::loadDemoContent();
    }

    void SetUp() override {
        static int n = 0;
        resultsFile = "results-" + std::to_string(++n) + ".json";
        prompts.clear();
        setEnergyPrompt([this](const std::string& text) { prompts.push_back(text); });
        Manager::getInstance()->setEnergy(Manager::kEnergyMax);
        // A player past the first steps: the world map starts no tutorial.
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
        open();
    }
    void TearDown() override {
        if (screen) screen->release();
        screen = nullptr;
        TutorialLayer::destroyInstance();
        SettingPopup::destroyInstance();
        // The loader is scheduled on the director, which the reset empties.
        SkeletonLoader::destroyInstance();
        director->reset();
        setEnergyPrompt(nullptr);
        Manager::destroyInstance();
        SuperManager::getInstance()->clearEvents();
    }

    // A new screen on a new scene, on the same results file.
    void open() {
        if (screen) screen->release();
        screen = levelscreen::open(resultsFile, [this](int id, Obj* params) { sent.push_back({id, params ? params->toString() : "{}"}); });
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) director->mainLoop(1.0f / 60);
    }
    bool runUntil(const std::function<bool()>& done, double seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            director->mainLoop(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }

    // Starts the level and runs frames until the battle is loaded.
    void startBattle(int levelIndex, int difficulty) {
        ASSERT_TRUE(screen->openMap(levelIndex, difficulty));
        ASSERT_TRUE(runUntil([&] { return screen->isBattleReady() || !screen->getLoadError().empty(); }));
        ASSERT_EQ(screen->getLoadError(), "");
        ASSERT_NE(screen->getHomeTower(), nullptr);
    }
    // Ends the running battle: lost by the Town Center falling, or won by a forced stop.
    void finishBattle(bool win) {
        GameMap* map = screen->getGameMap();
        ASSERT_NE(map, nullptr);
        if (win) map->forceStop();
        else screen->getHomeTower()->kill();
        screen->setSpeedUp(true);
        const size_t before = sent.size();
        ASSERT_TRUE(runUntil([&] { return map->isFinished() && sent.size() > before; }, 20));
    }
    std::vector<Sent> sentWith(int id) const {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.id == id) out.push_back(s);
        return out;
    }
    // Delivers a server reply as the manager would.
    void deliver(int code, const std::string& json) {
        SuperManager::getInstance()->delay(0);
        SuperManager::getInstance()->pushEvent(code, reply(json));
        // One event a step: the economy's own announcements may be ahead of it.
        for (int i = 0; i < 60 && SuperManager::getInstance()->eventCount() > 0; ++i) frames(1);
        frames(1);
    }

    engine::Director* director = engine::Director::getInstance();
    PlayScreen* screen = nullptr;
    std::string resultsFile;
    std::vector<Sent> sent;
    std::vector<std::string> prompts;
};
}  // namespace

TEST_F(Play, DifficultyCostsEnergyAndSetsTheMultipliersAndARefusalSpendsNothing) {
    ASSERT_EQ(screen->getLevelCount(), 9);
    const struct {
        int difficulty, energy;
        bool starts;
        float hp, damage;
    } cases[] = {
        {3, 4, false, 0, 0}, {2, 3, false, 0, 0}, {1, 2, false, 0, 0},
        {1, 3, true, 0.9f, 1.0f}, {2, 50, true, 1.5f, 1.5f}, {3, 5, true, 2.5f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty) + ", energy " + std::to_string(c.energy));
        prompts.clear();
        Manager::getInstance()->setEnergy(c.energy);
        EXPECT_EQ(screen->openMap(0, c.difficulty), c.starts);
        if (!c.starts) {
            EXPECT_EQ(Manager::getInstance()->getEnergy(), c.energy);
            EXPECT_EQ(prompts, std::vector<std::string>{PlayScreen::kEnergyText});
            continue;
        }
        EXPECT_TRUE(prompts.empty());
        EXPECT_EQ(Manager::getInstance()->getEnergy(), c.energy - PlayScreen::energyFor(c.difficulty));
        EXPECT_EQ(screen->getDifficulty(), c.difficulty);
        EXPECT_FLOAT_EQ(screen->getHPScale(), c.hp);
        EXPECT_FLOAT_EQ(screen->getDamageScale(), c.damage);
        EXPECT_NE(screen->getGameMap(), nullptr);
        screen->showWorld();  // left before it loaded: the next start may go
    }
}

// The level loads behind the loading layer, which takes every touch; a second start meanwhile
// (a second flag tap) is refused and spends nothing.
TEST_F(Play, ALevelLoadsBehindTheLoadingLayerAndASecondStartMeanwhileSpendsNothing) {
    Manager::getInstance()->setEnergy(50);
    ASSERT_TRUE(screen->openMap(0, 1));
    EXPECT_TRUE(LoadingLayer::getInstance()->isShowing());
    GameMap* first = screen->getGameMap();
    EXPECT_FALSE(screen->openMap(1, 1));
    EXPECT_EQ(Manager::getInstance()->getEnergy(), 50 - PlayScreen::energyFor(1));
    EXPECT_EQ(screen->getGameMap(), first);
    ASSERT_TRUE(runUntil([&] { return screen->isBattleReady(); }));
    EXPECT_FALSE(LoadingLayer::getInstance()->isShowing());
    EXPECT_EQ(screen->getLevelIndex(), 0);
}

TEST_F(Play, TheDifficultyChoiceOpensButtonsByStarsAndStartsTheChosenOne) {
    // Level index i has i stars (0..3).
    for (int s = 1; s <= 3; ++s) Manager::getInstance()->onUpdateLevel(s + 1, s);
    for (int stars = 0; stars <= 3; ++stars) {
        screen->requestStart(stars, false);
        StarSelector* choice = screen->getStarSelector();
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->getTitle(), "STAGE " + std::to_string(stars + 1));
        for (int b = 0; b < 3; ++b) EXPECT_EQ(choice->isChoiceEnabled(b), stars >= b) << stars << " stars, button " << b;
    }
    // One star: difficulty 3 is still closed; a click on it does nothing.
    screen->requestStart(1, false);
    screen->getStarSelector()->choose(2);
    EXPECT_EQ(screen->getGameMap(), nullptr);
    EXPECT_EQ(Manager::getInstance()->getEnergy(), Manager::kEnergyMax);
    screen->getStarSelector()->choose(1);
    EXPECT_EQ(screen->getDifficulty(), 2);
    EXPECT_EQ(screen->getLevelIndex(), 1);
    EXPECT_EQ(Manager::getInstance()->getEnergy(), Manager::kEnergyMax - 4);

    EXPECT_EQ(StarSelector::thumbnailOf("maps/level01.png"), "maps/level01_thumb.jpg");
    EXPECT_EQ(StarSelector::thumbnailOf("my.maps/level"), "my.maps/level_thumb.jpg");
}

TEST_F(Play, LevelIndexesAreClampedToTheListAndAnEmptyListStartsNothing) {
    screen->requestStart(100, false);
    ASSERT_NE(screen->getStarSelector(), nullptr);
    EXPECT_EQ(screen->getStarSelector()->getLevelIndex(), 8);
    EXPECT_TRUE(screen->openMap(-5, 1));
    EXPECT_EQ(screen->getLevelIndex(), 0);

    engine::RefPtr<PlayScreen> empty(PlayScreen::create(resultsFile, "no-such-list.dat"));
    GameManager::getInstance()->setScreen(empty.get());
    EXPECT_EQ(empty->getLevelCount(), 0);
    const int energy = Manager::getInstance()->getEnergy();
    EXPECT_FALSE(empty->openMap(0, 1));
    empty->requestStart(3, false);
    EXPECT_EQ(empty->getStarSelector(), nullptr);
    EXPECT_EQ(Manager::getInstance()->getEnergy(), energy);
    GameManager::getInstance()->setScreen(screen);
}

// A win of the furthest level asks the map to focus on the next flag, and the map's next
// refresh does (the demo's nine flags fit one screen, so the glide itself is not seen here).
TEST_F(Play, AWinOfTheFurthestLevelFocusesTheMapOnTheNextFlag) {
    for (int level = 1; level <= 5; ++level) Manager::getInstance()->onUpdateLevel(level, 1);
    GameWorld* world = screen->getWorld();
    for (bool furthest : {true, false}) {
        SCOPED_TRACE(furthest ? "the furthest level" : "a level won before");
        startBattle(furthest ? 5 : 1, 1);
        finishBattle(true);
        world->setNeedFocus(false);
        deliver(21, furthest ? R"({"ec": 0, "gold": 777, "level": 6, "addStar": 1, "addGold": 150})"
                             : R"({"ec": 0, "gold": 777, "level": 2, "addStar": 1, "addGold": 150})");
        EXPECT_EQ(world->getNeedFocus(), furthest);
        screen->showWorld();
        for (int i = 0; i < 240 && SuperManager::getInstance()->eventCount() > 0; ++i) frames(1);
        frames(2);
        EXPECT_FALSE(world->getNeedFocus()) << "the focusing step ran";
    }
}

// The task badge counted while the map was away (during a battle) shows when it comes back.
TEST_F(Play, TheWorldMapShowsTheTaskBadgeWhenItComesBack) {
    startBattle(0, 1);
    TaskPopup::getInstance()->setNotifyCount(4);
    screen->showWorld();
    EXPECT_EQ(screen->getWorld()->getTaskDot()->getLabel()->getString(), "4");
    TaskPopup::getInstance()->setNotifyCount(0);
}

TEST_F(Play, AWonBattleIsReportedAndItsReplyShowsTheFinish) {
    startBattle(1, 1);
    EXPECT_FALSE(screen->isWorldShowing());
    EXPECT_FALSE(screen->getWorld()->isShowing());
    EXPECT_EQ(screen->getHudText(PlayScreen::COINS), std::to_string(screen->getCoin()));
    EXPECT_GT(screen->getWaveTotal(), 0);
    finishBattle(true);
    std::vector<Sent> results = sentWith(21);
    ASSERT_EQ(results.size(), 1u);
    Obj body = results[0].obj();
    EXPECT_EQ(body.getInt("level", 0), 2);
    EXPECT_EQ(body.getInt("star", -1), 1);
    EXPECT_EQ(body.getString("gameId", "?"), "");
    EXPECT_GE(body.getInt("gold", 0), 100);  // the win bonus, in whole coins
    ASSERT_NE(body.at("task"), nullptr);
    EXPECT_TRUE(body.at("task")->is(Obj::Map));
    EXPECT_FALSE(body.contain("session"));
    EXPECT_EQ(screen->getResults().size(), 1);

    deliver(21, R"({"ec": 0, "gold": 777, "level": 2, "addStar": 1, "addGold": 150})");
    ASSERT_NE(screen->getFinishPopup(), nullptr);
    EXPECT_TRUE(screen->getFinishPopup()->isShowing());
    EXPECT_TRUE(screen->getFinishPopup()->isWin());
    EXPECT_EQ(screen->getFinishPopup()->getLostHint(), "");
    EXPECT_EQ(screen->getFinishPopup()->getGold(), 150);
    EXPECT_EQ(Manager::getInstance()->getGold(), 777);
    EXPECT_EQ(Manager::getInstance()->getStar(2), 1);
    EXPECT_TRUE(screen->getResults().empty());
    EXPECT_FALSE(screen->isWaitingForResult());
}

TEST_F(Play, ALostBattleIsNeverShownOrRecordedAsAWin) {
    // Replies to a loss: without "addStar" (it used to default to the difficulty), and one
    // claiming stars anyway.
    for (const char* answer : {R"({"ec": 0, "gold": 10})", R"({"ec": 0, "addStar": 2})"}) {
        SCOPED_TRACE(answer);
        sent.clear();
        startBattle(0, 2);
        finishBattle(false);
        std::vector<Sent> results = sentWith(21);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].obj().getInt("star", -1), 0);
        EXPECT_EQ(results[0].obj().getInt("level", 0), 1);
        deliver(21, answer);
        ASSERT_NE(screen->getFinishPopup(), nullptr);
        EXPECT_FALSE(screen->getFinishPopup()->isWin());
        EXPECT_EQ(screen->getFinishPopup()->getTitle(), "lose");
        EXPECT_FALSE(screen->getFinishPopup()->getLostHint().empty());  // a tip from the configuration
        EXPECT_EQ(screen->getShownStars(), 0);
        EXPECT_EQ(Manager::getInstance()->getStar(1), 0);
        screen->getFinishPopup()->answer(FinishPopup::CONTINUE);
        EXPECT_TRUE(screen->isWorldShowing());
        EXPECT_TRUE(screen->getWorld()->isShowing());
        EXPECT_EQ(screen->getGameMap(), nullptr);
    }
}

TEST_F(Play, BattlesWhoseOutcomeIsNotTheClientsToReportSendNothing) {
    // The arena: once the server's outcome has arrived, the forced stop reports nothing; a match
    // that ends by itself reports as request 46.
    for (bool pushFirst : {true, false}) {
        SCOPED_TRACE(pushFirst ? "outcome pushed" : "ended by itself");
        sent.clear();
        screen->joinMatch("g1");
        screen->requestStart(0, true);
        ASSERT_TRUE(runUntil([&] { return screen->isBattleReady(); }));
        EXPECT_EQ(screen->getDifficulty(), 3);
        EXPECT_FLOAT_EQ(screen->getHPScale(), 1.0f);
        GameMap* map = screen->getGameMap();
        if (pushFirst) deliver(44, R"({"ec": 0, "isWin": 0})");
        else map->forceStop();
        EXPECT_TRUE(map->isFinished());
        frames(30);
        EXPECT_TRUE(sentWith(21).empty());
        EXPECT_EQ(sentWith(46).size(), pushFirst ? 0u : 1u);
        screen->showWorld();
    }
    // The first level lost while the tutorial still teaches the squad: shown as lost, not sent.
    sent.clear();
    TutorialLayer::getInstance()->active();
    startBattle(0, 1);
    screen->getHomeTower()->kill();
    screen->setSpeedUp(true);
    ASSERT_TRUE(runUntil([&] { return screen->getFinishPopup() != nullptr; }, 20));
    EXPECT_TRUE(sentWith(21).empty());
    EXPECT_FALSE(screen->getFinishPopup()->isWin());
}

TEST_F(Play, AFailedReplyIsRetriedWithTheSameBodyOrKeptForTheNextResult) {
    startBattle(0, 1);
    finishBattle(true);
    const std::string first = sentWith(21).at(0).body;
    deliver(21, R"({"ec": -1})");
    ASSERT_NE(screen->getRetryPopup(), nullptr);
    EXPECT_TRUE(screen->getRetryPopup()->isShowing());
    screen->answerRetry(true);
    ASSERT_EQ(sentWith(21).size(), 2u);
    EXPECT_EQ(sentWith(21)[1].body, first);

    // Failed again, and the player goes back to the world: the result stays, also across a
    // restart of the game, and goes out before the next battle's own.
    deliver(21, R"({"ec": 9999, "httpCode": 0})");
    screen->answerRetry(false);
    EXPECT_TRUE(screen->isWorldShowing());
    EXPECT_EQ(screen->getResults().size(), 1);
    open();
    EXPECT_EQ(screen->getResults().size(), 1);
    sent.clear();
    startBattle(0, 1);
    finishBattle(false);
    ASSERT_EQ(sentWith(21).size(), 1u);
    EXPECT_EQ(sentWith(21)[0].body, first);
    EXPECT_EQ(screen->getResults().size(), 2);
    deliver(21, R"({"ec": 0, "addStar": 1})");  // the old one, answered: no finish for it
    EXPECT_EQ(screen->getFinishPopup(), nullptr);
    ASSERT_EQ(sentWith(21).size(), 2u);
    EXPECT_EQ(sentWith(21)[1].obj().getInt("star", -1), 0);
    deliver(21, R"({"ec": 0})");
    ASSERT_NE(screen->getFinishPopup(), nullptr);
    EXPECT_FALSE(screen->getFinishPopup()->isWin());
    EXPECT_TRUE(screen->getResults().empty());

    // A result the server refuses for good is dropped, and the player is back on the world.
    sent.clear();
    startBattle(0, 1);
    finishBattle(true);
    deliver(21, R"({"ec": 422, "msg": "impossible coins"})");
    EXPECT_TRUE(screen->getResults().empty());
    EXPECT_TRUE(screen->isWorldShowing());
}

TEST_F(Play, AnUnreadableResultsFileIsSetAsideAndTheListStartsEmpty) {
    auto* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->writeStringToFile("[{\"level\": 1", "broken-results.json"));
    PlayScreenResults broken("broken-results.json");
    EXPECT_TRUE(broken.empty());
    EXPECT_NE(broken.loadMessage().find("set aside"), std::string::npos);
    EXPECT_TRUE(files->isFileExist(files->getWritablePath() + "broken-results.json.bad"));
}

TEST_F(Play, TheFinishPopupLeadsOnByOutcome) {
    using Next = FinishPopup::Next;
    const struct {
        bool lastLevel, better;
        int stars;
        bool hideSuggest;
        Next next;
    } cases[] = {
        {true, true, 1, false, Next::AllClear},      {false, false, 3, false, Next::WorldOnly},
        {false, true, 0, false, Next::WorldOnly},    {false, true, 2, false, Next::SuggestHarder},
        {false, true, 2, true, Next::NextLevel},     {false, true, 3, false, Next::NextLevel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinishPopup::nextAfter(c.lastLevel, c.better, c.stars, c.hideSuggest), c.next)
            << c.lastLevel << c.better << c.stars << c.hideSuggest;

    // On the screen, "continue" ends in the popup of its branch (the demo list has 9 levels).
    enum Shown { NONE, CLEAN_ALL, SUGGEST, CHOICE };
    const struct {
        int level, stars, before;
        bool hideSuggest;
        Shown shown;
    } screenCases[] = {
        {9, 3, 0, false, CLEAN_ALL},  // the list's last level won
        {2, 2, 0, false, SUGGEST},    // better, but a harder difficulty is left
        {2, 2, 0, true, CHOICE},      // ... unless the offer was turned off
        {2, 3, 1, false, CHOICE},     // the best result: on to the next level
        {2, 1, 2, false, NONE},       // no better than before: the world map only
        {2, 0, 0, false, NONE},       // lost
    };
    for (const auto& c : screenCases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " stars " << c.stars << " before " << c.before
                                        << " hideSuggest " << c.hideSuggest);
        Manager::destroyInstance();
        if (c.before > 0) Manager::getInstance()->onUpdateLevel(c.level, c.before);
        SuperManager::getInstance()->add(SuggestHard::kStoreKey, c.hideSuggest ? 1 : 0);
        screen->hideAllPopup();
        frames(10);
        screen->showFinishEffect(c.level, 100, c.stars);
        screen->getFinishPopup()->answer(FinishPopup::SHARE);
        EXPECT_TRUE(screen->getFinishPopup()->isShowing());
        screen->getFinishPopup()->answer(FinishPopup::CONTINUE);
        EXPECT_TRUE(screen->isWorldShowing());
        auto showing = [](SmPopup* p) { return p && p->isShowing(); };
        EXPECT_EQ(showing(screen->getCleanAllPopup()), c.shown == CLEAN_ALL);
        EXPECT_EQ(showing(screen->getSuggestHard()), c.shown == SUGGEST);
        EXPECT_EQ(showing(screen->getStarSelector()), c.shown == CHOICE);
        if (c.shown == CHOICE) { EXPECT_EQ(screen->getStarSelector()->getLevelIndex(), c.level); }
        if (c.shown == CLEAN_ALL) { EXPECT_EQ(screen->getPopups().back(), screen->getCleanAllPopup()); }
    }
    SuperManager::getInstance()->add(SuggestHard::kStoreKey, 0);
}

TEST_F(Play, TheHarderOfferReplaysOrGoesOnAndCanBeTurnedOff) {
    // The question: stars + 1 with the star picture inline, under "RECOMMEND".
    std::vector<std::pair<int, int>> played;
    SuggestHard* offer = SuggestHard::show(2, 4, [&](int index, int d) { played.emplace_back(index, d); });
    EXPECT_EQ(offer->getTitleText(), SuggestHard::kTitle);
    EXPECT_EQ(offer->getContentText(),
              "Do you want to stop stronger enemies in this level for 3<img src='world_icon_star2.png'/>?");
    bool picture = false;
    for (const auto& e : offer->getContent()->getElements())
        if (e->type == SpanElement::IMAGE) picture = static_cast<SpanElementImage*>(e.get())->image == "world_icon_star2.png";
    EXPECT_TRUE(picture);
    offer->accept();
    EXPECT_FALSE(offer->isShowing());
    SuggestHard::show(1, 4, [&](int index, int d) { played.emplace_back(index, d); })->decline();
    EXPECT_EQ(played, (std::vector<std::pair<int, int>>{{3, 3}, {4, 1}}));

    // The checkbox writes the store both ways, and a new offer starts ticked.
    SuggestHard* again = SuggestHard::show(1, 4, nullptr);
    again->getCheckbox()->onClick();
    EXPECT_EQ(SuperManager::getInstance()->getInt(SuggestHard::kStoreKey, 0), 1);
    EXPECT_TRUE(SuggestHard::show(1, 4, nullptr)->getCheckbox()->isSelected());
    again->getCheckbox()->onClick();
    EXPECT_EQ(SuperManager::getInstance()->getInt(SuggestHard::kStoreKey, -1), 0);
    screen->hideAllPopup();

    // From the finish on the screen: accepting replays level 2 at difficulty 3, declining plays
    // level 3 at difficulty 1.
    for (bool accept : {true, false}) {
        Manager::destroyInstance();
        Manager::getInstance()->setEnergy(Manager::kEnergyMax);
        screen->showFinishEffect(2, 100, 2);
        screen->getFinishPopup()->answer(FinishPopup::CONTINUE);
        ASSERT_NE(screen->getSuggestHard(), nullptr);
        if (accept) screen->getSuggestHard()->accept();
        else screen->getSuggestHard()->decline();
        EXPECT_EQ(screen->getLevelIndex(), accept ? 1 : 2);
        EXPECT_EQ(screen->getDifficulty(), accept ? 3 : 1);
        EXPECT_NE(screen->getGameMap(), nullptr);
        screen->showWorld();
    }
}

TEST_F(Play, ThePauseMenuResumesRestartsOpensSettingsOrQuits) {
    startBattle(1, 1);  // the first level's tutorial pauses for its own steps
    GameMap* map = screen->getGameMap();
    ASSERT_FALSE(map->isPaused());
    auto pause = [&] {
        screen->pressPause();
        EXPECT_TRUE(map->isPaused());
        EXPECT_TRUE(screen->getPauseButton()->isSelected());
        PausePopup* p = screen->getPausePopup();
        if (!p) throw std::runtime_error("no pause menu");
        EXPECT_TRUE(p->isShowing());
        return p;
    };

    // Resume, by the answer and by the Back key.
    PausePopup* p = pause();
    p->answer(PausePopup::RESUME);
    EXPECT_FALSE(map->isPaused());
    EXPECT_FALSE(screen->getPauseButton()->isSelected());
    EXPECT_FALSE(p->isShowing());
    p = pause();
    p->goBack();
    EXPECT_FALSE(map->isPaused());
    EXPECT_FALSE(p->isShowing());

    // Settings open over the menu, which stays; closing them leaves the battle paused.
    p = pause();
    p->answer(PausePopup::SETTINGS);
    ASSERT_NE(SettingPopup::getInstance(), nullptr);
    EXPECT_TRUE(SettingPopup::getInstance()->isShowing());
    EXPECT_TRUE(p->isShowing());
    EXPECT_TRUE(map->isPaused());
    SettingPopup::getInstance()->goBack();
    frames(10);
    EXPECT_FALSE(SettingPopup::getInstance()->isShowing());
    EXPECT_TRUE(p->isShowing());
    EXPECT_TRUE(map->isPaused());

    // Restart: the difficulty choice of the same level.
    p->answer(PausePopup::RESTART);
    EXPECT_FALSE(p->isShowing());
    ASSERT_NE(screen->getStarSelector(), nullptr);
    EXPECT_TRUE(screen->getStarSelector()->isShowing());
    EXPECT_EQ(screen->getStarSelector()->getLevelIndex(), 1);
    screen->getStarSelector()->hide();
    // Choosing no difficulty leaves the battle paused; the pause button goes on with it.
    EXPECT_TRUE(map->isPaused());
    screen->pressPause();
    EXPECT_FALSE(map->isPaused());

    // Quit: the world map, the battle gone.
    p = pause();
    p->answer(PausePopup::QUIT);
    EXPECT_TRUE(screen->isWorldShowing());
    EXPECT_EQ(screen->getGameMap(), nullptr);
    EXPECT_FALSE(p->isShowing());
    EXPECT_EQ(screen->getPausePopup(), nullptr);
}

TEST_F(Play, ArmedBarItemsAskForConfirmationOrATarget) {
    Info* frostbite = UnitCatalogue::getSkill("Frostbite");
    Info* meteor = UnitCatalogue::getSkill("Meteor");
    Info* knight = UnitCatalogue::getInfo("Knight");
    ASSERT_TRUE(frostbite && meteor && knight);
    ASSERT_EQ(knight->getSpecialType(), Info::kHero);
    // Frostbite needs no target in this test.
    frostbite->getData()->add("fast", 1);
    frostbite->getData()->add("hint", "Freeze every enemy");
    meteor->getData()->add("hint", "Tap where the meteors fall");
    frostbite->setRemain(2);
    meteor->setRemain(2);
    startBattle(1, 1);
    GameBar* skills = screen->getSkillBar();
    GameBar* heroes = screen->getHeroBar();
    skills->load({frostbite, meteor});
    heroes->load({knight});
    GameBarConfirm* confirm = screen->getGameBarConfirm();

    // A skill without a target: the bubble with its hint; confirm casts once and disarms.
    screen->onBarItem(skills, 0);
    EXPECT_EQ(screen->getArmedItem(), frostbite);
    EXPECT_TRUE(skills->getHighlight()->isVisible());
    EXPECT_TRUE(confirm->isBubbleShowing());
    EXPECT_EQ(confirm->getText(), "Freeze every enemy");
    confirm->confirm();
    confirm->confirm();
    EXPECT_EQ(frostbite->getRemain(), 1);
    EXPECT_EQ(screen->getArmedItem(), nullptr);
    EXPECT_FALSE(confirm->isBubbleShowing());
    EXPECT_FALSE(skills->getHighlight()->isVisible());

    // Cancel casts nothing.
    screen->onBarItem(skills, 0);
    confirm->cancel();
    EXPECT_EQ(frostbite->getRemain(), 1);
    EXPECT_EQ(screen->getArmedItem(), nullptr);

    // A touch inside the bubble keeps it; a touch outside closes it, disarms and casts nothing.
    screen->onBarItem(skills, 0);
    frames(20);  // the bubble's grow
    engine::Node* bubble = confirm->getBubble();
    const engine::Size size = bubble->getContentSize();
    engine::EventDispatcher* input = director->getEventDispatcher();
    input->tap(bubble->convertToWorldSpace(engine::Vec2(size.width / 2, size.height - 5)), 1);
    frames(2);
    EXPECT_TRUE(confirm->isBubbleShowing());
    EXPECT_EQ(screen->getArmedItem(), frostbite);
    input->tap(bubble->convertToWorldSpace(engine::Vec2(-100, -100)), 2);
    frames(2);
    EXPECT_FALSE(confirm->isBubbleShowing());
    EXPECT_EQ(screen->getArmedItem(), nullptr);
    EXPECT_EQ(frostbite->getRemain(), 1);

    // A targeted skill and a hero: the banner with their text; the item again disarms.
    const struct {
        GameBar* bar;
        Info* info;
        const char* text;
    } banners[] = {{skills, meteor, "Tap where the meteors fall"}, {heroes, knight, GameBarConfirm::kHeroText}};
    for (const auto& b : banners) {
        screen->onBarItem(b.bar, 0 + (b.info == meteor));
        EXPECT_EQ(screen->getArmedItem(), b.info);
        EXPECT_TRUE(confirm->isBannerShowing());
        EXPECT_FALSE(confirm->isBubbleShowing());
        EXPECT_EQ(confirm->getText(), b.text);
        screen->onBarItem(b.bar, 0 + (b.info == meteor));
        EXPECT_EQ(screen->getArmedItem(), nullptr);
        EXPECT_FALSE(confirm->isBannerShowing());
    }
    // Arming another item moves the armed one across the bars.
    screen->onBarItem(skills, 1);
    screen->onBarItem(heroes, 0);
    EXPECT_EQ(skills->getPending(), nullptr);
    EXPECT_FALSE(skills->getHighlight()->isVisible());
    EXPECT_EQ(confirm->getText(), GameBarConfirm::kHeroText);
    EXPECT_EQ(meteor->getRemain(), 2);

    frostbite->getData()->add("fast", 0);
    frostbite->setRemain(10);
    meteor->setRemain(10);
}

TEST_F(Play, BarItemsArmOneAtATimeHeroesCostAfterTheFirstDeploymentAndSkillsRunOut) {
    // The bar only reads definitions and prices: the demo's priced ones stand in for heroes.
    std::vector<Info*> heroes;
    for (Info* info : UnitCatalogue::getInfos())
        if (info->getCost() > 0) heroes.push_back(info);
    ASSERT_GE(heroes.size(), 2u);
    ASSERT_FALSE(UnitCatalogue::getSkills().empty());
    Info* skill = UnitCatalogue::getSkills()[0];
    startBattle(0, 1);
    GameBar* bar = screen->getHeroBar();
    bar->load({heroes[0], heroes[1]});
    screen->getSkillBar()->load({skill});
    EXPECT_EQ(bar->at(2), nullptr);

    // Arming: one item at a time across both bars; the armed one again disarms.
    screen->onBarItem(bar, 0);
    EXPECT_EQ(screen->getArmedItem(), heroes[0]);
    screen->onBarItem(bar, 1);
    EXPECT_EQ(screen->getArmedItem(), heroes[1]);
    screen->onBarItem(bar, 1);
    EXPECT_EQ(screen->getArmedItem(), nullptr);

    // The first hero is free; after a deployment every hero costs its definition's price.
    EXPECT_EQ(screen->getItemCost(heroes[0]), 0);
    screen->onDeployHero(nullptr);
    EXPECT_EQ(screen->getItemCost(heroes[0]), heroes[0]->getCost());
    EXPECT_EQ(screen->getItemCost(heroes[1]), heroes[1]->getCost());
    screen->setCoin(heroes[1]->getCost() - 1);
    EXPECT_FALSE(bar->at(1)->button->enable);
    screen->setCoin(heroes[1]->getCost());
    EXPECT_TRUE(bar->at(1)->button->enable);

    // A skill's charges: used one by one, the item closes at none.
    skill->setRemain(1);
    screen->onUseItem(skill);
    EXPECT_EQ(skill->getRemain(), 0);
    EXPECT_FALSE(screen->getSkillBar()->at(0)->button->enable);
    screen->onUseItem(skill);
    EXPECT_EQ(skill->getRemain(), 0);
    skill->setRemain(10);
}

TEST_F(Play, HudCountersShowTheirValuesAndTheTownCentersHealth) {
    const struct {
        int type;
        bool clickable;
        float width;
        const char* text;  // for 12.3 of 50
    } counters[] = {
        {GameAsset::HOME, false, 220, "13/50"},  {GameAsset::WAVES, false, 150, "13/50"},
        {GameAsset::TYPE_4, false, 240, "13/50"}, {GameAsset::COINS, false, 190, "12"},
        {GameAsset::GEMS, true, 240, "12"},
    };
    for (const auto& c : counters) {
        GameAsset* a = GameAsset::create(c.type, c.clickable ? std::function<void()>([] {}) : nullptr);
        a->set(12.3f, 50);
        EXPECT_EQ(a->getText(), c.text) << c.type;
        EXPECT_FLOAT_EQ(a->getContentSize().width, c.width) << c.type;
    }
    // The fill follows the ratio, never thinner than 10.
    GameAsset* home = GameAsset::create(GameAsset::HOME);
    home->set(25, 50);
    EXPECT_FLOAT_EQ(home->getFillWidth(), 110);
    home->set(0, 50);
    EXPECT_FLOAT_EQ(home->getFillWidth(), 10);
    EXPECT_FLOAT_EQ(GameAsset::create(GameAsset::COINS)->getFillWidth(), 0);
    // At the top of their range (a saturated server balance, content hit points) the values
    // are written held there, never wrapped round to a negative.
    GameAsset* gems = GameAsset::create(GameAsset::GEMS);
    gems->set(static_cast<float>(LLONG_MAX), 0);
    EXPECT_EQ(gems->getText().find('-'), std::string::npos) << gems->getText();
    home->set(static_cast<float>(INT_MAX), INT_MAX);
    EXPECT_EQ(home->getText(), "2147483647/2147483647");

    // In a battle the Town Center's health bar is the HUD's: a hit shows there.
    startBattle(1, 1);
    HPBar* bar = screen->getHomeTower()->getHPBar();
    ASSERT_NE(dynamic_cast<GameAsset*>(bar), nullptr);
    const int full = bar->getMaxValue();
    EXPECT_EQ(screen->getHudText(PlayScreen::HOME), std::to_string(full) + "/" + std::to_string(full));
    bar->change(-10);
    frames(1);
    EXPECT_EQ(screen->getHudText(PlayScreen::HOME), std::to_string(full - 10) + "/" + std::to_string(full));

    // The hero bar stands in the bottom-left corner, the skill bar against the right edge (slid up
    // or down from the middle where it would hide the Town Center: PopupLayoutScreens checks that).
    const engine::Size size = screen->getContentSize();
    const engine::Rect heroes = screen->getHeroBar()->getBoundingBox();
    EXPECT_FLOAT_EQ(heroes.getMinX(), 0);
    EXPECT_FLOAT_EQ(heroes.getMinY(), 0);
    const engine::Rect skills = screen->getSkillBar()->getBoundingBox();
    EXPECT_FLOAT_EQ(skills.getMaxX(), size.width);
    EXPECT_GE(skills.getMinY(), 0);
    EXPECT_LE(skills.getMaxY(), size.height);
}

TEST_F(Play, TheFinalWaveSkeletonPlaysOnceAboveTheBattleAndComesBackNextTime) {
    startBattle(1, 1);
    for (int round = 0; round < 2; ++round) {
        screen->showFinalWaveEffect();
        skeleton::SkeletonAnimation* wave = screen->getFinalWave();
        ASSERT_NE(wave, nullptr);
        ASSERT_NE(wave->getData(), nullptr) << "the content's finalwave skeleton";
        const skeleton::Animation* play = wave->getData()->findAnimation("animation");
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(wave->getParent(), screen);
        EXPECT_EQ(wave->getLocalZOrder(), 512);
        EXPECT_FLOAT_EQ(wave->getPosition().x, screen->getContentSize().width / 2);
        EXPECT_FLOAT_EQ(wave->getPosition().y, screen->getContentSize().height * 3 / 4);
        frames(static_cast<int>(play->getDuration() * 60) + 15);  // played once, then gone
        EXPECT_EQ(wave->getParent(), nullptr);
        EXPECT_EQ(screen->getFinalWave(), wave);  // the same node each time
    }
}

// The HUD's sheets are loaded with the screen; a battle plays under its world's drifting
// cloud (faint, above the units) with the bars shown.
TEST_F(Play, ABattleLoadsUnderItsWorldsAmbienceWithTheBarsShown) {
    SuperManager* m = SuperManager::getInstance();
    for (int sheet : {7, 31}) {
        ASSERT_NE(m->getPlist(sheet), nullptr);
        EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(m->getPlist(sheet))) << sheet;
    }
    startBattle(0, 1);
    engine::Node* sky = screen->getGameMap()->getChildByName(PlayScreen::kAmbienceName);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->getOpacity(), 100);
    EXPECT_EQ(sky->getLocalZOrder(), 9999);
    const engine::Size& size = screen->getGameMap()->getMapSize();
    EXPECT_EQ(sky->getPosition(), engine::Vec2(size.width / 2, size.height / 2));
    EXPECT_TRUE(screen->getHeroBar()->isVisible());
    EXPECT_TRUE(screen->getSkillBar()->isVisible());
}

// A new player's first battle walks through its guided steps before the bars come; a skipped
// tutorial lets them come at once.
TEST_F(Play, TheFirstBattlesGuidedStepsHoldTheBarsBack) {
    TutorialLayer* tutorial = TutorialLayer::getInstance();
    tutorial->active();
    // As after the world map's and the difficulty choice's steps.
    for (int step : {TutorialLayer::PLAY_LEVEL1, TutorialLayer::EASY_MODE}) {
        tutorial->startAction(step, engine::Vec2(100, 100), nullptr);
        tutorial->onAction(step);
    }
    startBattle(0, 1);
    EXPECT_FALSE(screen->getHeroBar()->isVisible());
    EXPECT_FALSE(screen->getSkillBar()->isVisible());
    EXPECT_TRUE(tutorial->isShowing());
    tutorial->skip();
    frames(1);
    EXPECT_TRUE(screen->getHeroBar()->isVisible());
    EXPECT_TRUE(screen->getSkillBar()->isVisible());
}

// The choice shows the level's picture; on the first level, while the tutorial waits for the
// easy button, it cannot be tapped or backed away.
TEST_F(Play, TheDifficultyChoiceShowsTheLevelsPictureAndTheTutorialHoldsItOpen) {
    screen->requestStart(1, false);
    StarSelector* choice = screen->getStarSelector();
    ASSERT_NE(choice->getPicture(), nullptr);
    EXPECT_EQ(choice->getThumbnail(), StarSelector::thumbnailOf(screen->levelAt(1)->getString("bgr", "")));
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(choice->getThumbnail())) << choice->getThumbnail();
    EXPECT_GT(choice->getPicture()->getContentSize().width, 0);
    EXPECT_TRUE(choice->getCanDismiss());

    TutorialLayer::getInstance()->active();
    for (int level : {0, 1}) {
        screen->requestStart(level, false);
        EXPECT_EQ(screen->getStarSelector()->getCanDismiss(), level != 0) << level;
    }
}

// A press of half a second describes the item beside it; that lift arms nothing, a tap does.
TEST_F(Play, ALongPressDescribesABarItemAndATapArmsIt) {
    levelscreen::selectWholeSquad();
    startBattle(0, 1);
    GameBar* bar = screen->getHeroBar();
    GameBar::Item* hero = bar->at(0);
    ASSERT_NE(hero, nullptr);
    // The hero stands in its item, idling, in place of the card's icon.
    ASSERT_NE(hero->portrait, nullptr);
    EXPECT_FALSE(hero->icon->isVisible());
    engine::EventDispatcher* input = director->getEventDispatcher();
    const engine::Vec2 at = hero->button->convertToWorldSpace(engine::Vec2(hero->button->getContentSize().width / 2, 60));
    frames(20);  // the loading layer's fade-out
    input->touchBegan(1, at);
    frames(40);  // two thirds of a second
    ASSERT_NE(screen->getDesc(), nullptr);
    EXPECT_TRUE(screen->getDesc()->isVisible());
    std::vector<std::string> texts;
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        if (auto* l = dynamic_cast<SmLabel*>(n)) texts.push_back(l->getString());
        for (engine::Node* c : n->getChildren()) walk(c);
    };
    walk(screen->getDesc());
    EXPECT_NE(std::find(texts.begin(), texts.end(), hero->info->getName()), texts.end());
    input->touchEnded(1, at);
    frames(2);
    EXPECT_FALSE(screen->getDesc()->isVisible());
    EXPECT_EQ(screen->getArmedItem(), nullptr);
    frames(20);  // clicks closer than a quarter of a second are one
    input->tap(at, 2);
    frames(20);
    EXPECT_EQ(screen->getArmedItem(), hero->info);
    EXPECT_FALSE(screen->getDesc()->isVisible());
}

// A win's gold can be doubled by one rewarded video; a loss offers none.
TEST_F(Play, TheFinishOffersOneVideoThatDoublesTheGoldOfAWin) {
    GameManager* gm = GameManager::getInstance();
    gm->remove("adsAction");
    screen->showFinishEffect(2, 0, 0);
    EXPECT_EQ(screen->getFinishPopup()->getVideoButton(), nullptr);
    screen->hideAllPopup();
    screen->showFinishEffect(2, 120, 2);
    FinishPopup* finish = screen->getFinishPopup();
    ASSERT_NE(finish->getVideoButton(), nullptr);
    finish->answer(FinishPopup::VIDEO);
    EXPECT_EQ(gm->getInt("adsAction", -1), 2);
    EXPECT_EQ(gm->getString("adsData", ""), "120");
    EXPECT_FALSE(finish->getVideoButton()->isVisible());
    gm->remove("adsAction");
    finish->answer(FinishPopup::VIDEO);
    EXPECT_FALSE(gm->contain("adsAction"));
    EXPECT_TRUE(finish->isShowing());
}
