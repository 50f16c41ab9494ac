#pragma once
#include <functional>

#include "screens/ConfirmPopup2.h"

class SmCheckbox;

// After a better win with fewer than three stars: the offer to replay the level one difficulty
// harder (accept: level index level - 1 at stars + 1) or to go on to the next level at the easiest
// difficulty (decline: level index `level` at 1). Its checkbox turns the offer off for good
// through the manager's store ("hideSuggest"). Created per showing; main thread.
class SuggestHard : public ConfirmPopup2 {
public:
    // Starts a battle: a 0-based level index and a difficulty (the level screen's openMap).
    using Play = std::function<void(int levelIndex, int difficulty)>;
    static constexpr const char* kTitle = "RECOMMEND";
    static constexpr const char* kQuestion =
        "Do you want to stop stronger enemies in this level for %d<img src='world_icon_star2.png'/>?";
    static constexpr const char* kHideText = "Don't show this again";
    static constexpr const char* kStoreKey = "hideSuggest";

    // `stars` earned (1 or 2) on `level` (1-based); shows over the current screen.
    static SuggestHard* show(int stars, int level, Play play);
    // Whether the player turned the offer off.
    static bool isHidden();

    void accept() { pressRight(); }
    void decline() { pressLeft(); }
    // The checkbox's state, written to the store at once.
    void setHideAgain(bool hide);
    SmCheckbox* getCheckbox() const { return checkbox; }

private:
    SmCheckbox* checkbox = nullptr;
};
