#pragma once
#include <functional>

#include "ui/SmTouchGroup.h"

// A container that watches taps without taking them: a touch none of its children takes runs
// `onDone` (by default it hides itself) and goes on to whatever lies below.
class SmartFlow : public SmTouchGroup {
public:
    using Callback = std::function<void()>;
    static SmartFlow* create();
    SmartFlow();

    virtual const Callback& getOnDone() const { return onDone; }
    virtual void setOnDone(Callback cb) { onDone = std::move(cb); }
    bool onTouchBegan(engine::Touch* touch) override;
    bool contain(engine::Touch*) override { return true; }

private:
    Callback onDone;
};
