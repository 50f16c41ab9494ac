// GameObject: the state machine, the attack cycle, the damage rules, death and its effects,
// swallowing and speed changes.
#include <algorithm>
#include <cmath>

#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"
#include "battle/units/HPBar.h"
#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/SpeedEffect.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Rand48.h"
#include "platform/skeleton/SkeletonAnimation.h"

using skeleton::SkeletonAnimation;

namespace {
constexpr float kPi = 3.14159265358979f;
// In radians, about 8.6 degrees: smaller changes of direction leave the unit facing as it was. The
// initial facing of 999 lies so far from any real angle that the first finite one is taken.
constexpr float kTurnThreshold = 0.15f;
constexpr float kEffectFade = 0.25f;
constexpr float kSwallowHold = 2;
// Upper and lower bound of scaleTime as processSpeed sets it. The lower bound stays above zero, so
// stacked slow effects can neither stop a unit's clock nor run it backwards.
constexpr float kMaxTimeFactor = 2;
constexpr float kMinTimeFactor = 0.000001f;
constexpr float kSpeedFade = 0.5f;

float angleBetween(const engine::Vec2& from, const engine::Vec2& to) {
    engine::Vec2 d = to - from;
    return std::atan2(d.y, d.x);
}

// A damage figure as an int: truncated, saturated, 0 for NaN.
int toDamage(double d) {
    // NaN is the only value unequal to itself. It has to be caught before the cast, which is
    // undefined for NaN.
    if (!(d == d)) return 0;
    // The clamp keeps the value inside a 32-bit int, where an out-of-range cast would be
    // undefined. Truncation goes towards zero: 7.9 becomes 7.
    return static_cast<int>(std::trunc(std::min(std::max(d, -2e9), 2e9)));
}
}  // namespace

// --- states ---

void GameObject::updateState(State s, float angle) {
    // Both resets come before the early return below, so even a repeated request for the current
    // state clears them. A caller that wants a cooldown must set it after this call, as the stun
    // effect does.
    fireCooldown = 0;
    resumeAttack = false;
    // Buildings never turn, and a NaN or infinite angle keeps the old facing. The difference is
    // not wrapped, so going from 3.1 to -3.1 counts as a turn, which merely works the mirroring
    // out again.
    if (group != Info::kBuilding && std::isfinite(angle) && std::fabs(facing - angle) > kTurnThreshold) {
        facing = angle;
        // The skeletons face left; this mirrors them to face right.
        if (skeleton) skeleton->setScaleX(std::fabs(angle) < kPi / 2 ? -1.f : 1.f);
    }
    // DEAD is final: nothing gets past this line afterwards, so the death steps below run once per
    // unit. Asking for the current state again does not restart its animation or sound.
    if (s == state || state == DEAD) return;
    state = s;
    if (s == ATTACKING) {
        // The delay between attacks counts from the start of the attack, not from the moment it
        // hits; isReady runs it down.
        attackTimer = attackDelay;
        // A definition with a non-zero "limit" sounds on only about 30% of its attacks. The roll
        // uses lookRandom, while the rolls that decide damage and misses use battleRandom.
        if (info->getInt("limit", 0, level) == 0 || lookRandom().nextDouble() > 0.7) pushSound(Info::kAttack, level);
    } else if (s == DEAD) {
        pushSound(Info::kDie, level);
    }
    // Removing the unit from the map below may drop its last other owner, and the rest of this
    // method still uses its fields.
    engine::RefPtr<GameObject> keep(this);
    updateAnimation();
    if (s != DEAD) return;

    if (GameMap* map = GameMap::getInstance()) map->removeObject(this);
    releaseSwallowed();
    // What stays visible goes back to full opacity, because a "fade" event may have left it at
    // 150.
    for (auto& kv : attached) {
        if (kv.first->getTag() == HIDE_ON_DEATH)
            kv.first->setVisible(false);
        else
            kv.first->setOpacity(255);
    }
    for (auto& kv : particles)
        if (kv.first->getTag() == HIDE_ON_DEATH) kv.first->setVisible(false);

    // Each key is the name of the bone its effect is attached to.
    for (auto& [bone, settings] : sortedEntries(info->getObj("deadEffect", level))) {
        if (!settings || !settings->is(Obj::Map)) continue;
        SkeletonAnimation* s3 = addSkeleton(bone, settings->getString("name", ""));
        if (!s3) continue;
        // Hidden until the delay has passed; otherwise the effect would already be seen on the
        // body before its animation starts.
        s3->setVisible(false);
        float delay = std::max(0.f, static_cast<float>(settings->getDouble("delay", 0)));
        // The callbacks hold the unit, so its attachment map still exists when the last of them
        // erases from it.
        engine::RefPtr<GameObject> self(this);
        GameMap::runOn(normalActions(), s3,
                       engine::Sequence::create(
                           {engine::DelayTime::create(delay), engine::Show::create(), engine::CallFunc::create([self, s3] {
                                skeleton::TrackEntry* e = s3->setAnimation(0, "explosion", false);
                                if (!e) self->reportOnce("dead effect without \"explosion\"");
                                // Half the duration is waited and the other half fades: a 1.2
                                // second explosion stands for 0.6 and fades for 0.6. Without the
                                // animation both parts are 0 and the look goes at once.
                                float d = e ? e->getAnimation()->getDuration() : 0;
                                GameMap::runOn(self->normalActions(), s3,
                                               engine::Sequence::create({engine::DelayTime::create(d / 2),
                                                                         engine::FadeOut::create(d / 2),
                                                                         engine::CallFunc::create([self, s3] {
                                                                             // Erased first, because leaving the parent may free
                                                                             // the skeleton and the map holds only a plain
                                                                             // pointer to it.
                                                                             self->attached.erase(s3);
                                                                             s3->removeFromParent();
                                                                         })}));
                            })}));
        pushSound(Info::kDieEffect, 1);
    }
}

