// SpeedEffect and EffectInfo: the ramp, renewal, groups, stacking on a unit and the time clamp.
#include <gtest/gtest.h>

#include "battle/units/EffectInfo.h"
#include "battle/units/SpeedEffect.h"
#include "core/Obj.h"
#include "tests/battle/BattleFixture.h"

using battlefixture::Battle;

// The arguments of start() after the group are the fade, the time held and the strength. The fade
// counts twice, once in and once out, so the first effect lasts 0.5 + 1 + 0.5 = 2 seconds.
TEST_F(Battle, SpeedEffectRampsInHoldsAndRampsOut) {
    auto* u = spawn("Grunt", 10, 10);
    auto* e = SpeedEffect::create();
    e->start(u, SpeedEffect::SLOW, 0.5f, 1, -0.5f);  // 0.5 in, 1 held, 0.5 out
    struct Step {
        float dt, percent;
        bool running;
    } steps[] = {
        {0.25f, -0.25f, true}, {0.75f, -0.495f, true}, {0.75f, -0.25f, true}, {0.25f, 0, false},
    };
    // The steps add up on one effect, so their order matters. At 0.25 s it is halfway up the ramp:
    // -0.25. At 1 s it holds 99 % of its strength: -0.495. At 1.75 s half of the ramp-out is left:
    // -0.25. At 2 s it is over and refresh() returns false.
    for (const Step& s : steps) {
        EXPECT_EQ(e->refresh(s.dt), s.running);
        EXPECT_NEAR(e->getPercent(), s.percent, 1e-5);
    }
    auto* once = SpeedEffect::create();
    once->start(u, SpeedEffect::SLOW, 0.5f, 0, -0.5f);  // no hold: one second in all
    EXPECT_TRUE(once->refresh(0.99f));
    EXPECT_FALSE(once->refresh(0.02f));
    auto* sharp = SpeedEffect::create();
    sharp->start(u, SpeedEffect::HASTE, 0, 1, 0.5f);  // no ramp: full at once, no division by 0
    EXPECT_TRUE(sharp->refresh(0.1f));
    EXPECT_NEAR(sharp->getPercent(), 0.495f, 1e-5);
}

TEST_F(Battle, SpeedEffectRenewalExtendsAndTheLowerPercentWins) {
    auto* u = spawn("Grunt", 10, 10);
    auto* e = SpeedEffect::create();
    e->start(u, SpeedEffect::SLOW, 0.5f, 1, -0.5f);
    e->refresh(1.0f);
    // One second has passed, so the new end is 1 + 0.5 + 1 = 2.5. The renewal asks for -0.3, but
    // the lower -0.5 stays: a weaker slow lengthens a stronger one without easing it.
    e->update(1, -0.3f);
    EXPECT_FLOAT_EQ(e->total, 2.5f);  // fade + duration more, once past the ramp-in
    EXPECT_FLOAT_EQ(e->strength, -0.5f);
    // The group follows from the percent alone: -1 is already a freeze, a smaller loss is a slow
    // and a gain is a haste.
    EXPECT_EQ(SpeedEffect::groupOf(-1), SpeedEffect::FREEZE);
    EXPECT_EQ(SpeedEffect::groupOf(-0.3f), SpeedEffect::SLOW);
    EXPECT_EQ(SpeedEffect::groupOf(0.2f), SpeedEffect::HASTE);
}

