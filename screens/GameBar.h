#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ui/SmTouchGroup.h"

class GameObject;
class Info;
class SmButton;
class SmLabel;
class SmSprite;

// A battle HUD bar: the hero bar (type 0, a row of 5 items) or the skill bar (type 1, a column
// of 3). Each item holds a definition of the squad; one item at a time may be armed (its
// definition is `getPending`, what the next ground tap deploys or casts). Hero items carry a
// price (the first hero of a battle is free, the later ones cost their definition's "cost") and
// the hero on the map; skill items show their charges. Main thread only; owned by the level
// screen, which turns clicks into arming.
class GameBar : public SmTouchGroup {
public:
    enum Type { HERO = 0, SKILL = 1 };
    static constexpr int kSlots[2] = {5, 3};

    struct Item {
        Info* info = nullptr;
        SmButton* button = nullptr;
        SmLabel* label = nullptr;     // a skill's charges "x%d", a hero's price
        SmSprite* icon = nullptr;     // the definition's squad icon
        engine::Node* mark = nullptr;  // heroes: shown while the hero is on the map
        engine::Node* portrait = nullptr;  // heroes: the hero itself, idling (in place of the icon)
        int price = 0;
        GameObject* object = nullptr;  // the hero on the map, or null
    };

    static GameBar* create(int type);
    int getType() const { return type; }

    // The definitions in order, at most the slot count; items beyond the list stay empty.
    void load(const std::vector<Info*>& infos);
    int size() const { return static_cast<int>(items.size()); }
    Item* at(int index);
    Item* at(const Info* info);
    // Hero items: enabled when the coins cover the price; skill items: when a charge is left.
    void refresh(int coins);
    // Arms the item (disarming any other of this bar): the highlight moves onto it and pulses.
    // `hidePending` disarms and hides the highlight.
    void showPending(int index);
    void hidePending();
    // The highlight of the armed item (hidden while none is).
    engine::Node* getHighlight() const { return highlight; }
    Info* getPending() const { return pending; }
    // The hero on the map for its item (or none).
    void setSelected(GameObject* hero, bool on);
    // After a deployment every item still free gets its definition's price.
    void onDeployHero();
    int priceOf(const Info* info);
    // A click on item `index`.
    std::function<void(int index)> onItem;
    // Called for each item's button as a definition is loaded into it (the long-press
    // description is set up through it).
    std::function<void(SmButton* button, Info* info)> onShowInfo;

private:
    void build();
    void refreshItem(Item& item, int coins);
    void setPortrait(Item& item);

    int type = HERO;
    std::vector<Item> items;
    Info* pending = nullptr;
    engine::Node* highlight = nullptr;
};
