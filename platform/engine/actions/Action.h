#pragma once
#include "platform/engine/base/Ref.h"

namespace engine {

class Node;
class ActionManager;

// Something a node does over time. An ActionManager steps it once per frame with that frame's
// dt until it is done; composite actions drive their parts through update(t), t in [0, 1].
class Action : public Ref {
public:
    ~Action() override = default;
    virtual void startWithTarget(Node* target) { target_ = originalTarget_ = target; }
    virtual void stop() { target_ = nullptr; }
    virtual bool isDone() const { return true; }
    virtual void step(float dt) {}
    virtual void update(float t) {}

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = -1;

private:
    friend class ActionManager;
    ActionManager* manager_ = nullptr;  // the manager that runs it, while it runs
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    float duration_ = 0;
};

// An action spread over `duration` seconds.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        elapsed_ = 0;
    }
    bool isDone() const override { return elapsed_ + 1e-6f >= duration_; }
    void step(float dt) override {
        elapsed_ += dt;
        float t = duration_ > 0 ? elapsed_ / duration_ : 1.f;
        update(t < 0 ? 0.f : (t > 1 ? 1.f : (isDone() ? 1.f : t)));
    }
    float getElapsed() const { return elapsed_; }

protected:
    void initWithDuration(float d) { duration_ = d > 0 ? d : 0; }
    float elapsed_ = 0;
};

// Happens at once, on the first step after it was run (never inside runAction).
class ActionInstant : public FiniteTimeAction {
public:
    void step(float) override { update(1); }
};

}  // namespace engine
