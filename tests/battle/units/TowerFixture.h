/*
 * Defines JSON skeletons and unit stats for building tests, and a fixture that loads them and
 * drives the battlefield by hand. Set-up installs the skeletons, replaces the unit catalogue, then
 * raises two level caps, which needs the new entries in place. A test then puts towers down with
 * building() and advances the inherited map with runUntil(), so outcomes hang on the numbers kept
 * here.
 */
#pragma once
// Buildings on the test battlefield: shooting towers, barracks with their soldiers, a hero and
// the Town Center, on scripted skeletons.
#include "battle/units/Hero.h"
#include "battle/units/Soldier.h"
#include "battle/units/Tower.h"
#include "tests/battle/units/WalkerFixture.h"

namespace towers {

// "lv1attack" fires its event at 0.25 s of 0.5 s; level 2 has its own animations, level 3 none.
inline const char* kTower = R"({"bones": [{"name": "root"}, {"name": "weapon", "parent": "root", "x": 0, "y": 40}],
  "boxes": [{"name": "hit", "vertices": [-40, 0, 40, 0, 40, 90, -40, 90]}],
  "events": {"attack": {}},
  "animations": {
    "lv1idle": {"duration": 1}, "lv1attack": {"duration": 0.5, "events": [{"time": 0.25, "name": "attack"}]},
    "lv2idle": {"duration": 1}, "lv2attack": {"duration": 0.5, "events": [{"time": 0.25, "name": "attack"}]},
    "100per": {"duration": 1}, "80per": {"duration": 1}, "60per": {"duration": 1}, "40per": {"duration": 1}
  }})";
// An attack animation without its event, and a skeleton with no attack animation at all.
inline const char* kSilent = R"({"bones": [{"name": "root"}], "events": {"attack": {}},
  "animations": {"lv1idle": {"duration": 1}, "lv1attack": {"duration": 0.5}}})";
// With neither an attack animation nor an event, a tower on this skeleton has nothing to launch a
// shot from and has to keep idling.
inline const char* kIdleOnly = R"({"bones": [{"name": "root"}], "animations": {"lv1idle": {"duration": 1}}})";
// Two overlay looks, picked by health: 60 % or 31 % shows "60per", 25 % shows "30per", 61 % shows
// none. The Town Center uses the "...per" animations of kTower instead.
inline const char* kDamage = R"({"bones": [{"name": "root"}], "animations": {"60per": {"duration": 1}, "30per": {"duration": 1}}})";
inline const char* kProjectile = R"({"bones": [{"name": "root"}], "animations": {"flying": {"duration": 0.3}, "explosion": {"duration": 0.2}}})";

