#pragma once
#include <cstdint>
#include <string>

#include "ui/SmButton.h"

class SmLabel;
class SmSprite;

// A counter bar of the world map's overlay (gems, gold, energy): an icon, the value, and a
// click set by the map. Main thread.
class GameWorldBar : public SmButton {
public:
    static GameWorldBar* create(int iconImage);
    // Shows the value; false when it already showed it.
    bool setValue(int64_t v);
    int64_t getValue() const { return value; }
    // The icon's picture by image index; changed only when the index differs.
    void setIcon(int image);
    int getIcon() const { return icon; }

    SmSprite* iconSprite = nullptr;
    SmLabel* label = nullptr;
    int64_t value = -1;
    int icon = -1;
};
