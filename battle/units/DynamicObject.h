#pragma once
#include <vector>

#include "battle/map/PathListener.h"
#include "battle/units/GameObject.h"

struct PathNode;

// The battle unit that walks: the base of soldiers, heroes and monsters. On top of the unit
// core it adds target search (scored by how many defenders an enemy already has, then by
// distance, filtered by reach), path requests to the battlefield's path finder, steering
// along the waypoints with crowd separation, the fixed-step action loop that chains walking
// and fighting, a random special action, an always-on speed aura, and the choice of animation
// by state.
//
// Main thread; the battlefield calls action in fixed steps (already scaled by the unit's time
// factor). Path answers arrive on the main thread through onPathResult; the search callbacks
// run on the finder's workers and capture values only, never the unit. Subclasses shape the
// behaviour through the hooks below (where to search, what to do on arrival, on losing or not
// finding a target, every step, when an attack starts). Positions are physics positions
// (x, y * 1.5) unless called map positions.
class DynamicObject : public GameObject, private PathListener {
public:
    // Radius within which the last waypoint counts as reached, in design points.
    static constexpr float kArrival = 10;
    // Radius within which any earlier waypoint counts as reached, in design points.
    static constexpr float kPassBy = 30;

    DynamicObject();
    ~DynamicObject() override;

    // --- hooks ---
    virtual void onMoveComplete();
    virtual void onMoveStep() {}
    void onPathResult(const Path& path) override;
    virtual void onLostTarget();
    virtual float getFindRange() { return 0; }
    virtual int getFindFlag() { return 0; }
    // A map position.
    virtual engine::Vec2 getFindCenter() { return engine::Vec2(); }
    virtual void onAction(float step) {}
    virtual void inAttackState() {}
    virtual void onNoTarget() {}
    virtual const engine::Vec2& getTargetPoint() { return targetPoint; }
    virtual void setTargetPoint(const engine::Vec2& point) { targetPoint = point; }
    virtual float getSpeed() { return speed; }
    virtual engine::Vec2 getVelocity() { return velocity; }

    // --- GameObject ---
    void loadInfo() override;
    bool init(Info* info) override;
    void updateAnimation() override;
    void updateState(State s, float angle) override;
    bool inSafeArea() override;
    void action(float step) override;
    void onAdded() override;
    void drawDebug(engine::DrawNode* draw) override;
    void stop() override;
    void kill() override;
    engine::Vec2 getPhysicsVelocity() override { return velocity; }

    // --- walking ---
    // Goes to a map point: `forced` ignores enemies until arrival (and walks 1.5 times faster),
    // `direct` walks a straight line instead of asking for a path.
    void moveTo(const engine::Vec2& point, bool forced, bool direct);
    // The velocity toward a physics point at full speed (zero at the point).
    engine::Vec2 seek(const engine::Vec2& point);
    void doMove(float dt);
    // Turns the velocity away from overlapping units of the masked group with the same
    // flying flag (the battlefield's crowd grid does the walk).
    void collide(int mask);
    void onMoved();
    void findPath();
    float optimizePathDelay();

    // --- targets ---
    void keepTarget(float t);
    void updateTarget();
    GameObject* findTarget();
    bool hasLine(GameObject* t);
    bool hasPath(GameObject* t);
    bool maybeRandom();
    // The terrain bit that stops this unit: 1 for monsters, 2 for everyone else.
    int passBit() const { return group == Info::kEnemy ? 1 : 2; }

    float steerFactor = 0.1f;
    bool pathPending = false;
    bool forcedMove = false;
    PathNode* cell = nullptr;
    std::vector<engine::Vec2> waypoints;
    EffectInfo* auraEffect = nullptr;     // held by `effects`
    EffectInfo* specialEffect = nullptr;  // held by `effects`
    float specialTimer = 0;
    engine::Vec2 targetPoint;
    float speed = 0;
    engine::Vec2 velocity;

protected:
    void playSpecial();
    void placeAt(const engine::Vec2& physics);
};