// --- the attack cycle ---

void GameObject::doFire(GameObject* t) {
    if (!t) return;
    // The aim is fixed when the attack starts. The shot leaves later, on the skeleton's "attack"
    // event, and still goes to this point if the target has moved.
    aimPoint = t->getPosition() + t->firePoint();
    // The victim is set before the state changes, so updateAnimation already finds it. onFire
    // takes it away again.
    setToFire(t);
    updateState(ATTACKING, angleBetween(getPosition(), t->getPosition()));
}

// Sets only the aim and the state; toFire keeps whatever it held.
void GameObject::doFire(const engine::Vec2& point) {
    aimPoint = point;
    updateState(ATTACKING, angleBetween(getPosition(), point));
}

engine::Vec2 GameObject::firePoint() {
    // The bone's x is multiplied by the skeleton's scale so that the point mirrors with the body:
    // a bone at x = -12 gives 12 when the unit faces right.
    if (weaponBone && skeleton) return engine::Vec2(weaponBone->getWorldX() * skeleton->getScaleX(), weaponBone->getWorldY());
    engine::Rect r = info ? info->getHitRect() : engine::Rect();
    return engine::Vec2(r.getMidX(), r.getMidY());
}

bool GameObject::isReady(float dt) {
    fireCooldown -= dt;
    attackTimer -= dt;
    // The attack delay above runs on during a cooldown, but the target and path timers wait. After
    // a 2 second stun they go on from where they stood.
    if (fireCooldown > 0 || !isLiving()) return false;
    targetTimer -= dt;
    pathTimer -= dt;
    return true;
}

bool GameObject::canFire(GameObject* t) {
    if (!t || !t->inMap()) return false;
    // Melee units cannot reach flyers, and in the next rule flyers leave melee units alone. A
    // flying and a walking archer may fire at each other.
    if (actionType == MELEE && t->getInfo()->fly) return false;
    if (info->fly && t->getActionType() == MELEE) return false;
    return true;
}

