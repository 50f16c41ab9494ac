// A node of the scene graph.
#include "platform/engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/actions/Action.h"
#include "platform/engine/actions/ActionManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/input/EventDispatcher.h"
#include "platform/engine/base/Scheduler.h"
#include "platform/engine/input/Touch.h"
#include "platform/engine/render/Renderer.h"

namespace engine {

namespace {
// Keeps the scene tree and walks it for drawing. A parent holds one reference to each child and
// hands transforms, shown colour, shown opacity and life-cycle calls down to it; attach() and
// detachChild() are where children join and leave the list. Actions and timed callbacks live in
// the action manager and the scheduler under the node's address, paused while the node is off the
// scene and dropped by cleanup() or the destructor. Siblings draw by local z, then by the arrival
// number taken from this counter.
uint64_t g_nextArrival = 1;

// The lines a visit and a typical draw read of a node: the walk's fields open the object and a
// sprite's drawing fields follow the node's, about 200 to 300 bytes in.
inline void prefetchNode(const Node* n) {
    // A prefetch is only a hint and cannot fault, so if Node's fields move, these offsets cost
    // speed but not correctness.
    const char* p = reinterpret_cast<const char*>(n);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 192);
    __builtin_prefetch(p + 256);
}
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}  // namespace

Node* Node::create() {
    auto* n = new Node();
    n->autorelease();
    return n;
}

Node::Node()
    : scheduler_(Director::getInstance()->getScheduler()), actionManager_(Director::getInstance()->getActionManager()) {
    // Released in the destructor or when setActionManager swaps it. The scheduler is not retained,
    // so it has to outlive every node.
    actionManager_->retain();
}

int Node::liftedNodes_ = 0;

void Node::setGlobalZOrder(int z) {
    // The count changes only when z crosses zero: 0 to 5 adds one, 5 to 3 changes nothing, 3 to 0
    // takes one away.
    if ((globalZOrder_ != 0) != (z != 0)) liftedNodes_ += z != 0 ? 1 : -1;
    globalZOrder_ = z;
}

void Node::collectGlobalZOrders(std::vector<int>& out) const {
    if (!visible_) return;
    // Keeps `out` sorted and free of duplicates: with {0, 5}, a node at 2 finds the slot before 5
    // and gives {0, 2, 5}. A hidden node leaves out its whole subtree, just as visit() does.
    auto at = std::lower_bound(out.begin(), out.end(), globalZOrder_);
    if (at == out.end() || *at != globalZOrder_) out.insert(at, globalZOrder_);
    for (const Node* c : children_) c->collectGlobalZOrders(out);
}

Node::~Node() {
    if (globalZOrder_ != 0) --liftedNodes_;
    // A child may live on through someone else's reference, so its parent pointer is cleared
    // before the release. No exit calls or child events are sent from here.
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
    actionManager_->removeAllActionsFromTarget(this);
    actionManager_->release();
    // scheduleUpdate's callback captures a bare `this`, so nothing scheduled may survive the node.
    scheduler_->unscheduleAllForTarget(this);
    scheduler_->resumeTarget(this);
    if (sceneGraphListeners_ > 0) EventDispatcher::forgetNode(this);
}

// --- tree ---

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0, child ? child->tag_ : -1); }
void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->tag_ : -1); }
void Node::addChild(Node* child, int z, int tag) { attach(child, z, tag, nullptr); }
void Node::addChild(Node* child, int z, const std::string& name) { attach(child, z, child ? child->tag_ : -1, &name); }

// Every addChild overload ends here. `name` is null when the caller gave none, and the child then
// keeps its own. Adding a node to its present parent takes it out and appends it again with a new
// arrival number. The Added event comes last, once the child is fully in place.
void Node::attach(Node* child, int z, int tag, const std::string* name) {
    if (!child || child == this) return;
    // This reference becomes the new parent's. A node has one parent: moving it keeps its
    // actions and callbacks.
    child->retain();
    // The retain above must come first: this removal drops the old parent's reference, which may
    // be the last one.
    if (child->parent_) child->parent_->removeChild(child, false);
    children_.push_back(child);
    child->parent_ = this;
    child->localZOrder_ = z;
    child->tag_ = tag;
    if (name) child->name_ = *name;
    child->orderOfArrival_ = g_nextArrival++;
    reorderDirty_ = true;
    // What the child shows depends on its parent, so it is worked out again here; a parent that
    // does not cascade counts as white and fully opaque.
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    // A parent already on the scene will not pass its own onEnter down again, so the child is
    // brought up to date here. Otherwise the child enters together with the parent.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    onChildEvent(ChildEvent::Added, child);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    if (child->parent_ != this) return;
    onChildEvent(ChildEvent::Removing, child);
    // The hook may itself have changed the list. Searched from the back: clearing a parent
    // removes its children last first.
    auto it = std::find(children_.rbegin(), children_.rend(), child);
    if (it == children_.rend()) return;
    // Turns the reverse iterator into an index: with three children and a match on the last, rend
    // - it is 3 and the index is 2.
    detachChild(static_cast<size_t>(children_.rend() - it - 1), cleanup);
}

