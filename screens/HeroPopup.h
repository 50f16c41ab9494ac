#pragma once
#include <string>
#include <vector>

#include "ui/SmPopup.h"

class Info;
class SmButton;
class SmLabel;

// Levelling up one hero with gold and cards: the price, the cards needed and the statistics now
// and after the level-up; the purchase (request 34) goes to the server, whose reply the root
// screen applies. While it is on its way the loading layer covers the screen and the button is
// disabled, so a second tap never pays twice. One instance, created on first use and reused;
// main thread. Callers: the squad screens.
class HeroPopup : public SmPopup {
public:
    static HeroPopup* getInstance();
    static void destroyInstance();
    using SmPopup::show;
    // Shows the hero; a hero at the highest level of its rarity closes the popup instead.
    void show(Info* hero);
    // Redraws from the hero's current data (closes the popup once the hero is maxed).
    void refresh();
    // The level-up button: checks gold and cards, then sends the request once.
    void levelUp();

    bool onNetworkEvent(int ec, int code, Obj* reply) override;
    bool onEvent(SmEvent* event) override;
    void update(float dt) override;

    static const std::vector<std::string>& statKeys();  // "hp", "damageMax", "armor", "resist", "speed"
    Info* getHero() const { return hero; }
    bool isPending() const { return pending; }
    SmButton* getButton() const { return button; }
    std::string getPriceText() const;
    std::string getCardText() const;
    // Column 0 now, 1 after the level-up: the "Level %d" caption and one text per statistic.
    std::string getLevelText(int column) const;
    std::string getStatText(int column, int stat) const;

private:
    HeroPopup() = default;
    void build();
    Info* hero = nullptr;
    bool pending = false;      // request 34 sent, no reply yet
    bool needRefresh = false;  // a reply came; the root screen applies it after the popups
    SmLabel* title = nullptr;
    SmLabel* price = nullptr;
    SmLabel* cards = nullptr;
    SmLabel* levels[2] = {nullptr, nullptr};
    std::vector<SmLabel*> stats[2];
    SmButton* button = nullptr;
    static HeroPopup* instance_;
};
