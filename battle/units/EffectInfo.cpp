// One special effect of a definition's "effect" key, parsed once.
#include "battle/units/EffectInfo.h"

#include "core/Obj.h"

// Entries of the wrong kind come back as null, and GameObject::loadInfo drops those, so one bad
// element in an "effect" array does not stop the rest from loading.
EffectInfo* EffectInfo::create(Obj* data) {
    if (!data || !data->is(Obj::Map)) return nullptr;
    auto* e = new EffectInfo(data);
    e->autorelease();
    return e;
}

// The text "freeze" maps to SPEED; an unknown or missing name gives NONE.
int EffectInfo::getSpecialEffect(const std::string& name) {
    if (name == "critical") return CRITICAL;
    if (name == "destroy") return DESTROY;
    if (name == "stun") return STUN;
    if (name == "freeze") return SPEED;
    if (name == "replace") return REPLACE;
    return NONE;
}

// An unknown or missing state counts as EFFECT_HIT, so a definition that leaves "state" out
// describes an on-hit effect.
EffectState EffectInfo::getEffectState(const std::string& name) {
    if (name == "always") return EFFECT_ALWAYS;
    if (name == "attack") return EFFECT_ATTACK;
    if (name == "die") return EFFECT_DIE;
    return EFFECT_HIT;
}

// Each key is optional: missing numbers read as 0 and missing texts as empty.
EffectInfo::EffectInfo(Obj* d) : data(d) {
    type = getSpecialEffect(data->getString("name", ""));
    state = getEffectState(data->getString("state", ""));
    value = static_cast<float>(data->getDouble("value", 0));
    percent = static_cast<float>(data->getDouble("percent", 0));
    range = static_cast<float>(data->getDouble("range", 0));
    duration = static_cast<float>(data->getDouble("duration", 0));
    delay = static_cast<float>(data->getDouble("delay", 0));
    random = static_cast<float>(data->getDouble("random", 0));
    animation = data->getString("animation", "");
    sound = data->getString("sound", "");
}

EffectInfo::~EffectInfo() = default;
