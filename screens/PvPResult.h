#pragma once
#include <functional>
#include <string>

#include "ui/SmPopup.h"

class SmButton;
class SmLabel;

// The end of an arena match as the server decided it (push 44): won or lost, the rating before
// the match with its change, and the gems won. "Continue" goes back to the world map and opens
// the arena again (request 42). It cannot be dismissed by a tap or Back. Made per result; main
// thread.
class PvPResult : public SmPopup {
public:
    static constexpr int kArenaInfo = 42;
    static PvPResult* create();
    using SmPopup::show;
    // {"isWin", "gem", "addGem", "elo", "addElo"}
    void show(Obj* reply);
    void pressContinue();
    void pressShare();
    // What "Share" does (nothing until set).
    static void setShare(std::function<void()> share);

    bool isWin() const { return win; }
    const std::string& getEloText() const;
    const std::string& getChangeText() const;
    int getChangeColour() const { return changeColour; }
    const std::string& getGemText() const;

    // The rating change as shown: "+ 12" for a gain, "- 5" for a loss, "- 0" for no change.
    static std::string changeText(long long addElo);

private:
    PvPResult() = default;
    bool win = false, answered = false;
    int changeColour = 0;
    SmLabel* elo = nullptr;
    SmLabel* change = nullptr;
    SmLabel* gem = nullptr;
};
