// One ranged attack in flight.
#include "battle/units/Bullet.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "battle/map/GameMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/ArrowBullet.h"
#include "battle/units/DynamicObject.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "core/EntryScale.h"
#include "platform/engine/scene/DrawNode.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace {

bool finite(const engine::Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// The kinds are defined next to their flight code; SwordBullet.cpp provides this one.
Bullet* makeSwordBullet();

Bullet* Bullet::create(GameObject* from, GameObject* target, const engine::Vec2& point) {
    if (!from || !from->getInfo()) return nullptr;
    const std::string kind = from->getInfo()->getBullet();
    Bullet* b = kind == "ice" ? makeSwordBullet() : new ArrowBullet();
    // Handed out autoreleased: a caller that wants to keep the bullet must retain it or give it a
    // parent.
    b->autorelease();
    // An empty kind flies as an arrow without a report.
    if (!kind.empty() && kind != "ice") from->reportOnce("unknown \"bullet\" \"" + kind + "\"; it flies as an arrow");
    return b->init(from, target, point) ? b : nullptr;
}

Bullet* Bullet::create(GameObject* from, GameObject* target) {
    return create(from, target, target ? target->getPosition() : engine::Vec2());
}

engine::Node* Bullet::make(GameObject* shooter, GameObject* target, const engine::Vec2& aim) {
    return create(shooter, target, aim);
}

Bullet::~Bullet() = default;

void Bullet::setFrom(GameObject* o) { from = o; }

void Bullet::setTo(GameObject* o) { to = o; }

void Bullet::report(const std::string& problem) {
    if (from) from->reportOnce(problem);
}

bool Bullet::init(GameObject* shooter, GameObject* target, const engine::Vec2& point) {
    setCascadeOpacityEnabled(true);
    setFrom(shooter);
    // Aimed at one that died meanwhile: like a target that dies in flight, the shot lands where it
    // fell and hurts whoever stands there.
    if (target && !target->isLiving()) report("a shot at a unit already dead lands where it fell");
    setTo(target);
    group = shooter->getGroup();
    destroyed = false;

    start = shooter->getPosition() + shooter->firePoint();
    if (!finite(start)) start = shooter->getPosition();
    end = to ? to->centerHit() : point;
    if (!finite(end)) {
        report("a shot without a usable aim point lands where it starts");
        end = start;
    }
    const engine::Vec2 d = end - start;
    const float length = d.length();
    float height = shooter->getBulletHeight();
    if (!std::isfinite(height)) height = 1;
    control = start + d / 2 + engine::Vec2(0, length / 2 * height);
    float speed = shooter->getBulletSpeed();
    if (!(speed > 0) || !std::isfinite(speed)) {
        report("\"bulletSpeed\" is not positive; 1 is used");
        speed = 1;
    }
    flightTime = length / (speed * entry::scalef(1000));
    if (!std::isfinite(flightTime)) flightTime = 0;
    if (to && to->getState() == GameObject::MOVING) {
        // Aim where a walker will be: along its heading at its full speed (the steered velocity
        // lags behind it). A walker that is just turning has no heading: no lead.
        const engine::Vec2 v = to->getPhysicsVelocity();
        auto* walker = dynamic_cast<DynamicObject*>(to.get());
        const float length = v.length();
        if (walker && length > 0) {
            const float reach = walker->getSpeed() * flightTime / length;
            const engine::Vec2 lead(v.x * reach, v.y / GameObject::kDepthSquash * reach);
            if (finite(lead)) end += lead;
        }
    }
    engine::Vec2 fp = shooter->firePoint();
    fireHeight = std::isfinite(fp.y) ? fp.y : 0;
    if (GameMap* map = GameMap::getInstance()) setActionManager(map->getFixedActionManager());
    onInited();
    return true;
}

bool Bullet::onExplosive(const engine::Vec2& point) {
    GameMap* map = GameMap::getInstance();
    if (!map || !from) return false;
    const int mask = GameObject::opponentsOf(group);
    if (!to && from->getActionType() == GameObject::ARCHER) {
        setLocalZOrder(1);  // an arrow shot at the ground stays lying there
        return false;
    }
    float r = from->getDamageRange();
    if (!(r > 1)) r = 1;
    const engine::Vec2 at = GameObject::toPhysics(point);
    const int limit = from->getDamageType() == GameObject::SINGLE ? 1 : GameObject::kMaxAffected;
    GameObject* first = to && to->isLiving() && to->isOnMap() ? to.get() : nullptr;
    GameMap::Found found = map->findObjects(at, mask, r, first, limit);
    int n = from->getDamageType() == GameObject::MULTIPLE ? 1 : from->getTargetCount();
    n = std::max(1, std::min(n, limit));
    // Held: a hit may kill and remove a victim while the others still wait for theirs. At most
    // kMaxAffected of them, kept on the stack: a landing takes nothing from the heap for them.
    std::array<engine::RefPtr<GameObject>, GameObject::kMaxAffected> held;
    int count = 0;
    for (auto& [key, unit] : found) {
        if (count >= n) break;
        held[static_cast<size_t>(count++)] = engine::RefPtr<GameObject>(unit);
    }
    for (int i = 0; i < count; ++i) {
        GameObject* unit = held[static_cast<size_t>(i)].get();
        // The true distance to the impact, not the ordering key (the target is keyed -1).
        float dist = std::min(unit->getDistance(at), distance(unit->getHitRect(), at));
        dist = std::min(std::max(dist, 0.f), r);
        float factor = 0.25f + 0.75f * (r - dist) / r;
        unit->onHit(from->getActionType(), from->getDamage(), from.get(), factor);
    }
    for (int i = 0; i < count; ++i) held[static_cast<size_t>(i)] = engine::RefPtr<GameObject>();  // let go first to last
    if (to) setLocalZOrder(to->getLocalZOrder() + 1);
    return !found.empty();
}

skeleton::SkeletonAnimation* Bullet::makeSkeleton() {
    const std::string& name = from->getBullet();
    skeleton::SkeletonAnimation* s = name.empty() ? nullptr : SkeletonLoader::getInstance()->getSkeleton(name);
    if (!s) {
        report("projectile skeleton \"" + name + "\" is missing; its shots fly unseen");
        return nullptr;
    }
    s->setScale(from->getBulletScale());
    // The animation now moves only when the bullet advances it, as ArrowBullet::update does.
    s->setAutoAdvance(false);
    if (!s->setAnimation(0, "flying", true)) report("projectile skeleton \"" + name + "\" has no \"flying\"");
    return s;
}

float Bullet::playExplosion(skeleton::SkeletonAnimation* s) {
    if (!s) return 0;
    // Ends the flying loop and resets the pose, so nothing of the flight shows in the blast.
    s->clearTracks();
    s->setToSetupPose();
    skeleton::TrackEntry* e = s->setAnimation(0, "explosion", false);
    if (!e) {
        report("projectile skeleton \"" + from->getBullet() + "\" has no \"explosion\"");
        return 0;
    }
    float d = e->getAnimation()->getDuration();
    // The caller passes this length on to finish; an unusable one counts as 0, like a missing
    // animation.
    return std::isfinite(d) && d > 0 ? d : 0;
}

void Bullet::fly(engine::Node* node, engine::Action* action) {
    // Uses the same action manager that init gave the bullet; without a map the node runs the
    // action itself.
    if (GameMap* map = GameMap::getInstance()) GameMap::runOn(map->getFixedActionManager(), node, action);
    else node->runAction(action);
}

void Bullet::finish(float explosion, bool hit) {
    if (GameMap* map = GameMap::getInstance()) {
        map->removeBullet(this, explosion, hit ? 0 : 0.15f);
        // Not one of the map's (made outside its list): leave once the explosion played.
        if (std::find(map->getRecycled().begin(), map->getRecycled().end(), this) != map->getRecycled().end()) return;
    }
    // Can drop the last reference to this bullet, so it is the final step.
    if (getParent()) removeFromParent();
}

void Bullet::drawDebug(engine::DrawNode* draw) {
    if (!draw || destroyed) return;
    const engine::Vec2 at = GameObject::toPhysics(getPosition()), aim = GameObject::toPhysics(end);
    const engine::Color4B cyan(0, 255, 255, 255);
    draw->drawLine(at, aim, cyan);
    draw->drawDot(aim, 3, cyan);
}
