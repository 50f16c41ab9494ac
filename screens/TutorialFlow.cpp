// The chain of the first-time tutorial's steps on the level screen.
#include "screens/TutorialFlow.h"

#include "battle/map/GameItem.h"
#include "battle/map/GameMap.h"
#include "battle/map/GameSelector.h"
#include "battle/map/GameWavePointer.h"
#include "battle/map/TowerHolder.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "core/EntryScale.h"
#include "platform/engine/base/Ref.h"
#include "screens/GameAsset.h"
#include "screens/PlayScreen.h"
#include "screens/TutorialLayer.h"
#include "ui/SmButton.h"

namespace {

constexpr float kPopupOpened = 0.35f;  // the difficulty popup's opening, so the arrow finds the button where it stays
constexpr float kRingOpened = 0.35f;   // the build ring's opening around a tower
constexpr float kRallyShift = 72;      // design units a new player's first rally point moves
constexpr const char* kBarracksType = "barracks";  // the difficulty popup's opening, so the arrow finds the button where it stays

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

bool isBarracks(Info* info) { return info && info->getString("actionType", "", 1) == kBarracksType; }

GameItem* barracksItem(GameMap* map) {
    GameSelector* selector = map->getSelector();
    for (int code = GameSelector::BUILD_FIRST; code <= GameSelector::BUILD_LAST; ++code) {
        GameItem* item = selector->getItem(code);
        Info* info = item ? item->getInfo() : nullptr;
        if (isBarracks(info) && item->isVisible()) return item;
    }
    return nullptr;
}

void speedStep(PlayScreen* screen) {
    if (!layer()->hasAction(TutorialLayer::SPEED_UP) || !screen->getSpeedButton()) return;
    layer()->startAction(TutorialLayer::SPEED_UP, screen->getSpeedButton(), nullptr, 0);
}

// A wave call's step that came while the rally point's steps showed waits for their end.
engine::RefPtr<engine::Node>& heldWaveCall() {
    static auto* node = new engine::RefPtr<engine::Node>();  // never destroyed: no release after the engine's end
    return *node;
}

void waveCallStep(PlayScreen* screen) {
    engine::RefPtr<engine::Node> node = heldWaveCall();
    heldWaveCall() = nullptr;
    if (node && node->getParent() && layer()->hasAction(TutorialLayer::START_WAR) && !layer()->isShowing())
        screen->startTutorialAction(TutorialLayer::START_WAR, node.get(), nullptr);
}

TowerHolder* barracksSpot(GameMap* map) {
    for (TowerHolder* s : map->getSpots())
        if (GameObject* o = s->getObject(); o && o->isLiving() && isBarracks(o->getInfo())) return s;
    return nullptr;
}

// A rally point a little along the road from the barracks' own, towards the middle of the
// map (away from the edges and the counters there): the move command snaps it to the nearest
// place its soldiers can stand within the barracks' reach.
engine::Vec2 newRallyPoint(GameMap* map, TowerHolder* spot) {
    const engine::Vec2 rally = spot->getSpawnPoint();
    const engine::Size size = map->getContentSize();
    const engine::Vec2 inward = engine::Vec2(size.width / 2, size.height / 2) - rally;
    engine::Vec2 away = rally - spot->getPosition();
    const float length = away.length();
    engine::Vec2 along = length < 1 ? engine::Vec2(1, 0) : engine::Vec2(-away.y / length, away.x / length);
    if (along.x * inward.x + along.y * inward.y < 0) along = along * -1.0f;
    return rally + along * entry::scalef(kRallyShift);
}

void rallyStep(PlayScreen* screen) {
    GameMap* map = screen->getGameMap();
    TowerHolder* spot = map ? barracksSpot(map) : nullptr;
    if (!spot || !map->getSelected() || !layer()->hasAction(TutorialLayer::RALLY_POINT)) return waveCallStep(screen);
    const engine::Vec2 point = newRallyPoint(map, spot);
    engine::RefPtr<PlayScreen> keep(screen);
    engine::RefPtr<GameMap> keepMap(map);
    // The hole takes the tap: the step's end gives it to the battlefield as the player's own.
    layer()->startAction(TutorialLayer::RALLY_POINT, map->convertToWorldSpace(point), [keep, keepMap, point] {
        if (keep->getGameMap() == keepMap.get()) keepMap->onClick(point);
        waveCallStep(keep.get());
    });
}

void directStep(PlayScreen* screen) {
    GameMap* map = screen->getGameMap();
    GameItem* move = map ? map->getSelector()->getItem(GameSelector::MOVE) : nullptr;
    if (!move || !move->isVisible() || !move->isEnable() || !layer()->hasAction(TutorialLayer::DIRECT_SOLDIERS))
        return waveCallStep(screen);
    engine::RefPtr<PlayScreen> keep(screen);
    // The ring opens around the barracks first, so the arrow finds the button where it stays.
    layer()->startAction(TutorialLayer::DIRECT_SOLDIERS, move, [keep] { rallyStep(keep.get()); }, kRingOpened);
}

void optionsStep(PlayScreen* screen) {
    GameMap* map = screen->getGameMap();
    TowerHolder* spot = map ? barracksSpot(map) : nullptr;
    if (!spot || !layer()->hasAction(TutorialLayer::TOWER_OPTIONS)) return waveCallStep(screen);
    engine::RefPtr<PlayScreen> keep(screen);
    layer()->startAction(TutorialLayer::TOWER_OPTIONS, spot, [keep] { directStep(keep.get()); }, 0);
}

void barracksStep(PlayScreen* screen) {
    GameMap* map = screen->getGameMap();
    GameItem* item = map ? barracksItem(map) : nullptr;
    engine::RefPtr<PlayScreen> keep(screen);
    // The battlefield shows the wave call's step at its first wave notice.
    if (item) layer()->startAction(TutorialLayer::BUILD_BARRACK, item, [keep] { optionsStep(keep.get()); }, 0);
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

bool holdWaveCall(int action, engine::Node* node) {
    const int current = layer()->getCurrent();
    if (action != TutorialLayer::START_WAR || current < TutorialLayer::BUILD_TOWER || current > TutorialLayer::RALLY_POINT)
        return false;
    heldWaveCall() = node;
    return true;
}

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
    heldWaveCall() = nullptr;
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
