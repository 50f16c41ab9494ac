#pragma once
#include "platform/engine/scene/Node.h"

class GameObject;
namespace skeleton {
class SkeletonAnimation;
}

// A timed change of one unit's speed (freeze, slow or haste) that ramps in and out over `fade`
// seconds and lasts `duration` at full strength in between. A child of the unit's skeleton while
// it runs; the unit drives it from its per-frame update (refresh) and multiplies its time factor
// by 1 + getPercent(). Main thread; owned by the unit's speedEffects list.
class SpeedEffect : public engine::Node {
public:
    enum Group { FREEZE = 0, SLOW = 1, HASTE = 2 };
    static constexpr int kSlowTint = 45823;  // RGB (0, 178, 255)

    static SpeedEffect* create();
    // The group a percent falls in: below -0.99 freezes, other negatives slow, positives haste.
    static Group groupOf(float percent);

    void start(GameObject* unit, Group group, float fade, float duration, float percent);
    // The same group applied again: lasts fade + duration more once past the ramp-in; the lower
    // percent wins.
    void update(float duration, float percent);
    using engine::Node::update;
    // Advances by dt; false once the effect has run out.
    bool refresh(float dt);
    float getPercent() const { return current; }
    Group getGroup() const { return group; }
    bool isFreeze() const { return group == FREEZE; }
    void onMoved(const engine::Vec2& position) {}

    float elapsed = 0;
    float total = 0;
    float fade = 0;
    float current = 0;
    float strength = 0;
    skeleton::SkeletonAnimation* frost = nullptr;  // a child of this node
    GameObject* unit = nullptr;                    // not retained: the unit owns this effect
    Group group = SLOW;
};
