// GameObject: the damage rules, the state machine on a scripted skeleton, a fight to the death,
// targets, prices, definitions and the mended faults.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/units/GameObject.h"
#include "battle/units/HPBar.h"
#include "platform/engine/input/Touch.h"
#include "core/Obj.h"
#include "tests/battle/BattleFixture.h"

using battlefixture::Battle;
using battlefixture::Fighter;

namespace {

// Builds the effect from JSON and releases the parsed object at once, so the caller is left with
// the effect alone.
EffectInfo* effect(const std::string& json) {
    Obj* o = battlefixture::parse(json);
    EffectInfo* e = EffectInfo::create(o);
    o->release();
    return e;
}

// Effects are keyed by their state, so a second one for the same state replaces the first.
void giveEffect(GameObject* u, EffectInfo* e) { u->effects[e->getState()] = e; }

// Sets the maximum and then writes the value field directly, which gives full health without
// passing through the damage rules.
void setHp(GameObject* u, int hp) {
    u->getHPBar()->setMaxValue(hp);
    u->getHPBar()->value = static_cast<float>(hp);
}

// One hit and its outcome. In the table, kinds 0 and 1 are reduced by armour and kind 3 by resist.
// An expected damage of 0 also means that onHit reports no hit.
struct DamageCase {
    const char* what;
    float armor, resist;
    int kind, damage;
    float factor;
    bool critical;
    const char* attackEffect;  // JSON of the attacker's attack-state effect, or null
    bool building;
    int expected;
    bool stunned;
};

}  // namespace

// The share taken off is 0.06a / (1 + 0.06a). Armour 10 gives 0.6 / 1.6 = 0.375, so 100 becomes
// 62.5 and is cut to 62; resist 100 gives 6 / 7 and leaves 14. The projectile factor scales that
// share, not the damage: 100 - 37.5 x 0.5 = 81.25, so 81. A critical multiplies by 1.5, and the
// effect with value 1 doubles that to 300. Any negative armour or resist means immunity to its own
// kinds only.
TEST_F(Battle, DamageFollowsArmourResistanceCriticalsAndEffects) {
    // A percent of 1 makes both effects certain, so the table does not depend on random draws.
    const char* stun = R"({"name": "stun", "state": "attack", "value": 2, "percent": 1})";
    const char* crit = R"({"name": "critical", "state": "attack", "value": 1, "percent": 1})";
    const DamageCase cases[] = {
        {"armour 10", 10, 0, 0, 100, 1, false, nullptr, false, 62, false},
        {"magic, resist 0", 0, 0, 3, 100, 1, false, nullptr, false, 100, false},
        {"magic, resist 100", 0, 100, 3, 100, 1, false, nullptr, false, 14, false},
        {"magic ignores armour", 50, 0, 3, 100, 1, false, nullptr, false, 100, false},
        {"archer uses armour", 10, 100, 1, 100, 1, false, nullptr, false, 62, false},
        {"negative armour: immune", -1, 0, 0, 100, 1, false, nullptr, false, 0, false},
        {"negative resist: immune to magic", 0, -3, 3, 100, 1, false, nullptr, false, 0, false},
        {"negative resist, physical hit", 0, -3, 0, 100, 1, false, nullptr, false, 100, false},
        {"projectile factor 0.5", 10, 0, 0, 100, 0.5f, false, nullptr, false, 81, false},
        {"critical x1.5", 0, 0, 0, 100, 1, true, nullptr, false, 150, false},
        {"critical then effect x2", 0, 0, 0, 100, 1, true, crit, false, 300, false},
        {"critical effect on a building: none", 0, 0, 0, 100, 1, true, crit, true, 150, false},
        {"stun", 10, 0, 0, 100, 1, false, stun, false, 62, true},
        {"stun on a building: none", 0, 0, 0, 100, 1, false, stun, true, 100, false},
        {"below 1 after armour: no hit", 10, 0, 0, 1, 1, true, stun, false, 0, false},
        {"immune: no stun", -1, 0, 0, 100, 1, false, stun, false, 0, false},
        {"negative damage: no hit", 0, 0, 0, -5, 1, false, nullptr, false, 0, false},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* attacker = spawn("Fighter", 5, 5);
        auto* victim = spawn(c.building ? "Tower" : "Grunt", 6, 5);
        // The largest hit is 300, so with 10000 health the victim survives and the loss can be
        // read off exactly.
        setHp(victim, 10000);
        victim->armor = c.armor;
        victim->resist = c.resist;
        // A chance of 2 lies above any draw and -1 below any, so a critical either surely happens
        // or surely does not.
        attacker->critical = c.critical ? 2.f : -1.f;
        if (c.attackEffect) giveEffect(attacker, effect(c.attackEffect));
        int dealt = victim->onHit(c.kind, c.damage, attacker, c.factor);
        EXPECT_EQ(dealt, c.expected > 0 ? 1 : 0);
        EXPECT_EQ(10000 - victim->getHPBar()->getValue(), c.expected);
        // A stun shows as a positive fireCooldown. It must come only with a hit that landed, and
        // never on a building.
        EXPECT_EQ(victim->fireCooldown > 0, c.stunned);
        map->removeObject(attacker);
        map->removeObject(victim);
    }
}

