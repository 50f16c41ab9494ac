/*
 * Declares the actions that animate or change a Node: composites that drive other actions,
 * intervals that work over a duration, and instant ones. create() knows no node yet;
 * startWithTarget binds the action to one, and only there can values that depend on the node's
 * current state be taken. From then on update(t) carries the progress, while RepeatForever and
 * Speed are driven through step(dt). Run state such as start_, last_ or done_ sits in the action
 * itself, so one object cannot serve two nodes at once.
 */
#pragma once
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/engine/actions/Action.h"
#include "platform/engine/base/Types.h"

namespace engine {

// Every create() returns an autoreleased action; run it with Node::runAction. A composite that
// one of its own parts stops (stopAllActions, removal with clean-up) runs nothing further.

class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    // Just two slots, so a longer list can only be held by children that are composites
    // themselves.
    FiniteTimeAction* actions_[2] = {nullptr, nullptr};
    float split_ = 0;
    // Starts at -1, which is no index into actions_, so neither child counts as current before the
    // run begins.
    int last_ = -1;
};

class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> actions_;
    std::vector<bool> finished_;
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    FiniteTimeAction* inner_ = nullptr;
    unsigned int times_ = 1, done_ = 0;
};

// Derives from Action rather than ActionInterval, so it does not fit the FiniteTimeAction lists of
// Sequence and Spawn. isDone() is constant false: it ends only when it is stopped from outside.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    ActionInterval* inner_ = nullptr;
};

// Runs the inner action faster or slower.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    ~Speed() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    void setSpeed(float s) { speed_ = s; }
    float getSpeed() const { return speed_; }

private:
    ActionInterval* inner_ = nullptr;
    float speed_ = 1;
};

// Adds no update of its own: what it brings is its duration, which serves as a gap between two
// steps of a Sequence.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    // Under an easing curve t can leave [0, 1]: EaseBackIn passes about -0.088 at half time, which
    // asks for a point slightly behind the start.
    void update(float t) override;

protected:
    Vec2 delta_, start_;
};

// Inherits update from MoveBy and replaces the start, because the distance depends on where the
// node stands then: with end x 100 and the node at x 30 there are 70 to go.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

private:
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s) { return create(duration, s, s); }
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float endX_ = 1, endY_ = 1, startX_ = 1, startY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s) { return create(duration, s, s); }
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
};

class RotateTo : public ActionInterval {
public:
    // Turns the short way round.
    static RotateTo* create(float duration, float degrees);
    // The turn can be worked out only here, as it needs the node's current angle: from 350 to 10
    // degrees the short way is +20, not -340.
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float end_ = 0, start_ = 0, delta_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float delta_ = 0, start_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t to_ = 255, from_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B to_, from_;
};

// With the start point these make a cubic curve. The end comes first, so a brace initialiser lists
// it before the control points.
struct BezierConfig {
    Vec2 endPosition, controlPoint_1, controlPoint_2;
};

class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierConfig config_;
    Vec2 start_;
};

class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;

private:
    BezierConfig absolute_;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;

private:
    // Owned by the action, so whatever the function captured by value lives until the action is
    // destroyed; an object captured by pointer has to outlive the last run.
    std::function<void()> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;

private:
    Vec2 position_;
};

class RemoveSelf : public ActionInstant {
public:
    // With cleanup true, the default, a Sequence holding this action runs none of the steps placed
    // after it, so it belongs at the end.
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

private:
    bool cleanup_ = true;
};

}  // namespace engine
