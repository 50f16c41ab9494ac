// The wave scheduler of a battle (a base of the battlefield).
#include "battle/map/GameWaveManager.h"

GameWaveManager::~GameWaveManager() { clearWaves(); }

// The lists are emptied before any release, so code run by a wave's destruction finds no dying
// waves in them.
void GameWaveManager::clearWaves() {
    std::vector<GameWave*> w, r;
    w.swap(waiting);
    r.swap(running);
    for (GameWave* wave : w) wave->release();
    for (GameWave* wave : r) wave->release();
}

void GameWaveManager::resetWaves(bool online) {
    clearWaves();
    holdOff = 0;
    // Online battles begin as RUNNING, so their first announcement doesn't stop to wait for the
    // player.
    phase = online ? RUNNING : NOT_ANNOUNCED;
}

void GameWaveManager::addWave(GameWave* wave) {
    if (!wave) return;
    wave->retain();
    waiting.push_back(wave);
}

GameWave* GameWaveManager::startWave() {
    if (waiting.empty()) return nullptr;
    // Also ends WAITING_FOR_PLAYER, which is how the player's first call sets the countdowns
    // going.
    phase = RUNNING;
    GameWave* wave = waiting.front();
    waiting.erase(waiting.begin());
    running.push_back(wave);  // the reference moves with it
    onWaveBegin(wave);
    return wave;
}

void GameWaveManager::checkDeploy(float dt) {
    // The call that uses up the hold-off still returns; time left over isn't passed on to the
    // waves.
    if (holdOff > 0) {
        holdOff -= dt;
        return;
    }
    if (phase == WAITING_FOR_PLAYER) return;
    if (!waiting.empty()) {
        // Held because the notice may start or drop this wave; the test of waiting.front() below
        // then prevents starting the next one by mistake.
        engine::RefPtr<GameWave> head(waiting.front());
        head->check(dt);
        if (!head->isNotified() && head->canNotify()) {
            head->setNotified(true);
            onWaveNotify(head.get());
            if (phase == NOT_ANNOUNCED) {
                phase = WAITING_FOR_PLAYER;
                return;
            }
        }
        if (head->canDeploy() && !waiting.empty() && waiting.front() == head.get()) startWave();
    }
    // A wave started just above gets its first doDeploy in this same pass. The wave is looked up
    // again before erasing, as hooks may have moved it.
    for (size_t i = running.size(); i-- > 0;) {
        if (i >= running.size()) continue;
        engine::RefPtr<GameWave> wave(running[i]);
        wave->doDeploy(dt);
        if (!wave->isCompleted()) continue;
        for (size_t j = 0; j < running.size(); ++j)
            if (running[j] == wave.get()) {
                running.erase(running.begin() + static_cast<long>(j));
                wave->release();
                break;
            }
        onWaveEnd(wave.get());
    }
}

// Covers waiting waves alone, and a kind found in several waves is passed once for each, so the
// callback must cope with repeats.
void GameWaveManager::readSpineData(const std::function<void(Info*)>& callback) const {
    for (GameWave* wave : waiting)
        for (Info* kind : wave->getObjects()) callback(kind);
}