TEST_F(Battle, HitsOnDeadOrWithoutAttackerFollowTheRules) {
    auto* victim = spawn("Grunt", 6, 5);
    // A hit needs no attacker: 100 - 40 leaves 60, and the next hit of exactly 60 takes the last
    // point, which already counts as death and takes the unit off the map.
    EXPECT_EQ(victim->onHit(0, 40, nullptr, 1), 1);
    EXPECT_EQ(victim->getHPBar()->getValue(), 60);
    EXPECT_EQ(victim->onHit(0, 60, nullptr, 1), 1);
    EXPECT_FALSE(victim->isLiving());
    EXPECT_FALSE(victim->isOnMap());
    EXPECT_EQ(victim->onHit(0, 60, nullptr, 1), 0);  // dead: nothing
    victim->updateState(GameObject::IDLE, 0);
    EXPECT_EQ(victim->getState(), GameObject::DEAD);  // death is final
}

// Follows one fight by frame count at 60 frames a second. The strike comes from the animation's
// event, not from the start of the attack, so 10 frames (0.17 s) leave the grunt whole and 20
// (0.33 s) have hurt it once.
TEST_F(Battle, AttackEventDamagesAndKillsThroughTheRules) {
    auto* fighter = spawn<Fighter>("Fighter", 10, 10);
    auto* grunt = spawn<Fighter>("Grunt", 11, 10);
    grunt->armor = 10;  // 30 becomes truncate(30 - 30 * 0.6 / 1.6) = 18
    fighter->setTarget(grunt);
    ASSERT_TRUE(fighter->inRange(grunt));

    frames(10);  // the attack starts, its "attack" event is at 0.25 s
    EXPECT_EQ(fighter->getState(), GameObject::ATTACKING);
    EXPECT_EQ(grunt->getHPBar()->getValue(), 100);
    frames(10);
    EXPECT_EQ(grunt->getHPBar()->getValue(), 82);
    frames(15);  // the animation ended with the target alive: no detour through idle
    EXPECT_EQ(fighter->getState(), GameObject::IDLE);
    EXPECT_TRUE(fighter->getSkeleton()->getCurrent(0) == nullptr);

    // Five hits of 18 make 90 and leave the grunt alive; the sixth makes 108 and kills it.
    frames(60 * 6);  // six hits of 18
    EXPECT_FALSE(grunt->isLiving());
    EXPECT_FALSE(grunt->isOnMap());
    // A dead unit leaves its group at once, and the fighter loses its target with it, although the
    // body is still shown for a while.
    EXPECT_TRUE(map->getObjects(1).empty());
    EXPECT_FALSE(fighter->hasTarget());
    EXPECT_EQ(fighter->getState(), GameObject::IDLE);
    EXPECT_EQ(host.coinChanges, std::vector<int>({7}));  // the grunt's "drop"
    EXPECT_EQ(host.kills.size(), 1u);
    // Kills are counted per definition, not per unit, so the entry can still be looked up by the
    // grunt's info.
    EXPECT_EQ(map->creeps[grunt->getInfo()], 1);
    EXPECT_EQ(map->getRewardBase(), 1);
    // The body plays out in the recycled list, then leaves the map.
    frames(60);
    EXPECT_EQ(grunt->getParent(), nullptr);
    EXPECT_TRUE(map->getRecycled().empty());
}

