// Tower: shooting a walking monster through attack events and projectiles, the choice of
// target, fitting the attack animation, attacks whose end never comes, broken content, the
// barracks cycle, damage looks, prices, the upgrade marker and repair.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <set>

#include "battle/map/TowerHolder.h"
#include "battle/units/HPBar.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "tests/battle/units/TowerFixture.h"

using towers::Towers;

namespace {
std::string lookOn(skeleton::SkeletonAnimation* s) {
    skeleton::TrackEntry* e = s ? s->getCurrent(Tower::kLookTrack) : nullptr;
    return e ? e->getAnimationName() : "";
}
void setHealth(GameObject* u, float percent) {
    u->getHPBar()->value = u->getHPBar()->getMaxValue() * percent / 100;
}
}  // namespace

TEST_F(Towers, AnArcherTowerKillsAWalkingMonsterWithArrowsLaunchedByItsAttackEvents) {
    Tower* tower = building("Archer", 20, 16);
    WayPointPath* way = lane({{2, 12}, {38, 12}});
    auto* m = spawn<Monster>("Walker", 2, 12);
    m->setWay(way);
    int shots = 0;
    size_t flying = 0;
    float firstShotX = -1;
    ASSERT_TRUE(runUntil(
        [&] {
            if (map->getBullets().size() > flying) {
                ++shots;
                if (firstShotX < 0) firstShotX = m->getPositionX();
            }
            flying = map->getBullets().size();
            return !m->isLiving();
        },
        60 * 20));
    // 100 health at 30 a shot: four arrows, each from an "attack" event within range.
    EXPECT_GE(shots, 4);
    EXPECT_LT(shots, 8);
    EXPECT_GT(firstShotX, 2 * kCell);
    EXPECT_EQ(m->getHPBar()->getValue(), 0);
    EXPECT_FALSE(m->isOnMap());
    // With nothing left to shoot the tower idles with its level's idle look.
    frames(120);
    EXPECT_EQ(tower->getState(), GameObject::IDLE);
    EXPECT_EQ(tower->getSkeleton()->getCurrent(0)->getAnimationName(), "lv1idle");
    EXPECT_EQ(tower->getTarget(), nullptr);
}