void GameObject::onFire() {
    engine::RefPtr<GameObject> keep(this);
    pushSound(Info::kBulletFly, level);
    // Takes its own reference before toFire is cleared, which could otherwise release the victim.
    // Once cleared, a second "attack" event does nothing here until setToFire has named a new
    // victim.
    engine::RefPtr<GameObject> victim(toFire);
    setToFire(nullptr);
    if (!victim || !victim->isLiving()) return;
    GameMap* map = GameMap::getInstance();
    if (damageType == MULTIPLE && map) {
        GameMap::Found found = map->findObjects(this, opponentsOf(group), range, victim.get(), targetCount);
        if (!found.empty()) {
            std::vector<engine::RefPtr<GameObject>> hits;
            // Owned copies, since a hit can kill a unit and take it off the map while the loop
            // still has others to reach. This path returns before the coin drop, which belongs to
            // single hits.
            for (auto& kv : found) hits.emplace_back(kv.second);
            for (auto& u : hits) onFireEffect(u.get());
            return;
        }
    }
    bool hit = onFireEffect(victim.get());
    if (hit && dropCoin[0] != 0 && map) {
        double r = battleRandom().nextDouble();
        // A point between the two bounds, rounded to the nearest: bounds 10 and 20 with r = 0.46
        // give 14.6, so 15 coins. For a ranged unit the shot only has to be launched at its
        // victim, not to have landed.
        int coins = static_cast<int>(std::lround(dropCoin[0] + (double(dropCoin[1]) - dropCoin[0]) * r));
        map->addMoreCoin(coins, getPosition() + firePoint());
    }
}

bool GameObject::onFireEffect(GameObject* t) {
    // Checked again because time has passed since doFire: the target may have died, left the map
    // or walked out of range. A ranged unit then still shoots, at the stored aim and with no
    // victim.
    if (!t || !t->isLiving() || !t->isOnMap() || !inRange(t)) {
        if (actionType != MELEE) launch(nullptr, aimPoint);
        return false;
    }
    // Area damage cannot miss and makes no draw here. For the others a miss value of 0.2 loses
    // about one attack in five, and the projectile flies at the target's position without a
    // victim.
    if (damageType != AREA && battleRandom().nextDouble() < t->getMissValue()) {
        if (actionType != MELEE) launch(nullptr, t->getPosition() + t->firePoint());
        t->addMissEffect();
        return false;
    }
    // Melee damage lands at once with full protection applied (factor 1). For a ranged unit the
    // result below means only that the projectile was launched.
    if (actionType == MELEE)
        t->onHit(0, getDamage(), this, 1.0f);
    else
        launch(t, aimPoint);
    return true;
}

// --- looks that play once ---

void GameObject::addOneShot(const std::string& name, const engine::Vec2& at, bool loop, float hold) {
    SkeletonAnimation* s = SkeletonLoader::getInstance()->getSkeleton(name);
    if (!s) return;
    s->setAutoAdvance(false);
    addChild(s, 10);
    s->setPosition(at);
    skeleton::TrackEntry* e = s->setAnimation(0, "animation", loop);
    if (!e) reportOnce("\"" + name + "\" has no \"animation\"");
    // A positive hold replaces the animation's own length: the stun look loops for as long as the
    // stun lasts, while the critical look passes 0 and plays through once.
    float d = hold > 0 ? hold : (e ? e->getAnimation()->getDuration() : 0);
    transient.emplace_back(s);
    engine::RefPtr<GameObject> keep(this);
    GameMap::runOn(normalActions(), s,
                   engine::Sequence::create({engine::DelayTime::create(d), engine::FadeOut::create(kEffectFade),
                                             engine::CallFunc::create([keep, s] { keep->forgetTransient(s); })}));
}

void GameObject::addMissEffect() {
    // One miss look at a time; further misses while it plays add nothing.
    if (missEffect) return;
    SkeletonAnimation* s = SkeletonLoader::getInstance()->getSkeleton("block");
    if (!s) return;
    s->setAutoAdvance(false);
    addChild(s, 10);
    skeleton::TrackEntry* e = s->setAnimation(0, "animation", false);
    if (!e) reportOnce("\"block\" has no \"animation\"");
    float d = e ? e->getAnimation()->getDuration() : 0;
    missEffect = s;
    transient.emplace_back(s);
    engine::RefPtr<GameObject> keep(this);
    GameMap::runOn(normalActions(), s,
                   engine::Sequence::create({engine::DelayTime::create(d), engine::CallFunc::create([keep, s] {
                                                 // Compared first, so that a newer look is not
                                                 // forgotten by the end of an older one. It is
                                                 // cleared before forgetTransient, which may release
                                                 // the skeleton.
                                                 if (keep->missEffect == s) keep->missEffect = nullptr;
                                                 keep->forgetTransient(s);
                                             })}));
}

