// Delivers touches and keys to listeners.
#include "platform/engine/input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "platform/engine/base/Director.h"
#include "platform/engine/scene/Node.h"
#include "platform/engine/input/Touch.h"

namespace engine {

// Keeps registered listeners and live touches, and hands each event to the matching listeners one
// at a time. Every dispatch takes a sorted snapshot from ordered(): negative fixed priorities
// first, then listeners bound to nodes from the topmost down, then the other fixed priorities. The
// walk ends when a callback stops the event or, for touches, at a swallowing listener. A touch
// stays in active_ from its began event until it ends or is cancelled. Dispatchers also list
// themselves globally, so a node can be forgotten by all of them at once.
EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

EventListenerMouse* EventListenerMouse::create() {
    auto* l = new EventListenerMouse();
    l->autorelease();
    return l;
}

namespace {
// Never destroyed: the Director's dispatcher outlives every other static at exit.
std::vector<EventDispatcher*>& liveDispatchers() {
    static auto* all = new std::vector<EventDispatcher*>();
    return *all;
}
}  // namespace

EventDispatcher::EventDispatcher() { liveDispatchers().push_back(this); }

// Listeners hold their node as a plain pointer without a reference, and removal calls into the
// node. This must therefore run while the node is still alive.
void EventDispatcher::forgetNode(Node* node) {
    for (EventDispatcher* d : liveDispatchers()) d->removeEventListenersForTarget(node);
}

EventDispatcher::~EventDispatcher() {
    auto& all = liveDispatchers();
    // Leaves the global list first, so forgetNode() can no longer reach a dispatcher that is being
    // taken apart.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    removeAllEventListeners();
    for (auto& kv : active_) kv.second->release();
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* l, int priority) {
    // A listener can be registered only once at a time; adding it again changes neither its
    // priority nor its node.
    if (!l || l->registered_) return;
    l->retain();
    l->registered_ = true;
    l->priority_ = priority;
    l->node_ = nullptr;
    l->order_ = nextOrder_++;
    listeners_.push_back(l);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* l, Node* node) {
    if (!l || !node || l->registered_) return;
    l->retain();
    l->registered_ = true;
    l->priority_ = 0;
    l->node_ = node;
    l->order_ = nextOrder_++;
    // Paired with the -1 in removeEventListener(), so the node's count matches the listeners bound
    // to it.
    node->adjustSceneGraphListeners(1);
    listeners_.push_back(l);
}

void EventDispatcher::removeEventListener(EventListener* l) {
    auto it = std::find(listeners_.begin(), listeners_.end(), l);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    // A dispatch already under way checks this flag and skips the listener, even though its
    // snapshot still holds it.
    l->registered_ = false;
    if (l->node_) l->node_->adjustSceneGraphListeners(-1);
    l->node_ = nullptr;
    // Comes last because it may drop the final reference, after which l must not be touched.
    l->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    // Collected first because removeEventListener() erases from the list being searched.
    std::vector<EventListener*> doomed;
    for (auto* l : listeners_)
        if (l->node_ == node) doomed.push_back(l);
    for (auto* l : doomed) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    while (!listeners_.empty()) removeEventListener(listeners_.back());
}

namespace {
// Numbers the tree with children of negative z before their parent and the rest after it. A parent
// with children at z -1 and 0 gets 1, and they get 0 and 2. Sorting first is what lets the first
// loop stop at the first child that is not negative.
void rankNodes(Node* n, std::unordered_map<const Node*, int>& rank, int& next) {
    n->sortAllChildren();
    const auto& ch = n->getChildren();
    size_t i = 0;
    for (; i < ch.size() && ch[i]->getLocalZOrder() < 0; ++i) rankNodes(ch[i], rank, next);
    rank[n] = next++;
    for (; i < ch.size(); ++i) rankNodes(ch[i], rank, next);
}
}  // namespace

std::vector<EventListener*> EventDispatcher::ordered(EventListener::Type type) const {
    std::vector<EventListener*> out;
    bool anyNode = false;
    for (auto* l : listeners_)
        if (l->type_ == type && l->enabled_) {
            out.push_back(l);
            anyNode |= l->node_ != nullptr;
        }
    std::unordered_map<const Node*, int> rank;
    // The scene is walked only when a listener bound to a node needs a rank. With no running scene
    // the table stays empty and all such listeners drop out.
    if (anyNode) {
        int next = 0;
        if (Node* scene = Director::getInstance()->getRunningScene()) rankNodes(scene, rank, next);
        // Bound to nodes that are not on screen: not offered anything.
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [&](EventListener* l) {
                                     return l->node_ && (!l->node_->isRunning() || !rank.count(l->node_));
                                 }),
                  out.end());
    }
    // Fixed priority 0 falls in the last group, so priorities -1, 0 and 5 run as -1, then the node
    // listeners, then 0 and 5.
    auto group = [](const EventListener* l) { return l->node_ ? 1 : (l->priority_ < 0 ? 0 : 2); };
    std::stable_sort(out.begin(), out.end(), [&](const EventListener* a, const EventListener* b) {
        int ga = group(a), gb = group(b);
        if (ga != gb) return ga < gb;
        if (ga == 1) {
            // Each node left here has a rank, since the filter above removed those without one.
            // The higher rank goes first, and listeners on one node keep the order they were added
            // in.
            int ra = rank.at(a->node_), rb = rank.at(b->node_);
            if (ra != rb) return ra > rb;
        } else if (a->priority_ != b->priority_) {
            return a->priority_ < b->priority_;
        }
        return a->order_ < b->order_;
    });
    return out;
}

