// Tower: targets and the attack cycle, the barracks' squad, damage looks, upgrades and repair.
#include "battle/units/Tower.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/map/GameMap.h"
#include "battle/map/PathWorker.h"
#include "battle/map/TowerHolder.h"
#include "battle/units/HPBar.h"
#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/Soldier.h"
#include "core/SmAudioManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/base/Rand48.h"
#include "platform/skeleton/SkeletonAnimation.h"

using skeleton::SkeletonAnimation;

namespace {
constexpr float kTwoPi = 6.28318530718f;
constexpr float kFormationRadius = 1.25f;  // cells
constexpr float kFade = 0.5f;
constexpr int kFriendBit = 2;  // terrain bit that stops the player's walkers

// Tells whether the animation carries an "attack" event. Its events refer by index to the skeleton
// data's event list; an index outside that list is skipped.
bool firesAttack(const skeleton::SkeletonData* data, const skeleton::Animation* a) {
    const auto& events = data->getEvents();
    for (const auto& e : a->getEvents())
        if (e.event >= 0 && e.event < static_cast<int>(events.size()) && events[e.event].name == "attack") return true;
    return false;
}
}  // namespace

Tower::Tower() = default;

// The callbacks capture this tower as a raw pointer, and a soldier can outlive it while others
// hold references, so they are cleared before it goes.
Tower::~Tower() {
    // Normally emptied by onRemoved; a tower never added still holds nothing.
    for (auto& s : owners) s->setOnRemoved(nullptr);
}

bool Tower::init(Info* definition) {
    holder = nullptr;
    light = nullptr;
    upgradeMark = nullptr;
    damageLook = nullptr;
    respawnAll = true;
    burnLevel = 0;
    burnSound = -1;
    if (!GameObject::init(definition)) return false;
    // Turns the whole formation by an angle drawn once per init. It comes from battleRandom
    // because the soldiers' places depend on it; the visual jitter in onLevelChanged uses
    // lookRandom.
    spawnAngle = static_cast<float>(battleRandom().nextDouble()) * kTwoPi;
    return true;
}

void Tower::loadInfo() {
    // `first` and the old spawn name must be taken before GameObject::loadInfo, which may change
    // what they are read from.
    const bool first = info && level == 1 && !skeleton;
    const std::string oldSpawn = spawnName;
    GameObject::loadInfo();
    if (first || spawnName == oldSpawn) return;
    // A new soldier type: the old squad goes, the new one comes whole on the next cycle.
    releaseOwners(true);
    attackTimer = -1;
    respawnAll = true;
}

// Finds the animation for the current level, falling back to lower ones: at level 3 it tries
// lv3attack, lv2attack, then lv1attack. Null means that none exists or there is no skeleton.
// Misses are not cached, so they are searched again.
const skeleton::Animation* Tower::findAnim(int kind) {
    if (!skeleton) return nullptr;
    // Cached pointers belong to one skeleton data, so a change of data empties the cache.
    if (animationsOf != skeleton->getData()) {
        animations.clear();
        animationsOf = skeleton->getData();
    }
    // Kind and level share one int: kind 1 at level 3 gives 65539. Keys stay distinct while levels
    // are below 65536.
    const int key = kind * 65536 + level;
    auto it = animations.find(key);
    if (it != animations.end()) return it->second;
    const char* format = kind == kAttackKind ? "lv%dattack" : "lv%didle";
    const skeleton::Animation* found = nullptr;
    for (int d = level; d >= 1 && !found; --d) {
        char name[32];
        std::snprintf(name, sizeof name, format, d);
        found = skeleton->getData()->findAnimation(name);
    }
    if (found) animations[key] = found;
    return found;
}

void Tower::onLevelChanged() {
    if (!skeleton) return;
    if (const skeleton::Animation* idle = findAnim(kIdleKind))
        skeleton->setAnimation(0, idle->getName(), true);
    else
        reportOnce("no \"lv1idle\" animation");
    skeleton->update(static_cast<float>(lookRandom().nextDouble()) * 0.1f);
    // A new skeleton mid-attack has no attack animation whose end would release the tower.
    if (state == ATTACKING && !skeleton->getCurrent(1)) updateState(IDLE, facing);
}

