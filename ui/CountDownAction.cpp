// Whole seconds counted down over an interval action's progress.
#include "ui/CountDownAction.h"

#include <cmath>

CountDownAction* CountDownAction::create(float duration, Callback onSecond) {
    auto* a = new CountDownAction();
    a->autorelease();
    a->initWithDuration(duration);
    a->onSecond = std::move(onSecond);
    return a;
}

void CountDownAction::startWithTarget(engine::Node* target) {
    engine::ActionInterval::startWithTarget(target);
    // Forgetting the last number makes a rerun report its first second even if the previous run
    // stopped on it.
    last = -1;
}

void CountDownAction::update(float t) {
    // The small subtraction stops rounding noise from lifting a whole number to the next. With
    // duration 10, t = 0.25 leaves 7.5 and reports 8.
    const int n = int(std::ceil((1.0 - double(t)) * double(getDuration()) - 1e-6));
    if (n == last) return;
    last = n;
    if (onSecond) onSecond(n < 0 ? 0 : n);
}
