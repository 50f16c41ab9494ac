// Projectiles: launch geometry, impacts measured by true distance, targets and shooters that
// go away in flight, trails, and content that is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/units/ArrowBullet.h"
#include "battle/units/Bullet.h"
#include "platform/engine/actions/ActionManager.h"
#include "battle/units/DynamicObject.h"
#include "battle/units/FakeParticle.h"
#include "battle/units/GameObject.h"
#include "battle/units/HPBar.h"
#include "battle/units/SwordBullet.h"
#include "core/Obj.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "tests/battle/BattleFixture.h"

using battlefixture::Battle;
using engine::Vec2;

namespace {

// Targets with a point for a hit box at their foot: a unit's distance to an impact is then its
// physics distance less its radius (the smallest size, 1.5 cells, is a radius of 18 points).
const char* kPlain = R"({"bones": [{"name": "root"}], "animations": {"idle": {"duration": 1}, "die": {"duration": 0.5}}})";
// The weapon bone lies off the foot, so a shot does not start at the unit's own position. Two ice
// bones stand in for a longer row, which shows how gaps in it are handled.
const char* kShooter = R"({"bones": [{"name": "root"}, {"name": "weapon", "parent": "root", "x": 10, "y": 20},
  {"name": "ice1", "parent": "root", "x": 4, "y": 30}, {"name": "ice2", "parent": "root", "x": -4, "y": 30}],
  "animations": {"idle": {"duration": 1}}})";
const char* kProjectile = R"({"bones": [{"name": "root"}, {"name": "trail", "parent": "root", "x": -6}],
  "animations": {"flying": {"duration": 0.3}, "explosion": {"duration": 0.4}}})";

// Minimum and maximum damage are equal, so no roll changes the result, and the targets have enough
// hit points to outlive the shots. The Archer's trails cover one that works, one on a missing bone
// and one with a missing file.
const char* kConfig = R"({"objects": [
  {"type": "tower", "name": "Bomber", "actionType": "bomb", "damageMin": 100, "damageMax": 100, "damageRange": 2,
   "targetCount": 32, "bulletSpeed": 0.5, "hp": 500, "rotate": 1},
  {"type": "tower", "name": "Wizard", "actionType": "magic", "damageMin": 10, "damageMax": 10, "hp": 500},
  {"type": "tower", "name": "Archer", "actionType": "archer", "damageMin": 50, "damageMax": 50, "hp": 500,
   "bulletParticle": {"trail": {"name": "bulletfire", "order": 3}, "nobone": {"name": "bulletfire"},
                      "root": {"name": "no_such_trail"}}},
  {"type": "tower", "name": "Blind", "actionType": "archer", "damageMin": 5, "damageMax": 5, "hp": 500, "bullet": "fire"},
  {"type": "tower", "name": "Frost", "actionType": "magic", "bullet": "ice", "damageMin": 20, "damageMax": 20, "hp": 500},
  {"type": "monster", "name": "Spitter", "actionType": "archer", "damageMin": 7, "damageMax": 7, "hp": 100},
  {"type": "monster", "name": "Dummy", "hp": 100000, "hitSize": [0, 0]},
  {"type": "soldier", "name": "Guard", "hp": 100000, "hitSize": [0, 0]}
 ]})";

struct Hit {
    GameObject* unit;
    GameObject* by;
    float factor;
};

// Records every hit it takes, then takes it.
struct Target : GameObject {
    std::vector<Hit>* log = nullptr;
    Vec2 velocity;
    // The hit is logged before the base class applies it, so the log keeps the order in which the
    // blast reached its victims and the factor it was given.
    int onHit(int kind, int damage, GameObject* attacker, float factor) override {
        if (log) log->push_back({this, attacker, factor});
        return GameObject::onHit(kind, damage, attacker, factor);
    }
    Vec2 getPhysicsVelocity() override { return velocity; }
};

// A walker whose heading and full speed the test sets.
struct Walking : DynamicObject {
    void set(Vec2 heading, float fullSpeed) {
        velocity = heading;
        speed = fullSpeed;
        state = GameObject::MOVING;
    }
};

