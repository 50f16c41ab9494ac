// GameMap: the unit lists, projectiles, recycled nodes, posted callbacks and their walks.
#include <algorithm>
#include <cstring>

#include "battle/map/BattleHost.h"
#include "battle/map/GameMap.h"
#include "battle/map/TowerHolder.h"
#include "battle/units/GameObject.h"
#include "battle/units/HPBar.h"
#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/Tower.h"
#include "platform/engine/actions/Actions.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "ui/SmTouch.h"

// Keeps the map's lists of units, projectiles and leaving nodes, and the references that go with
// them. A unit enters through addObject; removeObject clears its onMap flag at once, compact drops
// it from the list once no walk is running, and recycleItem holds the node until dropRecycled lets
// it go. Projectiles take the same path with an emptied slot in place of the flag. Draw depth
// grows by one for each 10 units down the map, so at height 600 a node at y 200 gets 40.
int GameMap::depthFor(float y) const { return static_cast<int>((mapSize.height - y) / 10); }

// Null, dead or already placed units are ignored, so a unit is never listed twice.
void GameMap::addObject(GameObject* unit, const engine::Vec2& point) {
    if (!unit || unit->isOnMap() || !unit->isLiving()) return;
    // The list's reference, given back by compact. Taken before the unit leaves its old parent,
    // which might hold the last one.
    unit->retain();
    objects[unit->getGroup()].push_back(unit);
    unit->serial = nextSerial++;
    unit->onMap = true;
    if (unit->getParent()) unit->removeFromParentAndCleanup(false);
    // Buildings draw one level above other units at the same y.
    addChild(unit, depthFor(point.y) + (unit->getGroup() == Info::kBuilding ? 1 : 0));
    unit->setPosition(point);
    unit->onAdded();
    onObjectChanged(unit, false);
    if (unit->getInfo() && unit->getInfo()->getSpecialType() == Info::kHero) host->setSelected(unit, true);
    lastObject = unit;
}

void GameMap::removeObject(GameObject* unit) {
    if (!unit || !unit->isOnMap()) return;
    // compact may give back the list's reference a few lines down, while the unit is still used to
    // the end of this method.
    engine::RefPtr<GameObject> keep(unit);
    if (unit == selected)
        clearPending();
    else if (unit->getGroup() == Info::kFriend)
        selectedSoldiers.erase(std::remove(selectedSoldiers.begin(), selectedSoldiers.end(), unit),
                               selectedSoldiers.end());
    // Off the map at once for every walk; the list lets go of it when the stage ends.
    unit->onMap = false;
    crowd.forget(unit);
    dirty = true;
    // During a walk the list must not shift, so the entry stays, with onMap false, until a later
    // compact.
    if (walking == 0) compact();
    if (lastObject == unit) lastObject = nullptr;
    shadowTimes.erase(unit->getSerial());

    unit->onRemoved();
    onObjectChanged(unit, true);
    Info* info = unit->getInfo();
    const bool hero = info && info->getSpecialType() == Info::kHero;
    if (hero) host->setSelected(unit, false);

    if (unit->getGroup() == Info::kBuilding) {
        // The spot is cleared only if it still names this tower, so a replacement already standing
        // there is kept.
        if (auto* tower = dynamic_cast<Tower*>(unit))  // the spot can be built on again
            if (TowerHolder* spot = tower->getHolder(); spot && spot->getObject() == unit) spot->setObject(nullptr);
        const bool home = info && info->getSpecialType() == Info::kHome;
        if (auto* effect = SkeletonLoader::getInstance()->getSkeleton(home ? "buildingdestroy" : "towerdestroy")) {
            // updateFrame updates recycled nodes with battle time, so the effect must not advance
            // by itself as well.
            effect->setAutoAdvance(false);
            addChild(effect, unit->getLocalZOrder() + 1);
            effect->setPosition(unit->getPosition());
            auto* entry = effect->setAnimation(0, "destroy", false);
            recycleItem(effect, entry ? entry->getAnimation()->getDuration() : 0, true, 0);
        }
        // No delay: the building goes with the next action update while the effect plays on in its
        // place.
        recycleItem(unit, 0, true, 0);
    } else {
        // Other units stay for the full length of the animation on track 0, or leave without delay
        // if there is none.
        float length = 0;
        if (auto* body = unit->getSkeleton())
            if (auto* entry = body->getCurrent(0)) length = entry->getAnimation()->getDuration();
        recycleItem(unit, length, true, 0);
    }

    // An enemy pays twice: one point into rewardBase for the final result, and its drop for its
    // level to the host right away.
    if (unit->getGroup() == Info::kEnemy && info) {
        rewardBase += 1;
        int coins = info->getInt("drop", 0, unit->getLevel());
        host->changeCoin(coins);
        onCoin(coins);
        host->recordKill(info->getIndex(), 1);
    } else if (hero) {
        onHeroDie();
    }
}