TEST_F(Battle, SpeedChangesStackByGroupAndTheTimeFactorIsClamped) {
    auto* u = spawn("Grunt", 10, 10);
    u->updateSpeed(1, -0.3f);
    u->updateSpeed(1, -0.5f);
    // Both slows share a group, so the second call renews the first effect instead of adding
    // another.
    ASSERT_EQ(u->speedEffects.size(), 1u);
    EXPECT_FLOAT_EQ(u->speedEffects[0]->strength, -0.5f);
    EXPECT_EQ(u->getColor(), engine::Color3B(0, 178, 255));
    u->updateSpeed(1, 0.5f);
    u->updateSpeed(1, 0.2f);
    ASSERT_EQ(u->speedEffects.size(), 2u);
    // The lower percent wins among hastes as well, so here the later, weaker 0.2 replaces 0.5.
    EXPECT_FLOAT_EQ(u->speedEffects[1]->strength, 0.2f);
    u->processSpeed(0.6f);
    // After 0.6 s both effects are past their ramp and hold 99 % of their strength. Groups
    // multiply: 0.505 * 1.198 is about 0.605.
    EXPECT_NEAR(u->getScaleTime(), (1 - 0.495f) * (1 + 0.198f), 1e-5);

    u->updateSpeed(1, 50);  // a haste of 5000 %
    auto* v = spawn("Grunt", 12, 10);
    v->updateSpeed(1, -50);  // a freeze beyond -100 %
    for (int i = 0; i < 10; ++i) {
        u->processSpeed(0.1f);
        v->processSpeed(0.1f);
        EXPECT_LE(u->getScaleTime(), 2);
        EXPECT_GT(v->getScaleTime(), 0);
    }
    // The held freeze gives 1 - 0.99 * 50 = -48.5, which is raised to this floor. A factor of zero
    // or less would stop the unit's time or run it backwards.
    EXPECT_FLOAT_EQ(v->getScaleTime(), 0.000001f);
    // Expired slows give the colour back.
    u->processSpeed(3);
    // One step longer than what is left of both effects must remove them together and bring the
    // factor back to exactly 1.
    EXPECT_TRUE(u->speedEffects.empty());
    EXPECT_EQ(u->getColor(), engine::Color3B::WHITE);
    EXPECT_FLOAT_EQ(u->getScaleTime(), 1);
    auto* home = spawn("Town Center", 30, 20);
    home->updateSpeed(5, -1);
    // The Town Center takes no speed effect at all, not even a full freeze.
    EXPECT_TRUE(home->speedEffects.empty());
}

TEST_F(Battle, FreezeLooksDependOnTheTarget) {
    auto* u = spawn("Grunt", 10, 10);
    auto* t = spawn("Tower", 20, 10);
    u->updateSpeed(1, -1);
    t->updateSpeed(1, -1);
    ASSERT_EQ(u->speedEffects.size(), 1u);
    ASSERT_EQ(t->speedEffects.size(), 1u);
    ASSERT_NE(u->speedEffects[0]->frost, nullptr);
    ASSERT_NE(t->speedEffects[0]->frost, nullptr);
    // Each frost node is an instance of its own, so the skeleton data shared through the loader is
    // compared: one look for units, another for towers.
    EXPECT_EQ(u->speedEffects[0]->frost->getData(), SkeletonLoader::getInstance()->getSkeleton("frostbite")->getData());
    EXPECT_EQ(t->speedEffects[0]->frost->getData(), SkeletonLoader::getInstance()->getSkeleton("frosttower")->getData());
    EXPECT_TRUE(u->speedEffects[0]->isFreeze());
}

TEST(EffectInfo, ReadsAnEffectMapWithItsDefaults) {
    struct Case {
        const char* json;
        int type;
        EffectState state;
    } cases[] = {
        {R"({})", EffectInfo::NONE, EFFECT_HIT},
        {R"({"name": "critical", "state": "attack"})", EffectInfo::CRITICAL, EFFECT_ATTACK},
        {R"({"name": "destroy", "state": "die"})", EffectInfo::DESTROY, EFFECT_DIE},
        {R"({"name": "stun", "state": "attack"})", EffectInfo::STUN, EFFECT_ATTACK},
        {R"({"name": "freeze", "state": "always"})", EffectInfo::SPEED, EFFECT_ALWAYS},
        {R"({"name": "replace", "state": "sometimes"})", EffectInfo::REPLACE, EFFECT_HIT},
    };
    // An empty map gives type NONE, and a missing or unknown state such as "sometimes" falls back
    // to EFFECT_HIT. The name "freeze" yields the general SPEED type.
    for (const Case& c : cases) {
        Obj* o = battlefixture::parse(c.json);
        EffectInfo* e = EffectInfo::create(o);
        // The parsed map is let go before the effect is read, so the checks below hold only if the
        // effect keeps what it needs for itself.
        o->release();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getType(), c.type) << c.json;
        EXPECT_EQ(e->getState(), c.state) << c.json;
        EXPECT_EQ(e->getDelay(), 0);
        EXPECT_TRUE(e->getAnimation().empty());
    }
    // Only a map describes an effect; an array is refused with null.
    Obj list(Obj::Array);
    EXPECT_EQ(EffectInfo::create(&list), nullptr);
}
