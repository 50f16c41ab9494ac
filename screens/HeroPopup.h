#pragma once
#include "ui/SmPopup.h"

class Info;

// Levelling up one hero with gold and cards: the price, the cards needed and the statistics now
// and after the level-up; the purchase goes to the server. One instance, created on first use
// and reused; main thread. Callers: the squad screens.
class HeroPopup : public SmPopup {
public:
    static HeroPopup* getInstance();
    static void destroyInstance();
    using SmPopup::show;
    // Shows the hero; a hero at the highest level of its rarity closes the popup instead.
    void show(Info* hero);
    Info* getHero() const { return hero; }

private:
    HeroPopup() = default;
    Info* hero = nullptr;
    static HeroPopup* instance_;
};
