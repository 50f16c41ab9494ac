#pragma once
#include <functional>
#include <vector>

#include "battle/map/GameWave.h"

// The wave scheduler of a battle (a base of the battlefield): counts down to the head wave,
// announces it, holds the first wave of an offline battle until the player calls it, starts
// waves and feeds their spawn groups every frame. Battle time only; main thread.
class GameWaveManager : public GameWaveEvents {
public:
    enum Phase { NOT_ANNOUNCED = 0, WAITING_FOR_PLAYER = 1, RUNNING = 2 };

    GameWaveManager() = default;
    ~GameWaveManager() override;
    GameWaveManager(const GameWaveManager&) = delete;
    GameWaveManager& operator=(const GameWaveManager&) = delete;

    // Online battles never hold their first wave.
    void resetWaves(bool online);
    // Appends a wave (retained).
    void addWave(GameWave* wave);
    // The head wave moves to the running ones; null when none waits.
    GameWave* startWave();
    void checkDeploy(float dt);
    bool hasWave() const { return !waiting.empty() || !running.empty(); }
    bool hasReward() const { return phase != WAITING_FOR_PLAYER; }
    // Every kind of every waiting wave, wave by wave (preloading).
    void readSpineData(const std::function<void(Info*)>& callback) const;

    const std::vector<GameWave*>& getWaiting() const { return waiting; }
    const std::vector<GameWave*>& getRunning() const { return running; }
    int getTotal() const { return total; }
    void setTotal(int t) { total = t; }
    float getHoldOff() const { return holdOff; }
    void setHoldOff(float seconds) { holdOff = seconds; }
    int getPhase() const { return phase; }

protected:
    // What the battlefield does at each turn of a wave.
    virtual void onWaveNotify(GameWave* wave) {}
    virtual void onWaveBegin(GameWave* wave) {}
    virtual void onWaveEnd(GameWave* wave) {}
    void clearWaves();

    std::vector<GameWave*> waiting;  // retained, level order
    std::vector<GameWave*> running;  // retained
    int total = 0;
    float holdOff = 0;
    int phase = NOT_ANNOUNCED;
};
