// The arena's screens headless, with the game's own popups over the level screen: the arena
// popup (price, tax, bets, FIGHT and its guards), the matchmaking screen and the opponent, the
// arena battle's start, the outcome and its result popup, and every way a match is left:
// pushes for another match, a match the server voided, the searches and waits that time out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryFormat.h"
#include "core/EventCodes.h"
#include "core/SmAudioManager.h"
#include "screens/ConfirmPopup.h"
#include "screens/GameWorld.h"
#include "screens/Hint.h"
#include "screens/MetaPopups.h"
#include "screens/PlayScreen.h"
#include "screens/PvPEnemy.h"
#include "screens/PvPItem.h"
#include "screens/PvPPlayer.h"
#include "screens/PvPPopup.h"
#include "screens/PvPResult.h"
#include "screens/PvPStart.h"
#include "screens/LoadingLayer.h"
#include "ui/SmButton.h"
#include "ScreenFixture.h"

namespace {

constexpr int kMe = 7;
const char* kArena = R"({"data":[{"name":"Ann","uid":3,"elo":1210,"avatar":""},{"name":"","uid":7,"elo":990,"avatar":""}],
                         "tax":"10","pvpPrice":100,"betRange":[10,20,-5]})";
const char* kQueued = R"({"name":"Me","uid":7,"avatar":"","elo":990,"gold":900,"gem":30})";

std::string found(const std::string& gameId, int uid1, int uid2) {
    return R"({"gameId":")" + gameId + R"(","player1":{"name":"Bo","uid":)" + std::to_string(uid1) +
           R"(,"elo":1005,"star":4,"avatar":""},"player2":{"name":"","uid":)" + std::to_string(uid2) +
           R"(,"elo":990,"star":2,"avatar":""}})";
}

class Arena : public ScreenTest {
protected:
    static void SetUpTestSuite() {
        GameManager::getInstance()->loadConfig("BRENNVALE");
        ASSERT_TRUE(UnitCatalogue::loadFile("config.dat"));
    }
    void SetUp() override {
        ScreenTest::SetUp();
        SmAudioManager::getInstance()->setSoundExt(".ogg");
        GameMap::setSoundLoadingFloor(0);
        engine::FileUtils::getInstance()->setPopupNotify(false);
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
        MetaPopups::installForGame();
        gm->setUID(kMe);
        screen = PlayScreen::create("arena-results.json");
        screen->setSender([this](int id, Obj* params) { sent.push_back({id, params ? params->toString() : "{}"}); });
        gm->setScreen(screen.get());
        auto* scene = engine::Scene::create();
        director->runWithScene(scene);
        scene->addChild(screen.get());
        frames(2);
        sent.clear();
        dropQueue();
        Manager::getInstance()->setGold(900);
        Manager::getInstance()->setGem(30);
    }
    void TearDown() override {
        PvPPopup::destroyInstance();
        PvPStart::destroyInstance();
        screen = nullptr;
        PlayPopups::install(nullptr);
        ScreenTest::TearDown();
        std::remove("arena-results.json");
    }
    std::vector<int> sentIds() {
        std::vector<int> ids;
        for (auto& s : sent) ids.push_back(s.first);
        sent.clear();
        return ids;
    }
    std::string hint() { return screen->getHint() && screen->getHint()->isShowingText() ? screen->getHint()->getText() : ""; }
    void clearHint() {
        if (screen->getHint()) screen->getHint()->setVisible(false);
    }
    // Arena open, FIGHT with no bet, and its reply: the search is on.
    void search() {
        reply(42, kArena);
        PvPPopup::getInstance()->fight();
        ASSERT_EQ(sentIds(), std::vector<int>{45});
        reply(45, kQueued);
        ASSERT_EQ(PvPStart::getInstance()->getPhase(), PvPStart::SEARCHING);
    }
    // Until the arena battle has loaded (or the limit).
    void untilBattle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!screen->isBattleReady() && screen->getLoadError().empty() && std::chrono::steady_clock::now() < end) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        ASSERT_TRUE(screen->isBattleReady()) << screen->getLoadError();
    }

    engine::RefPtr<PlayScreen> screen;
    std::vector<std::pair<int, std::string>> sent;
};

