/*
 * Drives the energy, gold, gem, star and profile rules of the Manager singleton against a small
 * catalogue parsed from an inline config. The fixture feeds both clocks from one millisecond value
 * it owns and records the delay of each notification, so time moves just when a test changes
 * nowMs. The catalogue is loaded before the Manager is created, and events raised up to then are
 * dropped, so a test sees its own events alone. Event codes are read from GameManager's queue,
 * which takeEvents also empties.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <vector>

#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EventCodes.h"
#include "net/GameManager.h"
#include "platform/engine/io/UserDefault.h"
#include "tests/units/UnitFixture.h"

namespace {

// Goblin's hp is exactly INT_MAX and its speed lies far beyond FLT_MAX; the saturation test reads
// both. The first "heroUpgrade" entry gives the 2 cards that an unresearched Knight needs.
const char* kConfig = R"({
 "heroUpgrade": [{"card": 2}, {"card": 4}],
 "objects": [
  {"type": "tower", "name": "Archer Tower", "baseUpgrade": [{"level": 3}, {"level": 4}]},
  {"type": "home", "name": "Town Center"},
  {"type": "monster", "name": "Goblin", "hp": 2147483647, "speed": 1e300},
  {"type": "hero", "name": "Knight"},
  {"type": "hero", "name": "Mage"},
  {"type": "hero", "name": "Rogue"}
 ],
 "skill": [{"name": "Meteor"}, {"name": "Frostbite"}]
})";

// In milliseconds, too large for 32 bits, and a whole number of seconds, so the division for
// Info's clock drops nothing at the start.
constexpr int64_t kStart = 1'700'000'000'000;

class Economy : public ::testing::Test {
protected:
    void SetUp() override {
        // Manager counts in milliseconds and Info in seconds; deriving both from nowMs keeps them
        // in step.
        Manager::setClock([this] { return nowMs; });
        Info::setClock([this] { return nowMs / 1000; });
        Info::setNotifier([this](const std::string&, int64_t delay, int, int) { delays.push_back(delay); });
        // One skeleton key per object and skill of kConfig: the name in lower case without spaces.
        // A new entry in kConfig needs its key here too.
        unitfixture::installSkeletons({"archertower", "towncenter", "goblin", "knight", "mage", "rogue", "meteor", "frostbite"});
        Obj* config = unitfixture::parse(kConfig);
        UnitCatalogue::loadConfig(config);
        config->release();
        // A Manager reads the stored energy when it is created, so leftovers of an earlier test
        // have to go before getInstance.
        engine::UserDefault::getInstance()->deleteValueForKey("energy");
        engine::UserDefault::getInstance()->deleteValueForKey("energyTime");
        m = Manager::getInstance();
        takeEvents();
    }
    void TearDown() override {
        Manager::destroyInstance();
        UnitCatalogue::clear();
        // The installed lambdas hold this fixture's address, so they must not outlast it.
        Manager::setClock(nullptr);
        Info::setClock(nullptr);
        Info::setNotifier(nullptr);
        SuperManager::destroyInstance();
    }
    // Returns the codes in queue order and empties the queue, so the next call reports just what
    // happened in between.
    std::vector<int> takeEvents() {
        GameManager* g = GameManager::getInstance();
        std::vector<int> codes;
        for (SmEvent* e : g->events) codes.push_back(e->getCode());
        g->clearEvents();
        return codes;
    }
    // The caller owns the result and must release it. EXPECT is used because ASSERT cannot return
    // from a function with a result; after a failed parse the null still reaches the caller.
    Obj* profile(const char* json) {
        Obj* p = unitfixture::parse(json);
        EXPECT_NE(p, nullptr);
        return p;
    }
    int64_t nowMs = kStart;
    std::vector<int64_t> delays;
    Manager* m = nullptr;
};

TEST_F(Economy, EnergyRegeneratesOnePointEveryFiveMinutesUpToTheCap) {
    struct Row {
        int energy;
        int64_t elapsed;
        int expectEnergy;
        int64_t expectTimeAdvance;
    } rows[] = {
        {10, 299999, 10, 0},
        {10, 300000, 11, 300000},
        {10, 17 * 60000, 13, 900000},  // two leftover minutes keep counting
        {48, 3600000, 50, 3600000},    // the timer runs on while full
        {50, 300000, 50, 300000},
        {10, -5000, 10, -5000},        // the clock went back: count from now
    };
    // Whole ticks of 300000 ms count. 17 minutes hold three, so 10 becomes 13 and the time moves
    // by 900000, leaving 120000 for the next tick. From 48, an hour's twelve ticks would give 60;
    // the energy stops at 50 but the time moves the full hour.
    for (const Row& r : rows) {
        // The fields are written directly, past setEnergy, so the setup queues no event and the
        // check after the loop speaks for regeneration alone.
        m->energy = r.energy;
        m->energyTime = kStart;
        nowMs = kStart + r.elapsed;
        EXPECT_EQ(m->getEnergy(), r.expectEnergy) << r.elapsed;
        EXPECT_EQ(m->getEnergyTime(), kStart + r.expectTimeAdvance) << r.elapsed;
    }
    EXPECT_TRUE(takeEvents().empty());  // regeneration is not announced
}

TEST_F(Economy, EnergySurvivesARestartAndNeverGoesNegative) {
    EXPECT_EQ(m->getEnergy(), 50);  // defaults: full, counting from now
    EXPECT_EQ(m->getEnergyTime(), kStart);
    EXPECT_TRUE(m->useEnergy(5));
    nowMs += 4 * 60000;
    EXPECT_EQ(m->getEnergy(), 45);
    nowMs += 60000;  // five minutes after the last tick, not after spending
    EXPECT_EQ(m->getEnergy(), 46);

    Manager::destroyInstance();
    // Two more ticks after the one that gave 46, so 48: the new Manager has to pick up both the
    // stored energy and the stored tick time.
    nowMs += 10 * 60000;
    m = Manager::getInstance();
    EXPECT_EQ(m->getEnergy(), 48);

    // A stored value above the cap is cut to 50 on loading.
    engine::UserDefault::getInstance()->setIntegerForKey("energy", 9999);
    Manager::destroyInstance();
    m = Manager::getInstance();
    EXPECT_EQ(m->getEnergy(), 50);

    // Neither value fits into an int64_t; loading must notice that before converting and start
    // counting from now.
    for (double damaged : {1e300, -1e300}) {
        engine::UserDefault::getInstance()->setDoubleForKey("energyTime", damaged);
        Manager::destroyInstance();
        m = Manager::getInstance();
        EXPECT_EQ(m->getEnergyTime(), nowMs) << damaged;
    }

    m->setEnergy(60);
    EXPECT_EQ(m->getEnergy(), 50);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("energy", 0), 50);
    m->setEnergy(3);
    // One event for the successful useEnergy(5) and one for each setEnergy call; the restarts and
    // regenerated points add none.
    EXPECT_EQ(takeEvents(), (std::vector<int>{EventCode::kEnergyChanged, EventCode::kEnergyChanged,
                                              EventCode::kEnergyChanged}));
    EXPECT_FALSE(m->useEnergy(4));
    EXPECT_EQ(m->getEnergy(), 3);
    EXPECT_TRUE(takeEvents().empty());
    // With no prompt installed the answer is just false; with one, the text is also handed to it.
    EXPECT_FALSE(enoughEnergy(4, "more?"));
    std::string asked;
    setEnergyPrompt([&](const std::string& t) { asked = t; });
    EXPECT_FALSE(enoughEnergy(4, "more?"));
    EXPECT_EQ(asked, "more?");
    EXPECT_TRUE(enoughEnergy(3, "x"));
    EXPECT_TRUE(m->useEnergy(3));
    EXPECT_EQ(m->getEnergy(), 0);
    // The prompt refers to the local string asked, so it is removed before that goes out of scope.
    setEnergyPrompt(nullptr);
}

TEST_F(Economy, GoldAndGemsAre64BitAndIgnoreNegativeOrUnchangedValues) {
    // Above the 32-bit range, so a narrowing anywhere on the way would change the value.
    const int64_t big = 5'000'000'000LL;
    m->setGold(big);
    m->setGold(big);
    m->setGold(-1);
    m->setGem(big + 1);
    m->setGem(-7);
    EXPECT_EQ(m->getGold(), big);
    EXPECT_EQ(m->getGem(), big + 1);
    EXPECT_EQ(takeEvents(), (std::vector<int>{EventCode::kGoldChanged, EventCode::kGemsChanged}));
}

TEST_F(Economy, StarsKeepTheBestResult) {
    m->onUpdateLevel(3, 3);
    m->onUpdateLevel(3, 2);
    EXPECT_EQ(m->getStar(3), 3);
    m->onUpdateLevel(3, 3);
    // Three updates queue two events, and the result of 2 does not replace the 3.
    EXPECT_EQ(takeEvents(), (std::vector<int>{EventCode::kStarsChanged, EventCode::kStarsChanged}));
    EXPECT_EQ(m->getStar(7), 0);
}

TEST_F(Economy, ProfileWritesOwnershipResearchAndTotals) {
    Obj* p = profile(R"({"avatar": "a7", "gold": 5000000000, "gem": 10, "heroSlot": 2, "levelArray": [3, 2],
      "hero": {"Knight": 2, "Mage": 1, "Rogue": 1, "Ghost": 3},
      "heroCard": {"Knight": 0, "Mage": 0, "Rogue": 1},
      "skill": {"Meteor": 5, "Unknown": 2},
      "objects": {"Archer Tower": {"level": 1, "completeTime": 60}, "Nowhere": {"level": 2}}})");
    m->setData(p);
    struct Row {
        const char* hero;
        bool bought;
        int remain, research;
    } rows[] = {{"Knight", true, 0, 1}, {"Mage", false, 0, 0}, {"Rogue", true, 1, 0}};
    // Research is the profile's hero level minus one: Knight's 2 gives 1. A hero counts as bought
    // with a level above 1 or with a card, so Mage with level 1 and no card is not. Names missing
    // from the catalogue, such as Ghost, must do no harm.
    for (const Row& r : rows) {
        Info* h = UnitCatalogue::getHeroInfo(r.hero);
        EXPECT_EQ(h->isBought(), r.bought) << r.hero;
        EXPECT_EQ(h->getRemain(), r.remain) << r.hero;
        EXPECT_EQ(h->upgradeLevel, r.research) << r.hero;
    }
    EXPECT_EQ(UnitCatalogue::getSkill("Meteor")->getRemain(), 5);
    EXPECT_EQ(UnitCatalogue::getSkill("Frostbite")->getRemain(), 0);
    Info* archer = UnitCatalogue::getInfo("Archer Tower");
    EXPECT_EQ(archer->upgradeLevel, 1);
    EXPECT_EQ(archer->getMaxLevel(), 3);
    EXPECT_TRUE(archer->isUpgrading());
    // The completeTime of 60 seconds becomes a delay of 60000 ms.
    EXPECT_EQ(delays, (std::vector<int64_t>{60000}));
    EXPECT_EQ(m->getGold(), 5'000'000'000LL);
    EXPECT_EQ(m->getGem(), 10);
    EXPECT_EQ(m->getHeroSlot(), 2);
    // Two finished levels make level 3 the current one, and their stars add up to 3 + 2 = 5;
    // levels past the array add nothing.
    EXPECT_EQ(m->getLevel(), 3);
    EXPECT_EQ(m->getStar(1), 3);
    EXPECT_EQ(starCount(5), 5);
    EXPECT_EQ(m->getData(), p);
    EXPECT_EQ(GameManager::getInstance()->getString("avatar", ""), "a7");
    EXPECT_EQ(GameManager::getInstance()->getDailyReward(), p);
    EXPECT_TRUE(takeEvents().empty());  // the login handler announces the totals

    // The same profile again must survive its own release.
    p->release();
    // The Manager now holds the last reference, so dropping the old profile before keeping the new
    // one would free the very object being read.
    m->setData(m->getData());
    EXPECT_EQ(m->getGold(), 5'000'000'000LL);

    // Without "hero" the heroes stay as they were; skills reset to what the profile says.
    Obj* q = profile(R"({"skill": {}, "gold": -5, "levelArray": []})");
    m->setData(q);
    q->release();
    EXPECT_TRUE(UnitCatalogue::getHeroInfo("Knight")->isBought());
    EXPECT_EQ(UnitCatalogue::getSkill("Meteor")->getRemain(), 0);
    EXPECT_EQ(m->getGold(), 5'000'000'000LL);  // a negative total is ignored
    EXPECT_EQ(m->getLevel(), 1);

    // A level of 0 from the server is read as level 1.
    Obj* zero = profile(R"({"hero": {"Knight": 0}, "heroCard": {"Knight": 1}})");
    // A "hero" map that is present replaces ownership as a whole: Rogue, not listed here, is no
    // longer bought.
    m->setHeroBought(zero->at("hero"), zero->at("heroCard"));
    zero->release();
    EXPECT_EQ(UnitCatalogue::getHeroInfo("Knight")->upgradeLevel, 0);
    EXPECT_EQ(UnitCatalogue::getHeroInfo("Knight")->getNeed(), 2);
    EXPECT_TRUE(UnitCatalogue::getHeroInfo("Knight")->isBought());
    EXPECT_FALSE(UnitCatalogue::getHeroInfo("Rogue")->isBought());
}

// Numbers from the server or the content that used to overflow a conversion or a sum.
TEST_F(Economy, OutOfRangeNumbersSaturate) {
    // The first star count exceeds an int by itself, and adding 1 to the clamped value must not
    // wrap. Knight's level is INT_MIN, where subtracting one would overflow.
    Obj* p = profile(R"({"levelArray": [4444444442, 1], "hero": {"Knight": -2147483648, "Mage": -1e300},
      "objects": {"Archer Tower": {"level": 1, "completeTime": 9223372036854775807}}})");
    m->setData(p);
    p->release();
    EXPECT_EQ(starCount(2), INT_MAX);
    EXPECT_EQ(UnitCatalogue::getHeroInfo("Knight")->upgradeLevel, 0);
    EXPECT_EQ(UnitCatalogue::getHeroInfo("Mage")->upgradeLevel, 0);
    Info* archer = UnitCatalogue::getInfo("Archer Tower");
    EXPECT_TRUE(archer->isUpgrading());
    // Adding the clock to such a time, or turning it into milliseconds, would overflow. The bound
    // is half the int64_t range, since the exact remainder depends on the clock.
    EXPECT_GT(archer->getRemainTime(), int64_t(1) << 62);
    EXPECT_EQ(delays, (std::vector<int64_t>{INT64_MAX}));
    archer->setRemainTime(INT64_MIN);
    EXPECT_LT(archer->getRemainTime(), -(int64_t(1) << 62));

    Info* goblin = UnitCatalogue::getInfo("Goblin");
    EXPECT_EQ(goblin->getInt("hp", 0, 1), INT_MAX);
    EXPECT_EQ(goblin->getInt("hp", 0), INT_MAX);
    EXPECT_EQ(goblin->getFloat("speed", 0, 1), FLT_MAX);
}

TEST_F(Economy, ClearUpgradeResetsBuildingResearchAndCancelsItsNotification) {
    Obj* p = profile(R"({"objects": {"Archer Tower": {"level": 2, "completeTime": 600}, "Goblin": {"level": 1}}})");
    m->setUpgrade(p->at("objects"));
    p->release();
    m->clearUpgrade();
    Info* archer = UnitCatalogue::getInfo("Archer Tower");
    EXPECT_EQ(archer->upgradeLevel, 0);
    EXPECT_FALSE(archer->isUpgrading());
    // 600 seconds are scheduled as 600000 ms; the -1 that follows is the cancellation.
    EXPECT_EQ(delays, (std::vector<int64_t>{600000, -1}));
    EXPECT_EQ(UnitCatalogue::getInfo("Goblin")->upgradeLevel, 1);  // only buildings are reset
}

}  // namespace
