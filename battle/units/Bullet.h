#pragma once
#include <string>

#include "platform/engine/base/Ref.h"
#include "platform/engine/scene/Node.h"

class GameObject;
namespace engine {
class DrawNode;
class Action;
}
namespace skeleton {
class SkeletonAnimation;
}

// One ranged attack in flight: it leaves the shooter's fire point, flies for a time fixed at
// launch (distance over the shooter's "bulletSpeed") and deals the damage where it lands, to
// whatever stands in the blast at that moment. ArrowBullet flies a curve; SwordBullet (the
// shooter's "bullet" is "ice") flies straight with shards.
//
// Main thread. The shooter makes it (GameObject's bullet maker), the battlefield adds it,
// advances it every frame and removes it after the impact. Its flight runs on the battlefield's
// fixed-step manager, so impacts follow the battle clock. It retains its shooter and target:
// a shooter removed meanwhile still lands its shot, and a target that dies in flight leaves
// the shot to land at the point it was aimed at.
class Bullet : public engine::Node {
public:
    // Kind by the shooter's definition "bullet": "" an arrow, "ice" a sword; anything else is
    // reported once and flies as an arrow. `target` null: a shot at `point` (map position).
    // Null without a shooter.
    static Bullet* create(GameObject* from, GameObject* target, const engine::Vec2& point);
    static Bullet* create(GameObject* from, const engine::Vec2& point) { return create(from, nullptr, point); }
    static Bullet* create(GameObject* from, GameObject* target);
    // For the shooter's bullet maker.
    static engine::Node* make(GameObject* shooter, GameObject* target, const engine::Vec2& aim);
    // Shots shorter than this (map points, design scale) from archers fly hidden.
    static constexpr float kShortShot = 75;

    ~Bullet() override;

    // Deals the damage at `point` (map position); true when anything was hit.
    bool onExplosive(const engine::Vec2& point);
    virtual void setDestroyed(bool d) { destroyed = d; }
    bool isDestroyed() const { return destroyed; }
    virtual int getGroup() { return group; }
    virtual void setGroup(int g) { group = g; }
    virtual GameObject* getFrom() { return from.get(); }
    virtual void setFrom(GameObject* o);
    virtual GameObject* getTo() { return to.get(); }
    virtual void setTo(GameObject* o);

    const engine::Vec2& getStart() const { return start; }
    const engine::Vec2& getControl() const { return control; }
    const engine::Vec2& getEnd() const { return end; }
    // The battlefield's debug drawing (physics coordinates): where it is and where it lands.
    virtual void drawDebug(engine::DrawNode* draw);
    float getFlightTime() const { return flightTime; }

protected:
    Bullet() = default;
    bool init(GameObject* from, GameObject* to, const engine::Vec2& point);
    virtual void onInited() = 0;
    // Reports a content problem of the shooter once per run.
    void report(const std::string& problem);
    // Starts the projectile skeleton's "explosion" from its setup pose; its duration, 0 without one.
    float playExplosion(skeleton::SkeletonAnimation* s);
    // The projectile skeleton named by the shooter, not advancing by itself and "flying"; null,
    // reported, when it is missing.
    skeleton::SkeletonAnimation* makeSkeleton();
    // Runs a timed part of the flight on the battlefield's fixed-step manager (the node's own
    // without a battlefield): the impact is then a battle-clock event whatever the frame rate.
    static void fly(engine::Node* node, engine::Action* action);
    // Hands the spent projectile back to the battlefield (or leaves the tree without one).
    void finish(float explosion, bool hit);

    engine::Vec2 start, control, end;
    float flightTime = 0;
    float fireHeight = 0;
    bool destroyed = false;
    int group = 0;
    engine::RefPtr<GameObject> from;
    engine::RefPtr<GameObject> to;  // or null: a shot at a point
};
