// GameMap: life of the battlefield, its host, clocks and random generators.
#include "battle/map/GameMap.h"

#include <cmath>

#include "battle/map/BattleHost.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/GameObject.h"
#include "platform/engine/actions/Action.h"
#include "platform/engine/actions/ActionManager.h"

GameMap* GameMap::instance_ = nullptr;

BattleHost& BattleHost::none() {
    static BattleHost host;
    return host;
}

float distance(const engine::Rect& rect, const engine::Vec2& point) {
    float dx = std::fmax(std::fmax(rect.getMinX() - point.x, 0.f), point.x - rect.getMaxX());
    float dy = std::fmax(std::fmax(rect.getMinY() - point.y, 0.f), point.y - rect.getMaxY());
    return std::sqrt(dx * dx + dy * dy);
}

bool gameObjectOnMap(const GameObject* unit) { return unit->isOnMap(); }

GameMap* GameMap::getInstance() { return instance_; }

GameMap* GameMap::create() {
    auto* map = new GameMap();
    map->autorelease();
    return map;
}

GameMap::GameMap() : host(&BattleHost::none()) {
    instance_ = this;
    for (int g : kGroups) objects[g];
    normalActions = new engine::ActionManager();
    fixedActions = new engine::ActionManager();
    setSeed(1);
    // Path results are handed over in request order at a battle frame, waiting for a late
    // worker: a battle plays the same from its seed and commands, live or replayed.
    setDeterministic(true);
    setClock([this] { return gameTime; });
    setRandom(&lookRandom);
    setCascadeOpacityEnabled(true);
}

GameMap::~GameMap() {
    // Only the battlefield that is the instance may clear it: a newer one may have taken over.
    if (instance_ == this) instance_ = nullptr;
    releaseCommands();
    releaseWaveParts();
    releaseLevel();
    for (auto& queued : sweepQueue) queued.second->release();
    sweepQueue.clear();
    normalActions->removeAllActions();
    fixedActions->removeAllActions();
    // Units hold each other through their targets; break the rings before letting go.
    for (auto& entry : objects)
        for (GameObject* unit : entry.second) {
            unit->onMap = false;
            unit->setTarget(nullptr);
            unit->setToFire(nullptr);
            unit->setMaster(nullptr);
        }
    // Children leave one by one while this is still a battlefield: a unit that goes takes its
    // auras off the map, which must not happen inside the node's own teardown.
    removeAllChildrenWithCleanup(true);
    for (auto& entry : objects)
        for (GameObject* unit : entry.second) unit->release();
    objects.clear();
    for (engine::Node* b : bullets)
        if (b) b->release();
    bullets.clear();
    for (engine::Node* n : recycled) {
        if (auto* unit = dynamic_cast<GameObject*>(n)) {
            unit->setTarget(nullptr);
            unit->setToFire(nullptr);
        }
        n->release();
    }
    recycled.clear();
    destroyPathData();
    normalActions->release();
    fixedActions->release();
}

void GameMap::setHost(BattleHost* h) { host = h ? h : &BattleHost::none(); }

void GameMap::setSeed(uint64_t s) {
    seed = s & 0xffffffffull;  // what the generators use
    battleRandom.seed48(s);
    // Looks draw from a stream of their own, derived from the same seed.
    lookRandom.seed48(s ^ 0x9E3779B9ull);
}

void GameMap::runOn(engine::ActionManager* manager, engine::Node* node, engine::Action* action) {
    if (!node || !action) return;
    if (node->getActionManager() != manager) node->setActionManager(manager);
    manager->addAction(action, node, false);
}