// --- damage ---

void GameObject::applyAttackEffect(EffectInfo* effect, int& d) {
    const engine::Vec2 at = (hpBar ? hpBar->getPosition() : engine::Vec2()) + engine::Vec2(0, entry::scalef(-250));
    if (effect->getType() == EffectInfo::CRITICAL) {
        // The value is the extra share, on top of the attacker's own critical: 40 damage becomes
        // 60 in onHit, and a value of 0.5 here makes it 90.
        d = toDamage(std::trunc(d * (1.0 + effect->getValue())));
        addOneShot("effect_critical", at, false, 0);
        pushSound(Info::kEffect, 1);
    } else if (effect->getType() == EffectInfo::STUN) {
        float seconds = std::max(0.f, effect->getValue());
        addOneShot("effect_stun", at, true, seconds);
        updateState(IDLE, facing);
        // Set after updateState, which zeroes it. isReady then answers false until it runs out; a
        // new stun replaces the remaining time and does not add to it.
        fireCooldown = seconds;
        pushSound(Info::kEffect, 1);
    }
}

int GameObject::onHit(int kind, int damage, GameObject* attacker, float factor) {
    if (!isLiving() || isProtected()) return 0;
    engine::RefPtr<GameObject> keep(this);
    engine::RefPtr<GameObject> by(attacker);
    const float p = kind == MAGIC ? resist : armor;
    int d = 0;
    if (p >= 0) {  // negative protection: immune to that kind
        double u = 0.06 * p;
        // Protection has diminishing returns. With p = 10, u is 0.6, so 100 damage loses 60 / 1.6
        // = 37.5 and 62 remains. The factor scales the part taken off: at 0.5 the loss is 18.75
        // and 81 remains.
        d = toDamage(damage - damage * u * (std::isfinite(factor) ? factor : 1.0) / (1 + u));
    }
    // A hit that protection brings below 1 is no hit: no critical, no stun, no bar change.
    if (d < 1) return 0;
    if (attacker) {
        // Applied after protection and truncated: 7 becomes 10.
        if (attacker->hasCritical()) d = toDamage(std::trunc(d * 1.5));
        EffectInfo* e = attacker->getEffect(EFFECT_ATTACK);
        if (group != Info::kBuilding && e && battleRandom().nextDouble() <= e->getPercent()) applyAttackEffect(e, d);
    }
    // Tested again because an effect with a negative value can bring the damage back below 1.
    if (d < 1) return 0;
    if (!hpBar) return 0;
    hpBar->change(static_cast<float>(-d));
    GameMap* map = GameMap::getInstance();
    if (hpBar->getValue() > 0) {
        if (map) map->notifyHpChanged(this);
        return 1;
    }
    onDeath(attacker);
    return 1;
}

void GameObject::onDeath(GameObject* attacker) {
    // The state changes first: from here onHit returns 0 for this unit, so nothing its death sets
    // off can kill it a second time.
    updateState(DEAD, facing);
    GameMap* map = GameMap::getInstance();
    // Only a swallower still alive on the battlefield can take the body in.
    if (attacker && attacker->getSwallow() && group != Info::kBuilding && attacker->isLiving() && attacker->isOnMap()) {
        if (skeleton) skeleton->clearTracks();
        attacker->addSwallowed(this);
    }
    if (EffectInfo* e = getEffect(EFFECT_DIE)) {
        switch (e->getType()) {
            case EffectInfo::DESTROY:
                // The attack runs once more at the unit's own feet: a ranged unit's projectile
                // lands there (a victim is needed for nothing else to happen).
                setToFire(nullptr);
                aimPoint = getPosition();
                onFire();
                if (actionType != MELEE) launch(nullptr, aimPoint);
                break;
            case EffectInfo::SPEED:
                if (map) {
                    // The effect's range is in cells, hence the factor cell().
                    GameMap::Found found = map->findObjects(this, opponentsOf(group), e->getRange() * cell(), nullptr,
                                                            kMaxAffected);
                    std::vector<engine::RefPtr<GameObject>> hit;
                    for (auto& kv : found) {
                        if (static_cast<int>(hit.size()) >= kMaxAffected) break;
                        hit.emplace_back(kv.second);
                    }
                    for (auto& u : hit) u->updateSpeed(e->getDuration(), e->getPercent());
                }
                break;
            case EffectInfo::REPLACE:
                spawnChild();
                break;
            default:
                break;
        }
        pushSound(Info::kEffect, 1);
    }
    if (group == Info::kEnemy && map) {
        GameObject* killer = attacker;
        // A building is credited with its own kills, any other attacker passes the credit to its
        // master. An attacker without a master leaves no killer, but the map is still told of the
        // death.
        if (attacker && attacker->getGroup() != Info::kBuilding) killer = attacker->getMaster();
        map->onKill(killer ? killer->getInfo() : nullptr, info);
    }
}

