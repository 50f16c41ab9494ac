#pragma once
#include <string>
#include <vector>

#include "ui/SmPopup.h"

class Info;
class SmLabel;
class SmSprite;

// Tells the player that a building's research has finished: its picture, its new level and what
// the finished step brought. Reached from a finishing reply (event -105 naming the building) and
// from `check`, which the world map runs: a research seen running that is now over, whether it
// ended while the map showed, during a battle or while the app was away. Each completion shows
// once; completions that come together wait their turn. One instance, created on first use and
// reused; main thread.
class UpgradeDone : public SmPopup {
public:
    static UpgradeDone* getInstance();
    static void destroyInstance();
    using SmPopup::show;
    // Queues the building's completion at its current research level (once per level).
    void show(Info* building);
    // Notes the researches running now and shows those that ended since the last look.
    static void check();
    // Forgets what was seen (a new session, tests).
    static void reset();

    Info* getBuilding() const { return building; }
    // "Level %d", the level the building now reaches in the squad's terms.
    std::string getLevelText() const;
    // The finished step's "desc" (its "name" without one), "" when it has neither.
    std::string getStepText() const;
    size_t getWaiting() const { return waiting.size(); }

    void onHide() override;

private:
    UpgradeDone();
    void build();
    void showNext();

    Info* building = nullptr;
    std::vector<Info*> waiting;
    bool loaded = false;
    SmSprite* icon = nullptr;
    SmLabel* name = nullptr;
    SmLabel* level = nullptr;
    SmLabel* step = nullptr;
};
