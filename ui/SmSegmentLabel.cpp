// A row of labels and pictures (added by the owner) addressed by index.
#include "ui/SmSegmentLabel.h"

#include "platform/engine/text/Label.h"
#include "ui/SmSprite.h"

// Finds a child by index, changes its text or picture if it is of the matching type, and marks the
// row dirty. The next visit, or an earlier refresh, then lays the row out, so several changes
// between draws cost one layout.
SmSegmentLabel* SmSegmentLabel::create() {
    auto* s = new SmSegmentLabel();
    s->autorelease();
    return s;
}

SmSegmentLabel::SmSegmentLabel() {
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

engine::Node* SmSegmentLabel::at(int index) {
    // Indices follow the sorted child order, so any pending sort must be applied before the
    // lookup.
    sortAllChildren();
    if (index < 0 || static_cast<size_t>(index) >= children_.size()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

void SmSegmentLabel::setText(const std::string& text, int index) {
    if (auto* l = dynamic_cast<engine::Label*>(at(index))) l->setString(text);
    dirty = true;
}

void SmSegmentLabel::setImage(const std::string& image, int index) {
    if (auto* s = dynamic_cast<SmSprite*>(at(index))) s->setImage(image);
    dirty = true;
}

void SmSegmentLabel::refresh() {
    dirty = false;
    requestLayout();
    layout();
}

void SmSegmentLabel::visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) {
    if (dirty) refresh();
    SmLinear::visit(renderer, parent, flags);
}
