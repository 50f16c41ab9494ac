// Easing curves, t in [0, 1].
#include "platform/engine/actions/Easing.h"

#include <cmath>

namespace engine {

namespace {
// Maps linear progress through easing curves and runs a wrapped action on the result. The
// functions in ease are pure: each takes t from 0 to 1, and the back and elastic ones may return
// values outside that range. ActionEase keeps a reference to one inner action, copies its duration
// and forwards start and stop to it. On update only the progress value is changed, so the inner
// action never knows it is eased. The two macros generate the create functions, with and without a
// curve parameter.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;
}  // namespace

namespace ease {
float sineIn(float t) { return 1 - std::cos(t * kPi / 2); }
float sineOut(float t) { return std::sin(t * kPi / 2); }
float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }
float backIn(float t) { return t * t * ((kBack + 1) * t - kBack); }
float backOut(float t) {
    t -= 1;
    return t * t * ((kBack + 1) * t + kBack) + 1;
}
float backInOut(float t) {
    const float s = kBack * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((s + 1) * t - s)) / 2;
    t -= 2;
    return (t * t * ((s + 1) * t + s)) / 2 + 1;
}
// The formula alone gives 2^-10, about 0.001, at t = 0, so the start is pinned to exactly 0.
float exponentialIn(float t) { return t == 0 ? 0 : std::pow(2.f, 10 * (t - 1)); }
float exponentialOut(float t) { return t == 1 ? 1 : 1 - std::pow(2.f, -10 * t); }
float exponentialInOut(float t) {
    if (t == 0 || t == 1) return t;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.f, 10 * (t - 1));
    return 0.5f * (2 - std::pow(2.f, -10 * (t - 1)));
}
float elasticIn(float t, float period) {
    // The ends are returned exactly because the sine term is not zero there in general; a period
    // of 0 or less would break the division below and falls back to linear.
    if (t == 0 || t == 1 || period <= 0) return t;
    // A quarter period of phase shift makes the sine -1 when the shifted t is 0, so the curve
    // lands on exactly 1.
    float s = period / 4;
    t -= 1;
    return -std::pow(2.f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
}
float elasticOut(float t, float period) {
    if (t == 0 || t == 1 || period <= 0) return t;
    float s = period / 4;
    return std::pow(2.f, -10 * t) * std::sin((t - s) * kPi * 2 / period) + 1;
}
float elasticInOut(float t, float period) {
    if (t == 0 || t == 1 || period <= 0) return t;
    t *= 2;
    float s = period / 4;
    t -= 1;
    if (t < 0) return -0.5f * std::pow(2.f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
    return std::pow(2.f, -10 * t) * std::sin((t - s) * kPi * 2 / period) * 0.5f + 1;
}
float bounceOut(float t) {
    // Four parabolas that meet at height 1: at t = 1/2.75 the first gives 7.5625 / 2.75^2 = 1, and
    // the second gives 0.25 + 0.75 = 1. Changing one constant opens a jump at a joint.
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) { t -= 1.5f / 2.75f; return 7.5625f * t * t + 0.75f; }
    if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return 7.5625f * t * t + 0.9375f; }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float bounceIn(float t) { return 1 - bounceOut(1 - t); }
float bounceInOut(float t) { return t < 0.5f ? bounceIn(t * 2) * 0.5f : bounceOut(t * 2 - 1) * 0.5f + 0.5f; }
float rateIn(float t, float rate) { return std::pow(t, rate); }
float rateOut(float t, float rate) { return rate == 0 ? t : std::pow(t, 1 / rate); }
float rateInOut(float t, float rate) {
    // Each half covers its own 0 to 1 range: with rate 2, t = 0.25 gives 0.5 * 0.5^2 = 0.125 and t
    // = 0.75 gives 1 - 0.125 = 0.875.
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1 - 0.5f * std::pow(2 - t, rate);
}
}  // namespace ease

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

// Needs a non-null action. The reference taken here is the one the destructor releases.
void ActionEase::initWithAction(ActionInterval* action) {
    inner_ = action;
    action->retain();
    initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// The inner action must cope with progress below 0 or above 1, which the back and elastic curves
// produce.
void ActionEase::update(float t) { inner_->update(ease(t)); }

// The new object is autoreleased, so a caller that wants to keep it must retain it.
#define BV_ENGINE_EASE_CREATE(Name)              \
    Name* Name::create(ActionInterval* action) { \
        auto* e = new Name();                    \
        e->initWithAction(action);               \
        e->autorelease();                        \
        return e;                                \
    }
BV_ENGINE_EASE_CREATE(EaseSineIn)
BV_ENGINE_EASE_CREATE(EaseSineOut)
BV_ENGINE_EASE_CREATE(EaseSineInOut)
BV_ENGINE_EASE_CREATE(EaseBackIn)
BV_ENGINE_EASE_CREATE(EaseBackOut)
BV_ENGINE_EASE_CREATE(EaseBackInOut)
BV_ENGINE_EASE_CREATE(EaseExponentialIn)
BV_ENGINE_EASE_CREATE(EaseExponentialOut)
BV_ENGINE_EASE_CREATE(EaseExponentialInOut)
BV_ENGINE_EASE_CREATE(EaseBounceIn)
BV_ENGINE_EASE_CREATE(EaseBounceOut)
BV_ENGINE_EASE_CREATE(EaseBounceInOut)
#undef BV_ENGINE_EASE_CREATE

#define BV_ENGINE_EASE_PARAM_CREATE(Name)                     \
    Name* Name::create(ActionInterval* action, float param) { \
        auto* e = new Name();                                 \
        e->initWithAction(action);                            \
        e->param_ = param;                                    \
        e->autorelease();                                     \
        return e;                                             \
    }
BV_ENGINE_EASE_PARAM_CREATE(EaseElasticIn)
BV_ENGINE_EASE_PARAM_CREATE(EaseElasticOut)
BV_ENGINE_EASE_PARAM_CREATE(EaseElasticInOut)
BV_ENGINE_EASE_PARAM_CREATE(EaseIn)
BV_ENGINE_EASE_PARAM_CREATE(EaseOut)
BV_ENGINE_EASE_PARAM_CREATE(EaseInOut)
#undef BV_ENGINE_EASE_PARAM_CREATE

}  // namespace engine
