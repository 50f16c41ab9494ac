#pragma once
#include <functional>
#include <string>

#include "ui/SmPopup.h"

class SmButton;

// The end of an offline battle: "win" or "lose", the level, the stars earned and the gold won,
// with "continue" (answer 0) and "share" (answer 1). It cannot be dismissed by a tap outside;
// the Back key answers "continue". Main thread only.
class FinishPopup : public SmPopup {
public:
    using Answer = std::function<void(int answer)>;
    // VIDEO: the offer of a rewarded video that doubles the gold of a win.
    enum { CONTINUE = 0, SHARE = 1, VIDEO = 2 };

    static FinishPopup* show(int stars, int level, int gold, Answer onAnswer);

    // What "continue" leads to after the world map shows.
    enum class Next { WorldOnly, AllClear, SuggestHarder, NextLevel };
    // lastLevel: a win on the list's last level; better: more stars than the level had before;
    // hideSuggest: the player turned the harder-difficulty suggestion off.
    static Next nextAfter(bool lastLevel, bool better, int stars, bool hideSuggest);

    void answer(int choice);
    bool requestBack(bool outside) override;
    bool isWin() const { return stars > 0; }
    int getStars() const { return stars; }
    int getLevel() const { return level; }
    int getGold() const { return gold; }
    const std::string& getTitle() const { return title; }
    // The tip a loss shows ("" after a win or without tips).
    const std::string& getLostHint() const { return lostHint; }
    // The video offer's button (null when the battle won no gold).
    SmButton* getVideoButton() const { return video; }

private:
    void build();

    int stars = 0, level = 0, gold = 0;
    bool answered = false;
    std::string title;
    std::string lostHint;
    Answer onAnswer;
    SmButton* video = nullptr;
};
