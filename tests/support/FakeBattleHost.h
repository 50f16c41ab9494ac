#pragma once
#include <string>
#include <vector>

#include "battle/map/BattleHost.h"

// A battle host that records what the battle asked of its screen, with settable multipliers.
struct FakeBattleHost : BattleHost {
    int coins = 0;
    std::vector<int> coinChanges;
    std::vector<int> kills;  // catalogue indexes
    std::vector<std::pair<GameObject*, bool>> selections;
    std::vector<std::string> actions;
    int stops = 0;
    bool won = false;
    float stopCoins = -1;
    engine::Vec2 homeLocation;
    GameObject* homeTower = nullptr;
    int waveTotal = -1;
    float frozen = 0;
    float hpScale = 1, armorScale = 1, resistScale = 1, damageScale = 1;
    bool skillBarTouch = false;

    int getCoin() override { return coins; }
    void setCoin(int c) override { coins = c; }
    void changeCoin(int d) override {
        coins += d;
        coinChanges.push_back(d);
    }
    void requestStop(bool w, float c, Obj*) override {
        ++stops;
        won = w;
        stopCoins = c;
    }
    engine::Vec2 getHomeLocation() override { return homeLocation; }
    void setHomeTower(GameObject* home) override { homeTower = home; }
    void updateWaveCount(int, int total) override { waveTotal = total; }
    void freezeEvents(float seconds) override { frozen = seconds; }
    float getHPScale() override { return hpScale; }
    float getArmorScale() override { return armorScale; }
    float getResistScale() override { return resistScale; }
    float getDamageScale() override { return damageScale; }
    bool skillBarTakesTouch(engine::Touch*) override { return skillBarTouch; }
    void setSelected(GameObject* hero, bool on) override { selections.emplace_back(hero, on); }
    void recordKill(int index, int) override { kills.push_back(index); }
    void logAction(const std::string& a) override { actions.push_back(a); }
};
