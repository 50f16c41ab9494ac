#pragma once
#include <string>

#include "platform/engine/text/Label.h"
#include "platform/engine/scene/Node.h"
#include "ui/SmTouchGroupImpl.h"

class SmButton;
class SmLabel;
class SmScale9Sprite;
class SmSprite;

// A container node that dispatches touches to its touchable children. Registration follows
// the node tree exactly: every attach, detach and reorder of a child passes the node's child
// hook, whichever way it was made.
class SmTouchGroup : public engine::Node, public SmTouchGroupImpl {
public:
    static SmTouchGroup* create();
    SmTouchGroup();

    // 0 <= x <= width and 0 <= y <= height of the content size, in this node's space.
    bool contain(engine::Touch* touch) override;

    // Builders: each adds the new node as a child at the default z-order and returns it.
    SmLabel* addLabel(const std::string& text, const std::string& font, float size, const engine::Vec2& position,
                      int colour, const engine::Vec2& anchor);
    SmLabel* addLabelBMF(const std::string& text, const std::string& font, float size, const engine::Vec2& position,
                         const engine::Vec2& anchor);
    SmLabel* addLabelBMF(const std::string& text, const std::string& font, float size, const engine::Vec2& position,
                         int colour, const engine::Vec2& anchor);
    SmLabel* addLabelSTF(const std::string& text, const std::string& font, float size, const engine::Vec2& position,
                         int colour, const engine::Vec2& anchor);
    SmLabel* addLabelTTF(const std::string& text, const engine::TTFConfig& ttf, const engine::Vec2& position, int colour,
                         const engine::Vec2& anchor);
    engine::Node* addNode(engine::Node* node, const engine::Vec2& position, const engine::Vec2& anchor);
    SmTouchGroup* newTouchGroup(const engine::Vec2& position, const engine::Vec2& anchor);
    SmSprite* addSprite(const std::string& image, const engine::Vec2& position, const engine::Vec2& anchor);
    SmScale9Sprite* addScale9Sprite(const std::string& image, const engine::Size& size, const engine::Vec2& position,
                                    const engine::Vec2& anchor);
    SmButton* addButton(const std::string& image, const engine::Vec2& position, const engine::Vec2& anchor);
    SmButton* addButton(const std::string& image, const engine::Size& size, const engine::Vec2& position,
                        const engine::Vec2& anchor);
    SmButton* addButton(const std::string& image, const std::string& pressedImage, const engine::Vec2& position,
                        const engine::Vec2& anchor);
    // The caption is always white: the colour argument is not used.
    SmButton* addButton(const std::string& image, const std::string& text, const std::string& font, float size,
                        int colour, const engine::Vec2& position, const engine::Vec2& anchor);

protected:
    void onChildEvent(ChildEvent event, engine::Node* child) override;
};
