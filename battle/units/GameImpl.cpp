// The touchable part of every battle unit.
#include "battle/units/GameImpl.h"

#include "battle/map/BattleHost.h"
#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"

namespace {
const engine::Color3B kPressed(150, 150, 150);
}

// The skill bar is asked first, so a unit lying under it neither darkens nor claims the tap.
bool GameImpl::onTouchBegan(engine::Touch* touch) {
    GameMap* map = GameMap::getInstance();
    if (map && map->getHost().skillBarTakesTouch(touch)) return false;
    if (!contain(touch)) return false;
    setColor(kPressed);
    return true;
}

void GameImpl::onTouchEnded(engine::Touch* touch) {
    // The finger may have slid off since the press; then no click is reported, but the tint is
    // still cleared below.
    if (contain(touch))
        if (GameMap* map = GameMap::getInstance()) map->onItemClick(this);
    setColor(engine::Color3B::WHITE);
}

void GameImpl::onTouchCancelled(engine::Touch* touch) { setColor(engine::Color3B::WHITE); }
