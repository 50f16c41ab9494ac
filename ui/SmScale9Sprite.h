#pragma once
#include <string>

#include "platform/engine/scene/Scale9Sprite.h"
#include "ui/SmImpl.h"

// A nine-slice picture by the image rule; an unknown or empty name gives an empty one.
class SmScale9Sprite : public engine::Scale9Sprite, public SmImpl {
public:
    static SmScale9Sprite* create(const std::string& name, const engine::Size& size);
    // Keeps the current content size.
    void setImage(const std::string& name);
    engine::Size layout() override { return getContentSize(); }
};

// A sized empty container for layouts.
class SmNode : public engine::Node, public SmImpl {
public:
    static SmNode* create();
    static SmNode* create(const engine::Size& size);
    engine::Size layout() override { return getContentSize(); }
};