// --- swallowing ---

void GameObject::addSwallowed(GameObject* victim) {
    if (!skeleton || !victim || swallowed.count(victim)) return;
    // The flag remembers that the search was made, so a body without this bone is searched only
    // once.
    if (!swallowBoneLooked) {
        swallowBone = skeleton->findBone(info->getKey() + "attackexplosion");
        swallowBoneLooked = true;
    }
    // The map becomes an owner before the victim leaves its old parent, which might have been
    // holding the last reference.
    swallowed[victim] = Held<GameObject>{victim, swallowBone};
    engine::RefPtr<GameObject> held(victim);
    // Without clean-up: the victim's recycling keeps running.
    victim->removeFromParentAndCleanup(false);
    skeleton->addChild(victim, -1);
    engine::RefPtr<GameObject> keep(this);
    GameMap::runOn(normalActions(), victim,
                   engine::Sequence::create({engine::DelayTime::create(kSwallowHold), engine::CallFunc::create([keep, victim] {
                                                 auto it = keep->swallowed.find(victim);
                                                 // The body may have been let go earlier, by the end
                                                 // of the attack or the swallower's death; then there
                                                 // is nothing left to do.
                                                 if (it == keep->swallowed.end()) return;
                                                 // The reference moves to a local first, so that
                                                 // erasing the entry cannot free the body before it
                                                 // has left its parent.
                                                 engine::RefPtr<GameObject> body = std::move(it->second.node);
                                                 keep->swallowed.erase(it);
                                                 victim->removeFromParentAndCleanup(false);
                                             })}));
}

void GameObject::releaseSwallowed() {
    // The bodies move to a local map first, so anything that looks at swallowed during the release
    // finds it empty. The clear is needed because a moved-from map has no guaranteed content.
    auto held = std::move(swallowed);
    swallowed.clear();
    // Each body is let go as soon as it has left the skeleton.
    for (auto& kv : held) {
        kv.first->removeFromParentAndCleanup(false);
        kv.second.node = nullptr;
    }
}

// --- speed ---

void GameObject::processSpeed(float dt) {
    float factor = 1;
    // Runs backwards so that erasing an entry does not shift those still to be visited.
    for (size_t i = speedEffects.size(); i-- > 0;) {
        SpeedEffect* e = speedEffects[i].get();
        if (!e->refresh(dt)) {
            e->removeFromParent();
            // The tint can go at once, because updateSpeed keeps no more than one effect per group
            // and so no other slow effect remains.
            if (e->getGroup() == SpeedEffect::SLOW) setColor(engine::Color3B::WHITE);
            speedEffects.erase(speedEffects.begin() + static_cast<long>(i));
        } else {
            // Effects multiply: -0.3 and 0.5 together give 0.7 * 1.5 = 1.05.
            factor *= 1 + e->getPercent();
        }
    }
    // Written as a negation so that NaN also ends up at the upper bound.
    if (!(factor < kMaxTimeFactor)) factor = kMaxTimeFactor;
    if (factor <= kMinTimeFactor) factor = kMinTimeFactor;
    scaleTime = factor;
    if (factor > 1)
        if (GameMap* map = GameMap::getInstance()) map->requestShadow(this);
}

void GameObject::updateSpeed(float duration, float percent) {
    if (home || !std::isfinite(duration) || !std::isfinite(percent)) return;
    SpeedEffect::Group g = SpeedEffect::groupOf(percent);
    // An effect of the same group is renewed instead of stacked; a slowing and a hastening one can
    // run side by side.
    for (auto& e : speedEffects)
        if (e->getGroup() == g) {
            e->update(duration, percent);
            return;
        }
    SpeedEffect* e = SpeedEffect::create();
    e->start(this, g, kSpeedFade, duration, percent);
    speedEffects.emplace_back(e);
}

