// The level screen over the demo content, headless, with its requests recorded: difficulty and
// energy, battles started from the screen and finished, the result request and its reply, the
// retry and the results kept for later, the finish popup's branches.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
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
#include "screens/FinishPopup.h"
#include "screens/GameBar.h"
#include "ui/SmButton.h"
#include "screens/GameWorld.h"
#include "screens/PlayScreen.h"
#include "screens/PlayScreenResults.h"
#include "screens/StarSelector.h"
#include "screens/TutorialLayer.h"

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
        SuperManager::setScale(1);
        GameManager::getInstance()->loadConfig("BRENNVALE");
        ASSERT_TRUE(UnitCatalogue::loadFile("config.dat"));
        SmAudioManager::getInstance()->setSoundExt(".ogg");
        GameMap::setSoundLoadingFloor(0);
        engine::FileUtils::getInstance()->setPopupNotify(false);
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
        auto* scene = engine::Scene::create();
        screen = PlayScreen::create(resultsFile);
        screen->retain();
        screen->setSender([this](int id, Obj* params) { sent.push_back({id, params ? params->toString() : "{}"}); });
        scene->addChild(screen);
        GameManager::getInstance()->setScreen(screen);
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
        frames(2);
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
    }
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

    // On the screen: a three-star first win of level 2 opens the choice of level 3; three
    // stars on the last level clear the list; "share" keeps the popup.
    screen->showFinishEffect(2, 100, 3);
    screen->getFinishPopup()->answer(FinishPopup::SHARE);
    EXPECT_TRUE(screen->getFinishPopup()->isShowing());
    screen->getFinishPopup()->answer(FinishPopup::CONTINUE);
    EXPECT_EQ(screen->getLastNext(), static_cast<int>(Next::NextLevel));
    ASSERT_NE(screen->getStarSelector(), nullptr);
    EXPECT_EQ(screen->getStarSelector()->getLevelIndex(), 2);

    screen->showFinishEffect(9, 100, 3);
    screen->getFinishPopup()->answer(FinishPopup::CONTINUE);
    EXPECT_EQ(screen->getLastNext(), static_cast<int>(Next::AllClear));
}

TEST_F(Play, HeroAndSkillBarsArmPriceAndCount) {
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
