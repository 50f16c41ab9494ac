// The "ice" projectile.
#include "battle/units/SwordBullet.h"

#include <cmath>
#include <string>

#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace {
constexpr float kRadToDeg = 57.29577951308232f;
constexpr int kShards = 9;
}  // namespace

Bullet* makeSwordBullet() { return new SwordBullet(); }

void SwordBullet::onInited() {
    skeleton = makeSkeleton();
    lastPosition = start;
    if (skeleton) {
        skeleton->setPosition(start);
        addChild(skeleton);
        // Its look flies on the normal clock; the blast comes on the fixed one, at `end`.
        if (GameMap* map = GameMap::getInstance()) GameMap::runOn(map->getNormalActionManager(), skeleton, engine::MoveTo::create(flightTime, end));
        else skeleton->runAction(engine::MoveTo::create(flightTime, end));
    }
    skeleton::SkeletonAnimation* body = from->getSkeleton();
    for (int i = 1; body && i <= kShards; ++i) {
        const std::string name = "ice" + std::to_string(i);
        skeleton::Bone* bone = body->findBone(name);
        // A missing bone or image skips that number alone, so there may be fewer than nine shards;
        // `shards` and `shardPositions` still grow together and share indexes.
        if (!bone || !engine::FileUtils::getInstance()->isFileRemembered(name + ".png")) continue;
        engine::Sprite* shard = engine::Sprite::create(name + ".png");
        const float sx = body->getScaleX();
        // Multiplying x by the skeleton's x scale mirrors the bone's offset along with the body:
        // worldX 20 at scale -1 lands 20 to the left of the shooter.
        engine::Vec2 at = from->getPosition() + engine::Vec2(bone->getWorldX() * sx, bone->getWorldY());
        shard->setPosition(at);
        shard->setRotation(-bone->getWorldRotation() * sx);
        addChild(shard);
        // With a flight time of 1 a shard stays opaque until 0.75 and has faded out at 1, just as
        // it arrives.
        fly(shard, engine::Spawn::create({engine::MoveTo::create(flightTime, end),
                                          engine::Sequence::create({engine::DelayTime::create(0.75f * flightTime),
                                                                    engine::FadeOut::create(0.25f * flightTime)})}));
        shards.push_back(shard);
        shardPositions.push_back(at);
    }
    // The impact is timed on the bullet itself, so it comes even without a skeleton or shards.
    fly(this, engine::Sequence::create({engine::DelayTime::create(flightTime),
                                        engine::CallFunc::create([this] { explosive(); })}));
}

void SwordBullet::update(float dt) {
    // Runs before the `destroyed` check so that the skeleton keeps animating after the impact.
    if (skeleton) skeleton->update(dt);
    if (destroyed) return;
    if (skeleton) {
        const engine::Vec2 p = skeleton->getPosition();
        const engine::Vec2 d = p - lastPosition;
        // Very short steps give an unreliable angle. `lastPosition` is left alone for them, so
        // slow movement adds up until it counts.
        if (d.length() > 0.1f) {
            if (GameMap* map = GameMap::getInstance()) map->updateOrder(this, p.y - fireHeight);
            lastPosition = p;
            skeleton->setRotation(-std::atan2(d.y, d.x) * kRadToDeg);
        }
    }
    for (size_t i = 0; i < shards.size(); ++i) {
        const engine::Vec2 p = shards[i]->getPosition();
        const engine::Vec2 d = p - shardPositions[i];
        if (d.length() < 1) continue;
        shardPositions[i] = p;
        // Flying right gives 90 and flying up gives 0, which suits an image that points up when
        // unrotated.
        shards[i]->setRotation(90 - std::atan2(d.y, d.x) * kRadToDeg);
    }
}

void SwordBullet::explosive() {
    engine::RefPtr<SwordBullet> keep(this);
    // Marked before the blast so that update stops steering; `keep` holds the bullet until finish
    // has returned.
    setDestroyed(true);
    float explosion = playExplosion(skeleton);
    bool hit = onExplosive(end);
    finish(explosion, hit);
}
