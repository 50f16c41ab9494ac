// A hostile or broken server: replies of the wrong shape, out-of-range numbers and pushes
// nobody asked for, delivered as the manager delivers them. None may crash the game, hang a
// battle or cost the player anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <chrono>
#include <functional>
#include <thread>

#include "battle/map/AutoDefence.h"
#include "battle/map/GameMap.h"
#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/SmAudioManager.h"
#include "screens/PlayScreen.h"
#include "tests/screens/ScreenFixture.h"

namespace {

// The first building in catalogue order that has at least one upgrade step, so that the lowest
// level (0) and the highest (its step count) are different numbers to test against. Null when the
// catalogue holds no such building, which is also the case before it is loaded.
Info* researchedBuilding() {
    for (Info* info : UnitCatalogue::getInfos())
        if (info->getGroup() == Info::kBuilding && info->getStepCount() > 0) return info;
    return nullptr;
}

// Starts each test from a known login: 1000 gold, 100 gems and three levels at 3. The catalogue
// has to be loaded first, because the research and hero replies name entries in it. The final
// dropQueue() discards what the login queued, so the frames run afterwards handle just the reply
// under test.
struct HostileReplies : ScreenTest {
    Manager* economy = nullptr;
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(UnitCatalogue::loadFile("config.dat"));
        run(new ProbeScreen());
        economy = Manager::getInstance();
        reply(998, R"({"ec":0,"session":"s1","uid":12,"gold":1000,"gem":100,"levelArray":[3,3,3]})");
        dropQueue();
    }
};

// One bad reply and what must hold after it. `json` is a borrowed pointer, so any string built at
// run time has to outlive the table. An empty `check` means that the common expectations are
// enough.
struct Hostile {
    const char* what;
    int code;
    const char* json;
    std::function<void(Manager*)> check;  // besides: balances and progress as they were
};