struct Shots : Battle {
    std::vector<Hit> hits;
    void SetUp() override {
        Battle::SetUp();
        // "blindbullet" is left out here so that a test can launch a projectile without a
        // skeleton.
        for (const char* k : {"bomber", "archer", "blind", "frost", "spitter", "wizard"}) battlefixture::installSkeleton(k, kShooter);
        for (const char* k : {"dummy", "guard"}) battlefixture::installSkeleton(k, kPlain);
        for (const char* k : {"bomberbullet", "archerbullet", "frostbullet", "spitterbullet", "wizardbullet"})
            battlefixture::installSkeleton(k, kProjectile);
        loadConfig(kConfig);
    }
    Target* dummy(float x, float y, const char* name = "Dummy") {
        // Positions are given in map points and spawn takes cells, hence the division.
        Target* t = spawn<Target>(name, x / kCell, y / kCell);
        t->log = &hits;
        return t;
    }
    Bullet* shoot(GameObject* from, GameObject* at, Vec2 point = Vec2()) {
        // Without a target the shot is aimed at the point. The projectile flies only once it is on
        // the battlefield's list, so every test launches through here.
        Bullet* b = at ? Bullet::create(from, at) : Bullet::create(from, point);
        EXPECT_NE(b, nullptr);
        map->addBullet(b);
        return b;
    }
    // Frames until the flight is over (and a little more).
    void land(Bullet* b) { frames(static_cast<int>(std::ceil(b->getFlightTime() * 60)) + 2); }
};

TEST_F(Shots, LaunchGeometryFlightTimeAndLead) {
    GameObject* tower = spawn("Archer", 10, 10);
    // Flights start at the fire point, not at the tower's foot, so all offsets below are measured
    // from there.
    const Vec2 start = tower->getPosition() + tower->firePoint();
    struct Case {
        float speed, height;
        Vec2 offset;
        float flight;
        Vec2 control;  // relative to start
    } cases[] = {
        {1, 0, {300, 0}, 0.3f, {150, 0}},     // straight
        {1, 1, {300, 0}, 0.3f, {150, 150}},   // half the distance above the midpoint
        {0.5f, 0.5f, {0, -400}, 0.8f, {0, -100}},
        {0, 1, {100, 0}, 0.1f, {50, 50}},     // no speed: the default 1, never a division by 0
        {1, 1, {0, 0}, 0, {0, 0}},            // a shot at its own fire point lands at once
    };
    for (const Case& c : cases) {
        // The values are set before the launch because the flight is laid out when the projectile
        // is created.
        tower->bulletSpeed = c.speed;
        tower->bulletHeight = c.height;
        Bullet* b = shoot(tower, nullptr, start + c.offset);
        EXPECT_NEAR(b->getFlightTime(), c.flight, 1e-5) << c.speed << " " << c.height;
        EXPECT_NEAR(b->getControl().x - start.x, c.control.x, 1e-3);
        EXPECT_NEAR(b->getControl().y - start.y, c.control.y, 1e-3);
        EXPECT_EQ(b->getPosition(), start);
        land(b);
        EXPECT_NEAR(b->getPosition().x, start.x + c.offset.x, 1e-3) << "the curve ends at the aim";
        EXPECT_NEAR(b->getPosition().y, start.y + c.offset.y, 1e-3);
        EXPECT_TRUE(b->isDestroyed());
    }
    EXPECT_TRUE(hits.empty());

    // A walker is led along its heading at its full speed over the flight time (a steered
    // velocity of 12 against a speed of 48 still leads by 48 a second); one standing still, or
    // walking with no heading yet, is not.
    tower->bulletSpeed = 1;
    auto* walker = spawn<Walking>("Dummy", 540 / kCell, 250 / kCell);
    const struct {
        Vec2 heading;
        float speed;
        Vec2 lead;  // physics points a second
    } walks[] = {{{0, 0}, 48, {0, 0}}, {{12, 0}, 48, {48, 0}}, {{0, -6}, 30, {0, -30}}, {{9, 12}, 50, {30, 40}}};
    for (const auto& w : walks) {
        walker->set(w.heading, w.speed);
        Bullet* b = shoot(tower, walker);
        Vec2 aim = walker->getPosition();
        // The flight time comes from the distance to where the walker stands now. The lead is
        // added afterwards and does not lengthen the flight.
        float t = (aim - start).length() / 1000;
        EXPECT_NEAR(b->getFlightTime(), t, 1e-5);
        EXPECT_NEAR(b->getEnd().x, aim.x + w.lead.x * t, 1e-3) << w.heading.x << "," << w.heading.y;
        EXPECT_NEAR(b->getEnd().y, aim.y + w.lead.y / 1.5f * t, 1e-3) << "physics velocity back in map points";
    }
    Target* still = dummy(540, 250);
    // Both the moving state and a velocity are set, so what rules out a lead here is the kind of
    // unit alone.
    still->state = GameObject::MOVING;
    still->velocity = Vec2(90, -30);
    Bullet* b = shoot(tower, still);
    EXPECT_EQ(b->getEnd(), still->getPosition()) << "a unit that does not walk has no speed to lead by";
}

