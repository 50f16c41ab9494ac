/*
 * Replaces the battle's host with plain public fields. A test sets the values the getters return,
 * runs battle code, then reads what the callbacks stored. The lists only grow, in call order, so a
 * test that needs a fresh record must clear them or use a new host. Single values keep just the
 * latest call.
 */
#pragma once
#include <string>
#include <vector>

#include "battle/map/BattleHost.h"
#include "battle/map/GameMap.h"

// A battle host that records what the battle asked of its screen, with settable multipliers.
struct FakeBattleHost : BattleHost {
    int coins = 0;
    // Changes passed to changeCoin(), with their sign; setCoin() adds nothing here.
    std::vector<int> coinChanges;
    std::vector<int> kills;  // catalogue indexes
    std::vector<std::pair<GameObject*, bool>> selections;
    std::vector<std::string> actions;
    int stops = 0;
    bool won = false;
    // Stays -1 until requestStop() is called, so a stop with 0 coins can be told from no stop.
    float stopCoins = -1;
    engine::Vec2 homeLocation;
    GameObject* homeTower = nullptr;
    // The total from updateWaveCount(), -1 before the first call; the other argument is dropped.
    int waveTotal = -1;
    float frozen = 0;
    float hpScale = 1, armorScale = 1, resistScale = 1, damageScale = 1;
    bool skillBarTouch = false;
    Info* armed = nullptr;                      // the bars' armed item
    std::vector<std::string> squad[3];          // towers, heroes, skills
    int itemCost = 0;
    std::vector<int> builds;                    // catalogue indexes
    std::vector<int> tutorial;                  // actions reported
    std::vector<Info*> used;                    // skill items used
    std::vector<GameObject*> deployed;
    int pendingHidden = 0, confirmHidden = 0;

    int getCoin() override { return coins; }
    void setCoin(int c) override { coins = c; }
    void changeCoin(int d) override {
        coins += d;
        coinChanges.push_back(d);
        // The total is updated first, so the map hears the new value: 50 coins and a change of -20
        // report 30. Without a current map only the record is kept.
        if (GameMap* map = GameMap::getInstance()) map->onCoinChanged(coins);
    }
    void requestStop(bool w, float c, Obj*) override {
        // Counted rather than flagged, so a test can notice a battle that ends twice.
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
    Info* getArmedItem() override { return armed; }
    // Kinds outside 0 to 2 give an empty list instead of reading past the array.
    std::vector<std::string> getSquad(int kind) override { return kind >= 0 && kind < 3 ? squad[kind] : std::vector<std::string>{}; }
    int getItemCost(Info*) override { return itemCost; }
    void recordBuild(int index) override { builds.push_back(index); }
    void onTutorialAction(int a) override { tutorial.push_back(a); }
    // Answers false whatever onTutorialAction() has recorded.
    bool hasTutorialAction(int) override { return false; }
    void onUseItem(Info* item) override {
        used.push_back(item);
        // Using an item disarms it, so getArmedItem() returns null until the test arms another.
        // Deploying a hero does the same.
        armed = nullptr;
    }
    void onDeployHero(GameObject* hero) override {
        deployed.push_back(hero);
        armed = nullptr;
    }
    void hidePending() override { ++pendingHidden; }
    void hideConfirm() override { ++confirmHidden; }
};