TEST_F(Towers, EachTowerTakesTheNearestTargetItCanShoot) {
    struct Case {
        const char* what;
        const char* tower;
        const char* near;   // monster 3 cells away
        const char* far;    // monster 5 cells away, or null
        bool expectNear;    // else the far one, or none when far is null
    };
    const Case cases[] = {
        {"the nearest", "Archer", "Walker", "Walker", true},
        {"an archer shoots flyers", "Archer", "Flyer", "Walker", true},
        {"a bomb tower ignores flyers", "Bomb", "Flyer", "Walker", false},
        {"only a flyer: a bomb tower has none", "Bomb", "Flyer", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tower* t = building(c.tower, 10, 10);
        GameObject* a = spawn(c.near, 10 + 2 + 3, 10);
        GameObject* b = c.far ? spawn(c.far, 10 + 2 + 5, 10) : nullptr;
        GameObject* want = c.expectNear ? a : b;
        EXPECT_EQ(t->findTarget(), want);
        for (GameObject* u : {static_cast<GameObject*>(t), a, b})
            if (u) map->removeObject(u);
    }
    // Equal distances: the later one in the battlefield's list; beyond vision: none.
    Tower* t = building("Archer", 10, 10);
    GameObject* first = spawn("Walker", 10, 14);
    GameObject* second = spawn("Walker", 10, 6);
    EXPECT_EQ(t->findTarget(), second);
    map->removeObject(first);
    map->removeObject(second);
    spawn("Walker", 10 + 2 + 12, 10);
    EXPECT_EQ(t->findTarget(), nullptr);
}

TEST_F(Towers, TheAttackAnimationFitsTheDelayAndFallsBackToLowerLevels) {
    struct Case {
        float delay, timeScale;
        bool idleAfter;
    };
    // The animation lasts 0.5 s.
    for (const Case& c : {Case{0.25f, 2, false}, Case{0.5f, 1, true}, Case{2, 1, true}, Case{0, 1, false}}) {
        SCOPED_TRACE(c.delay);
        Tower* t = building("Archer", 10, 10);
        t->attackDelay = c.delay;
        t->doFire(t->getPosition() + engine::Vec2(50, 0));
        skeleton::TrackEntry* e = t->getSkeleton()->getCurrent(1);
        ASSERT_NE(e, nullptr);
        EXPECT_FLOAT_EQ(e->getTimeScale(), c.timeScale);
        EXPECT_EQ(t->idleAfterAttack, c.idleAfter);
        EXPECT_LT(t->fireCooldown, 1.5f);
        map->removeObject(t);
    }
    Tower* t = building("Archer", 10, 10);
    t->level = 3;  // no "lv3..." animations: level 2's
    EXPECT_EQ(t->findAnim(Tower::kAttackKind)->getName(), "lv2attack");
    EXPECT_EQ(t->findAnim(Tower::kIdleKind)->getName(), "lv2idle");
}

TEST_F(Towers, AnAttackWhoseEndNeverComesIsGivenUp) {
    GameObject* dummy = spawn("Dummy", 17, 10);
    Tower* t = building("Archer", 10, 10);
    ASSERT_TRUE(runUntil([&] { return t->getState() == GameObject::ATTACKING; }, 120));
    // The attack track goes before its end (a skeleton replaced or a track cleared).
    t->getSkeleton()->clearTrack(1);
    frames(60 * 2);
    EXPECT_LT(t->fireCooldown, 2.f);
    const float before = dummy->getHPBar()->getValue();
    frames(60 * 2);
    EXPECT_LT(dummy->getHPBar()->getValue(), before);

    // An upgrade to a new skeleton in the middle of an attack.
    ASSERT_TRUE(runUntil([&] { return t->getState() == GameObject::ATTACKING; }, 120));
    t->doUpgrade();
    ASSERT_TRUE(runUntil([&] { return t->getState() == GameObject::ATTACKING; }, 120));
    t->doUpgrade();  // level 3: "archer3"
    EXPECT_EQ(t->getFile(), "archer3");
    const float mid = dummy->getHPBar()->getValue();
    frames(60 * 3);
    EXPECT_LT(dummy->getHPBar()->getValue(), mid);
    EXPECT_LT(t->fireCooldown, 2.f);
}

TEST_F(Towers, BrokenAttackContentIdlesWithoutShooting) {
    GameObject* dummy = spawn("Dummy", 17, 10);
    Tower* silent = building("Silent", 10, 10);  // "lv1attack" fires no "attack" event
    Tower* blank = building("Blank", 24, 10);    // no attack animation at all
    Tower* mute = building("Mute Barracks", 30, 10);
    frames(60 * 3);
    for (Tower* t : {silent, blank, mute}) {
        EXPECT_NE(t->getState(), GameObject::ATTACKING);
        EXPECT_TRUE(std::isfinite(t->fireCooldown));
        EXPECT_LT(t->fireCooldown, 1.f);
    }
    EXPECT_EQ(dummy->getHPBar()->getValue(), 100000);
    EXPECT_TRUE(mute->getOwners().empty());
    EXPECT_TRUE(map->getBullets().empty());
}

TEST_F(Towers, ABarracksKeepsItsSquadFullOneSoldierACycleAndTakesItAlongWhenItGoes) {
    Tower* b = building("Barracks", 20, 18);
    const engine::Vec2 rally(20 * kCell, 10 * kCell);
    b->setSpawnPoint(rally);
    // Right after it is built the whole squad comes in one cycle, in formation.
    ASSERT_TRUE(runUntil([&] { return b->getOwners().size() == 3; }, 60));
    std::set<int> indexes;
    for (auto& s : b->getOwners()) {
        indexes.insert(s->getIndex());
        EXPECT_EQ(s->getMaster(), b);
        EXPECT_EQ(s->getRoot(), rally);
        engine::Vec2 d = s->getStand() - rally;
        EXPECT_NEAR(std::hypot(d.x, d.y * 1.5f), 1.25f * kCell, 0.01f);
    }
    EXPECT_EQ(indexes, (std::set<int>{0, 1, 2}));
    frames(60 * 5);
    for (auto& s : b->getOwners()) EXPECT_LT((s->getPosition() - s->getStand()).length(), kCell);

    // A death frees an index; the next cycle brings one soldier and gives it that index.
    auto squad = b->getOwners();
    Soldier* lost = nullptr;
    for (auto& s : squad)
        if (s->getIndex() == 1) lost = s.get();
    lost->kill();
    EXPECT_EQ(b->getOwners().size(), 2u);
    ASSERT_TRUE(runUntil([&] { return b->getOwners().size() == 3; }, 60 * 3));
    int fresh = 0;
    for (auto& s : b->getOwners())
        if (std::none_of(squad.begin(), squad.end(), [&](auto& o) { return o.get() == s.get(); })) {
            ++fresh;
            EXPECT_EQ(s->getIndex(), 1);
        }
    EXPECT_EQ(fresh, 1);
    // A full squad brings nobody.
    frames(60 * 3);
    EXPECT_EQ(map->countObjects(Info::kFriend), 3);

    // Two deaths in one cycle: one replacement per cycle.
    auto now = b->getOwners();
    now[0]->kill();
    now[1]->kill();
    ASSERT_TRUE(runUntil([&] { return b->getOwners().size() == 2; }, 60 * 3));
    frames(30);
    EXPECT_EQ(b->getOwners().size(), 2u);

    // A new soldier type: the old squad goes, the whole new one comes at once.
    b->doUpgrade();
    b->doUpgrade();
    EXPECT_TRUE(b->getOwners().empty());
    ASSERT_TRUE(runUntil([&] { return b->getOwners().size() == 3; }, 60));
    for (auto& s : b->getOwners()) EXPECT_EQ(s->getInfo()->getName(), "Pikeman");

    // The barracks goes: its soldiers die and no link is left either way.
    auto last = b->getOwners();
    engine::RefPtr<Tower> barracks(b);
    map->removeObject(b);
    EXPECT_TRUE(b->getOwners().empty());
    for (auto& s : last) {
        EXPECT_FALSE(s->isLiving());
        EXPECT_EQ(s->getMaster(), nullptr);
        EXPECT_FALSE(s->getOnRemoved());
    }
    // Once the battlefield has let everyone go, only this test holds them: a soldier that died
    // first still names its barracks, but neither side keeps the other alive.
    engine::RefPtr<Soldier> diedFirst(lost);
    squad.clear();
    now.clear();
    frames(60 * 3);
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(diedFirst->getMaster(), b);
    EXPECT_EQ(barracks->getReferenceCount(), 2u) << "this test's and the soldier that died first";
    EXPECT_EQ(diedFirst->getReferenceCount(), 1u);
    for (auto& s : last) EXPECT_EQ(s->getReferenceCount(), 1u);
    diedFirst = nullptr;
    EXPECT_EQ(barracks->getReferenceCount(), 1u);
}

TEST_F(Towers, ABarracksWithoutSpawnsSpawnsNothingAndCrowdedSoldiersStandOnTheRallyPoint) {
    // No spawn count: nothing spawns, ever.
    Tower* none = building("Empty Barracks", 10, 18);
    frames(60 * 3);
    EXPECT_TRUE(none->getOwners().empty());
    EXPECT_EQ(map->countObjects(Info::kFriend), 0);
    EXPECT_EQ(none->findFreeIndex(), 0);

    // Every formation place blocked: the soldiers stand on the rally point itself.
    Tower* b = building("Barracks", 30, 18);
    const engine::Vec2 rally(30 * kCell + kCell / 2, 8 * kCell + kCell / 2);
    b->setSpawnPoint(rally);
    block(27, 5, 33, 11);
    map->setFlag(30, 8, PathNode::Open);
    ASSERT_TRUE(runUntil([&] { return b->getOwners().size() == 3; }, 60));
    for (auto& s : b->getOwners()) EXPECT_EQ(s->getStand(), rally);
    frames(60);
    for (auto& s : b->getOwners()) EXPECT_TRUE(finite(s.get()));

    // The end of a battle: the soldiers stay, but no longer report back.
    auto squad = b->getOwners();
    b->leaveMeAlone();
    EXPECT_TRUE(b->getOwners().empty());
    for (auto& s : squad) {
        EXPECT_TRUE(s->isLiving());
        EXPECT_FALSE(s->getOnRemoved());
        EXPECT_EQ(s->getMaster(), nullptr);
    }
    squad[0]->kill();
    map->removeObject(b);
    EXPECT_TRUE(squad[1]->isLiving());

    // On a building spot the spot's rally point counts.
    engine::RefPtr<TowerHolder> spot(TowerHolder::create("no_such_spot.png"));
    const engine::Vec2 point(12 * kCell, 8 * kCell);
    spot->setSpawnPoint(point);
    Tower* onSpot = building("Barracks", 12, 20);
    onSpot->setHolder(spot.get());
    EXPECT_EQ(onSpot->getSpawnPoint(), point);
    ASSERT_TRUE(runUntil([&] { return onSpot->getOwners().size() == 3; }, 60));
    for (auto& s : onSpot->getOwners()) EXPECT_EQ(s->getRoot(), point);
}

TEST_F(Towers, ADamagedBuildingShowsTheLookOfItsHealthBand) {
    struct Case {
        const char* building;
        float percent;
        const char* look;  // "" for none
        int burn;
    };
    const Case cases[] = {
        {"Archer", 100, "", 0},           {"Archer", 61, "", 0},         {"Archer", 60, "60per", 1},
        {"Archer", 31, "60per", 1},       {"Archer", 25, "30per", 1},    {"Archer", 1, "30per", 1},
        {"Town Center", 100, "100per", 0}, {"Town Center", 81, "100per", 0}, {"Town Center", 80, "80per", 1},
        {"Town Center", 61, "80per", 1},  {"Town Center", 45, "60per", 1}, {"Town Center", 40, "40per", 1},
        {"Town Center", 35, "40per", 2},  {"Town Center", 5, "40per", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.building) + " at " + std::to_string(c.percent));
        Tower* t = building(c.building, 20, 15);
        setHealth(t, c.percent);
        t->runFireAnim();
        skeleton::SkeletonAnimation* node = t->isHome() ? t->getSkeleton() : t->damageLook;
        EXPECT_EQ(lookOn(node), c.look);
        EXPECT_EQ(t->burnLevel, c.burn);
        map->removeObject(t);
    }
    // Monsters at its walls: the Town Center takes their hits, flashes the screen red and never
    // attacks back.
    auto* flash = engine::Sprite::create();
    flash->setTag(-1);
    map->setRedFlash(flash);
    map->addChild(flash);
    Tower* home = building("Town Center", 20, 15);
    GameObject* m = spawn<Monster>("Walker", 20, 10);  // no lane: it hunts
    frames(60 * 6);
    EXPECT_LT(home->getHPBar()->getValue(), 2000);
    EXPECT_NE(home->getState(), GameObject::ATTACKING);
    EXPECT_EQ(home->getTarget(), nullptr);
    EXPECT_TRUE(flash->isVisible());
    map->removeObject(home);
    map->removeObject(m);

    // Hits drive it: the overlay appears at 60 % and goes again after a repair.
    Tower* t = building("Archer", 20, 15);
    t->onHit(0, 500, nullptr, 1);
    EXPECT_EQ(lookOn(t->damageLook), "60per");
    t->onHit(0, 300, nullptr, 1);
    EXPECT_EQ(lookOn(t->damageLook), "30per");
    t->refine(1000);
    EXPECT_EQ(t->damageLook, nullptr);
    EXPECT_EQ(t->burnLevel, 0);
}

