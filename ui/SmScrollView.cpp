// A window onto a longer content group.
#include "ui/SmScrollView.h"

#include <algorithm>
#include <cmath>

#include "core/EntryScale.h"
#include "platform/engine/input/Touch.h"
#include "platform/engine/render/Renderer.h"
#include "ui/SmScrollListener.h"

using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;

namespace {
// Turns touches into calls on the inherited scroll model (onDown, onDrag, onUp) and turns the
// model's offset into a position for the content group. Between onEnter and onExit a scheduled
// step first brings the measured range up to date through prepareRefresh, then calls refresh; a
// hidden view skips both. A new touch is offered to the children first, and the view takes a
// gesture over by cancelling the child's touch. Shown items sit in contents and hidden reusable
// ones in pool; the item methods keep a node in at most one of these lists.
const char* const kStepKey = "SmScrollView.step";

void eraseFrom(std::vector<RefPtr<Node>>& list, Node* node) {
    list.erase(std::remove_if(list.begin(), list.end(), [node](const RefPtr<Node>& p) { return p.get() == node; }),
               list.end());
}
bool contains(const std::vector<RefPtr<Node>>& list, Node* node) {
    return std::any_of(list.begin(), list.end(), [node](const RefPtr<Node>& p) { return p.get() == node; });
}
}  // namespace

SmScrollView* SmScrollView::create(const Size& size, float innerLength, bool vertical) {
    auto* v = new SmScrollView();
    v->autorelease();
    v->setHorizontal(!vertical);
    v->init();
    v->setContentSize(size);
    if (vertical) v->content->setContentSize(Size(size.width, innerLength));
    else v->content->setContentSize(Size(innerLength, size.height));
    return v;
}

SmScrollView* SmScrollView::create(const Size& size, SmTouchGroup* content, bool vertical) {
    auto* v = new SmScrollView();
    v->autorelease();
    v->setHorizontal(!vertical);
    v->init(content);
    v->setContentSize(size);
    return v;
}

SmScrollView::SmScrollView() : dragThreshold(entry::scalef(30)) {}

SmScrollView::~SmScrollView() = default;

bool SmScrollView::init(SmTouchGroup* given) {
    // A second call keeps the existing content and ignores the group passed in.
    if (content) return true;
    content = given ? given : SmTouchGroup::create();
    content->setAnchorPoint(Vec2(0, 1));
    addChild(content);
    return true;
}

void SmScrollView::onEnter() {
    SmTouchGroup::onEnter();
    schedule([this](float dt) { step(dt); }, kStepKey);
}

void SmScrollView::onExit() {
    unschedule(kStepKey);
    SmTouchGroup::onExit();
}

void SmScrollView::step(float) {
    if (!isVisible()) return;
    // Keeps the view alive until the step returns, even if code run by refresh drops the last
    // outside reference.
    RefPtr<SmScrollView> self(this);
    prepareRefresh();
    refresh();
}

float SmScrollView::viewLength() const { return axisLength(contentSize_); }

float SmScrollView::getInnerSize() const { return content ? axisLength(content->getContentSize()) : 0; }

void SmScrollView::prepareRefresh() {
    if (state == UpToDate) return;
    // Looks redundant but is not: it reapplies the view's cross size to the content and recomputes
    // the scroll range. The state starts as Reload, so this happens before the first refresh.
    setInnerSize(getInnerSize());
    state = UpToDate;
}

void SmScrollView::setInnerSize(float length) {
    const Size& view = contentSize_;
    if (horizontal) content->setContentSize(Size(length, view.height));
    else content->setContentSize(Size(view.width, length));
    // The range is the part of the content that does not fit. A vertical view 300 high with
    // content 900 long passes 600 and 100.
    setup(length - viewLength(), horizontal ? view.width / 4 : view.height / 3);
}

void SmScrollView::updateContent() {
    if (!content) return;
    float h = contentSize_.height;
    if (horizontal) content->setPosition(Vec2(-currentOffset, h));
    else content->setPosition(Vec2(0, h + currentOffset));
}

void SmScrollView::setListener(SmScrollListener* l) { SmCalculator::setListener(l); }

void SmScrollView::scrollToBegin(bool animated) {
    prepareRefresh();
    setOffset(0, animated);
}

void SmScrollView::scrollToEnd(bool animated) {
    // Must come first, as maxOffset is stale while a relayout is pending.
    prepareRefresh();
    setOffset(maxOffset, animated);
}

void SmScrollView::detectClip(bool byRange) {
    prepareRefresh();
    bool allowed = byRange ? canClip() : canDrag();
    setClipable(allowed);
    setCanOut(allowed);
}

// --- touch ---

bool SmScrollView::nestedCrossViewHolds(int id) const {
    SmTouch* held = getTouched(id);
    while (held) {
        // The first scroll view down the chain of held children decides; views nested deeper
        // inside it are not consulted.
        if (auto* view = dynamic_cast<SmScrollView*>(held)) return view->horizontal != horizontal && view->canDrag();
        auto* group = dynamic_cast<SmTouchGroupImpl*>(held);
        if (!group) return false;
        held = group->getTouched(id);
    }
    return false;
}

