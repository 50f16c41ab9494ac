#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "battle/units/GameObject.h"
#include "platform/engine/base/Ref.h"

class Soldier;
class TowerHolder;
namespace skeleton {
class Animation;
}

// Every building on the battlefield: shooting towers (aim at the nearest monster they can
// fire at and shoot through their attack animation's "attack" event), barracks (keep a squad
// of soldiers in formation around a rally point, one replacement per spawn cycle) and the Town
// Center. All of them show their damage with "%dper" looks (on an overlay skeleton, on the Town
// Center's own body), can show an upgrade marker and a scout light, and can be repaired.
//
// Main thread. The battlefield creates a building when the player builds, calls action in
// fixed steps and removes it when it is sold or destroyed, which kills its soldiers. The
// barracks holds its living soldiers (`owners`) and each soldier its barracks (`master`); a
// soldier calls back when it leaves the battlefield and the barracks lets it go. Both links are
// cut when the building goes or lets its soldiers go (leaveMeAlone), so the pair never keeps
// itself alive and neither side ever points at a dead partner.
class Tower : public GameObject {
public:
    // Seconds past an attack animation's end before a completion that never came is given up.
    static constexpr float kAttackMargin = 0.5f;
    static constexpr int kIdleKind = 0;
    static constexpr int kAttackKind = 2;
    static constexpr int kLookTrack = 2;

    Tower();
    ~Tower() override;

    virtual TowerHolder* getHolder() { return holder; }
    virtual void setHolder(TowerHolder* h) { holder = h; }
    // The living soldiers, each held by the returned handles.
    virtual std::vector<engine::RefPtr<Soldier>> getOwners();

    // --- GameObject ---
    void loadInfo() override;
    bool init(Info* info) override;
    void updateAnimation() override;
    void onFire() override;
    bool canFire(GameObject* t) override;
    void onLevelChanged() override;
    void action(float step) override;
    void onAdded() override;
    void onRemoved() override;
    int onHit(int kind, int damage, GameObject* attacker, float factor) override;
    void leaveMeAlone() override;
    void onExit() override;
    void update(float dt) override;

    // `special` only says monsters may attack the building (the Town Center, towers on unsafe
    // spots); the Town Center is known by its definition.
    bool isTownCenter() const;
    bool isBarracks() const { return actionType == OTHER && !spawnName.empty() && !isTownCenter(); }
    // The monster nearest to the tower among those it can fire at within its vision; the later
    // one in the battlefield's list on equal distances.
    GameObject* findTarget();
    // The idle (kind 0) or attack (kind 2) animation of the current level, falling back to lower
    // levels; null when the skeleton has none.
    const skeleton::Animation* findAnim(int kind);

    // --- the player's commands ---
    // Shows or hides the "upgrade_nc" marker by whether `gold` pays the next level.
    void checkUpgrade(int gold);
    void showLight();
    void hideLight();
    // Repair: adds health up to the maximum (alive only).
    void refine(int amount);
    // The damage look and the burning sound by health.
    void runFireAnim();
    void stopSound();

    // --- the squad ---
    // The rally point (map position) soldiers stand around: the spot's, or the building's own
    // position while it stands on no spot.
    engine::Vec2 getSpawnPoint();
    void setSpawnPoint(const engine::Vec2& p);
    // Whether friendly units can walk from the rally point to `point` (a new rally point).
    bool hasPath(const engine::Vec2& point);
    // A new rally point: every soldier walks to its new place.
    void onSpawnChanged(const engine::Vec2& point);
    // The smallest formation index no soldier holds (the last one when all are held).
    int findFreeIndex();
    void addOwner(Soldier* soldier);
    // Sends the soldier to its formation place around the rally point (`index` is not used).
    void randomMove(Soldier* soldier, int index, bool direct);

    float spawnAngle = 0;
    bool respawnAll = true;
    skeleton::SkeletonAnimation* upgradeMark = nullptr;  // child
    bool canUpgradeNow = false;
    // kind * 65536 + level -> animation of `animationsOf`'s data.
    std::unordered_map<int, const skeleton::Animation*> animations;
    const void* animationsOf = nullptr;
    int burnSound = -1;
    int burnLevel = 0;
    skeleton::SkeletonAnimation* light = nullptr;       // child
    skeleton::SkeletonAnimation* damageLook = nullptr;  // child
    TowerHolder* holder = nullptr;                      // not owned
    std::vector<engine::RefPtr<Soldier>> owners;
    engine::Vec2 rallyPoint;
    bool rallySet = false;

protected:
    // Kills every soldier (last first) after cutting its link back here.
    void releaseOwners(bool kill);
    // The node the "%dper" looks play on, created when needed; null for full health.
    skeleton::SkeletonAnimation* lookNode(int percent, int& lookLevel);
};