void EventDispatcher::dispatchTouches(Phase phase, const std::vector<TouchPoint>& points) {
    std::vector<Touch*> touches;
    for (const auto& p : points) {
        auto it = active_.find(p.first);
        if (phase == Phase::Began) {
            // A second began for an id that is still down is ignored, as are moves and ends for an
            // id that never began.
            if (it != active_.end()) continue;
            auto* t = new Touch(p.first, p.second);
            active_[p.first] = t;
            touches.push_back(t);
        } else {
            if (it == active_.end()) continue;
            it->second->moveTo(p.second);
            touches.push_back(it->second);
        }
    }
    if (touches.empty()) return;
    for (Touch* t : touches) t->retain();
    // Finished touches leave the map before any callback runs, so a callback may start a new touch
    // with the same id.
    if (phase == Phase::Ended || phase == Phase::Cancelled)
        for (Touch* t : touches) {
            active_.erase(t->getId());
            t->release();  // the active map's reference; ours keeps it for the dispatch
        }
    std::vector<EventListener*> targets = ordered(EventListener::Type::TouchAllAtOnce);
    // The references keep each listener in the snapshot alive even if a callback removes it; the
    // check in the loop then passes over it.
    for (auto* l : targets) l->retain();
    Event event;
    for (auto* l : targets) {
        if (!l->registered_ || !l->enabled_) continue;
        auto* tl = static_cast<EventListenerTouchAllAtOnce*>(l);
        const auto& cb = phase == Phase::Began   ? tl->onTouchesBegan
                         : phase == Phase::Moved ? tl->onTouchesMoved
                         : phase == Phase::Ended ? tl->onTouchesEnded
                                                 : tl->onTouchesCancelled;
        if (cb) {
            auto call = cb;  // the callback may remove its own listener
            call(touches, &event);
        }
        // Swallowing ends the walk even when the listener has no callback for this phase.
        if (event.isStopped() || tl->isSwallowTouches()) break;
    }
    for (auto* l : targets) l->release();
    for (Touch* t : touches) t->release();
}

void EventDispatcher::tap(const Vec2& p, int id) {
    touchBegan(id, p);
    touchEnded(id, p);
}

void EventDispatcher::drag(const Vec2& from, const Vec2& to, int steps, int id) {
    touchBegan(id, from);
    // At least one step avoids dividing by zero and guarantees a move. From (0,0) to (10,0) in 4
    // steps the moves land at x = 2.5, 5, 7.5 and 10, and the touch then ends at the target.
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) touchMoved(id, from + (to - from) * (float(i) / float(steps)));
    touchEnded(id, to);
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    std::vector<EventListener*> targets = ordered(EventListener::Type::Keyboard);
    for (auto* l : targets) l->retain();
    Event event;
    for (auto* l : targets) {
        if (!l->registered_ || !l->enabled_) continue;
        auto* kl = static_cast<EventListenerKeyboard*>(l);
        // Copied, so the function being called outlives a change the callback makes to its own
        // listener.
        auto cb = pressed ? kl->onKeyPressed : kl->onKeyReleased;
        if (cb) cb(key, &event);
        if (event.isStopped()) break;
    }
    for (auto* l : targets) l->release();
}

void EventDispatcher::dispatchScroll(const Vec2& location, float amount) {
    std::vector<EventListener*> targets = ordered(EventListener::Type::Mouse);
    for (auto* l : targets) l->retain();
    Event event;
    for (auto* l : targets) {
        if (!l->registered_ || !l->enabled_) continue;
        auto cb = static_cast<EventListenerMouse*>(l)->onMouseScroll;
        if (cb) cb(amount, location, &event);
        if (event.isStopped()) break;
    }
    for (auto* l : targets) l->release();
}

// Press and release are separate dispatches. Stopping the press does not hold back the release,
// which goes to whichever listeners are in place by then.
void EventDispatcher::pressBack() {
    dispatchKey(KeyCode::Back, true);
    dispatchKey(KeyCode::Back, false);
}

}  // namespace engine
