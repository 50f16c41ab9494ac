#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "battle/units/EffectInfo.h"
#include "battle/units/GameImpl.h"
#include "battle/units/Info.h"
#include "platform/engine/base/Ref.h"
#include "platform/engine/base/Types.h"

class HPBar;
class Obj;
class Info;
class SpeedEffect;
namespace engine {
class ActionManager;
class DrawNode;
class Rand48;
}
namespace skeleton {
class SkeletonAnimation;
struct Bone;
struct Event;
class TrackEntry;
}

// The base of everything that stands on the battlefield and can be hit: towers and the Town
// Center, soldiers and heroes, monsters. It owns the unit's skeleton with its attachments and
// its health bar, reads its combat parameters from its definition at its in-battle level, and
// carries the shared rules: the state machine, the attack cycle driven by the skeleton's
// "attack" events, target bookkeeping, the damage formula, death with its effects, swallowing,
// speed effects and in-battle upgrades with their prices.
//
// Main thread. The battlefield (GameMap) creates units, adds them to its lists, calls update
// every frame and action in fixed steps. Units are reference counted: the battlefield's lists,
// `target`/`toFire`/`master` of other units and projectiles hold owners (engine::RefPtr), so a
// dead unit stays valid until the last holder lets go. A soldier's `master` and its barracks'
// squad hold each other; the barracks cuts both links when either side leaves (see Tower). Positions are map points; distances use the physics position
// (x, y * 1.5); definition lengths are in cells (cell()).
class GameObject : public GameImpl {
public:
    enum State { IDLE = 0, MOVING = 1, ATTACKING = 2, DEAD = 3, UNSET = 11 };
    enum ActionType { MELEE = 0, ARCHER = 1, BOMB = 2, MAGIC = 3, OTHER = 4 };
    enum DamageType { SINGLE = 0, MULTIPLE = 1, AREA = 2 };
    enum AttachTag { KEEP = 0, HIDE_ON_DEATH = 1 };
    static constexpr int kSpecialTrack = 3;
    static constexpr int kMaxAffected = 128;
    static constexpr int kEnemyBarImage = 170;
    static constexpr int kFriendBarImage = 171;

    // A node the unit holds and the bone of its body it follows.
    template <class T>
    struct Held {
        engine::RefPtr<T> node;
        skeleton::Bone* bone = nullptr;
    };

    // A unit of the definition's kind, initialised and autoreleased; null for group 0, a null
    // definition or a unit that cannot be initialised.
    static GameObject* create(Info* info);
    static GameObject* create(const std::string& name);
    static int findActionType(const std::string& name);
    // What a battle with this definition loads beforehand: the skeletons (its key, "<key>bullet"
    // for a known action type, its die effects and attachments) and every sound of its lists.
    static void listAssets(Info* info, std::vector<std::string>& skeletons, std::vector<std::string>& sounds);
    // One grid cell in map points.
    static float cell();
    // Distances are measured in physics space: the map's y stretched by this, the ground being
    // seen at an angle.
    static constexpr float kDepthSquash = 1.5f;
    // A map position as a physics position, and back.
    static engine::Vec2 toPhysics(const engine::Vec2& p) { return engine::Vec2(p.x, p.y * kDepthSquash); }
    static engine::Vec2 toMap(const engine::Vec2& p) { return engine::Vec2(p.x, p.y / kDepthSquash); }
    // Opponents of a group: the player's units for monsters, monsters for the others.
    static int opponentsOf(int group) { return group == Info::kEnemy ? Info::kPlayerSide : Info::kEnemy; }
    static int friendsOf(int group) { return group == Info::kEnemy ? Info::kEnemy : Info::kPlayerSide; }
    // The entries of a content map in key order (the map's own order carries no meaning);
    // empty for null or anything but a map.
    static std::vector<std::pair<std::string, Obj*>> sortedEntries(Obj* map);

    // --- seams for the projectile code ---
    // Makes the projectile a ranged unit launches at a unit or at a point (physics position of
    // the aim), or null; the caller adds it with GameMap::addBullet. Without a maker no
    // projectile flies.
    using BulletMaker = std::function<engine::Node*(GameObject* shooter, GameObject* target, const engine::Vec2& aim)>;
    static void setBulletMaker(BulletMaker maker);
    // Makes a particle emitter from a ".plist" file name; without a maker particles are skipped.
    using ParticleMaker = std::function<engine::Node*(const std::string& file)>;
    static void setParticleMaker(ParticleMaker maker);

    GameObject();
    ~GameObject() override;

