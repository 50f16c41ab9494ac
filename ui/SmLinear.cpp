// Stacks its visible children in a row (orientation 0) or a column.
#include "ui/SmLinear.h"

#include <algorithm>

using engine::Size;
using engine::Vec2;

// Works in two passes: layout measures the children and resolves the own size, then onLayout gives
// each child its final size and position. The first pass leaves orientation, padding and
// mainExtent in fields that the second reads, so layout has to run first. With super set, layout
// stops after measuring and placement waits for an onLayout call, such as the one a parent
// SmLinear makes for its children.
SmLinear* SmLinear::create() {
    auto* l = new SmLinear();
    l->autorelease();
    return l;
}

SmLinear::SmLinear() {
    setOrientation(0);
    setContentAlign(Vec2(0.5f, 0.5f));
    setSize(Size(SizeParam::kWrapContent, SizeParam::kWrapContent));
}

void SmLinear::setOrientation(int o) { getParam<OrientationParam>(Param::Orientation, true)->orientation = o; }

void SmLinear::setContentAlign(const Vec2& a) {
    auto* p = getParam<ContentAlignParam>(Param::ContentAlign, true);
    p->x = a.x;
    p->y = a.y;
}

void SmLinear::setBackground(engine::Node* node) {
    if (node == background) return;
    if (background) removeChild(background, true);
    // Assigned after the removal, because onChildEvent clears the field when the old background
    // leaves. Null just removes the background.
    background = node;
    if (node) {
        addChild(node, -10);
        node->setAnchorPoint(Vec2(0, 0));
        node->setPosition(0, 0);
    }
}

void SmLinear::onChildEvent(ChildEvent event, engine::Node* child) {
    // The pointer holds no reference, so it must be dropped here before a later layout uses it.
    if (event == ChildEvent::Removing && child == background) background = nullptr;
    SmRelative::onChildEvent(event, child);
}

Size SmLinear::layout() {
    if (!linearMode) return SmRelative::layout();
    if (!needLayout) return getContentSize();
    // Stacking follows the order of children_, so z order decides who comes first in the row or
    // column.
    sortAllChildren();
    needLayout = false;
    float totalW = 0, totalH = 0, maxW = 0, maxH = 0;
    for (size_t i = 0; i < children_.size(); ++i) {
        engine::Node* child = children_[i];
        SmImpl* c = SmImpl::of(child);
        // onLayout skips children by the same test; the two must stay alike, or mainExtent no
        // longer matches what is placed.
        if (!c || !child->isVisible() || child == background) continue;
        Size s = c->layout();
        if (auto* m = c->getParam<MarginParam>(Param::Margin, false)) {
            s.width += float(m->left + m->right);
            s.height += float(m->bottom + m->top);
        }
        totalW += s.width;
        totalH += s.height;
        maxW = std::max(maxW, s.width);
        maxH = std::max(maxH, s.height);
    }
    auto* o = getParam<OrientationParam>(Param::Orientation, false);
    orientation = o ? o->orientation : 0;
    bool vertical = orientation == 1;
    mainExtent = vertical ? totalH : totalW;
    auto* pad = getParam<PaddingParam>(Param::Padding, false);
    paddingLeft = pad ? float(pad->left) : 0;
    paddingTop = pad ? float(pad->top) : 0;
    paddingRight = pad ? float(pad->right) : 0;
    paddingBottom = pad ? float(pad->bottom) : 0;
    auto* sp = getParam<SizeParam>(Param::Size, false);
    Size cur = getContentSize();
    float w = sp ? float(sp->width) : cur.width;
    float h = sp ? float(sp->height) : cur.height;
    // Padding is added to wrapped sizes only. A row with children 30 and 50 wide and padding 5 on
    // both sides becomes 80 + 10 = 90 wide.
    if (w == SizeParam::kWrapContent) w = (vertical ? maxW : totalW) + paddingLeft + paddingRight;
    if (h == SizeParam::kWrapContent) h = (vertical ? totalH : maxH) + paddingTop + paddingBottom;
    // A parent length is measured as nothing: the parent stretches it when it places this one.
    Size measured(std::max(0.f, w), std::max(0.f, h));
    setContentSize(measured);
    if (parent_) modifySize(this, parent_->getContentSize(), sp, getParam<MarginParam>(Param::Margin, false));
    if (!super) {
        if (auto* a = getParam<AnchorParam>(Param::Anchor, false)) setAnchorPoint(Vec2(float(a->x), float(a->y)));
        onLayout();
    }
    if (background) background->setContentSize(getContentSize());
    // This is the size from before modifySize, so a stretch to the parent is not counted in the
    // parent's own sum.
    return measured;
}

void SmLinear::onLayout() {
    if (!linearMode) {
        SmRelative::onLayout();
        return;
    }
    auto* al = getParam<ContentAlignParam>(Param::ContentAlign, false);
    float ax = al ? al->x : 0.5f, ay = al ? al->y : 0.5f;
    Size own = getContentSize();
    float W = own.width, H = own.height;
    float pl = paddingLeft, pt = paddingTop, pr = paddingRight, pb = paddingBottom;
    bool vertical = orientation == 1;
    // The free space is shared out by ax: width 200, padding 10 on both sides and extent 100 leave
    // 80, so 0.5 starts at 10 + 40 = 50. Content wider than the box makes it negative and
    // overhangs.
    float x = pl + (W - pl - pr - mainExtent) * ax;
    // Columns run downwards from y. With height 200, no padding and extent 100, alignment 1 starts
    // at 200, and 0 starts at 100 and ends at the bottom edge.
    float y = (H - pt) - ((H - pt) - pb - mainExtent) * (1 - ay);
    for (size_t i = 0; i < children_.size(); ++i) {
        engine::Node* child = children_[i];
        SmImpl* c = SmImpl::of(child);
        if (!c || !child->isVisible() || child == background) continue;
        MarginParam zero;
        MarginParam* m = c->getParam<MarginParam>(Param::Margin, false);
        // The child's margins bound a parent-length child, so it fits between them.
        modifySize(child, own, c->getParam<SizeParam>(Param::Size, false), m);
        if (!m) m = &zero;
        Size s = child->getContentSize();
        float ml = float(m->left), mt = float(m->top), mr = float(m->right), mb = float(m->bottom);
        Vec2 centre;
        if (!vertical) {
            // Across the row the child moves within what its margins leave: height 100, child 40,
            // top margin 10 and alignment 0.5 give 20 + 50 * 0.5 = 45.
            centre = Vec2(x + ml + s.width / 2, pb + mb + s.height / 2 + (H - s.height - mt - mb - pt - pb) * ay);
            x += ml + s.width + mr;
        } else {
            centre = Vec2(pl + ml + s.width / 2 + (W - s.width - ml - mr - pl - pr) * ax, y - mt - s.height / 2);
            y -= mt + s.height + mb;
        }
        // Placed so that the child's centre lands there, whatever its anchor.
        Vec2 a = child->getAnchorPoint();
        // Scale enters the anchor shift but not the room taken, so scaling a child does not move
        // its neighbours.
        child->setPosition(centre + Vec2((a.x - 0.5f) * s.width * child->getScaleX(), (a.y - 0.5f) * s.height * child->getScaleY()));
        // Comes after the resize, so a nested layout places its children in its final size.
        c->onLayout();
    }
}