TEST_F(Battle, StateChangesTurnTheBodyAndTimeTheAttack) {
    auto* u = spawn("Fighter", 10, 10);
    auto* body = u->getSkeleton();
    ASSERT_NE(body, nullptr);
    u->updateState(GameObject::IDLE, 3.0f);  // facing left
    EXPECT_EQ(body->getScaleX(), 1);
    u->updateState(GameObject::IDLE, 3.1f);  // within 0.15: no turn
    EXPECT_FLOAT_EQ(u->facing, 3.0f);
    u->updateState(GameObject::IDLE, 0.2f);
    EXPECT_EQ(body->getScaleX(), -1);
    // Entering the attack state starts the timer at the full attackDelay.
    u->updateState(GameObject::ATTACKING, 0.2f);
    EXPECT_FLOAT_EQ(u->attackTimer, u->attackDelay);

    auto* tower = spawn("Tower", 20, 10);  // buildings never turn
    float before = tower->getSkeleton()->getScaleX();
    tower->updateState(GameObject::IDLE, 3.0f);
    EXPECT_EQ(tower->getSkeleton()->getScaleX(), before);
}

// The effect's value is the stun's length in seconds, and it is put into the victim's
// fireCooldown.
TEST_F(Battle, StunKeepsTheVictimFromActingForItsDuration) {
    auto* stunner = spawn("Fighter", 10, 10);
    auto* victim = spawn<Fighter>("Grunt", 11, 10);
    giveEffect(stunner, effect(R"({"name": "stun", "state": "attack", "value": 2, "percent": 1})"));
    victim->onHit(0, 10, stunner, 1);
    EXPECT_FLOAT_EQ(victim->fireCooldown, 2);
    // isReady also counts the cooldown down, so the order of these calls matters: 2 - 1.9 leaves
    // 0.1, and the further 0.2 uses that up.
    EXPECT_FALSE(victim->isReady(1.9f));
    EXPECT_TRUE(victim->isReady(0.2f));
    EXPECT_EQ(victim->transient.size(), 1u);  // the stun look
    // Three seconds outlast the stun of two, so its look must have removed itself from the list by
    // then.
    frames(60 * 3);
    EXPECT_TRUE(victim->transient.empty());
}

// setTarget takes one off the old target's count and adds one to the new one's. The count of the
// Town Center stays at 0 however many units aim at it, so it never counts as engaged or full.
TEST_F(Battle, TargetsKeepEnemyCountsAndTheTownCenterAtZero) {
    auto* a = spawn("Fighter", 10, 10);
    auto* b = spawn("Grunt", 11, 10);
    auto* c = spawn("Grunt", 12, 10);
    auto* home = spawn("Town Center", 20, 20);
    a->setTarget(b);
    EXPECT_EQ(b->getEnemyCount(), 1);
    a->setTarget(c);
    EXPECT_EQ(b->getEnemyCount(), 0);
    EXPECT_EQ(c->getEnemyCount(), 1);
    b->setTarget(home);
    c->setTarget(home);
    EXPECT_EQ(home->getEnemyCount(), 0);
    // The timer is set to 3 first, so that its reset by setTarget(nullptr) can be seen.
    a->targetTimer = 3;
    a->setTarget(nullptr);
    EXPECT_EQ(c->getEnemyCount(), 0);
    EXPECT_EQ(a->targetTimer, 0);
    // A target that left the map is no target any more.
    a->setTarget(b);
    // No setTarget call follows the removal: hasTarget has to notice by itself that the unit is
    // gone from the map.
    map->removeObject(b);
    EXPECT_FALSE(a->hasTarget());
}