// The child leaves the list before its exit calls run, yet still sees its parent until cleanup is
// done. The release stays last because it may delete the child.
void Node::detachChild(size_t index, bool cleanup) {
    Node* child = children_[index];
    children_.erase(children_.begin() + static_cast<long>(index));
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    child->release();
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // One at a time from the back, so the hook sees each child leave.
    while (!children_.empty()) {
        Node* child = children_.back();
        // Keeps the child alive so that the pointer comparison below is still meaningful after its
        // removal.
        child->retain();
        removeChild(child, cleanup);
        bool stuck = !children_.empty() && children_.back() == child;
        child->release();
        // The same child at the back means it was not removed or was put back; going on could loop
        // for ever.
        if (stuck) break;
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    child->localZOrder_ = z;
    // A new number puts the child after its siblings of equal z, even when z itself did not
    // change.
    child->orderOfArrival_ = g_nextArrival++;
    reorderDirty_ = true;
    onChildEvent(ChildEvent::Reordered, child);
}

void Node::sortAllChildren() {
    if (!reorderDirty_) return;
    // Lower z first, then earlier arrival: (z 0, arrival 7), (z -1, arrival 9), (z 0, arrival 3)
    // become arrivals 9, 3, 7.
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->localZOrder_ != b->localZOrder_ ? a->localZOrder_ < b->localZOrder_
                                                  : a->orderOfArrival_ < b->orderOfArrival_;
    });
    reorderDirty_ = false;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    // The parent must do it, since its child order becomes out of date. Without a parent the value
    // is just stored, and addChild(child) picks it up later.
    if (parent_) parent_->reorderChild(this, z);
    else localZOrder_ = z;
}

// --- geometry ---