TEST(ArenaNames, AnEmptyNameShowsTheUid) {
    EXPECT_EQ(formatName("", 42), "PLAYER000042");
    EXPECT_EQ(formatName("Ann", 42), "Ann");
    EXPECT_EQ(PvPResult::changeText(12), "+ 12");
    EXPECT_EQ(PvPResult::changeText(0), "- 0");
    EXPECT_EQ(PvPResult::changeText(-5), "- 5");
}

TEST_F(Arena, TheArenaButtonAsksForTheArenaWhoseReplyFillsThePopup) {
    frames(30);  // clicks closer than a quarter of a second to the last are dropped
    screen->getWorld()->getArenaButton()->onClick();
    frames(30);
    EXPECT_EQ(sentIds(), std::vector<int>{42});  // once
    EXPECT_TRUE(LoadingLayer::getInstance()->isShowing());
    reply(42, kArena);
    PvPPopup* p = PvPPopup::getInstance();
    ASSERT_TRUE(p->isShowing());
    EXPECT_EQ(p->getTab(), PvPPopup::BATTLE);
    EXPECT_EQ(p->getTaxText(), "10%");
    EXPECT_EQ(p->getPriceText(), "100");
    EXPECT_EQ(p->getPlayerName(), "PLAYER000007");
    // A bet amount the server cannot mean is not offered.
    EXPECT_EQ((std::vector<int>{p->getBetAmount(0), p->getBetAmount(1), p->getBetAmount(2)}), (std::vector<int>{10, 20, 0}));
    EXPECT_FALSE(p->getBetBox(2)->isEnable());
    p->showLayer(PvPPopup::TOP);
    EXPECT_TRUE(p->getLayer(PvPPopup::TOP)->isVisible());
    EXPECT_FALSE(p->getLayer(PvPPopup::BATTLE)->isVisible());
    EXPECT_TRUE(p->getTabBox(PvPPopup::TOP)->isSelected());
    EXPECT_FALSE(p->getTabBox(PvPPopup::BATTLE)->isSelected());
    frames(2);
    auto* row = dynamic_cast<PvPItem*>(p->getRankGrid()->getItem(1, nullptr));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getNameText(), "PLAYER000007");
    EXPECT_TRUE(row->isHighlighted());
    auto* first = dynamic_cast<PvPItem*>(p->getRankGrid()->getItem(0, nullptr));
    EXPECT_EQ(first->getEloText(), entry::formatMoney(1210, 7));
    EXPECT_FALSE(first->isHighlighted());
}

TEST_F(Arena, BetsAreOneOrNoneAndFightIsCheckedAndSentOnce) {
    reply(42, kArena);
    PvPPopup* p = PvPPopup::getInstance();
    struct Step {
        int tap;
        int bet;
    };
    for (Step s : {Step{1, 20}, Step{0, 10}, Step{0, 0}, Step{2, 0}, Step{1, 20}}) {
        p->toggleBet(s.tap);
        EXPECT_EQ(p->getBet(), s.bet) << "after a tap on " << s.tap;
    }
    struct Case {
        long long gold, gem;
        int bet;           // the bet chosen before FIGHT (its index), -1 none
        const char* question;  // the shop's question, "" when 45 goes out
        const char* body;
    } cases[] = {
        {99, 100, -1, "You don't have enough Gold, do you want to buy more?", nullptr},
        {100, 19, 1, "You don't have enough Gem, do you want to buy more?", nullptr},
        {100, 0, -1, "", R"({"bet":0})"},
        {100, 20, 1, "", R"({"bet":20})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gold) + " gold, " + std::to_string(c.gem) + " gems");
        clearHint();
        Manager::getInstance()->setGold(c.gold);
        Manager::getInstance()->setGem(c.gem);
        for (int i = 0; i < 3; ++i)
            if (p->getBetBox(i)->isSelected()) p->toggleBet(i);
        if (c.bet >= 0) p->toggleBet(c.bet);
        p->fight();
        p->fight();  // a second tap while the first is out
        ConfirmPopup* asked = nullptr;
        for (SmPopup* shown : screen->getPopups())
            if (auto* q = dynamic_cast<ConfirmPopup*>(shown); q && q->isShowing()) asked = q;
        EXPECT_EQ(asked ? asked->getContentText() : "", c.question);
        if (!c.body) {
            EXPECT_TRUE(sent.empty());
            for (SmPopup* shown : screen->getPopups())
                if (dynamic_cast<ConfirmPopup*>(shown)) shown->hide();
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].first, 45);
        EXPECT_EQ(sent[0].second, c.body);
        sent.clear();
        // Refused: the popup stays, the balances are the server's.
        reply(45, R"({"ec":409,"msg":"already in the arena","gem":5})");
        EXPECT_FALSE(p->isPending());
        EXPECT_TRUE(p->isShowing());
        EXPECT_EQ(Manager::getInstance()->getGem(), 5);
        EXPECT_EQ(Manager::getInstance()->getGold(), c.gold);
        EXPECT_EQ(hint(), "already in the arena");
    }
    // Accepted: the search starts; a reply without gold leaves the gold.
    Manager::getInstance()->setGold(500);
    p->fight();
    reply(45, R"({"name":"Me","uid":7,"avatar":"","elo":990,"gem":11})");
    EXPECT_FALSE(p->isShowing());
    EXPECT_EQ(Manager::getInstance()->getGold(), 500);
    EXPECT_EQ(Manager::getInstance()->getGem(), 11);
    PvPStart* start = PvPStart::getInstance();
    ASSERT_TRUE(start->isShowing());
    EXPECT_EQ(start->getPlayerCard()->getNameText(), "Me");
    EXPECT_EQ(start->getPlayerCard()->getEloText(), "Elo: 990");
    EXPECT_TRUE(start->getOpponentCard()->isEmpty());
    EXPECT_TRUE(start->getCancelButton()->isVisible());
}