// canFire judges the kind and place of the opponent, not the distance: the grunt passes from three
// cells away although a fighter's range is one map point. The second grunt differs only in its
// position, which is left of the map's edge.
TEST_F(Battle, MeleeAndFlyingChooseTheirFights) {
    auto* melee = spawn("Fighter", 10, 10);
    auto* bat = spawn("Bat", 12, 10);
    auto* grunt = spawn("Grunt", 13, 10);
    auto* outside = spawn("Grunt", 13, 10);
    outside->setPosition(engine::Vec2(-5, 100));
    EXPECT_FALSE(melee->canFire(bat));
    EXPECT_TRUE(melee->canFire(grunt));
    EXPECT_FALSE(bat->canFire(melee));
    EXPECT_FALSE(melee->canFire(outside));
}

TEST_F(Battle, DefinitionsBecomeParameters) {
    auto* fighter = spawn("Fighter", 10, 10);
    EXPECT_FLOAT_EQ(fighter->getRange(), 1);  // "range" 1: one map point, not one cell
    // Vision is added on top of the range: one map point plus five cells.
    EXPECT_FLOAT_EQ(fighter->getVision(), 1 + 5 * kCell);
    EXPECT_FLOAT_EQ(fighter->getRadius(), kCell);
    EXPECT_EQ(fighter->getActionType(), GameObject::MELEE);
    auto* tower = spawn("Tower", 20, 10);
    // For the tower the range is counted in cells, unlike the fighter's above.
    EXPECT_FLOAT_EQ(tower->getRange(), 6 * kCell);
    EXPECT_EQ(tower->getBullet(), "towerbullet");
    EXPECT_FLOAT_EQ(tower->getBulletScale(), 0.8f);
    EXPECT_EQ(GameObject::findActionType("bomb"), GameObject::BOMB);
    // A name that is not in the list becomes OTHER instead of failing.
    EXPECT_EQ(GameObject::findActionType("catapult"), GameObject::OTHER);
    // A definition without health still makes a unit that can be hit and die.
    auto* husk = spawn("Husk", 15, 15);
    // Missing health becomes a maximum of 1 and not 0, which keeps the percentage well defined and
    // lets the first hit kill.
    EXPECT_EQ(husk->getHPBar()->getMaxValue(), 1);
    EXPECT_EQ(husk->getHPBar()->getPercent(), 100);
    EXPECT_EQ(husk->onHit(0, 5, nullptr, 1), 1);
    EXPECT_FALSE(husk->isLiving());
}

TEST_F(Battle, DamageTypesFollowRangeAndTargetCount) {
    // The skeletons are installed under the lower-case names of the three units before these are
    // spawned.
    for (const char* k : {"splash", "multi", "imp"}) battlefixture::installSkeleton(k, battlefixture::kWalker);
    loadConfig(R"({"objects": [
      {"type": "tower", "name": "Splash", "hp": 1, "damageRange": 2, "size": 4},
      {"type": "tower", "name": "Multi", "hp": 1, "targetCount": 3, "size": 4},
      {"type": "monster", "name": "Imp", "hp": 10, "armor": 4, "resist": 2, "damageMin": 10,
       "damageMax": 14, "attackDelay": -1, "dropCoin": [2, 6]}]})");
    auto* splash = spawn("Splash", 5, 5);
    // A damageRange makes the damage an area one and sets the target count to 32, though the
    // definition names no count.
    EXPECT_EQ(splash->getDamageType(), GameObject::AREA);
    EXPECT_EQ(splash->getTargetCount(), 32);
    auto* multi = spawn("Multi", 15, 5);
    EXPECT_EQ(multi->getDamageType(), GameObject::MULTIPLE);
    // The host's scales are set before the imp is spawned, because they go into its values at that
    // point: health 10 x 2 = 20, armour 4 x 1.5 = 6, damage 10 x 0.5 = 5 and spread (14 - 10) x
    // 0.5 = 2. Resist is not scaled.
    host.hpScale = 2;
    host.armorScale = 1.5f;
    host.damageScale = 0.5f;
    auto* imp = spawn("Imp", 10, 10);
    EXPECT_EQ(imp->getHPBar()->getMaxValue(), 20);
    EXPECT_FLOAT_EQ(imp->armor, 6);
    EXPECT_FLOAT_EQ(imp->resist, 2);
    EXPECT_FLOAT_EQ(imp->damageMin, 5);
    EXPECT_FLOAT_EQ(imp->damageSpread, 2);
    EXPECT_FLOAT_EQ(imp->attackDelay, 0);  // a negative delay is none
    EXPECT_EQ(imp->dropCoin[0], 2);
    EXPECT_EQ(imp->dropCoin[1], 6);
    // Damage is 5 plus a draw below the spread of 2, cut to a whole number, so only 5 and 6 can
    // come up.
    for (int i = 0; i < 50; ++i) {
        int d = imp->getDamage();
        EXPECT_TRUE(d == 5 || d == 6) << d;  // never "damageMax": balance, kept
    }
}