const AffineTransform& Node::getNodeToParentTransform() const {
    // The matrix is rebuilt on the first request after a change, so whatever alters position,
    // rotation, scale, skew, anchor or size has to set the dirty flag.
    if (!transformDirty_) return localTransform_;
    transformDirty_ = false;
    // The minus sign makes positive angles clockwise with y upwards: at 90 degrees cs is 0 and sn
    // is -1, so the point (1, 0) turns to (0, -1).
    float rad = -rotation_ * kDegToRad;
    float cs = std::cos(rad), sn = std::sin(rad);
    float kx = skewX_ != 0 ? std::tan(skewX_ * kDegToRad) : 0.f;
    float ky = skewY_ != 0 ? std::tan(skewY_ * kDegToRad) : 0.f;
    AffineTransform t;
    // Scale is applied first, then skew, then rotation; (a, b) is where the x axis ends up and (c,
    // d) the y axis.
    t.a = cs * scaleX_ - sn * ky * scaleX_;
    t.b = sn * scaleX_ + cs * ky * scaleX_;
    t.c = cs * kx * scaleY_ - sn * scaleY_;
    t.d = sn * kx * scaleY_ + cs * scaleY_;
    Vec2 ap = getAnchorPointInPoints();
    // Moves the anchor point onto position_: with scale 2, anchor (5, 5) and position (100, 50),
    // tx is 90 and ty is 40, and the anchor lands on 2 * 5 + 90 = 100.
    t.tx = position_.x - (t.a * ap.x + t.c * ap.y);
    t.ty = position_.y - (t.b * ap.x + t.d * ap.y);
    localTransform_ = t;
    return localTransform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Goes from the node outwards; the order matters because transforms do not commute.
    for (const Node* p = parent_; p; p = p->parent_) t = t.then(p->getNodeToParentTransform());
    return t;
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- colour ---

Color3B Node::parentShownColor() const {
    return parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::WHITE;
}

uint8_t Node::parentShownOpacity() const {
    return parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255;
}

void Node::setColor(const Color3B& c) {
    color_ = c;
    updateDisplayedColor(parentShownColor());
}

void Node::setOpacity(uint8_t o) {
    opacity_ = o;
    updateDisplayedOpacity(parentShownOpacity());
}

void Node::updateDisplayedColor(const Color3B& p) {
    // 255 acts as one and fractions are cut off: 200 under a parent's 128 shows as 100. color_
    // itself stays as set, so repeated updates lose nothing.
    displayedColor_ = Color3B(uint8_t(color_.r * p.r / 255), uint8_t(color_.g * p.g / 255), uint8_t(color_.b * p.b / 255));
    if (cascadeColor_)
        for (Node* c : children_) c->updateDisplayedColor(displayedColor_);
}

void Node::updateDisplayedOpacity(uint8_t p) {
    displayedOpacity_ = uint8_t(opacity_ * p / 255);
    if (cascadeOpacity_)
        for (Node* c : children_) c->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeColorEnabled(bool on) {
    if (cascadeColor_ == on) return;
    cascadeColor_ = on;
    // The children must follow at once: when switched off, they go back to their own colour as if
    // under white.
    for (Node* c : children_) c->updateDisplayedColor(on ? displayedColor_ : Color3B::WHITE);
}

void Node::setCascadeOpacityEnabled(bool on) {
    if (cascadeOpacity_ == on) return;
    cascadeOpacity_ = on;
    for (Node* c : children_) c->updateDisplayedOpacity(on ? displayedOpacity_ : 255);
}

// --- life cycle ---

void Node::onEnter() {
    running_ = true;
    // Goes by index because a child's onEnter may change the list, which would invalidate
    // iterators.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->onEnter();
    // Starts what was scheduled or run while the node was off the scene and therefore paused.
    resume();
}

void Node::onEnterTransitionDidFinish() {
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->onExitTransitionDidStart();
}

void Node::onExit() {
    // Off the scene: what is scheduled stops; what is scheduled from now on pauses itself while
    // the node is not running (see schedule), so an idle node leaves no scheduler record behind.
    scheduler_->pauseTargetIfKnown(this);
    actionManager_->pauseTarget(this);
    running_ = false;
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

// --- actions ---

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Off the scene the action is added paused, and onEnter's resume() starts it.
    actionManager_->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { actionManager_->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actionManager_->removeAction(action); }
void Node::stopActionByTag(int tag) { actionManager_->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { actionManager_->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) { return actionManager_->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return actionManager_->getNumberOfRunningActionsInTarget(this); }

void Node::setActionManager(ActionManager* manager) {
    if (!manager || manager == actionManager_) return;
    manager->retain();
    // Both managers must be alive during the move: the new one is retained before it, and the old
    // one, perhaps on its last reference, is released after it.
    actionManager_->moveTarget(this, manager);
    actionManager_->release();
    actionManager_ = manager;
}

// --- scheduling ---

void Node::scheduleUpdateWithPriority(int priority) {
    scheduler_->scheduleUpdate(this, priority, [this](float dt) { update(dt); });
    // The pause covers the whole node, not just this callback; that fits, as nothing of an
    // off-scene node should run before onEnter.
    if (!running_) scheduler_->pauseTarget(this);
}

void Node::unscheduleUpdate() { scheduler_->unscheduleUpdate(this); }

void Node::schedule(std::function<void(float)> fn, const std::string& key) { schedule(std::move(fn), 0.f, key); }

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    scheduler_->schedule(this, key, interval, Scheduler::kRepeatForever, 0.f, std::move(fn));
    if (!running_) scheduler_->pauseTarget(this);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    scheduler_->scheduleOnce(this, key, delay, std::move(fn));
    if (!running_) scheduler_->pauseTarget(this);
}

void Node::unschedule(const std::string& key) { scheduler_->unschedule(this, key); }
bool Node::isScheduled(const std::string& key) const { return scheduler_->isScheduled(this, key); }
void Node::unscheduleAllCallbacks() { scheduler_->unscheduleAllForTarget(this); }

void Node::pause() {
    scheduler_->pauseTarget(this);
    actionManager_->pauseTarget(this);
}

void Node::resume() {
    scheduler_->resumeTarget(this);
    actionManager_->resumeTarget(this);
}

// --- drawing ---

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t flags) {
    if (!visible_) return;
    AffineTransform world = getNodeToParentTransform().then(parentTransform);
    sortAllChildren();
    // Nodes lie scattered in memory: ask for the children's first lines four ahead of use, so a
    // large tree is not walked at the pace of one cache miss after another (four ahead took a
    // 32,000-node frame to less than half of two ahead). The list is read afresh every step:
    // a child's visit may remove children.
    for (size_t k = 0; k < children_.size() && k < 4; ++k) prefetchNode(children_[k]);
    size_t i = 0;
    // Relies on the sort above: children with negative z are drawn behind the node, the rest in
    // front. With z -1, 0 and 2 the order is -1, the node, 0, 2.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        if (i + 4 < children_.size()) prefetchNode(children_[i + 4]);
        children_[i]->visit(renderer, world, flags);
    }
    // A frame with lifted nodes is drawn in one pass per global z-order (see Director).
    if (globalZOrder_ == renderer.drawDepth()) draw(renderer, world, flags);
    // Runs even if the node itself was skipped at this depth, as a descendant's own global z may
    // match it.
    for (; i < children_.size(); ++i) {
        if (i + 4 < children_.size()) prefetchNode(children_[i + 4]);
        children_[i]->visit(renderer, world, flags);
    }
}

}  // namespace engine
