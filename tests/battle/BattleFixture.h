/*
 * Builds a small battlefield on which tests run the map and unit code with content of their own.
 * SetUp writes the skeleton files, loads the unit configuration and creates the map with a fake
 * host; a test then places units with spawn and moves time on with frames. A derived fixture that
 * wants other units clears UnitCatalogue and calls loadConfig again.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Ref.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "tests/support/FakeBattleHost.h"
#include "tests/units/UnitFixture.h"

// A battlefield of 40 x 30 cells at scale 1 (a cell is 24 map points) with a small unit
// configuration and stand-in skeletons written to the test's writable folder.
namespace battlefixture {

// A walker: "attack" fires its event at 0.25 s of 0.5 s; "die" lasts 0.5 s.
inline const char* kWalker = R"({"bones": [{"name": "root"}, {"name": "weapon", "parent": "root", "x": 10, "y": 20}],
  "boxes": [{"name": "hit", "vertices": [-12, 0, 12, 0, 12, 48, -12, 48]}],
  "events": {"attack": {}, "cast": {}},
  "animations": {
    "idle": {"duration": 1},
    "walk": {"duration": 0.8},
    "attack": {"duration": 0.5, "events": [{"time": 0.25, "name": "attack"}]},
    "die": {"duration": 0.5},
    "special": {"duration": 0.4, "events": [{"time": 0.2, "name": "cast"}]}
  }})";
// No boxes and no events: enough for effects that only have to play for a known time, such as the
// 0.5 s of "animation".
inline const char* kLook = R"({"bones": [{"name": "root"}], "animations": {"animation": {"duration": 0.5},
  "explosion": {"duration": 0.4}, "destroy": {"duration": 0.6}, "upgrade": {"duration": 0.7}}})";
// With no pages listed, no texture file has to be written.
inline const char* kAtlas = R"({"pages": []})";

// Where damage is given, its lower and upper bounds are equal, which takes chance out of a hit.
// SetUp installs a skeleton for each name in lower case without spaces, so "Town Center" needs
// "towncenter"; a new unit here needs its key added there.
inline const char* kConfig = R"({
 "objects": [
  {"type": "home", "name": "Town Center", "hp": 2000, "size": 8, "hitSize": [8, 6]},
  {"type": "soldier", "name": "Fighter", "hp": 100, "actionType": "melee", "range": 1, "damageMin": 30,
   "damageMax": 30, "attackDelay": 1, "size": 2},
  {"type": "monster", "name": "Grunt", "hp": 100, "actionType": "melee", "range": 1, "damageMin": 10,
   "damageMax": 10, "attackDelay": 1, "size": 2, "drop": 7},
  {"type": "monster", "name": "Bat", "hp": 40, "fly": 1, "actionType": "archer", "range": 4, "size": 2},
  {"type": "tower", "name": "Tower", "cost": 100, "hp": 500, "size": 4, "actionType": "archer", "range": 6,
   "upgrade": [{"gold": 60}, {"gold": 80}]},
  {"type": "tower", "name": "Barracks", "cost": 90, "hp": 500, "size": 4, "spawnName": "Fighter"},
  {"type": "monster", "name": "Husk", "hp": 0, "size": 2}
 ]})";

inline void write(const std::string& name, const std::string& text) {
    auto* f = engine::FileUtils::getInstance();
    // ASSERT_TRUE leaves only this function: a failed write marks the test as failed, but the
    // caller carries on.
    ASSERT_TRUE(f->writeStringToFile(text, f->getWritablePath() + name));
}

inline void installSkeleton(const std::string& key, const char* json) {
    write(key + ".json", json);
    write(key + ".atlas", kAtlas);
}

using unitfixture::parse;

class Battle : public ::testing::Test {
protected:
    static constexpr float kCell = 24;

    void SetUp() override {
        SuperManager::setScale(1);
        auto* files = engine::FileUtils::getInstance();
        // Lets the files written below be found by their bare names.
        files->addSearchPath(files->getWritablePath(), true);
        for (const char* k : {"towncenter", "fighter", "grunt", "bat", "tower", "barracks", "husk"})
            installSkeleton(k, kWalker);
        for (const char* k : {"block", "effect_critical", "effect_stun", "towerdestroy", "buildingdestroy",
                              "towerupgrade", "buildingupgrade", "frostbite", "frosttower", "boom"})
            installSkeleton(k, kLook);
        loadConfig(kConfig);
        // The fixture owns this reference until TearDown, even when a test also adds the map to a
        // scene.
        map = new GameMap();
        map->setHost(&host);
        // 40 * 24 = 960 by 30 * 24 = 720 points, the same area as the cell grid in the next line;
        // change both together.
        map->setMapSize(engine::Size(40 * kCell, 30 * kCell));
        map->setSize(40, 30, 0);
        map->setDeterministic(true);
    }
    void TearDown() override {
        // Units are set up from the catalogue's Info objects, so the map and the autorelease pool
        // let go of them before the catalogue is cleared.
        map->release();
        engine::AutoreleasePool::getInstance()->clear();
        UnitCatalogue::clear();
        SkeletonLoader::destroyInstance();
    }
    void loadConfig(const char* json) {
        Obj* config = parse(json);
        ASSERT_NE(config, nullptr);
        UnitCatalogue::loadConfig(config);
        config->release();
    }
    // A unit of the named definition placed at a cell's lower-left corner (x, y in cells).
    template <class T = GameObject>
    T* spawn(const std::string& name, float cx, float cy) {
        Info* info = UnitCatalogue::getInfo(name);
        EXPECT_NE(info, nullptr) << name;
        // EXPECT_NE does not stop the function, so an unknown name has to be caught here; the
        // caller gets null.
        if (!info) return nullptr;
        T* u = new T();
        EXPECT_TRUE(u->init(info));
        // Gives up the creating reference when the pool is next cleared, so a test that looks at a
        // unit after it has left the map should hold its own RefPtr. A unit spawned at cell (5, 5)
        // stands at (120, 120).
        u->autorelease();
        map->addObject(u, engine::Vec2(cx * kCell, cy * kCell));
        return u;
    }
    void frames(int n, float dt = 1.0f / 60) {
        // Only the map is updated, not the Director. Sixty calls at the default step make one
        // second of battle.
        for (int i = 0; i < n; ++i) map->update(dt, 1);
    }

    FakeBattleHost host;
    GameMap* map = nullptr;
};

// A walker driven by its skeleton: attack animation in the attacking state, idle otherwise;
// it attacks its target whenever it is ready and in range.
class Fighter : public GameObject {
public:
    void updateAnimation() override {
        if (state == ATTACKING) {
            // Without this way out, a fighter lacking the animation would stay in ATTACKING, where
            // action returns early, and would not attack again.
            if (!playAnimation(0, "attack", false)) updateState(IDLE, facing);  // nothing to play: idle
        } else if (state == DEAD) {
            playAnimation(0, "die", false);
        } else {
            playAnimation(0, "idle", true);
        }
    }
    void action(float dt) override {
        // Counted before the early return, so this is the number of calls, not of attacks.
        ++actions;
        // isReady stands first so that it receives dt on each call, even during an attack; with
        // the operands swapped it would be skipped then.
        if (!isReady(dt) || state == ATTACKING) return;
        // hasTarget is tested before getTarget is used, so inRange and doFire are reached only
        // with a target.
        if (attackTimer <= 0 && hasTarget() && inRange(getTarget())) doFire(getTarget());
    }
    int actions = 0;
};

}  // namespace battlefixture
