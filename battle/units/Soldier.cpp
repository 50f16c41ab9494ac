// Soldier: the squad member's search around the rally point, its return to its place and its
// selection ring. Hero: the player's own soldier.
#include "battle/units/Soldier.h"

#include "battle/map/GameMap.h"
#include "battle/units/Hero.h"
#include "battle/units/Info.h"
#include "core/SuperManager.h"
#include "platform/engine/scene/Sprite.h"

namespace {
constexpr float kFindMargin = 1.25f;  // cells beyond vision around the rally point
constexpr float kAtStand = 0.5f;      // cells
}  // namespace

bool Soldier::init(Info* definition) {
    if (!DynamicObject::init(definition)) return false;
    steerFactor = 0.25f;
    setMaster(nullptr);
    ring = nullptr;
    return true;
}

// getFindCenter returns `root`, so this range is measured from the rally point: a soldier that has
// strayed does not reach monsters any further from it.
float Soldier::getFindRange() { return radius + vision + kFindMargin * GameObject::cell(); }

void Soldier::onLostTarget() {
    DynamicObject::onLostTarget();
    // `stand` is a map position, hence the conversion before measuring. Within half a cell the
    // soldier simply idles, which spares a tiny walk.
    if (getDistance(toPhysics(stand)) > kAtStand * GameObject::cell())
        moveTo(stand, false, false);
    else
        updateState(IDLE, facing);
}

void Soldier::onMoveComplete() {
    DynamicObject::onMoveComplete();
    // The target may have died or become protected during the walk. It is cleared first, so
    // onLostTarget runs with no target set.
    if (target && (!target->isLiving() || target->isProtected())) {
        setTarget(nullptr);
        onLostTarget();
    }
}

void Soldier::onRemoved() {
    engine::RefPtr<Soldier> keep(this);
    GameObject::onRemoved();
    // Taken first: the callback may drop the last other reference to itself.
    RemovedCallback callback = std::move(onRemovedCallback);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly; a
    // second removal then calls nothing.
    onRemovedCallback = nullptr;
    if (callback) callback(this);
}

void Soldier::onSelected(bool selected) {
    if (!ring) {
        const char* image = SuperManager::getInstance()->getImage(kRingImage);
        ring = engine::Sprite::create(image ? image : "");
        // `ring` stays null on failure, so the next call tries again.
        if (!ring) return;
        ring->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        ring->setColor(engine::Color3B(0, 255, 255));
        const float w = ring->getContentSize().width;
        // Fits the ring's width to the unit's diameter: radius 30 and an image 120 wide give 2 *
        // 30 / 120 = 0.5.
        const float scale = w > 0 ? 2 * radius / w : 1;
        ring->setScale(scale, scale / kDepthSquash);
        addChild(ring, -1);
    }
    ring->setVisible(selected);
}

// --- Hero ---

Hero* Hero::deploy(Info* definition, const engine::Vec2& point) {
    GameMap* map = GameMap::getInstance();
    if (!map || !definition || definition->getGroup() != Info::kFriend) return nullptr;
    if (map->getWidth() > 0) {
        const float c = PathFinder::cellSize();
        // Written as a negated test so that NaN coordinates fail too; the far edges are excluded.
        if (!(point.x >= 0 && point.y >= 0 && point.x < map->getWidth() * c && point.y < map->getHeight() * c))
            return nullptr;
        PathNode* node = map->nodeAt(point);
        if ((node->getFlag() & 2) != 0 || node->getObject()) return nullptr;
    }
    auto* hero = new Hero();
    if (!hero->init(definition)) {
        hero->release();
        return nullptr;
    }
    hero->autorelease();
    // Stand and root are both the deploy point, so the hero searches around it and returns to it.
    hero->setStand(point);
    hero->setRoot(point);
    map->addObject(hero, point);
    return hero;
}

bool Hero::init(Info* definition) { return Soldier::init(definition); }

void Hero::action(float step) { DynamicObject::action(step); }
