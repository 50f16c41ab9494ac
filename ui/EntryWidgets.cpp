// One-line widget builders.
#include "ui/EntryWidgets.h"

#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmSprite.h"
#include "ui/SmTouchGroup.h"

using engine::Color3B;
using engine::Color4B;
using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
// Shared last step of the builders below; being a template, it hands back the concrete widget
// type. The node must not be null, whereas a null parent is allowed and leaves the widget
// positioned but unattached, for the caller to add later.
template <class T>
T* place(Node* parent, T* node, const Vec2& position, const Vec2& anchor) {
    node->setAnchorPoint(anchor);
    node->setPosition(position);
    if (parent) parent->addChild(node);
    return node;
}
Color4B opaque(int rgb) { return Color4B(Color3B::fromRGB(rgb), 255); }
const Vec2 kLabelAtCentre(-0.5f, -0.5f);
const Vec2 kCentre(0.5f, 0.5f);
}  // namespace

namespace entry {

// The text colour is set before the label joins the parent. 0xFF8000, for example, becomes red
// 255, green 128, blue 0 with alpha 255.
SmLabel* addLabel(Node* parent, const std::string& text, const std::string& font, float size, const Vec2& position,
                  int colour, const Vec2& anchor) {
    SmLabel* l = SmLabel::create(text, font, size);
    l->setTextColor(opaque(colour));
    return place(parent, l, position, anchor);
}

// Sets no colour, so the label keeps the one it was created with; the overload below tints it.
SmLabel* addLabelBMF(Node* parent, const std::string& text, const std::string& font, float size, const Vec2& position,
                     const Vec2& anchor) {
    return place(parent, SmLabel::createBMF(text, font, size), position, anchor);
}

SmLabel* addLabelBMF(Node* parent, const std::string& text, const std::string& font, float size, const Vec2& position,
                     int colour, const Vec2& anchor) {
    SmLabel* l = SmLabel::createBMF(text, font, size);
    // Unlike the other label builders, this one colours through setColor, which takes a Color3B
    // without alpha, and not through setTextColor.
    l->setColor(Color3B::fromRGB(colour));
    return place(parent, l, position, anchor);
}

SmLabel* addLabelSTF(Node* parent, const std::string& text, const std::string& font, float size, const Vec2& position,
                     int colour, const Vec2& anchor) {
    SmLabel* l = SmLabel::createSTF(text, font, size);
    l->setTextColor(opaque(colour));
    return place(parent, l, position, anchor);
}

SmLabel* addLabelTTF(Node* parent, const std::string& text, const engine::TTFConfig& ttf, const Vec2& position,
                     int colour, const Vec2& anchor) {
    SmLabel* l = SmLabel::createTTF(text, ttf);
    l->setTextColor(opaque(colour));
    return place(parent, l, position, anchor);
}

// Takes a node the caller already made, so it checks for null, which place does not. A null node
// adds nothing and comes back as null, letting a failed creation pass straight through.
Node* addNode(Node* parent, Node* node, const Vec2& position, const Vec2& anchor) {
    if (!node) return nullptr;
    if (parent) parent->addChild(node);
    node->setPosition(position);
    node->setAnchorPoint(anchor);
    return node;
}

Node* addNode(Node* parent, Node* node, const std::string& text, const std::string& font, float size,
              const Vec2& position, const Vec2& anchor) {
    // Leaving here on a null node protects the size read below.
    if (!addNode(parent, node, position, anchor)) return nullptr;
    const Size& s = node->getContentSize();
    // The label is a child of the node, so its position is in the node's own space: a 200 x 60
    // node puts it at (100, 30). The content size must be final before this call, because a later
    // resize does not move the label.
    addLabel(node, text, font, size, Vec2(s.width / 2, s.height / 2), 0xFFFFFF, kCentre);
    return node;
}

SmTouchGroup* newTouchGroup(Node* parent, const Vec2& position, const Vec2& anchor) {
    return place(parent, SmTouchGroup::create(), position, anchor);
}

SmSprite* addSprite(Node* parent, const std::string& image, const Vec2& position, const Vec2& anchor) {
    return place(parent, SmSprite::create(image), position, anchor);
}

SmScale9Sprite* addScale9Sprite(Node* parent, const std::string& image, const Size& size, const Vec2& position,
                                const Vec2& anchor) {
    return place(parent, SmScale9Sprite::create(image, size), position, anchor);
}

// The null argument is the click action, so the caller has to attach one before the button does
// anything when pressed.
SmButton* addButton(Node* parent, const std::string& image, const Vec2& position, const Vec2& anchor) {
    return place(parent, SmButton::create(image, "", nullptr, kLabelAtCentre, kCentre), position, anchor);
}

// Same as above, but the button is created at the given size.
SmButton* addButton(Node* parent, const std::string& image, const Size& size, const Vec2& position,
                    const Vec2& anchor) {
    return place(parent, SmButton::create(size, image, "", nullptr, kLabelAtCentre, kCentre), position, anchor);
}

SmButton* addButton(Node* parent, const std::string& image, const std::string& pressedImage, const Vec2& position,
                    const Vec2& anchor) {
    return place(parent, SmButton::create(image, pressedImage, nullptr, kLabelAtCentre, kCentre), position, anchor);
}

// Builds on the plain image button, then adds the caption as an ordinary child label. It is not
// handed to setLabel, which is the route withCaption takes. The caption is centred from the
// content size the button has at this moment, so resizing the button afterwards leaves it off
// centre.
SmButton* addButton(Node* parent, const std::string& image, const std::string& text, const std::string& font,
                    float size, int, const Vec2& position, const Vec2& anchor) {
    SmButton* b = addButton(parent, image, position, anchor);
    const Size& s = b->getContentSize();
    SmLabel* l = addLabel(b, text, font, size, Vec2(s.width / 2, s.height / 2), 0xFFFFFF, kCentre);
    // Above the button's pictures, which sit at -1.
    l->setLocalZOrder(10);
    return b;
}

// The button must not be null. Since the same button is returned, the call can wrap a builder
// directly, as in withCaption(addButton(parent, image, position, anchor), text, size). The label
// is not added or positioned here: setLabel receives it together with the same position and anchor
// that the builders above pass at creation.
SmButton* withCaption(SmButton* button, const std::string& text, float size) {
    button->setLabel(SmLabel::createSTF(text, "", size), kLabelAtCentre, kCentre);
    return button;
}

}  // namespace entry
