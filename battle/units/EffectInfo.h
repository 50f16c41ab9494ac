#pragma once
#include <string>

#include "platform/engine/base/Ref.h"

class Obj;

// When a unit's special effect applies.
enum EffectState { EFFECT_HIT = 1, EFFECT_DIE = 2, EFFECT_ATTACK = 4, EFFECT_ALWAYS = 8 };

// One special effect of a definition's "effect" key, parsed once. Units keep at most one per
// state. Immutable after construction; main thread.
class EffectInfo : public engine::Ref {
public:
    enum Type { NONE = 0, CRITICAL = 1, DESTROY = 2, STUN = 3, SPEED = 4, REPLACE = 5 };

    // Null when `data` is not a map. Autoreleased.
    static EffectInfo* create(Obj* data);
    static int getSpecialEffect(const std::string& name);
    static EffectState getEffectState(const std::string& name);

    ~EffectInfo() override;
    virtual int getType() const { return type; }
    virtual EffectState getState() const { return state; }
    virtual float getValue() const { return value; }
    virtual float getPercent() const { return percent; }
    // Cells.
    virtual float getRange() const { return range; }
    virtual float getDuration() const { return duration; }
    virtual float getDelay() const { return delay; }
    virtual float getRandom() const { return random; }
    virtual const std::string& getAnimation() const { return animation; }
    virtual const std::string& getSound() const { return sound; }
    Obj* getData() const { return data.get(); }

    engine::RefPtr<Obj> data;
    int type = NONE;
    EffectState state = EFFECT_HIT;
    float value = 0;
    float percent = 0;
    float range = 0;
    float duration = 0;
    float delay = 0;
    float random = 0;
    std::string animation;
    std::string sound;

private:
    explicit EffectInfo(Obj* data);
};
