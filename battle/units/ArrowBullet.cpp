// The default projectile.
#include "battle/units/ArrowBullet.h"

#include <cmath>
#include <string>

#include "battle/map/GameMap.h"
#include "battle/units/FakeParticle.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace {
// Flies a projectile along a curve and settles the hit where it lands. onInited starts the flight
// with explosive as its last step, then builds the skeleton and its trails; update turns the arrow
// along its movement and drags the trails behind; explosive ends the trails, shows the blast and
// passes the outcome to finish. The particles list pairs each emitter with the skeleton bone it
// follows, so it is emptied as soon as the flight is over.
constexpr float kRadToDeg = 57.29577951308232f;
}

void ArrowBullet::onInited() {
    GameMap* map = GameMap::getInstance();
    setPosition(start);
    if (map) map->updateOrder(this, start.y - fireHeight);
    lastPosition = start;
    engine::BezierConfig curve;
    // The first control point coincides with the start, so the bend comes from the second one
    // alone.
    curve.controlPoint_1 = start;
    curve.controlPoint_2 = control;
    curve.endPosition = end;
    auto* flight = engine::Sequence::create(
        {engine::BezierTo::create(flightTime, curve), engine::CallFunc::create([this] { explosive(); })});
    fly(this, flight);

    skeleton = makeSkeleton();
    if (skeleton) addChild(skeleton);
    // Only the picture is hidden for an archer's short shot; the flight still runs and explosive
    // still settles the hit.
    if (from->getActionType() == GameObject::ARCHER && (end - start).length() < entry::scalef(kShortShot))
        setVisible(false);
    addParticles();
}

void ArrowBullet::addParticles() {
    Obj* trails = from->getInfo()->getObj("bulletParticle", from->getLevel());
    if (!skeleton) return;
    for (auto& [boneName, settings] : GameObject::sortedEntries(trails)) {
        if (!settings || !settings->is(Obj::Map)) continue;
        skeleton::Bone* bone = skeleton->findBone(boneName);
        std::string file = settings->getString("name", "") + ".plist";
        // A trail is skipped when its bone is missing or its particle file is not remembered, so
        // the arrow flies without it.
        if (!bone || !engine::FileUtils::getInstance()->isFileRemembered(file)) continue;
        FakeParticle* p = FakeParticle::create(file);
        if (!p) continue;
        skeleton->addChild(p, settings->getInt("order", 10));
        p->setScale(entry::scalef(static_cast<float>(settings->getDouble("scale", 1))));
        p->resetSystem();
        p->setPosition(engine::Vec2(bone->getWorldX(), bone->getWorldY()));
        particles.emplace_back(p, bone);
    }
}

void ArrowBullet::update(float dt) {
    // This runs before the destroyed check so that the skeleton keeps animating after the hit,
    // when steering has ended.
    if (skeleton) skeleton->update(dt);
    if (destroyed) return;
    const engine::Vec2 p = getPosition();
    const engine::Vec2 d = p - lastPosition;
    // lastPosition changes only inside this branch, so small steps add up: at 0.4 a frame the
    // arrow turns on the third, after 1.2. Shorter moves would give an unsteady angle.
    if (d.length() >= 1) {
        if (GameMap* map = GameMap::getInstance()) map->updateOrder(this, p.y - fireHeight);
        lastPosition = p;
        // atan2 measures counter-clockwise while node rotation runs clockwise, hence the minus:
        // straight up, (0, 5), gives 90 and becomes -90.
        setRotation(-std::atan2(d.y, d.x) * kRadToDeg);
        // The trail follows and advances only once the arrow moved a whole point.
        for (auto& [emitter, bone] : particles) {
            emitter->setPosition(engine::Vec2(bone->getWorldX(), bone->getWorldY()));
            emitter->setRotation(bone->getWorldRotation() + 90);
            emitter->advance(dt);
        }
    }
}

void ArrowBullet::explosive() {
    // Holds a reference until the method returns, because the steps below may give up the last
    // other one.
    engine::RefPtr<ArrowBullet> keep(this);
    for (auto& [emitter, bone] : particles) emitter->removeFromParent();
    particles.clear();
    setDestroyed(true);
    float explosion = playExplosion(skeleton);
    // A magic blast is set upright, and a level 4 shot whose info has a nonzero "rotate" gets a
    // random angle. Otherwise the flight's last angle stays.
    if (from->getActionType() == GameObject::MAGIC) {
        setRotation(0);
    } else if (from->getLevel() == 4 && from->getInfo()->getInt("rotate", 0, 4) != 0) {
        // The look of the blast only: the cosmetic generator.
        setRotation(static_cast<float>(FakeParticle::effectRandom().nextDouble() * 360));
    }
    bool hit = onExplosive(getPosition());
    finish(explosion, hit);
}
