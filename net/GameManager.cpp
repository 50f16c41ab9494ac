// The game half of the manager.
#include "net/GameManager.h"

#include <cstdio>
#include <cstdlib>

#include "core/SmEventTarget.h"
#include "core/SmListener.h"
#include "net/ImageAsyncLoader.h"
#include "platform/engine/io/UserDefault.h"

namespace {

// Registered before main, so even a SuperManager::getInstance that runs first makes the game manager.
const bool g_factoryRegistered = (SuperManager::setFactory(&GameManager::create), true);

}  // namespace

SuperManager* GameManager::create() { return new GameManager(); }

GameManager* GameManager::getInstance() {
    if (!g_factoryRegistered) SuperManager::setFactory(&create);  // asked during static start-up
    auto* m = dynamic_cast<GameManager*>(SuperManager::getInstance());
    if (!m) {
        // Only a manager made during static start-up, before the factory existed, can be plain.
        std::fprintf(stderr, "GameManager: the manager was created as a plain SuperManager\n");
        std::abort();
    }
    return m;
}

GameManager::GameManager() {
    mapName = engine::UserDefault::getInstance()->getStringForKey("mapName", "map.json");
}

GameManager::~GameManager() {
    if (dailyReward) dailyReward->release();
}

void GameManager::setDailyReward(Obj* reward) {
    if (reward) reward->retain();
    if (dailyReward) dailyReward->release();
    dailyReward = reward;
}

namespace {
SmListener* screenListener(SmEventTarget* screen) { return screen ? dynamic_cast<SmListener*>(screen) : nullptr; }
}  // namespace

void GameManager::onDataWorking() {
    if (SmListener* l = screenListener(screen)) l->onDataWorking();
}
void GameManager::onDataProgress(const std::string& name, int a, int b, int c, int d, int e) {
    if (SmListener* l = screenListener(screen)) l->onDataProgress(name, a, b, c, d, e);
}
void GameManager::onDataSuccess() {
    if (SmListener* l = screenListener(screen)) l->onDataSuccess();
}
void GameManager::onDataFailure(const std::string& text) {
    if (SmListener* l = screenListener(screen)) l->onDataFailure(text);
}
void GameManager::onDataDownloaded(const std::string& name) {
    if (SmListener* l = screenListener(screen)) l->onDataDownloaded(name);
}

void GameManager::onStep(float dt) { refresh(dt); }

void GameManager::stop() {
    // The pack downloader's worker stops first, then the background picture loader; the
    // framework half then saves the cache index and ends the engine.
    stopTask();
    ImageAsyncLoader::getInstance()->stop();
    SuperManager::stop();
}

void GameManager::clearEvents() {
    SuperManager::clearEvents();
    abortJson();
}