    // --- operations subclasses refine ---
    virtual void spawnChild() {}
    virtual void loadInfo();
    virtual bool init(Info* info);
    virtual void updateAnimation() {}
    virtual void updateState(State s, float angle);
    virtual void onFire();
    virtual bool canFire(GameObject* t);
    virtual bool isProtected() { return false; }
    virtual void onTargetChanged() {}
    virtual bool inSafeArea() { return false; }
    // Seconds the upgrade look plays; 0 when refused (already at the top level).
    virtual float doUpgrade();
    virtual const std::string& getSpawnName() { return spawnName; }
    virtual const std::string& getBullet() { return bullet; }
    virtual float getBulletScale() { return bulletScale; }
    virtual skeleton::SkeletonAnimation* getSkeleton() { return skeleton; }
    virtual HPBar* getHPBar() { return hpBar.get(); }
    virtual const engine::Vec2& getPhysicsPosition() { return physicsPosition; }
    virtual int getActionType() { return actionType; }
    virtual int getEnemyCount() { return enemyCount; }
    virtual int getDamageType() { return damageType; }
    virtual int getTargetCount() { return targetCount; }
    virtual float getDamageRange() { return damageRange; }
    virtual bool getSwallow() { return swallow; }
    virtual float getScaleTime() { return scaleTime; }
    virtual float getMissValue() { return missValue; }
    virtual float getBulletSpeed() { return bulletSpeed; }
    virtual float getBulletHeight() { return bulletHeight; }
    virtual engine::Vec2 getPhysicsVelocity() { return engine::Vec2(); }
    virtual float getRadius() { return radius; }
    virtual const std::string& getFile() { return file; }
    virtual void onLevelChanged() {}
    virtual int getLevel() { return level; }
    virtual Info* getInfo() { return info; }
    virtual int getGroup() { return group; }
    virtual float getRange() { return range; }
    virtual State getState() { return state; }
    virtual GameObject* getTarget() { return target.get(); }
    virtual GameObject* getToFire() { return toFire.get(); }
    virtual void setToFire(GameObject* o);
    virtual float getVision() { return vision; }
    virtual void setSpecial(bool s) { special = s; }
    virtual void action(float step) {}
    virtual void onAdded();
    virtual void onRemoved();
    // 1 when damage was dealt, else 0.
    virtual int onHit(int kind, int damage, GameObject* attacker, float factor);
    virtual void drawDebug(engine::DrawNode* draw);
    virtual void stop();
    virtual void kill();
    // A building lets its soldiers go (when the battle is lost and it is about to crumble).
    virtual void leaveMeAlone() {}
    // A soldier's barracks (credited with its kills); null for everyone else.
    virtual GameObject* getMaster() { return master.get(); }
    void setMaster(GameObject* m);

    void onExit() override;
    // The unit's clock: speed effects, then the skeleton and every attachment by dt * scaleTime.
    void update(float dt) override;
    bool contain(engine::Touch* touch) override;

    // --- queries ---
    bool isLiving() const { return state != DEAD; }
    bool isMoving() const { return state == MOVING; }
    bool hasTarget();
    bool inMap();
    bool inRange(GameObject* o) { return getDistance(o) <= range; }
    bool inVision(GameObject* o) { return getDistance(o) <= vision; }
    bool isFullEnemy();
    // The Town Center (its definition's special type 1): its own rules for counting attackers,
    // speed effects, touch, upgrades and looks.
    bool isHome() const { return home; }
    // Monsters may attack this building: the Town Center and towers on exposed spots.
    bool isSpecial() const { return special; }
    // Draws from the battle's generator.
    int getDamage();
    bool hasCritical();
    bool canUpgrade();
    float getDistance(GameObject* o);
    float getDistance(const engine::Vec2& point);
    bool contain(const engine::Vec2& point) { return getDistance(point) < 1; }
    // The definition's hit rectangle at the unit's physics position (y and height * 1.5).
    engine::Rect getHitRect();
    // Map position plus the centre of the definition's hit rectangle.
    engine::Vec2 centerHit();

    // --- battle registry ---
    // A serial the battlefield gives the unit when it is added; never reused within a battle.
    uint64_t getSerial() const { return serial; }
    bool isOnMap() const { return onMap; }

    // --- prices (battle gold) ---
    int getUpgradeCost();
    int getSellCost();
    int getRepairCost();

    // --- targets ---
    void setTarget(GameObject* o);
    void onEnemyChanged(int n);
    void setHpBar(HPBar* bar);

    // --- the attack cycle ---
    void doFire(GameObject* t);
    void doFire(const engine::Vec2& point);
    // Offset from the unit's position where its shots start.
    engine::Vec2 firePoint();
    // Counts the cooldowns down by dt; true when the unit may act.
    bool isReady(float dt);
    bool onFireEffect(GameObject* t);
    void addMissEffect();
    void addSwallowed(GameObject* victim);