void GameMap::compact() {
    std::vector<engine::Ref*> gone;
    // Each list only between its own walks: a projectile leaving during a unit walk must not
    // shift the units under the walker, nor the other way round.
    if (dirty && walking == 0) {
        dirty = false;
        for (auto& entry : objects) {
            auto& list = entry.second;
            // A partition, not std::remove, because the removed pointers must survive at the tail
            // to be released. Being stable, it also keeps the walk order of the remaining units.
            auto end = std::stable_partition(list.begin(), list.end(), [](GameObject* u) { return u->isOnMap(); });
            gone.insert(gone.end(), end, list.end());
            list.erase(end, list.end());
        }
    }
    // Only empty slots are erased here; removeBullet has already released what they held.
    if (bulletsDirty && bulletWalk == 0) {
        bulletsDirty = false;
        bullets.erase(std::remove(bullets.begin(), bullets.end(), nullptr), bullets.end());
    }
    // Released once the lists are consistent again: a destructor may look at them.
    for (engine::Ref* r : gone) r->release();
}

// Safe for the projectile walk in updateFrame, which goes by index over the size it started with.
void GameMap::addBullet(engine::Node* bullet) {
    if (!bullet) return;
    bullet->retain();
    bullets.push_back(bullet);
    if (bullet->getParent()) bullet->removeFromParentAndCleanup(false);
    addChild(bullet, kBulletDepth);
}

// The null test matters even after a successful find, since emptied slots hold null and would
// match.
void GameMap::removeBullet(engine::Node* bullet, float delay, float fade) {
    auto it = std::find(bullets.begin(), bullets.end(), bullet);
    if (!bullet || it == bullets.end()) return;
    // Bridges the gap between the list's release and the reference recycleItem takes.
    engine::RefPtr<engine::Node> keep(bullet);
    *it = nullptr;
    bulletsDirty = true;
    bullet->release();
    if (bulletWalk == 0) compact();
    if (auto* touch = dynamic_cast<SmTouch*>(bullet)) touch->setEnable(false);
    recycleItem(bullet, delay, true, fade);
}

// Takes its own reference, which dropRecycled returns, so the pointer captured by the callback
// stays valid. With remove false the node is let go but keeps its parent. A delay of 2 and a fade
// of 0.5 nest as delay and fade first, then the callback.
void GameMap::recycleItem(engine::Node* node, float delay, bool remove, float fade) {
    if (!node) return;
    node->retain();
    recycled.push_back(node);
    // The sequence built as Sequence::create builds it, without its lists; the callbacks capture
    // two pointers, small enough for the function object to hold them itself.
    engine::FiniteTimeAction* steps = nullptr;
    auto then = [&steps](engine::FiniteTimeAction* a) {
        steps = steps ? engine::Sequence::createWithTwoActions(steps, a) : a;
    };
    if (delay > 0) then(engine::DelayTime::create(delay));
    if (fade > 0) then(engine::FadeOut::create(fade));
    // True for a building, which passes no delay and no fade: the callback is then the only step
    // and is paired with an empty delay.
    const bool alone = !steps;
    if (remove)
        then(engine::CallFunc::create([this, node] { dropRecycled(node, true); }));
    else
        then(engine::CallFunc::create([this, node] { dropRecycled(node, false); }));
    if (alone) steps = engine::Sequence::createWithTwoActions(steps, engine::DelayTime::create(0));
    runOn(normalActions, node, steps);
}

