// The demo monster set and what the compiler refuses in walkers: every kind the battle plays
// (walker, flyer, armoured, burrower, hidden, splitter and its child, aura shaman, swallowing
// boss) exists and builds a monster with its feature; broken walker keys are reported.
#include <gtest/gtest.h>

#include <string>

#include "battle/units/GroundEffect.h"
#include "battle/units/Info.h"
#include "battle/units/Monster.h"
#include "battle/units/SkeletonLoader.h"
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


}  // namespace

// The broken units go through the real content compiler, and the test looks for its messages in
// what it prints. expectRefused wants exit status 1 and searches for each text on its own, so
// neither the order of the messages nor extra ones matter.
TEST(MonsterContent, TheCompilerChecksWalkers) {
    std::string root = dir("walkers");
    // The atlas that skeletonFiles writes names p.png as its page, so a file of that name is put
    // beside it. Plain text will do, as the pixels play no part here.
    write(root + "/raw/p.png", "not looked at");
    // The Town Center needs its own looks, so it gets kHome, while the other keys make do with the
    // walker skeleton.
    for (const char* k : {"towncenter", "block", "effect_critical", "effect_stun"}) {
        skeletonFiles(root, k, std::string(k) == "towncenter" ? kHome : kWalker);
    }
    // A skeleton key is the unit's name in lower case: "Glutton" is looked up as glutton.json.
    // These files are sound walkers, so the faults come from the configuration.
    for (const char* k : {"still", "digger", "glutton", "chanter", "ghost"}) {
        skeletonFiles(root, k, kWalker);
    }
    // Messages name a unit by its place in this array, counted from 0. The Town Center is
    // objects[0], so Still is objects[1] and its speed of 0.5 falls short of 1. Inserting a unit
    // shifts the expected texts below.
    write(root + "/containers/config.dat.json", R"({
      "objects": [
        {"type": "home", "name": "Town Center"},
        {"type": "monster", "name": "Still", "speed": 0.5},
        {"type": "monster", "name": "Digger", "speed": 2, "ground": {"duration": 0, "delay": -1}},
        {"type": "boss", "name": "Glutton", "speed": 1, "swallow": 1},
        {"type": "monster", "name": "Chanter", "speed": 2, "effect": {"state": "always", "name": "freeze", "percent": 0.2}},
        {"type": "monster", "name": "Ghost", "speed": 2, "hidden": 2}
      ]
    })");
    // One entry can give several messages: Digger's ground breaks two rules, and Chanter's single
    // aura lacks a skeleton, a bone and a range.
    expectRefused(root, "walkers-out", {
        "\"objects[1].speed\": a walker needs a \"speed\" of 1 cell per second or more",
        "\"objects[2].ground.duration\": a burrow needs a duration above 0",
        "\"objects[2].ground.delay\": must be a number of seconds, 0 or more",
        "\"objects[3].swallow\": skeleton \"glutton.json\" has no bone \"gluttonattackexplosion\"",
        "\"objects[4].effect\": skeleton \"increasespeedskill.json\" is not in",
        "\"objects[4].effect\": skeleton \"chanter.json\" has no bone \"decreasespeedskill\"",
        "\"objects[4].effect.range\": an aura needs a range above 0",
        "\"objects[5].hidden\": must be 0 or 1",
    });
}

TEST(MonsterContent, TheDemoMonsterSetBuildsMonstersWithTheirFeatures) {
    // The scale belongs to the class and not to a unit, so it is set before the first unit is
    // created.
    SuperManager::setScale(1);
    // Ahead of any stand-in skeletons other tests wrote into the writable folder.
    engine::FileUtils::getInstance()->addSearchPath(BV_ASSETS_DIR, true);
    ASSERT_TRUE(UnitCatalogue::loadFile(std::string(BV_ASSETS_DIR) + "/config.dat"));
    // dynamic_cast turns both a missing unit and one of another class into null. The failure is
    // recorded here and the caller's if skips that unit, so the remaining monsters are still
    // checked.
    auto make = [](const char* name) -> Monster* {
        GameObject* u = GameObject::create(name);
        EXPECT_NE(u, nullptr) << name;
        auto* m = dynamic_cast<Monster*>(u);
        EXPECT_NE(m, nullptr) << name;
        if (m) {
            EXPECT_TRUE(m->getSkeleton() && m->getSkeleton()->getData()->findAnimation("walk")) << name;
        }
        return m;
    };
    if (Monster* m = make("Goblin")) {
        EXPECT_GT(m->getSpeed(), 0);
    }
    if (Monster* m = make("Bat")) {
        EXPECT_TRUE(m->getInfo()->fly);
    }
    if (Monster* m = make("Orc")) {
        EXPECT_GT(m->armor, 0);
    }
    if (Monster* m = make("Mole")) {
        // ASSERT, because the next line reads through the pointer.
        ASSERT_NE(m->ground, nullptr);
        EXPECT_GT(m->ground->duration, 0);
    }
    if (Monster* m = make("Shade")) {
        EXPECT_TRUE(m->getInfo()->hidden);
    }
    if (Monster* m = make("Broodmother")) {
        // The child is looked up by the name the parent holds, so a split that names no loaded
        // unit fails here.
        EXPECT_NE(UnitCatalogue::getInfo(m->getSpawnName()), nullptr);
        EXPECT_GT(m->spawnCount, 0);
    }
    if (Monster* m = make("Shaman")) {
        ASSERT_NE(m->auraEffect, nullptr);
        EXPECT_EQ(m->auras.size(), 1u);
        EXPECT_NE(m->auras.begin()->second.bone, nullptr);  // it follows the bone
    }
    if (Monster* m = make("Ogre")) {
        EXPECT_TRUE(m->getSwallow());
        ASSERT_NE(m->getSkeleton(), nullptr);
        // The bone is the key followed by "attackexplosion", the same rule that makes the compiler
        // ask Glutton for "gluttonattackexplosion".
        EXPECT_NE(m->getSkeleton()->findBone("ogreattackexplosion"), nullptr);
    }
    // The pool is emptied first, so objects waiting in it are released while the catalogue and the
    // loaded skeletons still exist.
    engine::AutoreleasePool::getInstance()->clear();
    UnitCatalogue::clear();
    SkeletonLoader::destroyInstance();
}