    // --- speed ---
    void processSpeed(float dt);
    void updateSpeed(float duration, float percent);

    // --- attachments ---
    skeleton::SkeletonAnimation* addSkeleton(const std::string& bone, const std::string& name);
    engine::Node* addParticle(const std::string& bone, Obj* settings);
    // A posed copy of the body, not advanced by the engine (after-images).
    skeleton::SkeletonAnimation* clone();
    void loadAnimation();
    // Plays an animation of the body; a body without it is reported once and null comes back
    // (the caller then goes on as if it had ended, so the unit idles instead of hanging).
    skeleton::TrackEntry* playAnimation(int track, const std::string& name, bool loop);
    EffectInfo* getEffect(EffectState s) const;

    // Reports a content problem of this unit once per run (the battle goes on).
    void reportOnce(const std::string& problem);

    // Fields, as the rest of the battle knows them.
    float armor = 0, resist = 0;
    float damageMin = 0, damageSpread = 0;
    int spawnCount = 0;
    int dropCoin[2] = {0, 0};
    float attackDelay = 0;
    float critical = -1;
    skeleton::Bone* weaponBone = nullptr;
    skeleton::Bone* swallowBone = nullptr;
    bool swallowBoneLooked = false;
    skeleton::SkeletonAnimation* missEffect = nullptr;  // not retained; a child of the skeleton
    // Aura looks on the battlefield (not children of the unit), each at a bone of the body
    // (null: at the unit's feet).
    std::map<engine::Node*, Held<engine::Node>> auras;
    std::map<engine::Node*, skeleton::Bone*> particles;  // children of the skeleton
    std::map<skeleton::SkeletonAnimation*, skeleton::Bone*> attached;
    std::map<std::string, skeleton::SkeletonAnimation*> attachedByName;
    // Bodies taken in, each carried by a bone of the body until it is let go.
    std::map<GameObject*, Held<GameObject>> swallowed;
    std::vector<engine::RefPtr<skeleton::SkeletonAnimation>> transient;  // one-shot looks on the unit
    std::map<EffectState, engine::RefPtr<EffectInfo>> effects;
    float facing = 999;
    engine::Vec2 aimPoint;
    float fireCooldown = 0;
    float targetTimer = 0;
    float attackTimer = 0;
    float pathTimer = 0;
    bool idleAfterAttack = false;
    bool specialActive = false;
    bool resumeAttack = false;
    std::vector<engine::RefPtr<SpeedEffect>> speedEffects;
    std::string spawnName;
    std::string bullet;
    float bulletScale = 1;
    skeleton::SkeletonAnimation* skeleton = nullptr;  // a child of this node
    engine::RefPtr<HPBar> hpBar;
    engine::Vec2 physicsPosition;
    int actionType = OTHER;
    int enemyCount = 0;
    int damageType = SINGLE;
    int targetCount = 1;
    float damageRange = 0;
    bool swallow = false;
    float scaleTime = 1;
    float missValue = 0;
    float bulletSpeed = 1, bulletHeight = 1;
    float radius = 0;
    std::string file;
    int level = 1;
    Info* info = nullptr;
    int group = 0;
    float range = 0;
    State state = UNSET;
    engine::RefPtr<GameObject> target;
    engine::RefPtr<GameObject> toFire;
    float vision = 0;
    bool special = false;  // monsters may attack it
    bool home = false;     // the Town Center

    uint64_t serial = 0;
    bool onMap = false;
    engine::RefPtr<GameObject> master;

protected:
    // Skeleton listeners.
    void onAnimationEvent(skeleton::TrackEntry* entry, const skeleton::Event& event);
    void onAnimationComplete(skeleton::TrackEntry* entry);
    // Forgets every pointer into the body skeleton and its attachments (a new skeleton follows).
    void dropSkeleton();
    void applyAttackEffect(EffectInfo* effect, int& d);
    void onDeath(GameObject* attacker);
    void addOneShot(const std::string& name, const engine::Vec2& at, bool loop, float hold);
    void launch(GameObject* t, const engine::Vec2& aim);
    void reattachEffects();
    void releaseSwallowed();
    // A one-shot look has played: it leaves the unit.
    void forgetTransient(skeleton::SkeletonAnimation* s);
    engine::Rand48& battleRandom();
    engine::Rand48& lookRandom();
    engine::ActionManager* fixedActions();
    engine::ActionManager* normalActions();
    void pushSound(int kind, int variant);
};
