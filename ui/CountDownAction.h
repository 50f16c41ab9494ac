#pragma once
#include <functional>

#include "platform/engine/actions/Action.h"

// An interval action that counts whole seconds down: at each step it reports
// ceil((1 - t) x duration) whenever that number changes, so a timer label is set once a second
// and the last report is 0. Timers of the meta-game screens run on it. Main thread.
class CountDownAction : public engine::ActionInterval {
public:
    using Callback = std::function<void(int seconds)>;
    static CountDownAction* create(float duration, Callback onSecond);

    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

private:
    Callback onSecond;
    int last = -1;
};
