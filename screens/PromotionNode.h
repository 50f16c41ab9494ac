#pragma once
#include <cstdint>
#include <string>

#include "ui/SmButton.h"

class GameCounter;
class SmLabel;

// The special-offer button in the world map's side column: it shows the offer's time left
// ("%d day%s" above a day, "hh:mm:ss" below) and at the end asks the world map to hide it.
// Its click is set by the world map. Main thread.
class PromotionNode : public SmButton {
public:
    static PromotionNode* create();
    // Visible exactly when ms > 0, and then counts down from ms.
    void start(int64_t ms);
    // The label's text for s seconds left (s >= 1).
    static std::string formatTime(int s);

    SmLabel* label = nullptr;
    GameCounter* counter = nullptr;
};
