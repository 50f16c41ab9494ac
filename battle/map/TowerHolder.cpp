// A building spot of the level.
#include "battle/map/TowerHolder.h"

#include "battle/map/GameMap.h"
#include "battle/map/WayPointGroup.h"
#include "battle/map/WayPointPath.h"
#include "battle/units/GameObject.h"
#include "core/EntryScale.h"
#include "platform/engine/input/Touch.h"
#include "ui/SmSprite.h"

namespace {
// Links a building spot to its tower, its touch zone and a cached rally point. setObject swaps the
// retained tower, toggles the picture and discards the cached point, so a point given through
// setSpawnPoint lasts only if it is set after the tower. getSpawnPoint fills the cache on its
// first call, using the current map's roads.
constexpr float kTouchRadius = 45;  // design units
constexpr float kGroundScaleY = GameObject::kDepthSquash;
}  // namespace

TowerHolder* TowerHolder::create(const std::string& picture) {
    auto* holder = new TowerHolder();
    holder->init(picture);
    holder->autorelease();
    return holder;
}

TowerHolder::~TowerHolder() {
    if (object) object->release();
}

bool TowerHolder::init(const std::string& picture) {
    image = SmSprite::create(picture);
    image->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    addChild(image);
    setObject(nullptr);
    return true;
}

bool TowerHolder::contain(engine::Touch* touch) {
    GameMap* map = GameMap::getInstance();
    if (!map || !touch || !getParent()) return false;
    const engine::Vec2 p = getParent()->convertToNodeSpace(touch->getLocation());
    // Stretching the vertical offset turns the circle into a flattened ellipse. Counted half
    // again, a touch 30 design units above the spot measures 45 and just hits.
    const engine::Vec2 d(p.x - getPosition().x, (p.y - getPosition().y) * kGroundScaleY);
    return d.length() <= entry::scalef(kTouchRadius);
}

void TowerHolder::setObject(GameObject* tower) {
    // Retain comes before release so that passing the tower already held cannot destroy it in
    // between.
    if (tower) tower->retain();
    if (object) object->release();
    object = tower;
    if (image) image->setVisible(!tower);
    hasSpawnPoint = false;
}

void TowerHolder::setSpawnPoint(const engine::Vec2& point) {
    spawnPoint = point;
    hasSpawnPoint = true;
}

engine::Vec2 TowerHolder::getSpawnPoint() {
    if (hasSpawnPoint) return spawnPoint;
    GameMap* map = GameMap::getInstance();
    engine::Vec2 point = getPosition();
    if (map) {
        WayPointGroup* road = map->findWay(getPosition());
        // Index 1 is the lane the group also measures its distance by; index 0 serves a road with
        // a single lane. Without a road the spot's own position remains.
        WayPointPath* lane = road ? road->at(1) : nullptr;
        if (!lane && road) lane = road->at(0);
        if (lane) point = lane->closestPointTo(getPosition());
        if (object) map->findBestPoint(point, getPosition(), object->getRange());
    }
    spawnPoint = point;
    hasSpawnPoint = true;
    return spawnPoint;
}