TEST_F(HostileReplies, RepliesOfTheWrongShapeOrRangeChangeNothingTheyShouldNot) {
    Info* building = researchedBuilding();
    ASSERT_NE(building, nullptr);
    const std::string name = building->getName();
    const int steps = building->getStepCount();
    // Puts `level` into the reply as raw JSON, so the caller decides its type: 2147483648 arrives
    // as a number, while a text has to bring its own quotes.
    auto research = [&](const char* level) {
        return std::string(R"({"ec":0,"upgradeName":")") + name + R"(","objects":{")" + name + R"(":{"level":)" + level + "}}}";
    };
    // The two numbers lie one step outside the range of a 32-bit int. Cut to 32 bits, -2147483649
    // becomes 2147483647 and 2147483648 becomes -2147483648, so a level narrowed before it is
    // clamped would end at the opposite limit. The strings are named because the table keeps
    // pointers into them.
    const std::string low = research("-2147483649"), high = research("2147483648"), text = research("\"x\"");
    // The returned check runs after this call has ended, so it copies `expected` and the building
    // pointer; a reference to the parameter would dangle.
    auto levelWithin = [&](int expected) {
        return [=](Manager*) {
            EXPECT_EQ(building->getUpgradeLevel(), expected);
            EXPECT_GE(building->getMaxLevel(), 1);
        };
    };
    // The rows run in order on one manager and one catalogue. The text row therefore expects level
    // 0 even though the row before it expected the highest level.
    const std::vector<Hostile> table = {
        {"a link reply that is a text", 998, R"("x")", nullptr},
        {"a link reply that is a list", 998, "[1,2]", nullptr},
        {"a link reply without a session", 998, R"({"ec":0,"uid":16,"levelArray":[]})", nullptr},
        {"a gold purchase without balances", 6, R"({"ec":0,"addGold":5})", nullptr},
        {"a gold purchase that is a list", 6, "[1]", nullptr},
        {"a number where the reply belongs", 27, "42", nullptr},
        {"research below every level", 22, low.c_str(), levelWithin(0)},
        {"research above every level", 22, high.c_str(), levelWithin(steps)},
        {"research level as a text", 22, text.c_str(), levelWithin(0)},
        {"hero values that are not numbers", 34, R"({"ec":0,"hero":{"Knight":"x"},"heroCard":{"Knight":[1]}})",
         [](Manager*) {
             Info* knight = UnitCatalogue::getHeroInfo("Knight");
             ASSERT_NE(knight, nullptr);
             EXPECT_GE(knight->getUpgradeLevel(), 0);
             EXPECT_LE(knight->getUpgradeLevel(), knight->getStepCount());
         }},
    };
    for (const Hostile& c : table) {
        SCOPED_TRACE(c.what);
        // Taken anew for each row, because the closing login of the previous row replaced the
        // profile. It is compared by address: even a profile with equal contents would count as a
        // change.
        Obj* before = economy->getData();
        reply(c.code, c.json);
        frames(2);
        // The same literals fit all rows, since the login that closes a row states these balances
        // again. A purchase that says "addGold":5 without a total must leave 1000, not 1005.
        EXPECT_EQ(economy->getGold(), 1000);
        EXPECT_EQ(economy->getGem(), 100);
        EXPECT_EQ(economy->getStar(3), 3);
        EXPECT_EQ(economy->getData(), before) << "the profile is the last one that had a session";
        if (c.check) c.check(economy);
        // The next profile replaces the kept one: a kept pointer to a dead reply crashed here.
        reply(998, R"({"ec":0,"session":"s2","uid":12,"gold":1000,"gem":100,"levelArray":[3,3,3]})");
        ASSERT_NE(economy->getData(), nullptr);
        EXPECT_EQ(economy->getData()->getString("session", ""), "s2");
        dropQueue();
    }
}

// Battles with replies the player did not ask for arriving in the middle.
struct HostileDuringBattle : ScreenTest {
    // SetUp takes a reference with retain(), and TearDown gives it back.
    PlayScreen* screen = nullptr;
    std::vector<int> sentIds;
    // Stored settings and energy are put in place before the screen exists. The sender merely
    // records request ids, so no server answers and any reply in a battle comes from deliver().
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(UnitCatalogue::loadFile("config.dat"));
        SmAudioManager::getInstance()->setSoundExt(".ogg");
        GameMap::setSoundLoadingFloor(0);
        engine::FileUtils::getInstance()->setPopupNotify(false);
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
        Manager::getInstance()->setEnergy(Manager::kEnergyMax);
        screen = PlayScreen::create("hostile-results.json");
        screen->retain();
        screen->setSender([this](int id, Obj*) { sentIds.push_back(id); });
        auto* scene = engine::Scene::create();
        scene->addChild(screen);
        gm->setScreen(screen);
        director->runWithScene(scene);
        frames(2);
    }
    // adopt() takes over the reference from SetUp without adding one. `drop` is destroyed when
    // this function returns, so the screen stays alive through the base teardown.
    void TearDown() override {
        engine::RefPtr<PlayScreen> drop = engine::RefPtr<PlayScreen>::adopt(screen);
        ScreenTest::TearDown();
    }
    void startBattle() {
        ASSERT_TRUE(screen->openMap(0, 1));
        // The level loads on worker threads.
        for (int i = 0; i < 20000 && !screen->isBattleReady() && screen->getLoadError().empty(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        ASSERT_TRUE(screen->isBattleReady()) << screen->getLoadError();
    }
    // Plays on with the scripted defence; true when the battle ended within `seconds` of game time.
    bool playOut(engine::RefPtr<GameMap> map, double seconds = 600) {
        screen->setSpeedUp(true);
        for (int i = 0; i < seconds * 60 && !map->isFinished(); ++i) {
            // Another map, or none, means something took the battle off the screen before it was
            // decided.
            if (screen->getGameMap() != map.get()) return false;
            for (const BattleCommand& c : autodefence::next(map.get())) autodefence::execute(map.get(), c);
            frames(1);
        }
        if (!map->isFinished()) return false;
        // The result goes out once the end has played.
        for (int i = 0; i < 600 && !resultSent(); ++i) frames(1);
        return true;
    }
    bool resultSent() const {
        return std::count(sentIds.begin(), sentIds.end(), PlayScreen::kResultRequest) != 0;
    }
    // Goes through the manager's queue instead of calling the screen, and runs up to 60 frames
    // until the queue is empty. One more frame lets the effects of the reply show.
    void deliver(int code, const std::string& json) {
        gm->delay(0);
        Obj* o = new Obj();
        ASSERT_TRUE(o->loadFrom(json.data(), int(json.size())));
        gm->pushEvent(code, o);
        for (int i = 0; i < 60 && gm->eventCount() > 0; ++i) frames(1);
        frames(1);
    }
};

TEST_F(HostileDuringBattle, AnArenaOutcomeForAMatchThePlayerIsNotInIsIgnored) {
    startBattle();
    // Read after the battle has started, so a cost taken at the start cannot be mistaken for one
    // caused by the push.
    const int energy = Manager::getInstance()->getEnergy();
    engine::RefPtr<GameMap> map(screen->getGameMap());
    deliver(PlayScreen::kArenaOutcomePush, R"({"ec":0,"isWin":1,"gem":999,"addGem":5,"elo":1,"addElo":1})");
    EXPECT_FALSE(map->isFinished()) << "a normal level is not the arena's to stop";
    EXPECT_EQ(screen->getGameMap(), map.get());
    EXPECT_EQ(Manager::getInstance()->getEnergy(), energy);
    EXPECT_TRUE(playOut(map));
    EXPECT_TRUE(resultSent());
}

TEST_F(HostileDuringBattle, ABattleEndsWhateverHeroValuesArriveMidBattle) {
    const char* replies[][2] = {
        {"34", R"({"ec":0,"hero":{"Knight":"x"},"heroCard":{"Knight":"y"},"gold":"a"})"},
        {"27", R"({"ec":0,"hero":"x","heroCard":[1],"gold":1,"gem":1})"},
        {"8", R"({"ec":0,"hero":{"Knight":{"a":1}},"heroCard":{"Knight":null},"sandbox":1})"},
    };
    for (auto& r : replies) {
        SCOPED_TRACE(r[1]);
        // An id left from the previous round would satisfy resultSent() at once, and playOut()
        // would not wait for this round's result.
        sentIds.clear();
        startBattle();
        engine::RefPtr<GameMap> map(screen->getGameMap());
        Info* knight = UnitCatalogue::getHeroInfo("Knight");
        ASSERT_NE(knight, nullptr);
        const float c = map->cellSize();
        bool deployed = false;
        // Tries cell centres from column 1, row 1 until the map accepts the hero, so that a hero
        // can be in play when the reply arrives. With a cell size of 40, cell (1,1) gives the
        // point (60,60).
        for (int y = 1; y < map->getHeight() && !deployed; ++y)
            for (int x = 1; x < map->getWidth() && !deployed; ++x)
                deployed = map->deployHero(knight, engine::Vec2((x + 0.5f) * c, (y + 0.5f) * c));
        deliver(std::atoi(r[0]), r[1]);
        EXPECT_TRUE(playOut(map)) << "the battle was never decided";
        EXPECT_TRUE(resultSent());
        // Leaves the finished battle so that the next round opens the level from the world map
        // again.
        screen->showWorld();
        frames(2);
    }
}

}  // namespace
