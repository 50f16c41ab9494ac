// One line of text in a window, scrolling when it is too long.
#include "ui/SmSmartLabel.h"

#include "core/EntryScale.h"
#include "ui/EntryWidgets.h"
#include "ui/SmLabel.h"

// Builds a line of text that scrolls when it is too wide, with the node's origin as the middle of
// the window. The label's anchor is its left edge, so setString measures each new text and shifts
// x by half of it. In a 200 wide window, a 120 wide text sits at -60 and a 300 wide one at -100.
SmSmartLabel* SmSmartLabel::create(float width, const std::string& font, float fontSize, int colour) {
    auto* s = new SmSmartLabel();
    s->autorelease();
    s->width = width;
    s->label = entry::addLabelSTF(s, "", font, fontSize, engine::Vec2(0, 0), colour, engine::Vec2(0, 0.5f));
    s->label->setupMarquee(width, entry::scalef(1.5f));
    s->setCascadeColorEnabled(true);
    s->setCascadeOpacityEnabled(true);
    return s;
}

void SmSmartLabel::setString(const std::string& text) {
    label->setString(text);
    float tw = label->getTextWidth();
    label->setPositionX(tw < width ? -tw / 2 : -width / 2);
}

const std::string& SmSmartLabel::getString() const { return label->getString(); }
