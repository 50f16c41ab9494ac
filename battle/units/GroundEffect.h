#pragma once
#include "platform/engine/scene/Node.h"

class Monster;
class Obj;

// The burrowing timer of one monster: underground while `timer` is negative (for `duration`
// seconds, or until the monster surfaces to attack), then free to burrow again once `timer`
// exceeds `delay`. A child node of its monster; main thread, advanced by the monster's step.
class GroundEffect : public engine::Node {
public:
    static GroundEffect* create();

    void setData(Obj* settings, Monster* owner);
    bool isActived() const { return timer < 0; }
    bool isAvailable() const { return timer > delay; }
    void start();
    void refresh(float dt);
    void stop();

    float timer = 0;
    float duration = 0;
    float delay = 0;
    Monster* monster = nullptr;  // the parent; not retained
};