// Tests count on these figures. Wherever damage is given its minimum equals its maximum, so hits
// don't vary: at 30 a shot, a Walker's 100 health takes four arrows. The upgrade entries are the
// steps to levels 2 and 3, so Archer changes skeleton and Barracks changes soldiers at level 3.
inline const char* kConfig = R"({
 "objects": [
  {"type": "home", "name": "Town Center", "hp": 2000, "size": 8, "hitSize": [8, 6]},
  {"type": "tower", "name": "Archer", "actionType": "archer", "cost": 100, "hp": 1000, "size": 4, "range": 6,
   "vision": 8, "damageMin": 30, "damageMax": 30, "attackDelay": 0.5, "bulletSpeed": 2,
   "upgrade": [{"gold": 60}, {"gold": 80, "file": "archer3"}]},
  {"type": "tower", "name": "Bomb", "actionType": "bomb", "cost": 120, "hp": 700, "size": 4, "range": 6,
   "damageMin": 20, "damageMax": 20, "attackDelay": 1, "damageRange": 2},
  {"type": "tower", "name": "Silent", "actionType": "archer", "hp": 500, "size": 4, "range": 6, "attackDelay": 0.5},
  {"type": "tower", "name": "Blank", "actionType": "archer", "hp": 500, "size": 4, "range": 6, "attackDelay": 0.5},
  {"type": "tower", "name": "Barracks", "actionType": "barracks", "cost": 90, "hp": 800, "size": 4, "range": 5,
   "attackDelay": 2, "spawnName": "Footman", "spawnCount": 3,
   "upgrade": [{"gold": 50}, {"gold": 70, "spawnName": "Pikeman"}]},
  {"type": "tower", "name": "Post", "actionType": "barracks", "hp": 800, "size": 4, "range": 6, "attackDelay": 0.5},
  {"type": "tower", "name": "Empty Barracks", "hp": 800, "size": 4, "attackDelay": 0.5, "spawnName": "Footman",
   "spawnCount": 0},
  {"type": "tower", "name": "Mute Barracks", "hp": 800, "size": 4, "attackDelay": 0.5, "spawnName": "Footman",
   "spawnCount": 2},
  {"type": "soldier", "name": "Footman", "actionType": "melee", "hp": 120, "size": 1, "range": 1, "vision": 3,
   "speed": 3, "damageMin": 10, "damageMax": 10, "attackDelay": 1},
  {"type": "soldier", "name": "Pikeman", "actionType": "melee", "hp": 150, "size": 1, "range": 1, "vision": 3,
   "speed": 3, "damageMin": 12, "damageMax": 12, "attackDelay": 1},
  {"type": "hero", "name": "Knight", "actionType": "melee", "hp": 500, "size": 2, "range": 1, "vision": 4,
   "speed": 4, "damageMin": 20, "damageMax": 20, "attackDelay": 1},
  {"type": "monster", "name": "Walker", "hp": 100, "actionType": "melee", "range": 1, "vision": 3, "speed": 3,
   "damageMin": 5, "damageMax": 5, "attackDelay": 1, "size": 1},
  {"type": "monster", "name": "Flyer", "fly": 1, "hp": 40, "actionType": "archer", "range": 4, "speed": 4, "size": 1},
  {"type": "monster", "name": "Dummy", "hp": 100000, "size": 1}
 ]})";

class Towers : public walkers::Walkers {
protected:
    void SetUp() override {
        Walkers::SetUp();
        using battlefixture::installSkeleton;
        // Keys are unit names in lower case without spaces, except "archer3", the file named by
        // Archer's second upgrade.
        for (const char* k : {"towncenter", "archer", "archer3", "bomb", "barracks", "emptybarracks", "post"})
            installSkeleton(k, kTower);
        installSkeleton("silent", kSilent);
        // This barracks wants two soldiers, but its attack animation fires no event, so its squad
        // stays empty.
        installSkeleton("mutebarracks", kSilent);
        installSkeleton("blank", kIdleOnly);
        for (const char* k : {"footman", "pikeman", "knight", "dummy"}) installSkeleton(k, battlefixture::kWalker);
        for (const char* k : {"archerdamage", "barracksdamage"}) installSkeleton(k, kDamage);
        // Level 3 of Archer has its own projectile key, matching its changed skeleton file.
        for (const char* k : {"archerbullet", "archer3bullet", "bombbullet"}) installSkeleton(k, kProjectile);
        for (const char* k : {"upgrade_nc", "scout", "holylight"}) installSkeleton(k, battlefixture::kLook);
        // Emptied before loading, so that names such as "Walker" carry the stats given here.
        UnitCatalogue::clear();
        loadConfig(kConfig);
        // Three in-battle levels, as research would allow.
        for (const char* n : {"Archer", "Barracks"}) UnitCatalogue::getInfo(n)->maxLevel = 3;
    }
    // Positions count in cells and may be fractional: 20.5 becomes 20.5 * kCell. A name that
    // doesn't yield a Tower records a failure and returns null.
    Tower* building(const std::string& name, float cx, float cy) {
        GameObject* u = GameObject::create(name);
        auto* t = dynamic_cast<Tower*>(u);
        // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a
        // value; hence the null check that follows.
        EXPECT_NE(t, nullptr) << name;
        if (t) map->addObject(t, engine::Vec2(cx * kCell, cy * kCell));
        return t;
    }
    // Frames until done() or maxFrames have run.
    template <class Pred>
    bool runUntil(Pred done, int maxFrames) {
        // The condition is tested before each step, so one that already holds costs no frame, and
        // a predicate that counts things sees every step once.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            map->update(1.0f / 60, 1);
        }
        // Catches a condition met by the very last step.
        return done();
    }
};

}  // namespace towers
