// The build selector around a building spot or a tower.
#include "battle/map/GameSelector.h"

#include <cmath>

#include "battle/map/BattleHost.h"
#include "battle/map/GameItem.h"
#include "battle/map/GameMap.h"
#include "battle/map/TowerHolder.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "ui/SmSprite.h"

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kSpotLift = 10;  // design units above the spot
constexpr int kSellImage = 76, kMoveImage = 77, kRepairImage = 89;
constexpr int kReopenTag = 0x5e1;

int coins() {
    GameMap* map = GameMap::getInstance();
    return map ? map->getHost().getCoin() : 0;
}
}  // namespace

// The selector is returned autoreleased, so the caller has to add it to a parent or retain it.
GameSelector* GameSelector::create(const std::vector<Info*>& towers) {
    auto* selector = new GameSelector();
    selector->init(towers);
    selector->autorelease();
    return selector;
}

GameSelector::~GameSelector() {
    if (object) object->release();
    if (holder) holder->release();
    if (reopen) reopen->release();
}

bool GameSelector::init(const std::vector<Info*>& towers) {
    setAnchorPoint(engine::Vec2::ZERO);
    SuperManager* m = SuperManager::getInstance();
    auto* back = SmSprite::create(m->getImage(kBackgroundImage));
    back->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    addChild(back, -1);
    // Angles are in degrees, counted from the right towards the top: sell sits left, upgrade
    // right, move above and repair below.
    addItem(GameItem::create(m->getImage(kSellImage), false), SELL, 180, 105);
    addItem(GameItem::create(m->getImage(GameItem::kUpgradeImage), true), UPGRADE, 0, 105);
    addItem(GameItem::create(m->getImage(kMoveImage), false), MOVE, 90, 105);
    addItem(GameItem::create(m->getImage(kRepairImage), true), REPAIR, 270, 105);
    for (int code = BUILD_FIRST; code <= BUILD_LAST; ++code) {
        auto* item = GameItem::create("", true);
        // Puts codes 4 to 7 on the diagonals, at 45, 135, 225 and 315 degrees, between the four
        // command buttons.
        addItem(item, code, 45 + 90 * (code - BUILD_FIRST), 115);
        const size_t i = static_cast<size_t>(code - BUILD_FIRST);
        // A null info marks a build button without a tower, which show(int) then refuses to open.
        item->setInfo(i < towers.size() ? towers[i] : nullptr);
    }
    setVisible(false);
    return true;
}

void GameSelector::addItem(GameItem* item, int code, float angle, float radius) {
    const float a = angle * kPi / 180;
    const float r = entry::scalef(radius);
    item->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    // Polar to local coordinates: angle 90 and radius 105 give x near 0 and y equal to the scaled
    // 105, straight above the centre.
    item->setPosition(engine::Vec2(std::cos(a) * r, std::sin(a) * r));
    item->setCode(code);
    item->setVisible(false);
    // The map holds a plain address; being a child keeps the button alive.
    items[code] = item;
    item->setOnClick([item, code] {
        if (!item->isVisible()) return;
        if (GameMap* map = GameMap::getInstance()) map->onControlClicked(code);
    });
    addChild(item, 1);
}

void GameSelector::show(int code) {
    GameItem* item = getItem(code);
    if (!item) return;
    // A build button without a tower stays hidden: there is nothing it could build.
    if (code >= BUILD_FIRST && code <= BUILD_LAST && !item->getInfo()) return;
    item->setVisible(true);
    shown[code] = item;
}

// Closing first returns the reference to the old target and empties the shown list, so buttons of
// two rings never mix.
void GameSelector::show(TowerHolder* spot) {
    hide();
    if (!spot) return;
    for (int code = BUILD_FIRST; code <= BUILD_LAST; ++code) show(code);
    setPosition(spot->getPosition() + engine::Vec2(0, entry::scalef(kSpotLift)));
    setVisible(true);
    // Goes over the shown list, so it has to follow the show(code) calls.
    onGoldChanged();
    spot->retain();
    holder = spot;
}

void GameSelector::show(GameObject* tower) {
    hide();
    if (!tower) return;
    tower->retain();
    object = tower;
    GameItem* upgrade = getItem(UPGRADE);
    const bool top = !tower->canUpgrade();
    upgrade->setMax(top);
    // The cost is asked for just when an upgrade exists; at the top level the button is switched
    // to its maximum state instead.
    if (!top) upgrade->setCost(tower->getUpgradeCost());
    setPosition(tower->centerHit());
    setVisible(true);
    for (int code : {UPGRADE, SELL, REPAIR, MOVE}) show(code);
    Info* info = tower->getInfo();
    const bool home = info && info->getSpecialType() == Info::kHome;
    // The move button appears for every tower, and its state tells whether it applies: action type
    // 4 is needed, and the home building is excluded.
    getItem(MOVE)->setState(tower->getActionType() == 4 && !home);
    // Reads the cost from object, so object must be set by now.
    updateRepairCost();
    onGoldChanged();
}

// May be called with nothing open. A pending reopen is left alone; cancelReopen is there for that.
void GameSelector::hide() {
    if (object) object->release();
    if (holder) holder->release();
    object = nullptr;
    holder = nullptr;
    setVisible(false);
    for (auto& entry : shown) entry.second->setVisible(false);
    shown.clear();
}

void GameSelector::onGoldChanged() {
    const int c = coins();
    for (auto& entry : shown) entry.second->refresh(c);
}

// With no tower open the cost falls back to 0.
void GameSelector::updateRepairCost() {
    GameItem* repair = getItem(REPAIR);
    repair->setCost(object ? object->getRepairCost() : 0);
    repair->refresh(coins());
}

GameItem* GameSelector::getItem(int code) const {
    auto it = items.find(code);
    return it == items.end() ? nullptr : it->second;
}

void GameSelector::clearReopen() {
    if (reopen) reopen->release();
    reopen = nullptr;
}

void GameSelector::cancelReopen() {
    stopActionByTag(kReopenTag);
    clearReopen();
}

// One reopen can be pending at a time, so a new request replaces the earlier one. The tower is
// retained because it may be removed from the battle during the delay, and the callback still has
// to ask it whether it is living and on the map.
void GameSelector::reopenAfter(GameObject* tower, float delay) {
    GameMap* map = GameMap::getInstance();
    if (!tower || !map) return;
    cancelReopen();
    tower->retain();
    reopen = tower;
    auto* run = engine::Sequence::create({engine::DelayTime::create(delay), engine::CallFunc::create([this] {
                                              GameMap* m = GameMap::getInstance();
                                              GameObject* t = reopen;
                                              if (m && t && !m->isFinished() && !m->getSelected() &&
                                                  m->getSelectedSoldiers().empty() && t->isLiving() && t->isOnMap() &&
                                                  t->getGroup() == Info::kBuilding)
                                                  m->showOptions(t);
                                              // Comes last, since it drops the reference that
                                              // keeps t valid during showOptions. It also runs
                                              // when the ring did not reopen.
                                              clearReopen();
                                          })});
    run->setTag(kReopenTag);
    GameMap::runOn(map->getNormalActionManager(), this, run);
}
