// The chain of the first-time tutorial's steps on the level screen.
#include "screens/TutorialFlow.h"

#include "battle/map/GameItem.h"
#include "battle/map/GameMap.h"
#include "battle/map/GameSelector.h"
#include "battle/map/GameWavePointer.h"
#include "battle/map/TowerHolder.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "platform/engine/base/Ref.h"
#include "screens/GameAsset.h"
#include "screens/PlayScreen.h"
#include "screens/TutorialLayer.h"
#include "ui/SmButton.h"

namespace {

constexpr float kPopupOpened = 0.35f;  // the difficulty popup's opening, so the arrow finds the button where it stays

TutorialLayer* layer() { return TutorialLayer::getInstance(); }

engine::Node* townCenter(GameMap* map) {
    auto it = map->getObjects().find(Info::kBuilding);
    if (it == map->getObjects().end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->getInfo() && o->getInfo()->getSpecialType() == Info::kHome) return o;
    return nullptr;
}

// The spot nearest the road's start: the first thing a new player should guard.
TowerHolder* firstSpot(GameMap* map) {
    TowerHolder* best = nullptr;
    for (TowerHolder* s : map->getSpots())
        if (!s->getObject() && (!best || s->getPositionX() < best->getPositionX())) best = s;
    return best;
}

GameItem* barracksItem(GameMap* map) {
    GameSelector* selector = map->getSelector();
    for (int code = GameSelector::BUILD_FIRST; code <= GameSelector::BUILD_LAST; ++code) {
        GameItem* item = selector->getItem(code);
        Info* info = item ? item->getInfo() : nullptr;
        if (info && info->getString("actionType", "", 1) == "barracks" && item->isVisible()) return item;
    }
    return nullptr;
}

void speedStep(PlayScreen* screen) {
    if (!layer()->hasAction(TutorialLayer::SPEED_UP) || !screen->getSpeedButton()) return;
    layer()->startAction(TutorialLayer::SPEED_UP, screen->getSpeedButton(), nullptr, 0);
}

void barracksStep(PlayScreen* screen) {
    GameMap* map = screen->getGameMap();
    GameItem* item = map ? barracksItem(map) : nullptr;
    // The battlefield shows the wave call's step at its first wave notice.
    if (item) layer()->startAction(TutorialLayer::BUILD_BARRACK, item, nullptr, 0);
}

void spotStep(PlayScreen* screen) {
    GameMap* map = screen->getGameMap();
    TowerHolder* spot = map ? firstSpot(map) : nullptr;
    engine::RefPtr<PlayScreen> keep(screen);
    if (!spot) return;
    layer()->startAction(TutorialLayer::BUILD_TOWER, spot, [keep] { barracksStep(keep.get()); }, 0);
}

}  // namespace

namespace TutorialFlow {

TutorialLayer::Callback then(PlayScreen* screen, int action, TutorialLayer::Callback done) {
    if (action != TutorialLayer::START_WAR) return done;
    engine::RefPtr<PlayScreen> keep(screen);
    return [keep, done] {
        if (done) done();
        speedStep(keep.get());
    };
}

void difficultyShown(SmButton* easy) {
    if (easy && layer()->hasAction(TutorialLayer::EASY_MODE) && !layer()->hasAction(TutorialLayer::PLAY_LEVEL1))
        layer()->startAction(TutorialLayer::EASY_MODE, easy, nullptr, kPopupOpened);
}

bool firstBattleReady(PlayScreen* screen) {
    if (!screen || !layer()->hasAction(TutorialLayer::LOSE_HINT) || layer()->hasAction(TutorialLayer::PLAY_LEVEL1) ||
        !layer()->hasAction(TutorialLayer::START_WAR))
        return false;
    GameMap* map = screen->getGameMap();
    engine::RefPtr<PlayScreen> keep(screen);
    layer()->startHint(TutorialLayer::LOSE_HINT, screen->getHomeAsset(), [keep, map] {
        engine::Node* town = map ? townCenter(map) : nullptr;
        if (!town) return spotStep(keep.get());
        layer()->startHint(TutorialLayer::PROTECT_HINT, town, [keep] { spotStep(keep.get()); });
    });
    return true;
}

}  // namespace TutorialFlow
