#pragma once
#include <vector>

#include "battle/units/Bullet.h"

namespace engine {
class Sprite;
}

// The "ice" projectile: the shooter's bullet skeleton flying straight to the impact, with up to
// nine shards leaving the shooter's "ice1".."ice9" bones ("ice1.png".."ice9.png") for the same
// point. The damage lands at the aimed point after the flight time.
class SwordBullet : public Bullet {
public:
    SwordBullet() = default;
    void update(float dt) override;
    skeleton::SkeletonAnimation* getSkeleton() const { return skeleton; }
    const std::vector<engine::Sprite*>& getShards() const { return shards; }

protected:
    void onInited() override;
    void explosive();

    skeleton::SkeletonAnimation* skeleton = nullptr;  // a child of this node
    engine::Vec2 lastPosition;
    std::vector<engine::Sprite*> shards;  // children of this node
    std::vector<engine::Vec2> shardPositions;
};