void Tower::updateAnimation() {
    if (!skeleton || state != ATTACKING) return;
    skeleton->clearTrack(1);
    const skeleton::Animation* a = findAnim(kAttackKind);
    if (a && !firesAttack(skeleton->getData(), a)) {
        reportOnce("animation \"" + a->getName() + "\" fires no \"attack\" event; it stays idle");
        a = nullptr;
    }
    if (!a) {
        if (!findAnim(kAttackKind)) reportOnce("no \"lv1attack\" animation; it stays idle");
        updateState(IDLE, facing);
        return;
    }
    skeleton::TrackEntry* e = skeleton->setAnimation(1, a->getName(), false);
    const float D = a->getDuration();
    const float A = attackTimer;
    float played = D;
    // A duration of 1.2 with a delay of 0.8 plays at 1.5 times the speed and takes 0.8. A shorter
    // animation keeps its own speed.
    if (A > 0 && D > A) {
        // Sped up to fit the delay, as walkers do.
        e->setTimeScale(D / A);
        played = A;
    }
    idleAfterAttack = D <= A;
    // Released by the animation's end; the cap keeps a lost end from freezing the tower.
    fireCooldown = played + kAttackMargin;
}

bool Tower::canFire(GameObject* t) {
    if (!t || t->isProtected() || !t->inMap()) return false;
    if (actionType == BOMB && t->getInfo()->fly) return false;
    return true;
}

GameObject* Tower::findTarget() {
    GameMap* map = GameMap::getInstance();
    if (!map) return nullptr;
    // Runs the same search with or without the spatial index, so that the indexed answer can be
    // compared with the unindexed one when checkingQueries is on.
    auto nearest = [&](bool indexed) {
        GameObject* best = nullptr;
        float bestDistance = 0;
        // getDistance is between the two circles: the index needs this tower's radius on top.
        map->forNear(Info::kEnemy, getPhysicsPosition(), vision + radius, [&](GameObject* u) {
            if (!u->isLiving() || !canFire(u)) return;
            float d = getDistance(u);
            if (d > vision) return;
            // On equal distances the unit visited later wins, so the result depends on the
            // visiting order.
            if (!best || d <= bestDistance) {
                best = u;
                bestDistance = d;
            }
        }, indexed);
        return best;
    };
    GameObject* best = nearest(true);
    if (map->checkingQueries()) GameMap::noteQueryCheck(best == nearest(false));
    return best;
}

void Tower::action(float step) {
    engine::RefPtr<Tower> keep(this);
    if (!isReady(step)) return;
    if (state == ATTACKING) {
        // Ready again while still attacking: the animation's end never came.
        reportOnce("an attack animation did not end; the attack is given up");
        if (skeleton) skeleton->clearTrack(1);
        updateState(IDLE, facing);
    }
    // The Town Center has no attack kind: it only stands and takes hits.
    if (isTownCenter()) return;
    if (isBarracks()) {
        // A barracks needs no target: an incomplete squad starts a cycle aimed at the building's
        // own position, and onFire does the spawning.
        if (spawnCount > 0 && attackTimer < 0 && static_cast<int>(owners.size()) < spawnCount) doFire(getPosition());
        return;
    }
    // Action type 4 is no attack kind: a building of it without soldiers only stands.
    if (actionType == OTHER) return;
    // A target in range is kept even while the attack timer runs, so a nearer unit does not take
    // over.
    if (hasTarget() && inRange(target.get())) {
        if (attackTimer < 0) {
            doFire(target.get());
            attackTimer = attackDelay;
        }
        return;
    }
    // Searching is rationed by its own timer: 1 after a find, 0.5 after a miss.
    if (targetTimer < 0) {
        if (GameObject* t = findTarget()) {
            setTarget(t);
            targetTimer = 1;
        } else {
            setTarget(nullptr);
            targetTimer = 0.5f;
        }
    }
}

