#pragma once
#include <string>

#include "platform/engine/scene/Node.h"

class SmLabel;
class SmScale9Sprite;

// The short notice toast of the root screen: a framed text that fades in and hides itself.
// Main thread; owned by the screen that shows it.
class Hint : public engine::Node {
public:
    static Hint* create();
    // Wraps at 700 design units, shows `text` for `seconds` in colour 0xRRGGBB.
    void show(const std::string& text, float seconds, int colour);
    const std::string& getText() const;
    bool isShowingText() const { return isVisible(); }

private:
    bool initHint();
    SmScale9Sprite* background = nullptr;
    SmLabel* label = nullptr;
};