TEST_F(Arena, TheOpponentIsTheOtherPlayerAndTheArenaBattleStartsThreeSecondsLater) {
    search();
    reply(43, found("g1", 3, kMe));  // the player is player2: the opponent is player1
    PvPStart* start = PvPStart::getInstance();
    EXPECT_EQ(start->getPhase(), PvPStart::FOUND);
    EXPECT_EQ(start->getOpponentCard()->getNameText(), "Bo");
    EXPECT_EQ(start->getOpponentCard()->getStarText(), "4");
    EXPECT_FALSE(start->getCancelButton()->isVisible());
    EXPECT_EQ(screen->getGameId(), "g1");
    EXPECT_EQ(screen->getEnemy()->getNameText(), "Bo");
    EXPECT_EQ(screen->getEnemy()->getEloText(), entry::formatMoney(1005, 7));
    frames(170);
    EXPECT_FALSE(screen->getOnline());
    frames(15);
    ASSERT_TRUE(screen->getOnline());
    EXPECT_FALSE(start->inMatchmaking());
    EXPECT_EQ(screen->getDifficulty(), 3);
    EXPECT_FLOAT_EQ(screen->getHPScale(), 1.0f);
    // It loads behind the loading layer like every level, and plays once loaded.
    EXPECT_TRUE(LoadingLayer::getInstance()->isShowing());
    untilBattle();
    EXPECT_FALSE(LoadingLayer::getInstance()->isShowing());
    const int frame = int(screen->getGameMap()->getFrame());
    frames(30);
    EXPECT_GT(int(screen->getGameMap()->getFrame()), frame);
    EXPECT_TRUE(screen->getEnemy()->isVisible());
    EXPECT_FALSE(screen->getPauseButton()->isVisible());

    // The battle ends: its report carries the match; the outcome stops nothing more and shows.
    screen->requestStop(true, 120, nullptr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 46);
    EXPECT_NE(sent[0].second.find(R"("gameId":"g1")"), std::string::npos) << sent[0].second;
    sent.clear();
    reply(44, R"({"gameId":"g1","isWin":1,"gem":48,"addGem":18,"elo":1006,"addElo":16})");
    EXPECT_EQ(Manager::getInstance()->getGem(), 48);
    auto* result = dynamic_cast<PvPResult*>(screen->getPopups().empty() ? nullptr : screen->getPopups().back());
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->isWin());
    EXPECT_EQ(result->getEloText(), entry::formatMoney(990, 7));
    EXPECT_EQ(result->getChangeText(), "+ 16");
    EXPECT_EQ(result->getChangeColour(), 0x00FF32);
    EXPECT_EQ(result->getGemText(), "18");
    // The same outcome again, or a refused late report, changes nothing.
    reply(44, R"({"gameId":"g1","isWin":0,"gem":1,"addGem":0,"elo":1,"addElo":-5})");
    reply(46, R"({"ec":409,"msg":"match already decided"})");
    EXPECT_EQ(Manager::getInstance()->getGem(), 48);
    EXPECT_EQ(screen->getPopups().back(), result);
    result->pressContinue();
    result->pressContinue();
    EXPECT_TRUE(screen->isWorldShowing());
    EXPECT_EQ(screen->getGameId(), "");
    std::vector<int> ids = sentIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 42), 1);
}