// The rows fit a price of 100 and upgrades of 60 and 80. Selling pays half of the latest step
// alone: 50, 30 or 40. Repair charges the missing share of everything spent so far, so at half
// health it is 50 at level 1, 160 / 2 = 80 at level 2 and 240 / 2 = 120 at level 3.
TEST_F(Battle, UpgradeSellAndRepairPricesFollowTheLevelAndTheHealth) {
    auto* tower = spawn("Tower", 10, 10);
    // With three levels the last rows stand at the top, where the upgrade cost is 0.
    tower->getInfo()->maxLevel = 3;
    struct Row {
        int level;
        float health;  // share of the maximum
        int upgrade, sell, repair;
    } rows[] = {
        {1, 1, 60, 50, 0},   {1, 0.5f, 60, 50, 50},  {2, 0.5f, 80, 30, 80},
        {3, 0.5f, 0, 40, 120}, {3, 1, 0, 40, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        // Level and health are written directly, so no upgrade look or skeleton change takes part.
        tower->level = r.level;
        tower->getHPBar()->value = tower->getHPBar()->getMaxValue() * r.health;
        EXPECT_EQ(tower->getUpgradeCost(), r.upgrade);
        EXPECT_EQ(tower->getSellCost(), r.sell);
        EXPECT_EQ(tower->getRepairCost(), r.repair);
    }
}

TEST_F(Battle, UpgradeStopsAtTheTopLevel) {
    auto* tower = spawn("Tower", 10, 10);
    // Two levels leave room for exactly one upgrade. The second call must return 0 and leave the
    // level alone.
    tower->getInfo()->maxLevel = 2;
    EXPECT_TRUE(tower->canUpgrade());
    EXPECT_FLOAT_EQ(tower->doUpgrade(), 0.7f);  // the "towerupgrade" look
    EXPECT_EQ(tower->getLevel(), 2);
    EXPECT_FALSE(tower->canUpgrade());
    EXPECT_EQ(tower->doUpgrade(), 0);
    EXPECT_EQ(tower->getLevel(), 2);
}

TEST_F(Battle, SwallowingNeedsALivingAttackerOnTheMap) {
    auto* eater = spawn("Grunt", 10, 10);
    eater->swallow = true;
    auto* first = spawn("Fighter", 11, 10);
    // The hit is far above the fighter's health. Instead of falling, the dead unit is hung on the
    // eater's skeleton and kept in its swallowed set.
    first->onHit(0, 1000, eater, 1);
    EXPECT_EQ(eater->swallowed.count(first), 1u);
    EXPECT_EQ(first->getParent(), eater->getSkeleton());
    // 150 frames are 2.5 s, past the 2 s after which it is let go.
    frames(150);  // let go after 2 s
    EXPECT_TRUE(eater->swallowed.empty());

    auto* second = spawn("Fighter", 11, 10);
    // The eater is dead before it deals the second hit. The victim still dies, but must not be
    // attached to a body that is about to leave.
    eater->kill();
    second->onHit(0, 1000, eater, 1);
    EXPECT_FALSE(second->isLiving());
    EXPECT_TRUE(eater->swallowed.empty());
    EXPECT_NE(second->getParent(), eater->getSkeleton());
}

TEST_F(Battle, KillsAreCreditedToABarracksThatWasSold) {
    auto* barracks = spawn("Barracks", 20, 20);
    auto* soldier = spawn("Fighter", 10, 10);
    soldier->setMaster(barracks);
    auto* grunt = spawn("Grunt", 11, 10);
    // The info is fetched before the sale, since it is the key under which the kill is counted
    // once the building itself is gone.
    Info* barracksInfo = barracks->getInfo();
    map->removeObject(barracks);
    frames(120);  // the barracks is gone from the map and the recycled list
    EXPECT_EQ(barracks->getParent(), nullptr);
    grunt->onHit(0, 1000, soldier, 1);
    EXPECT_EQ(map->buildings[barracksInfo].kill, 1);
}

TEST_F(Battle, SkeletonChangeForgetsItsBones) {
    battlefixture::installSkeleton("keep", battlefixture::kWalker);
    // The second skeleton has a bone named "gun", so the test can tell whether the weapon bone was
    // looked up again after the change.
    battlefixture::installSkeleton("keep2", R"({"bones": [{"name": "root"}, {"name": "gun", "parent": "root"}],
      "animations": {"idle": {"duration": 1}}})");
    loadConfig(R"({"objects": [{"type": "tower", "name": "Keep", "hp": 10, "size": 4,
      "upgrade": [{"gold": 5, "file": "keep2"}]}]})");
    auto* keep = spawn("Keep", 10, 10);
    keep->getInfo()->maxLevel = 2;
    auto* oldBody = keep->getSkeleton();
    // The miss effect is made for the old body. After the upgrade the pointer has to be null, or
    // it would refer to something that went with that body.
    keep->addMissEffect();
    ASSERT_NE(keep->missEffect, nullptr);
    keep->doUpgrade();
    EXPECT_NE(keep->getSkeleton(), oldBody);
    EXPECT_EQ(keep->getFile(), "keep2");
    EXPECT_EQ(keep->missEffect, nullptr);
    EXPECT_EQ(keep->weaponBone, keep->getSkeleton()->findBone("gun"));
    frames(60);  // the old looks' actions must not touch what is gone
}

