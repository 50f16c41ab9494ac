#pragma once
#include <utility>
#include <vector>

#include "battle/units/Bullet.h"

class FakeParticle;
namespace skeleton {
struct Bone;
}

// The default projectile: the shooter's bullet skeleton on a cubic curve from the fire point to
// the impact, turned along its path, with the trails of the shooter's "bulletParticle" map on
// its bones. At the end of the curve it plays "explosion" and deals the damage where it is.
class ArrowBullet : public Bullet {
public:
    ArrowBullet() = default;
    // Every frame: the skeleton, the heading, the draw order and the trails.
    void update(float dt) override;
    skeleton::SkeletonAnimation* getSkeleton() const { return skeleton; }
    const std::vector<std::pair<FakeParticle*, skeleton::Bone*>>& getParticles() const { return particles; }

protected:
    void onInited() override;
    void explosive();
    void addParticles();

    // Children of the skeleton, in bone-name order.
    std::vector<std::pair<FakeParticle*, skeleton::Bone*>> particles;
    skeleton::SkeletonAnimation* skeleton = nullptr;  // a child of this node
    engine::Vec2 lastPosition;
};
