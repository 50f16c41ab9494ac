#pragma once
#include <map>
#include <string>
#include <vector>

#include "ui/SmTouchGroup.h"

class GameItem;
class GameObject;
class Info;
class TowerHolder;

// The build selector: a ring of buttons around a building spot (the squad's towers, codes 4 to
// 7) or around a tower (sell 0, upgrade 1, move the rally point 2, repair 3). A click on a shown
// button runs that command on the battlefield (GameMap::onControlClicked). Priced buttons follow
// the battle's coins (onGoldChanged). Main thread; the battlefield makes one when its scene is
// built and owns it as a child.
class GameSelector : public SmTouchGroup {
public:
    enum Code { SELL = 0, UPGRADE = 1, MOVE = 2, REPAIR = 3, BUILD_FIRST = 4, BUILD_LAST = 7 };
    static constexpr int kBackgroundImage = 80;

    // The build buttons take the first four of `towers` (missing ones stay hidden).
    static GameSelector* create(const std::vector<Info*>& towers);
    ~GameSelector() override;
    bool init(const std::vector<Info*>& towers);

    virtual GameObject* getObject() { return object; }
    virtual TowerHolder* getHolder() { return holder; }

    void addItem(GameItem* item, int code, float angle, float radius);
    // Shows one button (a build button only with a tower to build).
    void show(int code);
    void show(TowerHolder* spot);
    void show(GameObject* tower);
    void hide();
    // Every shown button checks the coins again.
    void onGoldChanged();
    void updateRepairCost();
    GameItem* getItem(int code) const;
    bool isShown(int code) const { return shown.count(code) != 0; }
    const std::map<int, GameItem*>& getShown() const { return shown; }

    // After an upgrade: the ring reopens on the tower `delay` seconds later, unless something
    // was selected meanwhile, the tower is gone or the battle is over.
    void reopenAfter(GameObject* tower, float delay);
    GameObject* getPendingReopen() const { return reopen; }
    void cancelReopen();

private:
    void clearReopen();

    std::map<int, GameItem*> items;  // all eight, children
    std::map<int, GameItem*> shown;
    GameObject* object = nullptr;    // retained while the ring is open on it
    TowerHolder* holder = nullptr;   // retained while the ring is open on it
    GameObject* reopen = nullptr;    // retained until the reopen ran
};
