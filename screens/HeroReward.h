#pragma once
#include <functional>
#include <string>

#include "ui/SmPopup.h"

class Info;
class SmButton;

// After a new player's first win: the hero the player now commands, shown idling, with a word
// on where heroes are chosen. Its button (and only its button: no tap outside, no back key)
// closes it and hands over to the caller, which leads on to the squad. Main thread only.
class HeroReward : public SmPopup {
public:
    static constexpr const char* kTitle = "A HERO JOINS YOU";
    // Shows the popup for `hero` (the first hero the player owns, else the first of the
    // catalogue; none: no figure). `onClose` runs once, after it hides.
    static HeroReward* show(Info* hero, std::function<void()> onClose);
    // The hero a new player is shown: the first owned, else the first of the catalogue.
    static Info* heroToShow();

    void close();
    Info* getHero() const { return hero; }
    const std::string& getText() const { return text; }
    SmButton* getButton() const { return button; }

private:
    void build();

    Info* hero = nullptr;
    std::string text;
    SmButton* button = nullptr;
    std::function<void()> onClose;
    bool closed = false;
};
