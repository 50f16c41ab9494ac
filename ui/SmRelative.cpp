// A touch group that sizes itself from its parameters and places children by their pivots.
#include "ui/SmRelative.h"

#include <algorithm>

using engine::Size;
using engine::Vec2;

// Settles a container's size from its parameters, then sizes, anchors and places its children from
// theirs. layout does its work once each time needLayout is set: children lay themselves out
// first, then the own size is fixed, and onLayout arranges the children within it. When super is
// set, layout leaves the anchor and that last step to the caller of onLayout. Children that are
// not SmImpl are skipped.
SmRelative* SmRelative::create() {
    auto* r = new SmRelative();
    r->autorelease();
    return r;
}

SmRelative::SmRelative() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

void SmRelative::setPadding(float l, float t, float r, float b) {
    auto* p = getParam<PaddingParam>(Param::Padding, true);
    // Kept in whole units with the fraction cut off, so 10.9 becomes 10.
    p->left = static_cast<int>(l);
    p->top = static_cast<int>(t);
    p->right = static_cast<int>(r);
    p->bottom = static_cast<int>(b);
}

void SmRelative::modifySize(engine::Node* node, const Size& parent, SizeParam* size, MarginParam* margin) {
    if (!size || !node) return;
    Size s = node->getContentSize();
    if (size->width == SizeParam::kMatchParent) s.width = parent.width;
    if (size->height == SizeParam::kMatchParent) s.height = parent.height;
    if (margin) {
        // The margin caps fixed sizes as well as matched ones. In a parent 300 wide with margins
        // 20 and 30, a matching node gets 250 and one of 100 stays at 100.
        s.width = std::min(s.width, parent.width - float(margin->left) - float(margin->right));
        s.height = std::min(s.height, parent.height - float(margin->top) - float(margin->bottom));
    }
    node->setContentSize(Size(std::max(0.f, s.width), std::max(0.f, s.height)));
}

Size SmRelative::layout() {
    if (!needLayout) return getContentSize();
    // Cleared first, so a call that comes back here during the pass returns the current size.
    needLayout = false;
    for (size_t i = 0; i < children_.size(); ++i)
        if (SmImpl* c = SmImpl::of(children_[i])) c->layout();
    if (auto* sp = getParam<SizeParam>(Param::Size, false)) {
        Size cur = getContentSize();
        // Wrap is SmLinear's; here it, and a parent length without a parent, keep the current size.
        float w = sp->width >= 0 ? float(sp->width) : cur.width;
        float h = sp->height >= 0 ? float(sp->height) : cur.height;
        setContentSize(Size(std::max(0.f, w), std::max(0.f, h)));
        if (parent_) modifySize(this, parent_->getContentSize(), sp, getParam<MarginParam>(Param::Margin, false));
    }
    if (!super) {
        if (auto* a = getParam<AnchorParam>(Param::Anchor, false)) setAnchorPoint(Vec2(float(a->x), float(a->y)));
        onLayout();
    }
    return getContentSize();
}

void SmRelative::onLayout() {
    PaddingParam zero;
    PaddingParam* pad = getParam<PaddingParam>(Param::Padding, false);
    if (!pad) pad = &zero;
    Size own = getContentSize();
    for (size_t i = 0; i < children_.size(); ++i) {
        engine::Node* child = children_[i];
        SmImpl* c = SmImpl::of(child);
        if (!c) continue;
        MarginParam noMargin;
        MarginParam* m = c->getParam<MarginParam>(Param::Margin, false);
        // Must come before the child's onLayout below, which places its own children by this size.
        modifySize(child, own, c->getParam<SizeParam>(Param::Size, false), m);
        if (!m) m = &noMargin;
        if (auto* a = c->getParam<AnchorParam>(Param::Anchor, false)) child->setAnchorPoint(Vec2(float(a->x), float(a->y)));
        if (auto* p = c->getParam<PivotParam>(Param::Pivot, false)) {
            // The pivot runs across the space left by padding and margins. With width 400, padding
            // 10 on both sides and a left margin of 20, pivot 0 gives x 30, 0.5 gives 210 and 1
            // gives 390.
            float x = float(pad->left + m->left) +
                      (own.width - float(pad->left + pad->right + m->left + m->right)) * float(p->x);
            float y = float(pad->bottom + m->bottom) +
                      (own.height - float(pad->top + pad->bottom + m->top + m->bottom)) * float(p->y);
            child->setPosition(x, y);
        }
        c->onLayout();
    }
}
