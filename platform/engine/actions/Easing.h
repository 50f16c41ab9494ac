/*
 * Declares the easing curves as plain functions and the action classes that use them. ActionEase
 * holds the shared behaviour, and a subclass supplies just the curve through ease(). Two macros
 * generate the subclasses: one for fixed curves, one for curves with a parameter that create()
 * takes and the object keeps in param_. The curves can also be called on their own, without an
 * action.
 */
#pragma once
#include "platform/engine/actions/Action.h"

namespace engine {

// Easing curves, t in [0, 1].
namespace ease {
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
// Returns values below 0 early on, so a caller has to accept results outside [0, 1]; backOut rises
// above 1, and backInOut does both.
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
// period is the length of one swing, measured in t; zero or less gives the linear curve.
float elasticIn(float t, float period = 0.3f);
float elasticOut(float t, float period = 0.3f);
float elasticInOut(float t, float period = 0.45f);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
// rate is an exponent: 1 is linear, and 2 turns t = 0.5 into 0.25.
float rateIn(float t, float rate);
float rateOut(float t, float rate);
float rateInOut(float t, float rate);
}  // namespace ease

// Runs an interval action along an easing curve.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    // Has to come out at 1 for t = 1, or the inner action stops short of its end value.
    virtual float ease(float t) const = 0;
    void initWithAction(ActionInterval* action);
    ActionInterval* inner_ = nullptr;
};

// expr is pasted into the body of ease(), which is how it can refer to t.
#define BV_ENGINE_EASE(Name, expr)                      \
    class Name : public ActionEase {                    \
    public:                                             \
        static Name* create(ActionInterval* action);    \
                                                        \
    protected:                                          \
        float ease(float t) const override { return expr; } \
    };

BV_ENGINE_EASE(EaseSineIn, ease::sineIn(t))
BV_ENGINE_EASE(EaseSineOut, ease::sineOut(t))
BV_ENGINE_EASE(EaseSineInOut, ease::sineInOut(t))
BV_ENGINE_EASE(EaseBackIn, ease::backIn(t))
BV_ENGINE_EASE(EaseBackOut, ease::backOut(t))
BV_ENGINE_EASE(EaseBackInOut, ease::backInOut(t))
BV_ENGINE_EASE(EaseExponentialIn, ease::exponentialIn(t))
BV_ENGINE_EASE(EaseExponentialOut, ease::exponentialOut(t))
BV_ENGINE_EASE(EaseExponentialInOut, ease::exponentialInOut(t))
BV_ENGINE_EASE(EaseBounceIn, ease::bounceIn(t))
BV_ENGINE_EASE(EaseBounceOut, ease::bounceOut(t))
BV_ENGINE_EASE(EaseBounceInOut, ease::bounceInOut(t))
#undef BV_ENGINE_EASE

#define BV_ENGINE_EASE_PARAM(Name, expr, def)                          \
    class Name : public ActionEase {                                   \
    public:                                                            \
        static Name* create(ActionInterval* action, float param = def); \
                                                                       \
    protected:                                                         \
        float ease(float t) const override { return expr; }            \
        float param_ = def;                                            \
    };

BV_ENGINE_EASE_PARAM(EaseElasticIn, ease::elasticIn(t, param_), 0.3f)
BV_ENGINE_EASE_PARAM(EaseElasticOut, ease::elasticOut(t, param_), 0.3f)
BV_ENGINE_EASE_PARAM(EaseElasticInOut, ease::elasticInOut(t, param_), 0.3f)
BV_ENGINE_EASE_PARAM(EaseIn, ease::rateIn(t, param_), 2.0f)
BV_ENGINE_EASE_PARAM(EaseOut, ease::rateOut(t, param_), 2.0f)
BV_ENGINE_EASE_PARAM(EaseInOut, ease::rateInOut(t, param_), 2.0f)
#undef BV_ENGINE_EASE_PARAM

}  // namespace engine