TEST_F(Battle, BadContentLeavesUnitsStandingAndTheBattleRunning) {
    // The JSON breaks off in the middle, so it cannot be parsed and the unit is spawned without
    // any skeleton.
    battlefixture::installSkeleton("broken", "{\"bones\": [");
    battlefixture::installSkeleton("stiff", R"({"bones": [{"name": "root"}], "animations": {"idle": {"duration": 1}}})");
    loadConfig(R"({"objects": [
      {"type": "monster", "name": "Grunt", "hp": 100, "size": 2},
      {"type": "soldier", "name": "Broken", "hp": 50, "actionType": "melee", "range": 1, "damageMin": 5,
       "attackDelay": 1, "size": 2},
      {"type": "soldier", "name": "Stiff", "actionType": "melee", "range": 1, "damageMin": 5, "size": 2}]})");
    auto* broken = spawn<Fighter>("Broken", 10, 10);
    auto* stiff = spawn<Fighter>("Stiff", 12, 10);
    // The grunt stands between the two soldiers, one cell from each, so that missing animations
    // and not distance keep it unhurt.
    auto* grunt = spawn<Fighter>("Grunt", 11, 10);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->getSkeleton(), nullptr);
    broken->setTarget(grunt);
    stiff->setTarget(grunt);
    frames(120);
    EXPECT_EQ(stiff->getState(), GameObject::IDLE);  // no attack animation: it idles
    EXPECT_EQ(grunt->getHPBar()->getValue(), 100);  // no "attack" event, no hit
    // Without a skeleton there is no weapon bone to ask, and the fire point must still be a usable
    // number.
    EXPECT_TRUE(std::isfinite(broken->firePoint().x));
    EXPECT_EQ(broken->onHit(0, 100, grunt, 1), 1);
    EXPECT_FALSE(broken->isOnMap());
    // The unit without a skeleton has died, and these frames check that the map copes with it
    // afterwards.
    frames(10);
}

