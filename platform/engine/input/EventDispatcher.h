#pragma once
#include <map>
#include <utility>
#include <vector>

#include "platform/engine/input/EventListener.h"
#include "platform/engine/base/Types.h"

namespace engine {

class Touch;

// Delivers touches and keys to listeners: fixed priorities below zero first (lowest first),
// then listeners bound to nodes (the top-most drawn node first), then fixed priorities above
// zero; ties in order of registration. The input entry points double as test helpers.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    // Drops the node's listeners from every dispatcher (a node that dies calls it).
    static void forgetNode(Node* node);

    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    size_t getListenerCount() const { return listeners_.size(); }

    // --- input ---
    enum class Phase { Began, Moved, Ended, Cancelled };
    using TouchPoint = std::pair<int, Vec2>;
    // A batch of touches in one phase. Moves, ends and cancels of ids that never began are
    // dropped; a second begin of an active id is dropped too.
    void dispatchTouches(Phase phase, const std::vector<TouchPoint>& points);
    void touchBegan(int id, const Vec2& p) { dispatchTouches(Phase::Began, {{id, p}}); }
    void touchMoved(int id, const Vec2& p) { dispatchTouches(Phase::Moved, {{id, p}}); }
    void touchEnded(int id, const Vec2& p) { dispatchTouches(Phase::Ended, {{id, p}}); }
    void touchCancelled(int id, const Vec2& p) { dispatchTouches(Phase::Cancelled, {{id, p}}); }
    // Began and ended at one point.
    void tap(const Vec2& p, int id = 0);
    // Began at `from`, moved in `steps` steps to `to`, ended there.
    void drag(const Vec2& from, const Vec2& to, int steps = 4, int id = 0);
    void dispatchKey(KeyCode key, bool pressed);
    // Pressed and released.
    void pressBack();
    // A turn of the mouse wheel at `location` (world points), in notches, positive away from the user.
    void dispatchScroll(const Vec2& location, float amount);
    size_t getActiveTouchCount() const { return active_.size(); }

private:
    std::vector<EventListener*> ordered(EventListener::Type type) const;

    std::vector<EventListener*> listeners_;
    std::map<int, Touch*> active_;
    unsigned long nextOrder_ = 0;
};

}  // namespace engine
