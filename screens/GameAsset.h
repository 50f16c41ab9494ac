#pragma once
#include <functional>
#include <string>

#include "battle/units/HPBar.h"

class SmLabel;
class SmScale9Sprite;
class SmSprite;

// One counter of the battle HUD and the world map: an icon, a value and, for the Town Center
// (type 5) and type 4, a fill bar. Types 3 to 6 show "value/maximum", the others the value as
// money. With a click callback it shows a plus sign and takes taps. A change of the shown text
// makes it bounce, at most every 0.25 s and only while visible. As an HPBar it can be a unit's
// health bar (the Town Center's). Main thread.
class GameAsset : public HPBar {
public:
    enum Type { GEMS = 0, TYPE_1 = 1, COINS = 2, TYPE_3 = 3, TYPE_4 = 4, HOME = 5, WAVES = 6, TYPE_7 = 7, TYPE_8 = 8 };
    // Autoreleased; anchored middle-left.
    static GameAsset* create(int type, std::function<void()> onClick = nullptr);

    int getType() const { return type; }
    void onUpdate() override;
    // Shows value and maximum (HPBar::setValue keeps the maximum).
    void set(float value, int maximum);
    const std::string& getText() const { return text; }
    void setIcon(const std::string& picture);
    // The bounce, when due.
    void blink();
    // Width of the fill bar (types 4 and 5; 0 for the others).
    float getFillWidth() const;

private:
    void build(std::function<void()> onClick);
    std::string textFor() const;
    void fitLabel();

    int type = GEMS;
    std::string text;
    SmScale9Sprite* back = nullptr;
    SmScale9Sprite* fill = nullptr;
    SmSprite* icon = nullptr;
    SmLabel* label = nullptr;
    SmSprite* plus = nullptr;  // the "+" of a clickable asset, or null
    float lastBlink = -1;
};