TEST_F(Towers, RepairCostsTheLostShareOfAllPaidAndTheUpgradeMarkerFollowsTheGold) {
    Tower* t = building("Archer", 20, 15);
    struct Case {
        int level;
        float percent;
        int upgrade, sell, repair;
    };
    // Cost 100, upgrades 60 and 80: repair = the lost share of the cost + half of every upgrade.
    for (const Case& c : {Case{1, 100, 60, 50, 0}, Case{1, 50, 60, 50, 50}, Case{2, 75, 80, 30, 25 + 30},
                          Case{3, 50, 0, 40, 50 + 30 + 40}}) {
        SCOPED_TRACE(c.level);
        t->level = c.level;
        setHealth(t, c.percent);
        EXPECT_EQ(t->getUpgradeCost(), c.upgrade);
        EXPECT_EQ(t->getSellCost(), c.sell);
        EXPECT_EQ(t->getRepairCost(), c.repair);
    }
    // Repairing 300 at 800 of 1000 gives 1000, never more; a dead tower is not repaired.
    t->level = 1;
    t->getHPBar()->value = 800;
    t->refine(300);
    EXPECT_EQ(t->getHPBar()->getValue(), 1000);
    EXPECT_EQ(t->getRepairCost(), 0);

    // The marker follows the gold, and never shows at the top level.
    t->checkUpgrade(59);
    EXPECT_EQ(t->upgradeMark, nullptr);
    t->checkUpgrade(60);
    ASSERT_NE(t->upgradeMark, nullptr);
    EXPECT_TRUE(t->upgradeMark->isVisible());
    t->checkUpgrade(10);
    EXPECT_FALSE(t->upgradeMark->isVisible());
    t->doUpgrade();
    t->doUpgrade();
    t->checkUpgrade(100000);
    EXPECT_FALSE(t->upgradeMark->isVisible());

    t->kill();
    t->getHPBar()->value = 10;
    t->refine(300);
    EXPECT_EQ(t->getHPBar()->getValue(), 10);
}

