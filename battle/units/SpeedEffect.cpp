// A timed change of one unit's speed.
#include "battle/units/SpeedEffect.h"

#include <algorithm>
#include <cmath>

#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace {
// Keeps the ramp below 1: a strength of -1 peaks at -0.99, so the time factor 1 + percent bottoms
// out at 0.01 instead of zero.
constexpr float kMaxRamp = 0.99f;
}

SpeedEffect* SpeedEffect::create() {
    auto* e = new SpeedEffect();
    e->autorelease();
    return e;
}

SpeedEffect::Group SpeedEffect::groupOf(float percent) {
    // Exactly -0.99 and exactly 0 both fall through to SLOW.
    if (percent < -0.99f) return FREEZE;
    if (percent > 0) return HASTE;
    return SLOW;
}

void SpeedEffect::start(GameObject* u, Group g, float f, float duration, float percent) {
    group = g;
    unit = u;
    const bool building = u->getGroup() == Info::kBuilding;
    if (g == FREEZE) {
        if (auto* look = SkeletonLoader::getInstance()->getSkeleton(building ? "frosttower" : "frostbite")) {
            look->setAutoAdvance(false);
            addChild(look);
            if (!look->getData()->getAnimations().empty())
                look->setAnimation(0, look->getData()->getAnimations().front().getName(), false);
            // Starts invisible; refresh raises the opacity with the ramp and advances the
            // animation, since auto-advance is off.
            look->setOpacity(0);
            frost = look;
        }
    } else if (g == SLOW) {
        u->setColor(entry::color(kSlowTint));
    }
    fade = f;
    elapsed = 0;
    strength = percent;
    // Fade 0.5 and duration 3 give 4: ramp in, 3 at full strength, ramp out. A negative duration
    // counts as 0.
    total = 2 * fade + std::max(0.f, duration);
    engine::Node* parent = u->getSkeleton() ? static_cast<engine::Node*>(u->getSkeleton()) : u;
    parent->addChild(this, 99);
    engine::Rect hit = u->getInfo() ? u->getInfo()->getHitRect() : engine::Rect();
    if (hit.size.width > 0) setScale(hit.size.width / entry::scalef(100));
    if (g != FREEZE) setPosition(engine::Vec2(hit.getMidX(), hit.getMidY()));
    if (GameMap* map = GameMap::getInstance()) setActionManager(map->getFixedActionManager());
}

void SpeedEffect::update(float duration, float percent) {
    // Time spent past the ramp-in is added so that the new duration counts from now. With fade
    // 0.5, elapsed 2 and duration 3, total is 1 + 3 + 1.5 = 5.5; the ramp-out starts at 5, which
    // is 3 from now.
    total = 2 * fade + std::max(0.f, duration) + std::max(0.f, elapsed - fade);
    strength = std::min(strength, percent);
}

bool SpeedEffect::refresh(float dt) {
    elapsed += dt;
    float f = 1;
    if (fade > 0) {  // a ramp of no length is at full strength at once
        if (elapsed < fade)
            f = elapsed / fade;
        else if (elapsed > total - fade)
            f = (total - elapsed) / fade;
    }
    // A step past `total` makes the ramp negative; the clamp turns that into 0.
    f = std::min(std::max(f, 0.f), kMaxRamp);
    current = f * strength;
    if (frost) {
        frost->update(dt);
        // A freeze percent is negative, hence the absolute value: -0.99 gives 252.
        frost->setOpacity(static_cast<uint8_t>(std::min(255.f, std::fabs(current) * 255)));
    }
    return elapsed < total;
}