TEST_F(Shots, SplashFallsOffWithTrueDistanceNearestFirst) {
    GameObject* bomber = spawn("Bomber", 5, 5);
    Target* target = dummy(480, 240);
    struct Case {
        Vec2 offset;  // map points from the impact
        float factor;  // 0: outside the blast
    } cases[] = {
        {{42, 0}, 0.625f},       // 24 from its edge, half-way out: 0.25 + 0.75 * 0.5
        {{0, 20}, 0.8125f},      // 20 map points up is 30 physics points: 12 from its edge
        {{-65, 0}, 0.265625f},   // 47 from its edge: at the rim, a quarter and a little
        {{67, 0}, 0},            // 49: beyond the 2-cell (48-point) blast
        {{0, 45}, 0},            // 45 map points up is 67.5 physics points: outside
    };
    std::vector<Target*> around;
    // Spawned in the table's order, which is not the order of distance, so hits that simply
    // followed the unit list would fail below.
    for (const Case& c : cases) around.push_back(dummy(480 + c.offset.x, 240 + c.offset.y));
    land(shoot(bomber, target));

    // By edge distance the order is the target itself, then 12, 24 and 47. The two at 49 and 49.5
    // are absent.
    std::vector<std::pair<GameObject*, float>> expected = {{target, 1.f}, {around[1], 0.8125f}, {around[0], 0.625f},
                                                           {around[2], 0.265625f}};
    ASSERT_EQ(hits.size(), expected.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].unit, expected[i].first) << i;
        EXPECT_NEAR(hits[i].factor, expected[i].second, 1e-4) << "the direct target is never above 1";
        EXPECT_EQ(hits[i].by, bomber);
    }

    // At most targetCount of them, nearest first.
    hits.clear();
    // The direct target takes one of the two places, so just the nearest bystander is left to be
    // hit.
    bomber->targetCount = 2;
    land(shoot(bomber, target));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].unit, around[1]);
}

TEST_F(Shots, BlastsTurnAtRandomOnlyForTopLevelShootersWithRotateAndNeverForMagic) {
    GameObject* bomber = spawn("Bomber", 5, 5);
    GameObject* wizard = spawn("Wizard", 5, 6);
    Target* target = dummy(300, 400);
    struct Case {
        GameObject* shooter;
        int level;
        bool random;
    } cases[] = {{bomber, 1, false}, {bomber, 4, true}, {wizard, 4, false}};
    // The Bomber is tried below and at level 4 to show that the level decides; the Wizard is at
    // level 4 as well and still must not turn.
    for (const Case& c : cases) {
        c.shooter->level = c.level;
        Bullet* b = shoot(c.shooter, target);
        // Read after the launch, so a draw made while the projectile was created does not count as
        // one made by the blast.
        const uint64_t look = map->getLookRandom().state();
        land(b);
        ASSERT_TRUE(b->isDestroyed());
        EXPECT_EQ(map->getLookRandom().state() != look, c.random) << "a cosmetic draw, level " << c.level;
        if (c.shooter == wizard) { EXPECT_EQ(b->getRotation(), 0); }
        if (c.random) { EXPECT_TRUE(b->getRotation() >= 0 && b->getRotation() < 360); }
    }
}

// The monster on the same spot is at the same distance as the Guard, so nothing but its side keeps
// it from being hit.
TEST_F(Shots, EnemyShotsHitThePlayersUnitsOnly) {
    GameObject* spitter = spawn("Spitter", 5, 5);
    Target* guard = dummy(300, 120, "Guard");
    dummy(300, 120);  // a monster on the same spot
    land(shoot(spitter, guard));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].unit, guard);
}