TEST_F(Arena, PushesForNoMatchOfThePlayersChangeNothing) {
    // Not searching: an opponent push opens nothing.
    reply(43, found("g0", 3, kMe));
    EXPECT_FALSE(PvPStart::getInstance()->isShowing());
    EXPECT_EQ(screen->getGameId(), "");
    // Searching: a match that does not name the player, or names none, is not taken.
    search();
    reply(43, found("g2", 3, 4));
    reply(43, R"({"player1":{"uid":7},"player2":{"uid":3}})");
    EXPECT_EQ(PvPStart::getInstance()->getPhase(), PvPStart::SEARCHING);
    // An outcome before any match, and one for another match once in it.
    reply(44, R"({"isWin":1,"gem":999})");
    reply(43, found("g3", kMe, 3));
    reply(44, R"({"gameId":"other","isWin":1,"gem":999})");
    EXPECT_EQ(Manager::getInstance()->getGem(), 30);
    EXPECT_EQ(PvPStart::getInstance()->getPhase(), PvPStart::FOUND);

    // An offline battle: an outcome nobody asked for does not stop it.
    PvPStart::getInstance()->close();
    screen->showWorld();
    ASSERT_TRUE(screen->openMap(0, 1));
    untilBattle();
    reply(44, R"({"isWin":1,"gem":999})");
    EXPECT_FALSE(screen->getGameMap()->isFinished());
    EXPECT_EQ(Manager::getInstance()->getGem(), 30);
}

TEST_F(Arena, AMatchTheServerVoidsOrThatNeverEndsLeavesNothingWaiting) {
    // Voided in the start popup: the entry is back, nothing starts.
    search();
    reply(43, found("g4", 3, kMe));
    reply(44, R"({"ec":409,"msg":"The other player left before the battle: your entry is given back.","gameId":"g4","gold":1000,"gem":40})");
    EXPECT_FALSE(PvPStart::getInstance()->inMatchmaking());
    EXPECT_EQ(Manager::getInstance()->getGold(), 1000);
    EXPECT_EQ(Manager::getInstance()->getGem(), 40);
    EXPECT_EQ(hint(), "The other player left before the battle: your entry is given back.");
    frames(200);
    EXPECT_FALSE(screen->getOnline());

    // No opponent within the search's time: the search ends and the arena is asked for again.
    clearHint();
    search();
    frames(int(PvPStart::kSearchTimeout * 60) + 5);
    EXPECT_FALSE(PvPStart::getInstance()->inMatchmaking());
    frames(65);
    EXPECT_EQ(sentIds(), std::vector<int>{42});
    // CANCEL does the same at once; a second tap goes nowhere.
    reply(42, kArena);
    PvPPopup::getInstance()->fight();
    reply(45, kQueued);
    sent.clear();
    PvPStart::getInstance()->cancel();
    PvPStart::getInstance()->cancel();
    EXPECT_FALSE(PvPStart::getInstance()->isShowing());
    frames(65);
    EXPECT_EQ(sentIds(), std::vector<int>{42});

    // The battle's report gets no outcome: the match counts as left.
    reply(42, kArena);
    PvPPopup::getInstance()->fight();
    reply(45, kQueued);
    reply(43, found("g5", kMe, 3));
    frames(185);
    untilBattle();
    screen->getGameMap()->forceStop();
    frames(300);
    std::vector<int> ids = sentIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 46), 1);
    frames(int((PlayScreen::kArenaOutcomeTimeout - 6) * 60));
    EXPECT_FALSE(screen->isWorldShowing());
    frames(120);
    EXPECT_TRUE(screen->isWorldShowing());
    EXPECT_EQ(hint(), PlayScreen::kLeftMatchText);
}

}  // namespace
