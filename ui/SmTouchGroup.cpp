// A container node that dispatches touches to its touchable children.
#include "ui/SmTouchGroup.h"

#include "platform/engine/input/Touch.h"
#include "ui/EntryWidgets.h"

using engine::Size;
using engine::Vec2;

// Ties touch dispatch to the node tree. The node's child hook keeps the list of touchable children
// in step with attaching, detaching and reordering, and the inherited dispatcher walks that list
// when a touch comes. The builders only forward to the entry helpers with this group as parent, so
// a touchable widget they make is registered by the hook and needs no further call.
SmTouchGroup* SmTouchGroup::create() {
    auto* g = new SmTouchGroup();
    g->autorelease();
    return g;
}

// Positions given to a group refer to its middle, while its children and contain() still measure
// from its lower left corner.
SmTouchGroup::SmTouchGroup() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

bool SmTouchGroup::contain(engine::Touch* touch) {
    if (!touch) return false;
    // Converting into this node's own space lets the test use the plain content size, whatever the
    // position or scale of the group and its parents. The edges count as inside: in a 100 x 50
    // group, (100, 50) is a hit and (100.5, 50) is not.
    Vec2 p = convertToNodeSpace(touch->getLocation());
    return p.x >= 0 && p.x <= contentSize_.width && p.y >= 0 && p.y <= contentSize_.height;
}

// Every child passes through here, touchable or not; the calls below ignore one that is not an
// SmTouch, such as a plain node.
void SmTouchGroup::onChildEvent(ChildEvent event, engine::Node* child) {
    switch (event) {
        case ChildEvent::Added: addTouch(child, child->getLocalZOrder()); break;
        case ChildEvent::Removing: removeTouch(child); break;
        // With -1 the child's present index is looked up, since the hook knows only the node.
        case ChildEvent::Reordered: updateTouchOrder(child, -1); break;
    }
}

SmLabel* SmTouchGroup::addLabel(const std::string& text, const std::string& font, float size, const Vec2& position,
                                int colour, const Vec2& anchor) {
    return entry::addLabel(this, text, font, size, position, colour, anchor);
}
SmLabel* SmTouchGroup::addLabelBMF(const std::string& text, const std::string& font, float size, const Vec2& position,
                                   const Vec2& anchor) {
    return entry::addLabelBMF(this, text, font, size, position, anchor);
}
SmLabel* SmTouchGroup::addLabelBMF(const std::string& text, const std::string& font, float size, const Vec2& position,
                                   int colour, const Vec2& anchor) {
    return entry::addLabelBMF(this, text, font, size, position, colour, anchor);
}
SmLabel* SmTouchGroup::addLabelSTF(const std::string& text, const std::string& font, float size, const Vec2& position,
                                   int colour, const Vec2& anchor) {
    return entry::addLabelSTF(this, text, font, size, position, colour, anchor);
}
SmLabel* SmTouchGroup::addLabelTTF(const std::string& text, const engine::TTFConfig& ttf, const Vec2& position,
                                   int colour, const Vec2& anchor) {
    return entry::addLabelTTF(this, text, ttf, position, colour, anchor);
}
engine::Node* SmTouchGroup::addNode(engine::Node* node, const Vec2& position, const Vec2& anchor) {
    return entry::addNode(this, node, position, anchor);
}
// A nested group is itself touchable, so it registers here like any other child. A touch offered
// to it is passed down to its own children, and it captures the touch when one of them does.
SmTouchGroup* SmTouchGroup::newTouchGroup(const Vec2& position, const Vec2& anchor) {
    return entry::newTouchGroup(this, position, anchor);
}
SmSprite* SmTouchGroup::addSprite(const std::string& image, const Vec2& position, const Vec2& anchor) {
    return entry::addSprite(this, image, position, anchor);
}
SmScale9Sprite* SmTouchGroup::addScale9Sprite(const std::string& image, const Size& size, const Vec2& position,
                                              const Vec2& anchor) {
    return entry::addScale9Sprite(this, image, size, position, anchor);
}
SmButton* SmTouchGroup::addButton(const std::string& image, const Vec2& position, const Vec2& anchor) {
    return entry::addButton(this, image, position, anchor);
}
SmButton* SmTouchGroup::addButton(const std::string& image, const Size& size, const Vec2& position, const Vec2& anchor) {
    return entry::addButton(this, image, size, position, anchor);
}
SmButton* SmTouchGroup::addButton(const std::string& image, const std::string& pressedImage, const Vec2& position,
                                  const Vec2& anchor) {
    return entry::addButton(this, image, pressedImage, position, anchor);
}
SmButton* SmTouchGroup::addButton(const std::string& image, const std::string& text, const std::string& font,
                                  float size, int colour, const Vec2& position, const Vec2& anchor) {
    return entry::addButton(this, image, text, font, size, colour, position, anchor);
}