TEST_F(Shots, ATargetThatDiesInFlightLeavesTheShotToLandWhereItWasAimed) {
    GameObject* archer = spawn("Archer", 5, 5);
    Target* target = dummy(400, 300);
    // Half a point from the target, so it is within reach of the impact but is not what the arrow
    // was shot at.
    Target* bystander = dummy(400.5f, 300);
    Bullet* b = shoot(archer, target);
    const Vec2 aim = b->getEnd();
    frames(3);
    // Killed with the arrow still on its way. The end of the flight was fixed at launch, so losing
    // the target neither stops nor bends it.
    target->kill();
    frames(1);
    EXPECT_FALSE(target->isOnMap());
    land(b);
    EXPECT_NEAR(b->getPosition().x, aim.x, 1e-3);
    EXPECT_NEAR(b->getPosition().y, aim.y, 1e-3);
    // One hit, so the dead target takes none itself even though the arrow comes down where it
    // stood.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].unit, bystander) << "whoever stands at the aim point";

    // Shot at one already dead: reported once, and it lands where that one fell.
    hits.clear();
    // Both launches happen within the capture, so a second report of the same problem would show
    // up in the text.
    testing::internal::CaptureStderr();
    Bullet* late = shoot(archer, target);
    Bullet* later = shoot(archer, target);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(late->getEnd(), aim);
    land(later);
    // Each of the two late arrows hits the bystander once.
    EXPECT_EQ(hits.size(), 2u);
    size_t first = err.find("already dead");
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("already dead", first + 1), std::string::npos) << err;
}

TEST_F(Shots, AShooterRemovedInFlightStillLandsItsShot) {
    Target* target = dummy(400, 300);
    Bullet* b = nullptr;
    {
        GameObject* bomber = spawn("Bomber", 5, 5);
        b = shoot(bomber, target);
        frames(2);
        map->removeObject(bomber);  // sold, or destroyed
        frames(1);
        // Drained so that no pending reference keeps the shooter alive in the projectile's place.
        engine::AutoreleasePool::getInstance()->clear();
    }
    EXPECT_TRUE(map->getObjects(4).empty());
    land(b);
    ASSERT_EQ(hits.size(), 1u);
    // The hit must still name its shooter, so that object has to outlast its removal from the
    // battlefield for as long as the shot needs it.
    EXPECT_EQ(hits[0].by, b->getFrom());
    EXPECT_LT(target->getHPBar()->value, 100000);
    // One second is longer than the explosion's 0.4 s, so by then both the projectile and the
    // removed tower must have been let go.
    frames(60);
    EXPECT_TRUE(map->getBullets().empty());
    EXPECT_TRUE(map->getRecycled().empty()) << "explosion played and the projectile removed";
}

TEST_F(Shots, ArrowsShotAtTheGroundLieThereAndMissesFade) {
    GameObject* archer = spawn("Archer", 5, 5);
    Target* near = dummy(300, 300);
    // Aimed at the very spot where a unit stands, so the missing hit cannot be put down to
    // distance.
    Bullet* b = shoot(archer, nullptr, near->getPosition());
    land(b);
    EXPECT_TRUE(hits.empty()) << "an arrow at a point hurts nobody";
    EXPECT_EQ(b->getLocalZOrder(), 1);
    EXPECT_EQ(b->getParent(), map);
    // At impact the arrow changes lists: it no longer flies, but it is kept until its explosion
    // and fade are done.
    EXPECT_TRUE(map->getBullets().empty());
    ASSERT_EQ(map->getRecycled().size(), 1u);
    // The frames run by land() already count towards the 0.4 s, so the arrow is in its fade here.
    // Ten more frames are 0.167 s, just over the 0.15 s it takes.
    frames(24);  // the explosion (0.4 s) ...
    EXPECT_EQ(map->getRecycled().size(), 1u);
    frames(10);  // ... then the 0.15 s fade of a miss
    EXPECT_TRUE(map->getRecycled().empty());
    EXPECT_EQ(b->getParent(), nullptr);
}

// The look is dropped below some length between 50 and 200 points; the impact does not depend on
// it.
TEST_F(Shots, ShortArcherShotsFlyHiddenButStillHit) {
    GameObject* archer = spawn("Archer", 5, 5);
    Vec2 start = archer->getPosition() + archer->firePoint();
    Target* close = dummy(start.x + 50, start.y);
    Target* far = dummy(start.x + 200, start.y);
    Bullet* s = shoot(archer, close);
    Bullet* l = shoot(archer, far);
    EXPECT_FALSE(s->isVisible());
    EXPECT_TRUE(l->isVisible());
    // The longer flight is awaited, which covers the shorter one launched together with it.
    land(l);
    EXPECT_EQ(hits.size(), 2u);
}

