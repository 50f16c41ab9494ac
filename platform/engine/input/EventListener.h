#pragma once
#include <functional>
#include <vector>

#include "platform/engine/base/Ref.h"
#include "platform/engine/base/Types.h"

namespace engine {

class Node;
class Touch;

// What reaches a listener besides its arguments: it may stop the rest of the dispatch.
class Event {
public:
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

enum class KeyCode {
    None = 0,
    Escape = 6,
    Back = 6,  // the phone's Back key arrives as Escape
    Menu = 15,
    Enter = 35,
    Space = 59,
};

class EventListener : public Ref {
public:
    enum class Type { TouchAllAtOnce, Keyboard, Mouse };
    Type getType() const { return type_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }
    int getFixedPriority() const { return priority_; }
    Node* getSceneGraphNode() const { return node_; }

protected:
    explicit EventListener(Type t) : type_(t) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    int priority_ = 0;
    Node* node_ = nullptr;
    unsigned long order_ = 0;
};

// Receives every touch of a batch at once.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    using Callback = std::function<void(const std::vector<Touch*>&, Event*)>;
    static EventListenerTouchAllAtOnce* create();
    Callback onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;
    // A swallowing listener keeps its touches from every listener after it.
    void setSwallowTouches(bool on) { swallow_ = on; }
    bool isSwallowTouches() const { return swallow_; }

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    using Callback = std::function<void(KeyCode, Event*)>;
    static EventListenerKeyboard* create();
    Callback onKeyPressed, onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

// The desktop's mouse wheel (phones have none): a camera may zoom with it.
class EventListenerMouse : public EventListener {
public:
    // `amount` in wheel notches, positive when the wheel turns away from the user; `location`
    // is the pointer in world points.
    using ScrollCallback = std::function<void(float amount, const Vec2& location, Event*)>;
    static EventListenerMouse* create();
    ScrollCallback onMouseScroll;

private:
    EventListenerMouse() : EventListener(Type::Mouse) {}
};

}  // namespace engine