// Does nothing for a node no longer listed. The release comes last because it may destroy the
// node.
void GameMap::dropRecycled(engine::Node* node, bool remove) {
    auto it = std::find(recycled.begin(), recycled.end(), node);
    if (it == recycled.end()) return;
    recycled.erase(it);
    // A node another one took in (a swallowed body) is no longer the map's to remove.
    if (remove && node->getParent() == this) node->removeFromParent();
    node->release();
}

// No list holds the item: its parent alone keeps it, and with a lifetime of zero or less it stays
// until something else removes it.
void GameMap::addItem(engine::Node* node, const engine::Vec2& point, float lifetime) {
    if (!node) return;
    node->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    addChild(node, depthFor(point.y));
    node->setPosition(point);
    if (lifetime > 0)
        runOn(normalActions, node,
              engine::Sequence::create({engine::DelayTime::create(lifetime), engine::RemoveSelf::create()}));
}

// Sets the plain depth, without the extra level addObject gives to buildings.
void GameMap::updateOrder(engine::Node* node, float y) {
    int z = depthFor(y);
    if (node && node->getLocalZOrder() != z) node->setLocalZOrder(z);
}

// The callbacks run after the frame's fixed steps, so they wait while the map is paused and are
// not run once the battle is finished.
void GameMap::postAction(std::function<void()> callback) {
    if (callback) postedActions.push_back(std::move(callback));
}

void GameMap::runPostedActions() {
    // Swapped out first: a callback that posts another does not grow the list being walked, and
    // the new one waits for the next run.
    std::vector<std::function<void()>> now;
    now.swap(postedActions);
    for (auto& fn : now) fn();
}

// The list can still contain units with onMap false until compact has run, so callers need to
// check.
const std::vector<GameObject*>& GameMap::getObjects(int group) { return objects[group]; }

int GameMap::countObjects(int mask) {
    int n = 0;
    forEach(mask, [&n](GameObject*) { ++n; });
    return n;
}

// Depends on walk order and on exact float bits, so the smallest drift in a position shows. Units
// enter by serial, not by address, which would differ between runs.
uint64_t GameMap::stateHash() {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over 64-bit words
    auto mix = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return static_cast<uint64_t>(b);
    };
    forEach(kAllGroups, [&](GameObject* u) {
        mix(u->getSerial());
        // Group and state share one word, the group above the low 8 bits; below, x takes the upper
        // 32 bits and y the lower.
        mix(static_cast<uint64_t>(u->getGroup()) << 8 | static_cast<uint64_t>(u->getState()));
        // A unit without a bar hashes the same as one whose bar stands at 0.
        mix(u->getHPBar() ? bits(u->getHPBar()->getValue()) : 0);
        mix(bits(u->getPositionX()) << 32 | bits(u->getPositionY()));
        mix(u->getTarget() ? u->getTarget()->getSerial() : 0);
    });
    mix(battleRandom.state());
    return h;
}

void GameMap::killAll(int group) {
    // Holds off compact while kill() takes units off the map, so the indices stay valid. Going
    // backwards by index also leaves out units that a kill adds at the end.
    WalkGuard guard(*this);
    auto& list = objects[group];
    for (size_t i = list.size(); i-- > 0;)
        if (list[i]->isOnMap()) list[i]->kill();
}
