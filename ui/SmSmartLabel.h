#pragma once
#include <string>

#include "platform/engine/scene/Node.h"

class SmLabel;

// One line in a window: centred when it fits, otherwise starting at the window's left edge and
// scrolling through it.
class SmSmartLabel : public engine::Node {
public:
    static SmSmartLabel* create(float width, const std::string& font, float fontSize, int colour);
    void setString(const std::string& text);
    const std::string& getString() const;
    SmLabel* getLabel() const { return label; }

    float width = 0;
    SmLabel* label = nullptr;
};