// --- skeleton listeners ---

void GameObject::onAnimationEvent(skeleton::TrackEntry* entry, const skeleton::Event& event) {
    if (!isLiving()) return;
    engine::RefPtr<GameObject> keep(this);
    const int track = entry->getTrackIndex();
    const std::string& name = event.getName();
    if (name == "attack" && track != kSpecialTrack) {
        onFire();
        pushSound(Info::kBulletExp, level);
    }
    // Any event on the special track sets off the speed aura, whatever its name.
    if (track == kSpecialTrack) {
        EffectInfo* e = getEffect(EFFECT_HIT);
        GameMap* map = GameMap::getInstance();
        if (e && e->getType() == EffectInfo::SPEED && map) {
            float p = e->getPercent();
            // A speed-up goes to friends; a slow-down goes to every group except friends.
            int mask = p > 0 ? friendsOf(group) : (GameMap::kAllGroups & ~friendsOf(group));
            GameMap::Found found = map->findObjects(this, mask, e->getRange() * cell(), nullptr, kMaxAffected);
            std::vector<engine::RefPtr<GameObject>> hit;
            for (auto& kv : found)
                if (kv.second != this && static_cast<int>(hit.size()) < kMaxAffected) hit.emplace_back(kv.second);
            for (auto& u : hit) u->updateSpeed(e->getDuration(), p);
        }
    }
    // From here on the event's string names a look to fade or to show. The body is checked again
    // because firing may have changed the unit.
    if (event.stringValue.empty() || !skeleton) return;
    if (name == "fade") {
        auto it = attachedByName.find(event.stringValue);
        if (it == attachedByName.end()) return;
        // The two fades take 0.4 seconds of the event's value: 1.0 gives 0.2 in, 0.6 held and 0.2
        // down to opacity 150.
        float hold = std::max(0.f, event.floatValue - 0.4f);  // never a negative wait
        GameMap::runOn(normalActions(), it->second,
                       engine::Sequence::create({engine::FadeIn::create(0.2f), engine::DelayTime::create(hold),
                                                 engine::FadeTo::create(0.2f, 150)}));
        return;
    }
    // An attack look sits at the weapon; any other sits at the bone that has the same name as the
    // look's skeleton.
    skeleton::Bone* bone = name == "attack" ? weaponBone : skeleton->findBone(event.stringValue);
    SkeletonAnimation* s = SkeletonLoader::getInstance()->getSkeleton(event.stringValue);
    if (!s) return;
    // The engine must not advance it, as the unit's update already moves its attachments at the
    // unit's own speed.
    s->setAutoAdvance(false);
    skeleton->addChild(s, 32);
    if (bone) s->setPosition(engine::Vec2(bone->getWorldX(), bone->getWorldY()));
    const auto& animations = s->getData()->getAnimations();
    if (animations.empty()) return;
    s->setAnimation(kSpecialTrack, animations.front().getName(), false);
    attached[s] = bone;
    SkeletonAnimation* body = skeleton;
    s->setCompleteListener([this, s, body](skeleton::TrackEntry*) {
        // Gone with the body when the skeleton was replaced meanwhile.
        if (skeleton == body) attached.erase(s);
        s->removeFromParent();
    });
}

void GameObject::onAnimationComplete(skeleton::TrackEntry* entry) {
    engine::RefPtr<GameObject> keep(this);
    const bool loop = entry->getLoop();
    if (!loop && skeleton) skeleton->clearTrack(entry->getTrackIndex());
    // A looping track (idle, damage looks) ending a pass never ends an attack.
    if (loop || !isLiving() || state != ATTACKING) return;
    if (!idleAfterAttack && hasTarget()) {
        fireCooldown = 0;
        // Set directly, not through updateState, so the body does not switch to its idle animation
        // between two attacks. No longer ATTACKING, the unit can start the next attack through
        // updateState, which also clears resumeAttack.
        state = IDLE;
        resumeAttack = true;
    } else {
        updateState(IDLE, facing);
    }
    // Swallowed bodies go when the attack ends, even if their holding time has not run out.
    releaseSwallowed();
}
