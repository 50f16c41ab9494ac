/*
 * Builds a small battle whose units and one special skeleton are written out here, so a test can
 * rely on these numbers. SetUp prepares the base battle first, then the skeletons, then the unit
 * list. A test can then mark cells with block and lay paths with lane. The lane groups belong to
 * the fixture until TearDown, so a lane pointer is good only within its own test.
 */
#pragma once
// Walkers on the test battlefield: monsters of every kind, a guard that hunts monsters, and
// helpers to block cells and lay lanes.
#include <cmath>

#include "battle/map/WayPointGroup.h"
#include "battle/units/DynamicObject.h"
#include "battle/units/Monster.h"
#include "tests/battle/BattleFixture.h"

namespace walkers {

// Idle and die are the only animations, so a unit on this skeleton has no clip of its own for
// walking or striking.
inline const char* kStiff = R"({"bones": [{"name": "root"}], "animations": {"idle": {"duration": 1}, "die": {"duration": 0.5}}})";

// Guard and Walker have equal minimum and maximum damage, which keeps a random roll out of their
// hits. Mole and FlatMole differ only in their ground times; FlatMole covers the case where both
// are zero.
inline const char* kConfig = R"({
 "objects": [
  {"type": "home", "name": "Town Center", "hp": 2000, "size": 8, "hitSize": [8, 6]},
  {"type": "tower", "name": "Tower", "cost": 100, "hp": 500, "size": 4, "actionType": "archer", "range": 6, "vision": 8},
  {"type": "soldier", "name": "Guard", "hp": 1000, "actionType": "melee", "range": 1, "vision": 4, "speed": 3,
   "damageMin": 10, "damageMax": 10, "attackDelay": 1, "size": 1, "enemyCount": 2},
  {"type": "monster", "name": "Walker", "hp": 100, "actionType": "melee", "range": 1, "vision": 3, "speed": 3,
   "damageMin": 5, "damageMax": 5, "attackDelay": 1, "size": 1},
  {"type": "monster", "name": "Flyer", "fly": 1, "hp": 40, "actionType": "archer", "range": 4, "speed": 4, "size": 1},
  {"type": "monster", "name": "Mole", "hp": 60, "speed": 3, "size": 1, "ground": {"duration": 1, "delay": 0.5}},
  {"type": "monster", "name": "FlatMole", "hp": 60, "speed": 3, "size": 1, "ground": {"duration": 0, "delay": 0}},
  {"type": "monster", "name": "Shade", "hidden": 1, "hp": 50, "speed": 3, "size": 1},
  {"type": "monster", "name": "Slime", "hp": 80, "speed": 2, "size": 2, "spawnName": "Slimelet", "spawnCount": 8,
   "effect": {"state": "die", "name": "replace"}},
  {"type": "monster", "name": "Slimelet", "hp": 20, "speed": 3, "size": 1},
  {"type": "monster", "name": "Shaman", "hp": 70, "speed": 2, "size": 1,
   "effect": {"state": "always", "name": "freeze", "percent": 0.3, "range": 4}},
  {"type": "monster", "name": "Caster", "hp": 70, "speed": 2, "size": 1, "attackDelay": 0.25, "range": 1,
   "effect": {"state": "hit", "name": "stun", "animation": "nothere", "delay": 0.1, "random": 0}},
  {"type": "monster", "name": "Stiff", "hp": 70, "speed": 2, "size": 1, "range": 1, "actionType": "melee"}
 ]})";

// A defender that hunts monsters around itself.
class Guard : public DynamicObject {
public:
    // Vision is counted from the unit's edge: radius 10 and vision 50 search 60 around the centre.
    float getFindRange() override { return radius + vision; }
    int getFindFlag() override { return 1; }
    engine::Vec2 getFindCenter() override { return getPosition(); }
};

class Walkers : public battlefixture::Battle {
protected:
    void SetUp() override {
        Battle::SetUp();
        for (const char* k : {"guard", "walker", "flyer", "mole", "flatmole", "shade", "slime", "slimelet", "shaman",
                              "caster", "increasespeedskill", "decreasespeedskill"})
            battlefixture::installSkeleton(k, battlefixture::kWalker);
        battlefixture::installSkeleton("stiff", kStiff);
        // Empties the catalogue before loading, so that units come from kConfig and not from an
        // earlier list.
        UnitCatalogue::clear();
        loadConfig(kConfig);
    }
    void TearDown() override {
        for (WayPointGroup* g : groups) g->release();
        Battle::TearDown();
    }
    // A lane through map points given in cells, in a group of its own (two lanes alike).
    WayPointPath* lane(std::initializer_list<engine::Vec2> cells) {
        // The group must keep each path alive, because the local reference is released straight
        // after add. The caller gets the first of the two paths and must not release it.
        auto* g = new WayPointGroup();
        for (int k = 0; k < 2; ++k) {
            auto* p = new WayPointPath();
            for (const engine::Vec2& c : cells) p->add(c * kCell);
            g->add(p);
            p->release();
        }
        groups.push_back(g);
        return g->at(0);
    }
    // Both corners are included: block(2, 3, 4, 3) marks three cells. If x1 is below x0, or y1
    // below y0, nothing is marked.
    void block(int x0, int y0, int x1, int y1, uint8_t flag = PathNode::Obstacle) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) map->setFlag(x, y, flag);
    }
    static bool finite(GameObject* u) {
        return std::isfinite(u->getPositionX()) && std::isfinite(u->getPositionY());
    }
    std::vector<WayPointGroup*> groups;
};

}  // namespace walkers