TEST_F(Shots, TrailsFollowTheArrowFromTheCosmeticGeneratorAndGoAtImpact) {
    GameObject* archer = spawn("Archer", 5, 5);
    Target* target = dummy(700, 400);
    auto* b = static_cast<ArrowBullet*>(shoot(archer, target));
    ASSERT_EQ(b->getParticles().size(), 1u) << "bones or files that are missing are skipped";
    FakeParticle* trail = b->getParticles()[0].first;
    EXPECT_EQ(trail->getParent(), b->getSkeleton());
    EXPECT_EQ(trail->getLocalZOrder(), 3);
    EXPECT_EQ(trail->getStop(), map);
    // Both generators are read after the launch, so the comparison covers the flight alone.
    const uint64_t battle = map->getBattleRandom().state(), look = map->getLookRandom().state();
    frames(10);
    EXPECT_GT(trail->getParticleCount(), 0u);
    // Trails must stay off this generator: an extra particle would otherwise shift the rolls that
    // come after it and change the battle's outcome.
    EXPECT_EQ(map->getBattleRandom().state(), battle) << "the flight draws nothing from the gameplay generator";
    EXPECT_NE(map->getLookRandom().state(), look);
    EXPECT_NE(b->getRotation(), 0) << "turned along its path";
    land(b);
    // The trails leave at impact, before the arrow itself is gone, so no smoke hangs on an arrow
    // that has landed.
    EXPECT_TRUE(b->getParticles().empty());
    EXPECT_EQ(trail->getParent(), nullptr);
}

TEST_F(Shots, MissingSkeletonsAndUnknownKindsAreReportedOnceAndTheBattleGoesOn) {
    GameObject* blind = spawn("Blind", 5, 5);  // no "blindbullet", and a "bullet" kind nobody knows
    Target* target = dummy(300, 300);
    testing::internal::CaptureStderr();
    Bullet* a = shoot(blind, target);
    Bullet* b = shoot(blind, target);
    // Both arrows share one start and one aim and were launched together, so waiting for the first
    // covers the second.
    land(a);
    std::string err = testing::internal::GetCapturedStderr();
    // The unknown kind is not fatal: this archer's shot falls back to an arrow, and it hits
    // without a skeleton to show.
    EXPECT_NE(dynamic_cast<ArrowBullet*>(a), nullptr);
    EXPECT_EQ(hits.size(), 2u);
    for (const char* problem : {"\"blindbullet\" is missing", "unknown \"bullet\" \"fire\""}) {
        size_t first = err.find(problem);
        ASSERT_NE(first, std::string::npos) << err;
        // The search starts one character past the first match; finding nothing there means that
        // two shots gave one report.
        EXPECT_EQ(err.find(problem, first + 1), std::string::npos) << err;
    }
    EXPECT_TRUE(std::isfinite(b->getPosition().x) && std::isfinite(b->getPosition().y));
}

TEST_F(Shots, IceFliesStraightWithShardsFromTheShootersBones) {
    GameObject* frost = spawn("Frost", 5, 5);
    Target* target = dummy(500, 120);
    Bullet* b = shoot(frost, target);
    auto* ice = dynamic_cast<SwordBullet*>(b);
    // The cast shows that the "bullet" entry decides the class here, although the unit's action
    // type is magic.
    ASSERT_NE(ice, nullptr);
    EXPECT_EQ(ice->getShards().size(), 2u) << "ice3..ice9 have no bone";
    ASSERT_NE(ice->getSkeleton(), nullptr);
    EXPECT_EQ(map->getNormalActionManager()->getNumberOfRunningActionsInTarget(ice->getSkeleton()), 1u)
        << "the ice's look flies on the normal clock";
    // One action on the normal clock and none on the fixed one: the look is moved apart from the
    // stepped flight that decides the hit.
    EXPECT_EQ(map->getFixedActionManager()->getNumberOfRunningActionsInTarget(ice->getSkeleton()), 0u);
    // The flight keeps its ordinary arc, the midpoint raised by half the length, even though the
    // ice and its shards are drawn along a straight line.
    EXPECT_EQ(b->getControl(), b->getStart() + (b->getEnd() - b->getStart()) / 2 +
                                   Vec2(0, (b->getEnd() - b->getStart()).length() / 2));
    land(b);
    ASSERT_NE(ice->getSkeleton(), nullptr);
    // Skeleton and shards must end where the hit falls: they start from different bones and are
    // moved by another clock than the flight.
    EXPECT_NEAR(ice->getSkeleton()->getPositionX(), b->getEnd().x, 1e-3);
    EXPECT_NEAR(ice->getShards()[0]->getPositionX(), b->getEnd().x, 1e-3);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].unit, target);
}

}  // namespace
