#pragma once
#include <string>

#include "platform/engine/text/Label.h"
#include "platform/engine/scene/Node.h"

class SmButton;
class SmLabel;
class SmScale9Sprite;
class SmSprite;
class SmTouchGroup;

// One-line widget builders: each creates the widget, sets its anchor and position, adds it to
// `parent` at the default z-order and returns it. Colours are 0xRRGGBB at full opacity.
namespace entry {

SmLabel* addLabel(engine::Node* parent, const std::string& text, const std::string& font, float size,
                  const engine::Vec2& position, int colour, const engine::Vec2& anchor);
SmLabel* addLabelBMF(engine::Node* parent, const std::string& text, const std::string& font, float size,
                     const engine::Vec2& position, const engine::Vec2& anchor);
SmLabel* addLabelBMF(engine::Node* parent, const std::string& text, const std::string& font, float size,
                     const engine::Vec2& position, int colour, const engine::Vec2& anchor);
SmLabel* addLabelSTF(engine::Node* parent, const std::string& text, const std::string& font, float size,
                     const engine::Vec2& position, int colour, const engine::Vec2& anchor);
SmLabel* addLabelTTF(engine::Node* parent, const std::string& text, const engine::TTFConfig& ttf,
                     const engine::Vec2& position, int colour, const engine::Vec2& anchor);
engine::Node* addNode(engine::Node* parent, engine::Node* node, const engine::Vec2& position, const engine::Vec2& anchor);
// Adds the node and a white label centred on it.
engine::Node* addNode(engine::Node* parent, engine::Node* node, const std::string& text, const std::string& font,
                      float size, const engine::Vec2& position, const engine::Vec2& anchor);
SmTouchGroup* newTouchGroup(engine::Node* parent, const engine::Vec2& position, const engine::Vec2& anchor);
SmSprite* addSprite(engine::Node* parent, const std::string& image, const engine::Vec2& position,
                    const engine::Vec2& anchor);
SmScale9Sprite* addScale9Sprite(engine::Node* parent, const std::string& image, const engine::Size& size,
                                const engine::Vec2& position, const engine::Vec2& anchor);
// Buttons without caption and without click action, label position (-0.5, -0.5), label anchor centre.
SmButton* addButton(engine::Node* parent, const std::string& image, const engine::Vec2& position,
                    const engine::Vec2& anchor);
SmButton* addButton(engine::Node* parent, const std::string& image, const engine::Size& size,
                    const engine::Vec2& position, const engine::Vec2& anchor);
SmButton* addButton(engine::Node* parent, const std::string& image, const std::string& pressedImage,
                    const engine::Vec2& position, const engine::Vec2& anchor);
// With a white caption centred on the button (the colour argument is not used).
SmButton* addButton(engine::Node* parent, const std::string& image, const std::string& text, const std::string& font,
                    float size, int colour, const engine::Vec2& position, const engine::Vec2& anchor);
// Gives the button a centred caption label of its own (SmButton::setText and getText reach it);
// returns the button.
SmButton* withCaption(SmButton* button, const std::string& text, float size);

}  // namespace entry