void Tower::onFire() {
    if (!isBarracks()) {
        GameObject::onFire();
        return;
    }
    engine::RefPtr<Tower> keep(this);
    skeleton::TrackEntry* base = skeleton ? skeleton->getCurrent(0) : nullptr;
    fireCooldown = base ? base->getAnimation()->getDuration() : 0;
    GameMap* map = GameMap::getInstance();
    if (!map || spawnCount <= 0 || map->isFinished()) return;
    const engine::Vec2 at = getPosition() + firePoint();
    const int n = static_cast<int>(owners.size());
    // The first cycle, and the one after a change of soldier type, fills the squad: 0 of 3 becomes
    // 3. Later cycles add one: with 1 of 3 left, wanted is 2.
    const int wanted = respawnAll ? spawnCount : std::min(spawnCount, n + 1);
    respawnAll = false;
    for (int i = n; i < wanted; ++i) {
        GameObject* unit = GameObject::create(spawnName);
        auto* s = dynamic_cast<Soldier*>(unit);
        if (!s) {
            reportOnce("\"spawnName\" \"" + spawnName + "\" is not a soldier; nothing spawns");
            return;
        }
        // The index is picked before addOwner, because findFreeIndex looks at the squad's members
        // and the newcomer's default 0 would count as taken.
        s->setIndex(findFreeIndex());
        addOwner(s);
        s->setMaster(this);
        map->addObject(s, at);
        randomMove(s, s->getIndex(), true);
        map->onSpawn(s);
    }
}

int Tower::onHit(int kind, int damage, GameObject* attacker, float factor) {
    engine::RefPtr<Tower> keep(this);
    int dealt = GameObject::onHit(kind, damage, attacker, factor);
    // The hit may have destroyed the tower; a dead one must not get a new damage look or start a
    // burning sound again.
    if (isLiving()) {
        runFireAnim();
        if (isTownCenter())
            if (GameMap* map = GameMap::getInstance()) map->showRed();
    }
    return dealt;
}

bool Tower::isTownCenter() const { return info && info->getSpecialType() == Info::kHome; }

void Tower::onAdded() {
    GameObject::onAdded();
    if (!rallySet) rallyPoint = getPosition();
    runFireAnim();
}

void Tower::onRemoved() {
    engine::RefPtr<Tower> keep(this);
    GameObject::onRemoved();
    hideLight();
    releaseOwners(true);
    if (upgradeMark) upgradeMark->setVisible(false);
    // Reset along with hiding the mark; otherwise checkUpgrade would see no change and leave it
    // hidden.
    canUpgradeNow = false;
    stopSound();
}

void Tower::onExit() {
    GameObject::onExit();
    stopSound();
}

// Lets the squad go without killing it: the soldiers live on with no callback to this tower.
void Tower::leaveMeAlone() { releaseOwners(false); }

void Tower::releaseOwners(bool kill) {
    // A copy: every kill runs the soldier's callback, which would edit `owners`.
    std::vector<engine::RefPtr<Soldier>> squad;
    squad.swap(owners);
    while (!squad.empty()) {
        engine::RefPtr<Soldier> s = std::move(squad.back());
        squad.pop_back();
        // Cleared before kill, so the soldier's removal does not call back into this tower.
        s->setOnRemoved(nullptr);
        if (s->getMaster() == this) s->setMaster(nullptr);
        if (kill) s->kill();
    }
}

// Returned by value: the copies hold references, so callers such as onSpawnChanged can loop while
// soldiers drop out of `owners`.
std::vector<engine::RefPtr<Soldier>> Tower::getOwners() { return owners; }

void Tower::update(float dt) {
    engine::RefPtr<Tower> keep(this);
    GameObject::update(dt);
    const float t = dt * scaleTime;
    for (SkeletonAnimation* s : {damageLook, upgradeMark, light})
        if (s) s->update(t);
}

// --- the squad ---

engine::Vec2 Tower::getSpawnPoint() { return holder ? holder->getSpawnPoint() : rallyPoint; }

// The point goes to the holder as well, because getSpawnPoint prefers the holder's over the
// tower's own.
void Tower::setSpawnPoint(const engine::Vec2& p) {
    rallyPoint = p;
    rallySet = true;
    if (holder) holder->setSpawnPoint(p);
}

// Returns the lowest free place: with 0 and 2 taken out of 3 it gives 1, so a replacement fills
// the gap. A full squad gets the last index, and a spawnCount of 0 gives 0.
int Tower::findFreeIndex() {
    for (int i = 0; i < spawnCount; ++i) {
        bool used = false;
        for (auto& s : owners) used = used || s->getIndex() == i;
        if (!used) return i;
    }
    return std::max(0, spawnCount - 1);
}

void Tower::addOwner(Soldier* soldier) {
    if (!soldier) return;
    soldier->setOnRemoved([this](Soldier* s) {
        auto it = std::find(owners.begin(), owners.end(), s);
        if (it == owners.end()) return;
        // Let go at the end of the frame, not inside its own callback.
        s->retain();
        s->autorelease();
        owners.erase(it);
    });
    owners.emplace_back(soldier);
}

