/*
 * Checks unit content from both ends: broken sources must be refused by the content compiler, and
 * the demo assets must load. The first test writes small skeletons and a faulty configuration into
 * the writable folder, runs the compiler on them and compares its messages. The other two read the
 * assets folder directly, one through UnitCatalogue and one through the atlas and skeleton
 * readers. The catalogue is shared by the whole process, so the test that loads it also clears it.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/SkeletonData.h"
#include "tests/units/ContentFiles.h"

namespace {

using contentfiles::dir;
using contentfiles::expectRefused;
using contentfiles::skeletonFiles;
using contentfiles::write;

// Builds a walker skeleton whose attack either fires its event or doesn't. The optional piece goes
// in after the duration, and the closing "}}}" ends the attack, the animations and the skeleton in
// both cases. The event stays declared either way, so with false just the firing is missing.
std::string walker(bool attackEvent) {
    return std::string(R"({"bones": [{"name": "root"}], "events": {"attack": {}}, "animations": {
        "idle": {"duration": 1}, "walk": {"duration": 1}, "die": {"duration": 1},
        "attack": {"duration": 1)") + (attackEvent ? R"(, "events": [{"time": 0.5, "name": "attack"}])" : "") + "}}}";
}

const char* kTower = R"({"bones": [{"name": "root"}], "events": {"attack": {}}, "animations": {
    "lv1idle": {"duration": 1}, "lv1attack": {"duration": 1, "events": [{"time": 0.5, "name": "attack"}]},
    "100per": {}, "80per": {}, "60per": {}, "40per": {}}})";

TEST(UnitContent, TheCompilerRefusesBrokenUnitConfigurations) {
    std::string root = dir("units");
    write(root + "/raw/p.png", "not looked at");
    skeletonFiles(root, "tower", kTower);
    // Grunt and Mute differ in nothing but the attack event, which ties the message about
    // mute.json to that one difference.
    skeletonFiles(root, "grunt", walker(true));
    skeletonFiles(root, "mute", walker(false));
    skeletonFiles(root, "meteor", R"({"bones": [{"name": "root"}], "animations": {"animation": {"duration": 1}}})");
    // Most entries carry several faults at once. Tower's second upgrade has no "gold", hp
    // 2147483647 and range -1e20 pass the limit of 16777216 on either side, and the second Grunt
    // is the one blamed for the repeated name. No object is a home, hence the missing Town Center.
    write(root + "/containers/config.dat.json", R"({
      "heroMax": [5],
      "heroUpgrade": [{"card": 2}, {"gold": 10}],
      "objects": [
        {"type": "tower", "name": "Tower", "spawnName": "Nobody", "hp": 2147483647,
         "upgrade": [{"gold": 50}, {"damageMin": 3}], "baseUpgrade": [{"level": 4}, {"range": -1e20}]},
        {"type": "monster", "name": "Grunt", "hitSize": [0, 2], "sound": {"walk": "x"}},
        {"type": "monster", "name": "Grunt"},
        {"type": "monster", "name": "Mute"},
        {"type": "hero", "name": "Ghost", "rarity": "mythic"},
        {"type": "dragon", "name": "Tower"}
      ],
      "skill": [{"name": "Meteor"}, {"name": "Frostbite"}]
    })");
    const std::string output = expectRefused(root, "units-out", {
        "\"objects[0].spawnName\": names no unit",
        "\"objects[0].upgrade[1].gold\": every upgrade level of a tower needs a price",
        "\"objects[0].baseUpgrade[0].level\": must be a level from 1 to 3",
        "\"objects[1].hitSize\": must be [width, height]",
        "\"objects[1].sound.walk\": is not a sound kind",
        "\"objects[2].name\": \"Grunt\" is used twice",
        "\"objects[3]\": animation \"attack\" of \"mute.json\" fires no \"attack\" event",
        "\"objects[4]\": skeleton \"ghost.json\" is not in",
        "\"objects[4].rarity\": must be common, rare, epic or legendary",
        "\"objects[5].type\": must be one of",
        "\"objects\": needs a Town Center",
        "\"skill[1]\": skeleton \"frostbite.json\" is not in",
        "\"heroUpgrade[1].card\": every hero step needs 1 card",
        "\"heroMax[0]\": must be a level from 1 to 3",
        "\"objects[0].hp\": is beyond +-16777216",
        "\"objects[0].baseUpgrade[1].range\": is beyond +-16777216",
    });
    // Meteor has a skeleton with the animation it needs, so the first skill must go unmentioned
    // while Frostbite beside it is reported.
    EXPECT_EQ(output.find("skill[0]"), std::string::npos) << output;
    // A refused run must not leave a configuration behind that a game could load.
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(dir("units-out/config.dat")));
}

TEST(UnitContent, TheDemoCatalogueLoadsWithEveryUnit) {
    ASSERT_TRUE(UnitCatalogue::loadFile(std::string(BV_ASSETS_DIR) + "/config.dat"));
    for (const char* name : {"Town Center", "Archer Tower", "Bomb Tower", "Mage Tower", "Barracks", "Footman", "Knight",
                             "Goblin", "Wolf", "Orc", "Bat", "Ogre"})
        EXPECT_NE(UnitCatalogue::getInfo(name), nullptr) << name;
    EXPECT_NE(UnitCatalogue::getHeroInfo("Knight"), nullptr);
    // Skills are kept apart from units and have their own lookup, as heroes do above.
    ASSERT_NE(UnitCatalogue::getSkill("Meteor"), nullptr);
    ASSERT_NE(UnitCatalogue::getSkill("Frostbite"), nullptr);
    EXPECT_TRUE(UnitCatalogue::getInfo("Bat")->fly);
    // Research unlocks the in-battle levels, and every level the research allows has a price.
    Info* archer = UnitCatalogue::getInfo("Archer Tower");
    // Research level 2 allows battle level 3, one more than the research. The cost is indexed by
    // the level being left: 1 pays for level 2, 2 pays for level 3, and 3 is the top, so it costs
    // 0.
    archer->setUpgradeLevel(2);
    EXPECT_EQ(archer->getMaxLevel(), 3);
    EXPECT_GT(archer->getUpgradeCost(1), 0);
    EXPECT_GT(archer->getUpgradeCost(2), 0);
    EXPECT_EQ(archer->getUpgradeCost(3), 0);
    UnitCatalogue::clear();
}

// Pairs each atlas in the assets folder with the JSON of the same key and reads both, so new demo
// skeletons are covered without a list to maintain.
TEST(UnitContent, EveryDemoSkeletonReads) {
    auto* files = engine::FileUtils::getInstance();
    std::string assets = std::string(BV_ASSETS_DIR) + "/";
    int read = 0;
    for (const std::string& name : files->listFiles(assets)) {
        // The length test must come first: size() is unsigned, so for a shorter name the
        // subtraction would wrap round and compare would throw. For "bat.atlas", 9 characters, the
        // suffix starts at 3 and the key is "bat".
        if (name.size() < 6 || name.compare(name.size() - 6, 6, ".atlas") != 0) continue;
        std::string key = name.substr(0, name.size() - 6);
        std::string error;
        skeleton::Atlas* atlas = skeleton::Atlas::createFromFile(assets + name, &error);
        ASSERT_NE(atlas, nullptr) << name << ": " << error;
        skeleton::SkeletonJson reader(atlas);
        // The reader works with the atlas it was given, so the atlas is released last, after the
        // data. A failed read is recorded and the loop moves on to the next skeleton.
        skeleton::SkeletonData* data = reader.readSkeletonDataFile(assets + key + ".json");
        EXPECT_NE(data, nullptr) << key << ": " << reader.getError();
        if (data) {
            EXPECT_FALSE(data->getAnimations().empty()) << key;
            data->release();
            ++read;
        }
        atlas->release();
    }
    // A lower bound, so that an empty or wrong folder can't pass by giving the loop nothing to do.
    EXPECT_GE(read, 37);
}

}  // namespace
