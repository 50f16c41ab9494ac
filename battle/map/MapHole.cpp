// A place monsters rise from, shared by the spawn groups whose roads start near it.
#include "battle/map/MapHole.h"

#include "battle/map/BattleHost.h"
#include "battle/map/GameMap.h"
#include "battle/map/GameWave.h"
#include "battle/map/WayPointGroup.h"
#include "battle/units/SkeletonLoader.h"
#include "platform/engine/actions/Actions.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/skeleton/SkeletonData.h"

namespace {
constexpr int kIceWorld = 4;
// Added to y before the depth lookup: a hole at y 300 gets its overlay at the depth of y 100.
constexpr int kOverlayDepthOffset = -200;

// One effect at the hole: plays "animation" once and goes after its length; 0 when the
// skeleton or its animation is missing (the effect is skipped).
float playEffect(GameMap* map, const std::string& name, const engine::Vec2& at, int depth, bool animate) {
    skeleton::SkeletonAnimation* node = SkeletonLoader::getInstance()->getSkeleton(name);
    // Both checks come before addChild, so a skeleton that can't play is never attached to the
    // map.
    if (!node || !node->getData()) return 0;
    const skeleton::Animation* animation = node->getData()->findAnimation("animation");
    if (!animation) return 0;
    node->setPosition(at);
    node->setAnimation(0, "animation", false);
    map->addChild(node, depth);
    const float length = animation->getDuration();
    if (animate) map->recycleItem(node, length, true, 0);
    else GameMap::runOn(map->getNormalActionManager(), node,
                        engine::Sequence::create({engine::DelayTime::create(length), engine::RemoveSelf::create()}));
    return length;
}
}  // namespace

MapHole* MapHole::create(GameMap* map) {
    auto* hole = new MapHole(map);
    hole->autorelease();
    return hole;
}

// Starting 100 seconds in the past lets the first call play at once, as the initial interval is
// only 0.5.
MapHole::MapHole(GameMap* m) : map(m), lastTime(m->getGameTime() - 100) {}

void MapHole::next(GameWaveInfo* group) {
    const float now = map->getGameTime();
    if (now - lastTime < interval) return;
    // Stamped before the effect is tried, so a missing skeleton is not looked up again until the
    // interval has passed.
    lastTime = now;
    const engine::Vec2 at = getPosition();
    const int depth = map->depthFor(at.y);
    float length = 0;
    if (map->getHost().getWorldNumber() == kIceWorld) {
        WayPointGroup* road = map->findWay(group->getPath());
        // A path with no road counts as not findable and gets the water effects.
        const bool findable = road && road->isFindable();
        length = playEffect(map, findable ? "ice" : "ice_water", at, depth, true);
        // The overlay's length is ignored; the main effect alone sets the interval.
        playEffect(map, findable ? "ice_overlay" : "ice_water_overlay", at, map->depthFor(at.y + kOverlayDepthOffset),
                   false);
    } else {
        length = playEffect(map, "undergroundrising", at, depth, true);
    }
    // An effect of 2 seconds blocks the next one for 1 second, so two can overlap. A skipped
    // effect returns 0 and keeps the earlier interval, which never becomes 0 this way.
    if (length > 0) interval = length / 2;
}