void Tower::randomMove(Soldier* soldier, int, bool direct) {
    if (!soldier) return;
    GameMap* map = GameMap::getInstance();
    const engine::Vec2 rally = getSpawnPoint();
    engine::Vec2 p = rally;
    if (map && spawnCount > 0) {
        // Places are spread evenly around the circle: with 3 soldiers they are 120 degrees apart
        // before the depth squash.
        const float a = spawnAngle + soldier->getIndex() * kTwoPi / spawnCount;
        const float r = kFormationRadius * cell();
        p = map->validPosition(rally + engine::Vec2(std::cos(a) * r, std::sin(a) * r / kDepthSquash));
        if (map->getWidth() > 0) {
            PathNode* node = map->nodeAt(p);
            if (node->getFlag() != 0 || node->getObject()) p = rally;
        }
    }
    soldier->setStand(p);
    soldier->setRoot(rally);
    soldier->moveTo(p, true, direct);
}

void Tower::onSpawnChanged(const engine::Vec2& point) {
    // Stored first, since randomMove reads the rally point through getSpawnPoint.
    setSpawnPoint(point);
    for (auto& s : getOwners()) randomMove(s.get(), s->getIndex(), false);
}

// Tells whether soldiers could walk from the current rally point to `point` without straying too
// far from the tower. A map without a grid or path finder gives false.
bool Tower::hasPath(const engine::Vec2& point) {
    GameMap* map = GameMap::getInstance();
    if (!map || map->getWidth() <= 0 || !map->getFastCheck()) return false;
    PathNode* start = map->nodeAt(getSpawnPoint());
    PathNode* goal = map->nodeAt(point);
    // The search may step onto a blocked goal; soldiers could never stand there.
    if ((goal->getFlag() & kFriendBit) != 0) return false;
    PathNode* home = map->nodeAt(getPosition());
    const float reach = radius + range + 4 * cell();  // physics map points, as distance() measures
    PathEstimate estimate = [](PathNode* n, PathNode* g) {
        // A blocked node counts as 100 farther away: distance 40 scores 200 when open and 700 when
        // blocked.
        return (distance(n, g) + ((n->getFlag() & kFriendBit) ? 100.f : 0.f)) * 5;
    };
    PathBlocked line = [](PathNode* n) { return (n->getFlag() & kFriendBit) != 0; };
    // Nodes beyond `reach` of the tower are closed too, so a goal that can only be reached by a
    // wide detour is refused.
    PathBlocked expand = [home, reach](PathNode* n) {
        return (n->getFlag() & kFriendBit) != 0 || distance(home, n) > reach;
    };
    return map->getFastCheck()->doFind(start, goal, estimate, line, expand) != nullptr;
}

// --- the player's commands ---

void Tower::checkUpgrade(int gold) {
    const bool can = canUpgrade() && getUpgradeCost() <= gold;
    // Work is done only when the answer changes, so a missing skeleton is not requested again on
    // every call.
    if (can == canUpgradeNow) return;
    canUpgradeNow = can;
    if (can && !upgradeMark) {
        upgradeMark = SkeletonLoader::getInstance()->getSkeleton("upgrade_nc");
        if (!upgradeMark) {
            reportOnce("no \"upgrade_nc\" skeleton");
            return;
        }
        upgradeMark->setAutoAdvance(false);
        upgradeMark->setAnimation(0, "animation", true);
        upgradeMark->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        upgradeMark->setPosition(engine::Vec2(info->boxSize.width / 3, 0));
        addChild(upgradeMark, 16);
    }
    if (upgradeMark) upgradeMark->setVisible(can);
}

void Tower::showLight() {
    if (light) {
        light->stopAllActions();
        light->removeFromParent();
        light = nullptr;
    }
    light = SkeletonLoader::getInstance()->getSkeleton("scout");
    if (!light) return;
    light->setAutoAdvance(false);
    light->setAnimation(0, "attack", true);
    light->setOpacity(0);
    addChild(light, 10);
    GameMap::runOn(normalActions(), light, engine::FadeIn::create(kFade));
}

