#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/base/Types.h"

class GameObject;
class Info;
class Obj;
namespace engine {
class Node;
class Touch;
}

// Every call the battle makes into the screen that hosts it: the level screen implements it in
// the game, a recording fake in tests, and the defaults (nothing happens, multipliers of 1) let a
// battle run with no screen at all. Battle code never includes a screen header. Main thread only;
// the battlefield holds a pointer to its host and does not own it.
class BattleHost {
public:
    virtual ~BattleHost() = default;

    // --- the battle's gold ---
    virtual int getCoin() { return 0; }
    virtual void setCoin(int coins) {}
    // The host tells the battlefield the new amount afterwards (GameMap::onCoinChanged).
    virtual void changeCoin(int delta) {}

    // --- the level and its outcome ---
    virtual int getWorldNumber() { return 0; }
    virtual bool getOnline() { return false; }
    virtual void updateWaveCount(int current, int total) {}
    virtual void showFinalWaveEffect() {}
    virtual void setHomeTower(GameObject* home) {}
    virtual engine::Vec2 getHomeLocation() { return engine::Vec2(); }
    virtual void showFlow(bool won) {}
    // Once per battle: the result, the coins earned and the battle record (not retained).
    virtual void requestStop(bool won, float coins, Obj* record) {}

    // --- difficulty multipliers applied to monsters ---
    virtual float getHPScale() { return 1; }
    virtual float getArmorScale() { return 1; }
    virtual float getResistScale() { return 1; }
    virtual float getDamageScale() { return 1; }

    // --- HUD: monster monitor, hero bar, skill bar ---
    virtual void showMonster(Info* monster) {}
    // The monster monitor gets a starting wave's "new" entry (null when it has none).
    virtual void showMonsterMonitor(Obj* entry) {}
    // True when the skill bar takes this touch (a unit then refuses it).
    virtual bool skillBarTakesTouch(engine::Touch* touch) { return false; }
    // The armed item of the skill bar, else of the hero bar (a hero definition), else null.
    virtual Info* getArmedItem() { return nullptr; }
    virtual void hidePending() {}
    virtual void onDeployHero(GameObject* hero) {}
    virtual void setSelected(GameObject* hero, bool selected) {}
    virtual int getItemCost(Info* item) { return 0; }
    virtual void onUseItem(Info* item) {}
    virtual void hideConfirm() {}
    // A replayed or scripted speed command: the speed button follows (the level screen passes
    // its speed to every frame).
    virtual void onSpeedCommand(float speed) {}

    // --- tutorial ---
    virtual bool hasTutorialAction(int action) { return false; }
    virtual void onTutorialAction(int action) {}
    // Shows a tutorial step on a node of the battlefield; `done` runs when the player did it.
    virtual void startTutorialAction(int action, engine::Node* node, std::function<void()> done) {}

    // --- squad selection: names chosen for towers (0), heroes (1) and skills (2) ---
    virtual std::vector<std::string> getSquad(int kind) { return {}; }

    // --- records and analytics ---
    // The daily-task counter: n kills of the monster with this catalogue index.
    virtual void recordKill(int catalogueIndex, int n) {}
    // The same counter: one tower of this catalogue index built.
    virtual void recordBuild(int catalogueIndex) {}
    virtual void logAction(const std::string& action) {}

    // --- screen services ---
    // The node the red flash sprite lives in; null for no flash.
    virtual engine::Node* getFlashParent() { return nullptr; }
    // Holds the manager's event queue for that many seconds.
    virtual void freezeEvents(float seconds) {}

    // The host used while none is set: every default above.
    static BattleHost& none();
};
