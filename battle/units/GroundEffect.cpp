// The burrowing timer of one monster.
#include "battle/units/GroundEffect.h"

#include <cmath>

#include "battle/units/Monster.h"
#include "core/Obj.h"

// One signed clock drives everything: start() sets it to -duration, refresh() counts it up, and
// crossing zero, or an earlier stop(), tells the monster to surface.
GroundEffect* GroundEffect::create() {
    auto* g = new GroundEffect();
    g->autorelease();
    return g;
}

void GroundEffect::setData(Obj* settings, Monster* owner) {
    timer = 0;
    auto number = [settings](const char* k) {
        float v = settings ? static_cast<float>(settings->getDouble(k, 0)) : 0;
        // An infinite duration would keep timer below zero forever, so non-finite settings read as
        // 0.
        return std::isfinite(v) ? v : 0;
    };
    duration = number("duration");
    delay = number("delay");
    monster = owner;
}

void GroundEffect::start() {
    timer = -duration;
    if (monster) monster->onStartGround();
}

void GroundEffect::refresh(float dt) {
    const bool under = timer < 0;
    timer += dt;
    if (under && timer >= 0 && monster) monster->onEndGround();
}

void GroundEffect::stop() {
    if (timer >= 0) return;
    // Surfacing early still costs the full delay, counted from here.
    timer = 0;
    if (monster) monster->onEndGround();
}