void Tower::hideLight() {
    if (!light) return;
    SkeletonAnimation* s = light;
    // The member is cleared before the fade starts, so a showLight meanwhile builds a fresh light
    // and leaves this one to remove itself.
    light = nullptr;
    s->stopAllActions();
    GameMap::runOn(normalActions(), s,
                   engine::Sequence::create({engine::FadeOut::create(kFade), engine::RemoveSelf::create()}));
}

void Tower::refine(int amount) {
    if (!isLiving() || !hpBar || amount <= 0) return;
    hpBar->change(static_cast<float>(amount));
    runFireAnim();
    if (SkeletonAnimation* s = SkeletonLoader::getInstance()->getSkeleton("holylight")) {
        s->setAutoAdvance(false);
        s->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        addChild(s, 99);
        skeleton::TrackEntry* e = s->setAnimation(0, "animation", false);
        // A 2.5 s animation waits 1 s and fades for 1.5 s; one shorter than 1 s vanishes right
        // after the wait.
        const float d = e ? e->getAnimation()->getDuration() : 0;
        transient.emplace_back(s);
        // Captured by the final callback, so the tower stays alive as long as the effect's action
        // does.
        engine::RefPtr<Tower> keep(this);
        GameMap::runOn(normalActions(), s,
                       engine::Sequence::create({engine::DelayTime::create(1), engine::FadeOut::create(std::max(0.f, d - 1)),
                                                 engine::CallFunc::create([keep, s] { keep->forgetTransient(s); })}));
    }
    SmAudioManager::getInstance()->requestSound("repairtower");
    // The repair look is heavy to set up; the frame it costs must not jump the battle clock.
    engine::Director::getInstance()->setNextDeltaTimeZero(true);
}

// --- damage looks ---

SkeletonAnimation* Tower::lookNode(int p, int& lookLevel) {
    if (isTownCenter()) {
        // The Town Center wears its damage on its own skeleton: above 80 shows 100, 61 to 80 shows
        // 80, 41 to 60 shows 60, and the rest shows 40.
        lookLevel = p > 80 ? 100 : p > 60 ? 80 : p > 40 ? 60 : 40;
        return skeleton;
    }
    if (p > 60) return nullptr;
    lookLevel = p > 30 ? 60 : 30;
    if (!damageLook) {
        damageLook = SkeletonLoader::getInstance()->getSkeleton(info->getKey() + "damage");
        if (!damageLook) {
            reportOnce("no \"" + info->getKey() + "damage\" skeleton; damage does not show");
            return nullptr;
        }
        damageLook->setAutoAdvance(false);
        // Matches no look level, so runFireAnim starts an animation on its first pass.
        damageLook->setTag(-1);
        addChild(damageLook, 1);
    }
    return damageLook;
}

// Brings the damage look and the burning sound in line with the current health. It runs when the
// tower is added, hit or repaired, so it has to cope with an unchanged level and with health going
// up.
void Tower::runFireAnim() {
    if (!hpBar) return;
    // Lower health counts as 30: at 10 percent an ordinary building uses the 30 look.
    const int p = std::max(30, hpBar->getPercent());
    int lookLevel = 0;
    SkeletonAnimation* node = lookNode(p, lookLevel);
    if (!isTownCenter() && p > 60) {
        stopSound();
        burnLevel = 0;
        if (damageLook) {
            damageLook->removeFromParent();
            damageLook = nullptr;
        }
        return;
    }
    // The tag remembers the level on show, so a hit within the same level does not restart the
    // loop.
    if (node && node->getTag() != lookLevel) {
        node->setTag(lookLevel);
        node->clearTrack(kLookTrack);
        node->setToSetupPose();
        char name[16];
        std::snprintf(name, sizeof name, "%dper", lookLevel);
        if (!node->setAnimation(kLookTrack, name, true)) reportOnce(std::string("no \"") + name + "\" animation");
    }
    // For the Town Center, 85 percent gives 0, 70 gives 1 and 39 gives 2.
    const int burn = lookLevel == 100 ? 0 : (p >= (isTownCenter() ? 40 : 30) ? 1 : 2);
    if (burn == burnLevel) return;
    stopSound();
    burnLevel = burn;
    if (burn == 0) return;
    char sound[24];
    std::snprintf(sound, sizeof sound, "burnning_0%d", burn);
    burnSound = SmAudioManager::getInstance()->playSound(sound, true);
}

void Tower::stopSound() {
    if (burnSound >= 0) SmAudioManager::getInstance()->stopSound(burnSound);
    burnSound = -1;
}
