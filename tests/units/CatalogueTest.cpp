/*
 * Loads a small JSON configuration into the static UnitCatalogue and checks what its Info objects
 * make of it: values by level and research, sounds, prices, timed research, hit rectangles, and
 * the scrambled file form. A value starts from the unit's own entry, is replaced by the nearest
 * level entry, and is then scaled by the research steps in force. The catalogue, clock and
 * notifier are shared static state, so the fixture sets them up before a test and clears them
 * after it. Skeletons have to be installed before the configuration is loaded, because units
 * without one are left out.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/SmBuffer.h"
#include "core/SuperManager.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"
#include "tests/units/UnitFixture.h"

namespace {

// In a unit, "upgrade" lists the level entries, the first being level 2, and "baseUpgrade" lists
// the research steps. Heroes take their steps from the shared "heroUpgrade" instead. Gaps are
// deliberate: an entry that lacks a key makes the search go on to another one.
const char* kConfig = R"({
 "heroMax": [3, 5],
 "heroUpgrade": [{"card": 2, "hp": 0.1, "level": 2}, {"card": 4, "damageMin": 0.5}],
 "objects": [
  {"type": "home", "name": "Town Center", "hp": 2000, "size": 2},
  {"type": "tower", "name": "Archer Tower", "cost": 70, "hp": 100, "range": 7, "damageMin": 10,
   "attackDelay": 0.8, "size": 2, "hitSize": [3, 5],
   "sound": {"attack": ["a1", "a2"], "die": "d0"},
   "upgrade": [{"gold": 100, "damageMin": 20, "sound": {"attack": "a_lv2"}}, {"gold": 150, "range": 8}],
   "baseUpgrade": [{"level": 3, "damageMin": 0.05, "armor": 5, "sound": {"attack": "a_step0"}},
                   {"damageMin": 1, "hp": -0.1, "armor": 7, "sound": {"attack": "a_step1"}},
                   {"level": 5, "range": 0.5, "hp": -2}]},
  {"type": "monster", "name": "Goblin", "hp": 40, "size": 1},
  {"type": "monster", "name": "Ghost", "hp": 40},
  {"type": "hero", "name": "Sir Knight", "nameID": "Knight X", "rarity": "epic", "hp": 500},
  {"type": "hero", "name": "Nobody", "rarity": "mythic"},
  {"type": "boss", "name": "Ogre", "size": 3},
  {"type": "soldier", "name": "Footman"},
  {"type": "gate", "name": "Gate"}
 ],
 "skill": [{"name": "Meteor", "damage": 120}, {"name": "Hidden"}, {"name": "Frostbite", "duration": 4}]
})";

class Catalogue : public ::testing::Test {
protected:
    void SetUp() override {
        SuperManager::setScale(1);
        // The clock reads a field of the fixture, so a test moves time by adding to clockSeconds
        // and never has to wait.
        Info::setClock([this] { return clockSeconds; });
        Info::setNotifier([this](const std::string& text, int64_t delay, int, int id) {
            notes.push_back({text, delay, id});
        });
        // Names are in lower case without spaces, and "Sir Knight" goes by its nameID, hence
        // "knightx". Ghost and Hidden are left out so that the tests can see them skipped.
        unitfixture::installSkeletons(
            {"towncenter", "archertower", "goblin", "knightx", "nobody", "ogre", "footman", "gate", "meteor", "frostbite"});
        Obj* config = unitfixture::parse(kConfig);
        ASSERT_NE(config, nullptr);
        UnitCatalogue::loadConfig(config);
        config->release();  // the catalogue keeps its own copy
        archer = UnitCatalogue::getInfo("Archer Tower");
        ASSERT_NE(archer, nullptr);
    }
    void TearDown() override {
        UnitCatalogue::clear();
        // Both callbacks capture this fixture, so they must be gone before it is destroyed.
        Info::setClock(nullptr);
        Info::setNotifier(nullptr);
    }
    struct Note {
        std::string text;
        int64_t delay;
        int id;
    };
    int64_t clockSeconds = 1'000'000;
    std::vector<Note> notes;
    // Borrowed from the catalogue and fetched again by SetUp; not to be used after a test clears
    // or reloads the catalogue.
    Info* archer = nullptr;
};

TEST_F(Catalogue, LoadKeepsInstalledUnitsInFileOrderAndNumbersSkillsAfterThem) {
    std::vector<std::string> names;
    for (Info* i : UnitCatalogue::getInfos()) names.push_back(i->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Town Center", "Archer Tower", "Goblin", "Sir Knight", "Nobody", "Ogre",
                                               "Footman", "Gate"}));
    EXPECT_EQ(UnitCatalogue::getInfo("Ghost"), nullptr);  // no skeleton installed
    ASSERT_EQ(UnitCatalogue::getSkills().size(), 2u);
    EXPECT_EQ(UnitCatalogue::getSkill("Hidden"), nullptr);
    // Eight units take indexes 0 to 7, so skills start at 8. The skipped Hidden uses up no number,
    // which makes Frostbite 9.
    EXPECT_EQ(UnitCatalogue::getSkill("Meteor")->index, 8);
    EXPECT_EQ(UnitCatalogue::getSkill("Frostbite")->index, 9);
    EXPECT_EQ(UnitCatalogue::getInfo("Gate")->index, 7);
    EXPECT_EQ(UnitCatalogue::getInfo("Meteor"), nullptr);  // skills are not units
    // The kept configuration still has all nine objects, Ghost included; the filter applies to the
    // Info list.
    EXPECT_EQ(UnitCatalogue::getConfig()->at("objects")->size(), 9);

    // The argument is the very tree the catalogue holds, so loading must not free the old one
    // before it has finished with the new.
    UnitCatalogue::loadConfig(UnitCatalogue::getConfig());  // a reload from its own copy
    EXPECT_EQ(UnitCatalogue::getInfos().size(), 8u);
    UnitCatalogue::loadConfig(nullptr);
    EXPECT_TRUE(UnitCatalogue::getInfos().empty());
    EXPECT_EQ(UnitCatalogue::getMax(0), 1);
}

TEST_F(Catalogue, UnitsReadTheirGroupKindSizeRarityAndHitRectangle) {
    // The configured size is mapped, not copied: 2 becomes 4, 3 stays 3, and 1 or a missing size
    // becomes 1.5. Towers and the home share group 4, monsters and bosses group 1, heroes and
    // soldiers group 2.
    struct Row {
        const char* name;
        int group, special;
        float size;
    } rows[] = {{"Town Center", 4, 1, 4}, {"Archer Tower", 4, 0, 4}, {"Goblin", 1, 0, 1.5f}, {"Sir Knight", 2, 2, 1.5f},
                {"Ogre", 1, 3, 3}, {"Footman", 2, 0, 1.5f}, {"Gate", 0, 0, 1.5f}};
    for (const Row& r : rows) {
        Info* i = UnitCatalogue::getInfo(r.name);
        ASSERT_NE(i, nullptr) << r.name;
        EXPECT_EQ(i->group, r.group) << r.name;
        EXPECT_EQ(i->specialType, r.special) << r.name;
        EXPECT_FLOAT_EQ(i->size, r.size) << r.name;
    }
    // Heroes are looked up by nameID here, while getInfo() goes by name. Nobody has no nameID and
    // is found by its name.
    Info* knight = UnitCatalogue::getHeroInfo("Knight X");
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight, UnitCatalogue::getInfo("Sir Knight"));
    EXPECT_EQ(knight->key, "knightx");
    EXPECT_EQ(knight->rarity, 2);
    EXPECT_EQ(UnitCatalogue::getHeroInfo("Nobody")->rarity, 0);  // unknown rarity counts as common
    EXPECT_EQ(UnitCatalogue::getHeros().size(), 2u);
    // Hit rectangle from "hitSize", centred on the foot; default [4, 6].
    EXPECT_FLOAT_EQ(archer->hitRect.origin.x, -36);
    // A hitSize unit is 24 wide and high here: 3 x 24 = 72, 5 x 24 = 120, and the left edge is at
    // minus half the width. Goblin's default height is 6 x 24 = 144.
    EXPECT_FLOAT_EQ(archer->hitRect.size.width, 72);
    EXPECT_FLOAT_EQ(archer->hitRect.size.height, 120);
    EXPECT_FLOAT_EQ(UnitCatalogue::getInfo("Goblin")->hitRect.size.height, 144);
}

// For level n the search starts at upgrade entry n - 2 and goes down to the base. The steps in
// force then apply in order: a fraction such as 0.05 or -0.1 is a percentage, while 1 or -2 is
// added as it is. With research 3, hp goes 100 x 0.9 = 90, then 90 - 2 = 88.
TEST_F(Catalogue, AValueComesFromTheNearestLevelStepAndEachResearchStepScalesIt) {
    struct Row {
        int research;
        const char* key;
        int level;
        int expect;
    } rows[] = {
        {0, "damageMin", 1, 10},  // base
        {0, "damageMin", 2, 20},  // upgrade entry 0
        {0, "damageMin", 3, 20},  // entry 1 lacks it, entry 0 has it
        {0, "range", 3, 8},
        {0, "range", 2, 7},
        {0, "damageMin", 9, 20},  // beyond the list: from the last entry down
        {0, "range", 9, 8},
        {0, "missing", 1, 5},     // the default
        {1, "damageMin", 1, 11},  // 10 x 1.05 rounds up
        {2, "damageMin", 1, 12},  // then a step of exactly 1 adds 1
        {2, "damageMin", 2, 22},  // 20 x 1.05 + 1
        {2, "hp", 1, 90},         // -0.1 is -10 %
        {3, "range", 1, 11},      // 7 x 1.5 = 10.5, rounded up
        {3, "hp", 1, 88},         // a flat -2 is subtracted, never a sign flip
        {9, "hp", 1, 88},         // research beyond the steps uses all of them
    };
    for (const Row& r : rows) {
        archer->setUpgradeLevel(r.research);
        EXPECT_EQ(archer->getInt(r.key, 5, r.level), r.expect) << r.key << " research " << r.research << " level " << r.level;
    }
    archer->setUpgradeLevel(0);
    EXPECT_FLOAT_EQ(archer->getFloat("attackDelay", 0, 1), 0.8f);
    EXPECT_FLOAT_EQ(archer->getFloat("missing", -1, 1), -1);
    // Another hero level: the base with the first n steps.
    EXPECT_EQ(archer->getInt("damageMin", 2), 12);
    EXPECT_EQ(archer->getInt("damageMin", 99), 12);
}

TEST_F(Catalogue, ObjectsSearchStepsLastFirstButSoundsFirstFirst) {
    archer->setUpgradeLevel(0);
    // Armor appears in the research steps alone, so without research there is nothing to find.
    EXPECT_EQ(archer->getObj("armor", 1), nullptr);
    archer->setUpgradeLevel(1);
    EXPECT_EQ(archer->getObj("armor", 1)->getInt(), 5);
    archer->setUpgradeLevel(2);
    EXPECT_EQ(archer->getObj("armor", 1)->getInt(), 7);          // the last step in force wins
    // The same two steps are in force as for armor above, yet the earlier one is taken. Both come
    // before the base sounds a1 and a2.
    EXPECT_EQ(archer->findSound("attack", 1)->getString(), "a_step0");  // the first step wins
    EXPECT_EQ(archer->findSound("attack", 2)->getString(), "a_lv2");    // level entries come first
    EXPECT_EQ(archer->getString("actionType", "none", 1), "none");
    // A number is converted when asked for as a string; the 8 is from the level 3 entry.
    EXPECT_EQ(archer->getString("range", "", 3), "8");
}

TEST_F(Catalogue, SoundListsAreRebuiltWhenResearchChanges) {
    archer->setUpgradeLevel(0);
    std::set<std::string> seen;
    // A call returns one sound out of the list, so repeated draws are gathered in a set to see
    // both.
    for (int i = 0; i < 50; ++i) seen.insert(archer->getSound(Info::kAttack, 1));
    EXPECT_EQ(seen, (std::set<std::string>{"a1", "a2"}));
    EXPECT_EQ(archer->getSound(Info::kDie, 1), "d0");
    // A kind without sounds and a kind that does not exist both give an empty string.
    EXPECT_EQ(archer->getSound(Info::kMove, 1), "");
    EXPECT_EQ(archer->getSound(42, 1), "");
    // The calls above have already used the level 1 list, so a list kept past this change would
    // still answer a1 or a2.
    archer->setUpgradeLevel(1);
    EXPECT_EQ(archer->getSound(Info::kAttack, 1), "a_step0");
    EXPECT_EQ(archer->getSound(Info::kAttack, 2), "a_lv2");
}

// The level cap comes from the latest step in force that names a "level": the second step has
// none, so the cap stays 3 until the third raises it to 5. The price at level n is the gold of
// upgrade entry n - 1, so going from 1 to 2 costs 100.
TEST_F(Catalogue, ResearchStepsSetTheLevelCapAndPrices) {
    struct Row {
        int research, maxLevel;
        std::vector<int> costs;  // levels 0..4
    } rows[] = {
        {0, 1, {0, 0, 0, 0, 0}},
        {1, 3, {0, 100, 150, 0, 0}},
        {2, 3, {0, 100, 150, 0, 0}},
        {3, 5, {0, 100, 150, 0, 0}},  // the data stops at level 3: no price beyond it
    };
    for (const Row& r : rows) {
        archer->setUpgradeLevel(r.research);
        EXPECT_EQ(archer->getMaxLevel(), r.maxLevel) << r.research;
        for (int level = 0; level < 5; ++level)
            EXPECT_EQ(archer->getUpgradeCost(level), r.costs[level]) << r.research << " level " << level;
    }
    EXPECT_EQ(archer->getCost(), 70);
    EXPECT_EQ(UnitCatalogue::getInfo("Goblin")->getCost(), 0);
}

TEST_F(Catalogue, HeroesShareTheHeroStepsAndCardNeedsStayInRange) {
    Info* knight = UnitCatalogue::getHeroInfo("Knight X");
    // There are two hero steps, with 2 and 4 cards; levels past the last one keep asking for 4
    // instead of reading beyond the list.
    int needs[] = {2, 4, 4, 4};
    for (int level = 0; level < 4; ++level) {
        knight->setUpgradeLevel(level);
        EXPECT_EQ(knight->getNeed(), needs[level]) << level;
    }
    knight->setUpgradeLevel(1);
    // The hero's 500 hp with the shared first step: 500 x 1.1 = 550.
    EXPECT_EQ(knight->getInt("hp", 0, 1), 550);
    EXPECT_EQ(knight->getMaxLevel(), 2);
    knight->setUpgradeLevel(-1);
    EXPECT_EQ(knight->getNeed(), 0);
    EXPECT_EQ(UnitCatalogue::getInfo("Town Center")->getNeed(), 0);  // no steps at all
    EXPECT_EQ(UnitCatalogue::getMax(0), 3);
    EXPECT_EQ(UnitCatalogue::getMax(1), 5);
    // "heroMax" has two entries, so 2 and -1 are both out of range and give 1.
    EXPECT_EQ(UnitCatalogue::getMax(2), 1);
    EXPECT_EQ(UnitCatalogue::getMax(-1), 1);
}

TEST_F(Catalogue, ResearchFinishesLazilyAndNotifiesOnlyForBuildings) {
    archer->setUpgradeLevel(1);
    archer->setRemainTime(100);
    EXPECT_TRUE(archer->isUpgrading());
    ASSERT_EQ(notes.size(), 1u);
    // Remaining time is in seconds, the notifier's delay in milliseconds.
    EXPECT_EQ(notes[0].delay, 100000);
    EXPECT_EQ(notes[0].id, archer->index + 99);
    EXPECT_EQ(notes[0].text, "Archer Tower has been finished upgrading. Keep fighting and win the battle!");

    clockSeconds += 99;
    EXPECT_EQ(archer->getUpgradeLevel(), 1);
    EXPECT_EQ(archer->getRemainTime(), 1);
    // Exactly 100 seconds have now passed: reaching the end time is enough, it need not be
    // exceeded.
    clockSeconds += 1;
    // Reading the field directly leaves the research pending; calling getUpgradeLevel() is what
    // completes it. Code that needs the current level must use the method.
    EXPECT_EQ(archer->upgradeLevel, 1);  // nothing happens until somebody asks
    EXPECT_EQ(archer->getUpgradeLevel(), 2);
    EXPECT_FALSE(archer->isUpgrading());
    // Asking again must not raise the level a second time.
    EXPECT_EQ(archer->getUpgradeLevel(), 2);

    // Cancelling a running research cancels its notification; a research longer than 24 days
    // keeps its delay exact.
    archer->setRemainTime(30LL * 24 * 3600);
    // 2,592,000,000 ms is more than a signed 32-bit integer holds (2,147,483,647), so the product
    // has to be made in 64 bits.
    EXPECT_EQ(notes.back().delay, 30LL * 24 * 3600 * 1000);
    archer->setRemainTime(0);
    EXPECT_EQ(notes.back().delay, -1);
    // The first start, the long research and its cancelling, which is sent as a delay of -1.
    // Finishing in between sent nothing.
    EXPECT_EQ(notes.size(), 3u);

    // A monster can run a research too, but it is no building, so the count stays at 3.
    UnitCatalogue::getInfo("Goblin")->setRemainTime(50);
    EXPECT_EQ(notes.size(), 3u);
}

TEST_F(Catalogue, BestUpgradeIsTheSoonestRunningResearch) {
    EXPECT_EQ(Info::findBestUpgrade(), nullptr);
    archer->setRemainTime(50);
    UnitCatalogue::getInfo("Town Center")->setRemainTime(20);
    EXPECT_EQ(Info::findBestUpgrade(), UnitCatalogue::getInfo("Town Center"));
    // Town Center's 20 seconds are over and the archer has 20 left, so a finished research must no
    // longer win as the soonest.
    clockSeconds += 30;
    EXPECT_EQ(Info::findBestUpgrade(), archer);
}

TEST_F(Catalogue, SkeletonMeasurementsAreTakenOnce) {
    Info::Rect bounds(-20, 0, 40, 50);
    // The bar stands above the top of the bounds, with a gap of 10 for the tall Goblin (300 + 10)
    // and 5 for this height of 50.
    EXPECT_FLOAT_EQ(archer->getHpHeight(bounds), 55);  // a short unit gets half the gap
    // The first measurement is kept: these much taller bounds change nothing.
    EXPECT_FLOAT_EQ(archer->getHpHeight(Info::Rect(0, 0, 10, 500)), 55);
    EXPECT_FLOAT_EQ(archer->boxSize.width, 40);
    Info* goblin = UnitCatalogue::getInfo("Goblin");
    EXPECT_FLOAT_EQ(goblin->getHpHeight(Info::Rect(0, 0, 10, 300)), 310);

    // The vertices are x, y pairs, and the rectangle is the box around them: x from -10 to 10, y
    // from 0 to 30. The box named "body" is passed over even though it comes first.
    archer->loadRect({{"body", {0, 0, 500, 500}}, {"hit", {-10, 0, 10, 0, 10, 30, -10, 30}}});
    EXPECT_FLOAT_EQ(archer->hitRect.origin.x, -10);
    EXPECT_FLOAT_EQ(archer->hitRect.size.width, 20);
    EXPECT_FLOAT_EQ(archer->hitRect.size.height, 30);
    // A second "hit" box is ignored, just as later bounds are for the bar height.
    archer->loadRect({{"hit", {0, 0, 1, 1}}});
    EXPECT_FLOAT_EQ(archer->hitRect.size.width, 20);
    goblin->loadRect({});
    EXPECT_FLOAT_EQ(goblin->hitRect.size.width, 96);  // keeps the "hitSize" rectangle
}

TEST_F(Catalogue, TheHitRectangleAndHealthBarHeightAreMeasuredOnThePosedSkeleton) {
    skeleton::Atlas* atlas = skeleton::Atlas::createFromText(
        R"({"pages": [{"file": "t.png", "width": 64, "height": 64, "regions": {"body": [0, 0, 40, 80]}}]})", "");
    ASSERT_NE(atlas, nullptr);
    skeleton::SkeletonJson reader(atlas);
    skeleton::SkeletonData* data = reader.readSkeletonData(R"({
      "bones": [{"name": "root"}, {"name": "body", "parent": "root", "x": 5}],
      "images": [{"name": "body", "bone": "root", "x": 0, "y": 40}],
      "boxes": [{"name": "hit", "bone": "body", "vertices": [-10, 0, 10, 0, 10, 60, -10, 60]}],
      "animations": {"idle": {"duration": 1}}})");
    ASSERT_NE(data, nullptr) << reader.getError();
    {
        // The inner block destroys the skeleton before the data it was built from is released, and
        // the atlas goes last.
        skeleton::Skeleton s(data);
        // World positions have to be worked out before measuring. The hit box hangs on a bone at x
        // = 5, which moves its left edge from -10 to -5.
        s.updateWorldTransform();
        archer->loadRect(s);
        EXPECT_FLOAT_EQ(archer->hitRect.origin.x, -5);
        EXPECT_FLOAT_EQ(archer->hitRect.size.width, 20);
        EXPECT_FLOAT_EQ(archer->hitRect.size.height, 60);
        // The image is 80 high and centred at y = 40, so its top is at 80.
        EXPECT_FLOAT_EQ(s.getBounds().y + s.getBounds().height, 80);
        EXPECT_FLOAT_EQ(archer->getHpHeight(s), 88);  // 80 + 10 x 0.8
    }
    data->release();
    atlas->release();
}

// The container as the content compiler writes it.
std::string container(const Obj& value, const std::string& key) {
    SmBuffer buffer;
    buffer.writeObj(&value);
    // The length is passed explicitly because the binary data may contain zero bytes, which would
    // otherwise end the string early.
    std::string body(buffer.getData(), buffer.getPosition());
    unsigned char prev = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        // A byte is mixed with the repeating key and with the scrambled byte before it, the first
        // one with 0. A reader must therefore keep the stored byte, not the decoded one, for the
        // next step. The key must not be empty, since its size is the divisor.
        unsigned char c = static_cast<unsigned char>(body[i]) ^ static_cast<unsigned char>(key[i % key.size()]) ^ prev;
        body[i] = static_cast<char>(c);
        prev = c;
    }
    std::string out;
    // The key length comes first as two bytes, low byte first: "k3y!" gives 4, 0, then the key and
    // the body.
    out += static_cast<char>(key.size() & 0xff);
    out += static_cast<char>(key.size() >> 8);
    return out + key + body;
}

TEST_F(Catalogue, LoadFileReadsTheScrambledContainerAndRefusesBrokenOnes) {
    Obj* config = unitfixture::parse(kConfig);
    std::string bytes = container(*config, "k3y!");
    config->release();
    auto* files = engine::FileUtils::getInstance();
    std::string dir = files->getWritablePath();
    ASSERT_TRUE(files->writeStringToFile(bytes, dir + "config.dat"));
    // Drops the units loaded by SetUp, so the eight counted below can have come from the file
    // alone.
    UnitCatalogue::clear();
    EXPECT_TRUE(UnitCatalogue::loadFile("config.dat"));
    EXPECT_EQ(UnitCatalogue::getInfos().size(), 8u);
    EXPECT_NE(UnitCatalogue::getHeroInfo("Knight X"), nullptr);

    // The cuts leave an empty file, half of the length field, one of the four key bytes, and a
    // body that breaks off. A failed load also has to empty the catalogue: the first cut follows a
    // good load of eight units.
    for (size_t cut : {size_t(0), size_t(1), size_t(3), bytes.size() / 2}) {
        ASSERT_TRUE(files->writeStringToFile(bytes.substr(0, cut), dir + "config.dat"));
        EXPECT_FALSE(UnitCatalogue::loadFile("config.dat")) << cut;
        EXPECT_TRUE(UnitCatalogue::getInfos().empty());
    }
    EXPECT_FALSE(UnitCatalogue::loadFile("missing.dat"));
}

}  // namespace