TEST_F(Towers, ANewRallyPointMustBeWithinReachAndTheSquadWalksThere) {
    Tower* b = building("Barracks", 20, 20);
    b->setSpawnPoint(engine::Vec2(20 * kCell, 14 * kCell));
    ASSERT_TRUE(runUntil([&] { return b->getOwners().size() == 3; }, 60));
    block(22, 15, 26, 15);
    block(22, 17, 26, 17);
    block(22, 15, 22, 17);
    block(26, 15, 26, 17);
    struct Case {
        const char* what;
        engine::Vec2 cell;
        bool reachable;
    };
    // The search expands cells within 5 cells of range, 2 of radius and 4 more of the barracks'
    // own cell, vertical distances counting half again (and may step one cell past them).
    const Case cases[] = {
        {"near", {24, 14}, true},
        {"at the edge of its reach", {20, 13}, true},
        {"beyond its reach", {20, 11}, false},
        {"walled in", {24, 16}, false},
        {"on an obstacle", {22, 16}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(b->hasPath(c.cell * kCell), c.reachable);
    }
    const engine::Vec2 next(24 * kCell, 14 * kCell);
    b->onSpawnChanged(next);
    EXPECT_EQ(b->getSpawnPoint(), next);
    frames(60 * 4);
    for (auto& s : b->getOwners()) {
        EXPECT_EQ(s->getRoot(), next);
        EXPECT_LT((s->getPosition() - s->getStand()).length(), kCell);
    }
}

// A tower on an exposed spot may be attacked by monsters, and that is all: the Town Center's own
// rules (attackers not counted, speed effects and a wide touch that pass it by) stay its own.
TEST_F(Towers, AnExposedTowerIsAttackableButNotTheTownCenter) {
    Tower* exposed = building("Archer", 10, 10);
    exposed->setSpecial(true);
    Tower* home = building("Town Center", 30, 10);
    Tower* plain = building("Archer", 20, 25);
    auto* m = spawn<Monster>("Walker", 20, 12);
    EXPECT_TRUE(exposed->isSpecial());
    EXPECT_FALSE(exposed->isHome());
    EXPECT_TRUE(home->isHome());
    EXPECT_TRUE(m->canFire(exposed)) << "monsters may attack it";
    EXPECT_TRUE(m->canFire(home));
    EXPECT_FALSE(m->canFire(plain));

    exposed->onEnemyChanged(1);
    home->onEnemyChanged(1);
    EXPECT_EQ(exposed->getEnemyCount(), 1) << "its attackers count, so it can be full";
    EXPECT_EQ(home->getEnemyCount(), 0);

    exposed->updateSpeed(2, -0.5f);
    home->updateSpeed(2, -0.5f);
    frames(5);
    EXPECT_LT(exposed->getScaleTime(), 1) << "slows reach it";
    EXPECT_EQ(home->getScaleTime(), 1);

    const float cell = kCell;
    const engine::Vec2 aside(3 * cell, 0);
    EXPECT_FALSE(exposed->contain(exposed->getPhysicsPosition() + aside)) << "a touch three cells aside misses it";
    EXPECT_TRUE(home->contain(home->getPhysicsPosition() + aside));
    ASSERT_NE(exposed->getSkeleton(), nullptr);
    EXPECT_EQ(exposed->getSkeleton()->getPosition(), engine::Vec2()) << "no Town Center offset";
}

TEST_F(Towers, ABuildingOfTheSoldiersActionTypeWithoutSoldiersNeverShoots) {
    Tower* post = building("Post", 20, 16);
    ASSERT_EQ(post->getActionType(), GameObject::OTHER);
    auto* m = spawn<Monster>("Walker", 21, 16);
    const float health = m->getHPBar()->getValue();
    frames(180);
    EXPECT_TRUE(map->getBullets().empty());
    EXPECT_EQ(m->getHPBar()->getValue(), health);
    EXPECT_EQ(post->getTarget(), nullptr);
}
