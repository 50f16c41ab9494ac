#pragma once
#include "battle/units/DynamicObject.h"

class GroundEffect;
class WayPointGroup;
class WayPointPath;

// The enemy walker. Waves put it on a lane of a road group; it walks the lane until a defender
// comes within reach, leaves the road to fight, walks back to the best road point from the
// progress it had made, and hunts anything in the map (in practice the Town Center) once the
// lane is done. It attacks soldiers, heroes and only special buildings. Some burrow (untouchable
// for a while), some stay hidden until a soldier or hero sees them, some carry speed auras, some
// split into children when they die.
//
// Main thread. The lane and its group belong to the battlefield's roads and outlive the monster;
// a monster without a lane hunts.
class Monster : public DynamicObject {
public:
    static constexpr float kCheckPeriod = 0.5f;
    static constexpr int kSpawnTries = 5;

    Monster();
    ~Monster() override;

    virtual WayPointGroup* getWayGroup() { return wayGroup; }
    virtual void setWayGroup(WayPointGroup* g) { wayGroup = g; }

    // --- GameObject / DynamicObject ---
    void spawnChild() override;
    bool init(Info* info) override;
    bool canFire(GameObject* t) override;
    bool isProtected() override;
    void onTargetChanged() override;
    void onMoveComplete() override;
    void onMoveStep() override;
    void onLostTarget() override;
    float getFindRange() override;
    int getFindFlag() override { return 6; }
    engine::Vec2 getFindCenter() override;
    void onAction(float step) override;
    void inAttackState() override;
    void onNoTarget() override;
    void onPathResult(const Path& path) override;

    void setWay(WayPointPath* path);
    void startMoveOnWay(int index);
    // Rising out of a hole: no action for half a second while it grows to full size.
    void appear();
    void onStartGround();
    void onEndGround();
    bool isUnderground() const;
    // Whether any soldier or hero has this monster within its vision.
    bool inVision(bool reveal);
    using GameObject::inVision;
    // The children's placement and creation; run after the battle step.
    void doSpawnChildren();

    WayPointPath* way = nullptr;  // not retained: the battlefield's roads outlive the battle's units
    bool returning = false;
    int returnIndex = 0;
    int progress = 0;
    GroundEffect* ground = nullptr;  // a child of this node
    bool hunting = false;
    engine::Vec2 leavePoint;
    bool onRoad = true;
    bool invisible = false;
    float checkTimer = 0;
    WayPointGroup* wayGroup = nullptr;  // not retained, as `way`
};
