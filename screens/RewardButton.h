#pragma once
#include <cstdint>
#include <string>

#include "ui/SmButton.h"

class GameCounter;
class SmLabel;
class SmSprite;

// The rewarded-video button of the world map: disabled while it counts down to the next
// video ("h:mm:ss"), then "Watch" and clickable. Its click is set by the world map. Main thread.
class RewardButton : public SmButton {
public:
    static RewardButton* create();
    // Visible exactly when ms >= 0; counts down from ms, enabled at 0.
    void setTime(int64_t ms);
    // The label's text for s seconds left.
    static std::string formatTime(int s);

    SmSprite* badge = nullptr;
    SmLabel* label = nullptr;
    GameCounter* counter = nullptr;
};