TEST_F(Battle, TheSameSeedFightsTheSameBattle) {
    // Each fight on a fresh battlefield: the digest covers serials too.
    auto fight = [this](uint64_t seed) {
        GameMap* field = new GameMap();
        field->setHost(&host);
        field->setMapSize(map->getMapSize());
        field->setSize(40, 30, 0);
        field->setSeed(seed);
        // spawn works on the fixture's map, so the new field is swapped in for the fight and out
        // again afterwards. field then holds the fight's map once more, and that is the one
        // released.
        std::swap(map, field);
        std::vector<uint64_t> trace;
        auto* a = spawn<Fighter>("Fighter", 10, 10);
        auto* b = spawn<Fighter>("Grunt", 11, 10);
        // A critical chance of one half and a wide damage spread give the seed something to
        // decide.
        a->critical = 0.5f;
        a->damageSpread = 20;
        a->setTarget(b);
        b->setTarget(a);
        // With 1000 health instead of 100 the fight lasts longer, and more random draws enter the
        // trace.
        b->getHPBar()->setMaxValue(1000);
        b->getHPBar()->value = 1000;
        for (int i = 0; i < 600; ++i) {
            map->update(1.0f / 60, 1);
            // The state is hashed after every frame, so two fights that part for a while and meet
            // again still count as different.
            trace.push_back(map->stateHash());
        }
        Obj* record = map->toObj();
        EXPECT_EQ(record->getInt64("seed", 0), static_cast<long long>(seed));
        record->release();
        std::swap(map, field);
        field->release();
        // Clearing the pool lets go of what this fight left behind before the next one begins.
        engine::AutoreleasePool::getInstance()->clear();
        return trace;
    };
    auto first = fight(42);
    EXPECT_EQ(fight(42), first);
    EXPECT_NE(fight(43), first);
}

TEST_F(Battle, TouchesHitUnitsByTheirShape) {
    auto* walker = spawn("Fighter", 10, 10);     // physics (240, 360)
    auto* tower = spawn("Tower", 20, 10);        // rectangle 3 x 5.5 cells from (-1.5, -1) cells
    auto* barracks = spawn("Barracks", 30, 10);  // spawns units: 3 x 4.5 cells
    auto* home = spawn("Town Center", 20, 25);
    // adopt takes over the reference that new created, so the touch is freed with the pointer.
    auto touch = [](float x, float y) { return engine::RefPtr<engine::Touch>::adopt(new engine::Touch(0, {x, y})); };
    // The rectangles are in physics points, so a touch's y is multiplied by 1.5 first. The tower
    // stands at (480, 360) and covers x 444 to 516 and y 336 to 468: y 300 becomes 450 and hits,
    // 340 becomes 510 and misses, and x 440 is too far left. The barracks ends at 444, so there
    // 300 misses and 280, which becomes 420, hits.
    struct Case {
        GameObject* unit;
        float x, y;
        bool hit;
    } cases[] = {
        {walker, 240, 260, true},    {walker, 300, 240, false},  {walker, 240, 275, true},
        {tower, 480, 300, true},     {tower, 480, 340, false},   {tower, 440, 240, false},
        {barracks, 720, 300, false}, {barracks, 720, 280, true}, {home, 480, 600 + 60, true},
        {home, 480 + 97, 600, false},
    };
    for (const Case& c : cases) {
        auto t = touch(c.x, c.y);
        EXPECT_EQ(c.unit->contain(t.get()), c.hit) << c.unit->getInfo()->getName() << " " << c.x << "," << c.y;
    }
    auto t = touch(240, 260);
    // An accepted touch darkens the unit, and its end has to restore white.
    EXPECT_TRUE(walker->onTouchBegan(t.get()));
    EXPECT_EQ(walker->getColor(), engine::Color3B(150, 150, 150));
    walker->onTouchEnded(t.get());
    EXPECT_EQ(walker->getColor(), engine::Color3B::WHITE);
    // While the host reports a touch on the skill bar, the same touch that was accepted before is
    // refused.
    host.skillBarTouch = true;
    EXPECT_FALSE(walker->onTouchBegan(t.get()));
    // Monsters and the Town Center take no touches at all.
    EXPECT_FALSE(spawn("Grunt", 5, 5)->isEnable());
    EXPECT_FALSE(home->isEnable());
    EXPECT_TRUE(tower->isEnable());
}