bool SmScrollView::onTouchBegan(engine::Touch* touch) {
    if (!touch || !contain(touch)) return false;
    RefPtr<SmScrollView> self(this);
    if (SmTouchGroupImpl::onTouchBegan(touch)) {
        // The child keeps the whole gesture, so onDown is skipped here, and the move and end
        // handlers skip onDrag and onUp to match.
        if (preferContent) return true;
        needCheck = nestedCrossViewHolds(touch->getId());
    } else {
        needCheck = false;
        // The bounding box is in the parent's coordinates, so the touch is converted to the
        // parent's space, not the view's own.
        Vec2 inParent = parent_ ? parent_->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
        if (!getBoundingBox().containsPoint(inParent)) return false;
    }
    downPoint = lastPoint = touch->getLocation();
    onDown();
    return true;
}

void SmScrollView::onTouchMoved(engine::Touch* touch) {
    if (!touch) return;
    RefPtr<SmScrollView> self(this);
    int id = touch->getId();
    // The children see each move once, here, whatever the view then decides.
    SmTouchGroupImpl::onTouchMoved(touch);
    if (!enableScroll) return;
    if (preferContent && getTouched(id)) return;
    Vec2 location = touch->getLocation();
    // Measured from lastPoint, which stops following the finger once it passes the threshold.
    // onDrag therefore receives the total travel since that point, not the change since the
    // previous move.
    Vec2 d = location - lastPoint;
    if (needCheck) {
        if (!canDrag()) setDrag(false);
        if (drag && d.length() > dragThreshold) {
            // With a threshold of 30 in a vertical view, a travel of (10, 35) takes the gesture
            // from the nested view, while (35, 10) switches this view's dragging off. A tie goes
            // to the vertical view, so two crossed views never both claim it.
            bool alongAxis = horizontal ? std::fabs(d.x) > std::fabs(d.y) : std::fabs(d.y) >= std::fabs(d.x);
            if (alongAxis) {
                cancelTouches();
                needCheck = false;
            } else {
                setDrag(false);
            }
        }
        return;
    }
    if (getTouched(id)) {
        if (location.distance(downPoint) > dragThreshold) cancelTouches();
        else lastPoint = location;
    }
    // Asked again because cancelTouches may just have released the child; the same move then
    // already drags.
    if (!getTouched(id)) onDrag(horizontal ? -d.x : d.y);
}

void SmScrollView::onTouchEnded(engine::Touch* touch) {
    if (!touch) return;
    RefPtr<SmScrollView> self(this);
    // Ownership is tested before the base class handles the end of the touch.
    if (!(preferContent && getTouched(touch->getId()))) onUp(false);
    SmTouchGroupImpl::onTouchEnded(touch);
}

void SmScrollView::onTouchCancelled(engine::Touch* touch) {
    RefPtr<SmScrollView> self(this);
    // Without a touch there is no id to look up, so any held child counts.
    bool childKeeps = preferContent && (touch ? getTouched(touch->getId()) != nullptr : hasTouched());
    if (!childKeeps) onUp(true);
    SmTouchGroupImpl::onTouchCancelled(touch);
}

// --- drawing ---

void SmScrollView::visit(engine::Renderer& renderer, const engine::AffineTransform& parentTransform, uint32_t flags) {
    if (!visible_) return;
    if (!clipable) {
        SmTouchGroup::visit(renderer, parentTransform, flags);
        return;
    }
    engine::AffineTransform world = getNodeToParentTransform().then(parentTransform);
    // The clip rectangle is given in world space, while the base visit still gets the parent's
    // transform. Each push needs its pop, or the clip would leak into later drawing.
    renderer.pushScissor(world.apply(engine::Rect(Vec2(), contentSize_)));
    SmTouchGroup::visit(renderer, parentTransform, flags);
    renderer.popScissor();
}

// --- item pool ---

void SmScrollView::onAddItem(Node* node, int index) {
    if (!node) return;
    RefPtr<Node> hold(node);
    // Leaving both lists first prevents duplicates, and the index then refers to the list without
    // the node: adding A at 2 to A, B, C gives B, C, A.
    eraseFrom(pool, node);
    eraseFrom(contents, node);
    if (index < 0 || static_cast<size_t>(index) > contents.size()) contents.emplace_back(node);
    else contents.emplace(contents.begin() + index, node);
    node->setVisible(true);
    if (!node->getParent()) content->addChild(node);
}

void SmScrollView::onRemoveItem(Node* node) {
    if (!node) return;
    if (!reuse) {
        onDestroyItem(node, true);
        return;
    }
    RefPtr<Node> hold(node);
    node->setVisible(false);
    eraseFrom(contents, node);
    // The pooled node stays a child of the content, so onAddItem only has to make it visible
    // again.
    if (!contains(pool, node)) pool.emplace_back(node);
}

void SmScrollView::onDestroyItem(Node* node, bool removeFromContent) {
    if (!node) return;
    // Held while it leaves the lists: they may own the last reference.
    RefPtr<Node> hold(node);
    eraseFrom(contents, node);
    eraseFrom(pool, node);
    node->setVisible(false);
    if (removeFromContent && node->getParent()) node->removeFromParent();
}
