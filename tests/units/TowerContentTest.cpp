// The demo buildings, soldier and hero, and what the compiler refuses in buildings: every tower,
// the barracks and the Town Center build as towers with their attack, idle and damage looks;
// the barracks' soldier and the hero build as their classes; broken building content is
// reported.
#include <gtest/gtest.h>

#include <string>

#include "battle/units/HPBar.h"
#include "battle/units/Hero.h"
#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/Soldier.h"
#include "battle/units/Tower.h"
#include "battle/units/UnitCatalogue.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Ref.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "tests/units/ContentFiles.h"

namespace {

using contentfiles::dir;
using contentfiles::expectRefused;
using contentfiles::kHome;
using contentfiles::kWalker;
using contentfiles::skeletonFiles;
using contentfiles::write;

// The level 2 attack fires no event on purpose. That is a fault just for a tower that can reach
// level 2, so the same skeleton serves as both the bad and the good case.
const char* kTower = R"({"bones": [{"name": "root"}], "events": {"attack": {}}, "animations": {
    "lv1idle": {"duration": 1}, "lv1attack": {"duration": 1, "events": [{"time": 0.5, "name": "attack"}]},
    "lv2attack": {"duration": 1}}})";
// A damage look cut short: it has "60per" but not the "30per" that buildings need as well.
const char* kOverlay = R"({"bones": [{"name": "root"}], "animations": {"60per": {}}})";

}  // namespace

// Several buildings share these two skeletons, so what differs in the reports comes from the
// configuration and from which files are left out.
TEST(TowerContent, TheCompilerChecksBuildings) {
    std::string root = dir("buildings");
    write(root + "/raw/p.png", "not looked at");
    skeletonFiles(root, "towncenter", kHome);
    // "ranger" is in this list but not in the next one, so its damage skeleton is the one reported
    // as absent.
    for (const char* k : {"gate", "idler", "camp", "campb", "ranger"}) skeletonFiles(root, k, kTower);
    for (const char* k : {"gatedamage", "idlerdamage", "campdamage", "campbdamage"}) skeletonFiles(root, k, kOverlay);
    // No object in the configuration is called Scout, yet its skeleton is checked. Its message
    // therefore starts with "objects" and carries no index.
    skeletonFiles(root, "scout", kOverlay);
    for (const char* k : {"footman", "block", "effect_critical", "effect_stun"}) skeletonFiles(root, k, kWalker);
    // Gate's single upgrade entry adds level 2 to the level it starts with, which brings
    // "lv2attack" into play; Idler has no upgrade and stays at level 1. Camp names a soldier but
    // no count, while CampB has a count but names a tower.
    write(root + "/containers/config.dat.json", R"({
      "objects": [
        {"type": "home", "name": "Town Center"},
        {"type": "tower", "name": "Gate", "actionType": "archer", "upgrade": [{"gold": 10}]},
        {"type": "tower", "name": "Idler", "actionType": "archer"},
        {"type": "tower", "name": "Camp", "spawnName": "Footman"},
        {"type": "tower", "name": "CampB", "spawnName": "Gate", "spawnCount": 2},
        {"type": "tower", "name": "Ranger"},
        {"type": "soldier", "name": "Footman", "speed": 2}
      ]
    })");
    const std::string output = expectRefused(root, "buildings-out", {
        "\"objects[1]\": animation \"lv2attack\" of \"gate.json\" fires no \"attack\" event",
        "\"objects[1]\": skeleton \"gatedamage.json\" has no animation \"30per\"",
        "\"objects[3].spawnCount\": a barracks with no \"spawnCount\" spawns nothing",
        "\"objects[4].spawnName\": a barracks spawns soldiers; \"Gate\" is a tower",
        "\"objects[5]\": skeleton \"rangerdamage.json\" is not in",
        "\"objects[5].actionType\": a tower that neither shoots",
        "\"objects\": skeleton \"scout.json\" has no animation \"attack\"",
        "\"objects\": skeleton \"upgrade_nc.json\" is not in",
        "\"objects\": skeleton \"holylight.json\" is not in",
    });
    // Only levels that exist count: the idler has no level 2.
    EXPECT_EQ(output.find("\"objects[2]\": animation \"lv2attack\""), std::string::npos) << output;
}

// Units are built from the demo catalogue and driven by hand, without a battle around them. The
// calls a battle would make, such as onAdded, are made here in the order the looks need.
TEST(TowerContent, TheDemoBuildingsBuildWithTheirLooks) {
    SuperManager::setScale(1);
    // Ahead of any stand-in skeletons other tests wrote into the writable folder.
    engine::FileUtils::getInstance()->addSearchPath(BV_ASSETS_DIR, true);
    ASSERT_TRUE(UnitCatalogue::loadFile(std::string(BV_ASSETS_DIR) + "/config.dat"));
    for (const char* name : {"Archer Tower", "Bomb Tower", "Mage Tower", "Barracks", "Town Center"}) {
        // Adds the building's name to any failure inside this pass of the loop, since the checks
        // below don't print it themselves.
        SCOPED_TRACE(name);
        auto* t = dynamic_cast<Tower*>(GameObject::create(name));
        ASSERT_NE(t, nullptr);
        // The animation is asked for by kind and not by name, so the test does not depend on how a
        // level spells it. The attack must carry at least one event.
        const skeleton::Animation* attack = t->findAnim(Tower::kAttackKind);
        ASSERT_NE(attack, nullptr);
        EXPECT_FALSE(attack->getEvents().empty());
        EXPECT_NE(t->findAnim(Tower::kIdleKind), nullptr);
        t->onAdded();
        // The Town Center shows its health looks on its own skeleton, and a fresh one starts at
        // "100per". The other buildings use a separate damageLook skeleton.
        if (t->isHome()) {
            EXPECT_EQ(t->getSkeleton()->getCurrent(Tower::kLookTrack)->getAnimationName(), "100per");
        } else {
            // The bar's field is set directly to 1, low enough for the "30per" look, so
            // runFireAnim is called before the look is read.
            t->getHPBar()->value = 1;
            t->runFireAnim();
            ASSERT_NE(t->damageLook, nullptr);
            EXPECT_EQ(t->damageLook->getCurrent(Tower::kLookTrack)->getAnimationName(), "30per");
        }
    }
    auto* barracks = dynamic_cast<Tower*>(GameObject::create("Barracks"));
    ASSERT_NE(barracks, nullptr);
    EXPECT_TRUE(barracks->isBarracks());
    EXPECT_GT(barracks->spawnCount, 0);
    // The soldier's name comes from the barracks itself, so the check follows the configuration. A
    // name that can't be created and a unit that is not a Soldier both end as null.
    EXPECT_NE(dynamic_cast<Soldier*>(GameObject::create(barracks->getSpawnName())), nullptr);
    EXPECT_NE(dynamic_cast<Hero*>(GameObject::create("Knight")), nullptr);
    // Same order as in the monster test: waiting objects go before the definitions and skeletons
    // they may still use.
    engine::AutoreleasePool::getInstance()->clear();
    UnitCatalogue::clear();
    SkeletonLoader::destroyInstance();
}
