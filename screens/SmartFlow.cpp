// A container that watches taps without taking them.
#include "screens/SmartFlow.h"

SmartFlow* SmartFlow::create() {
    auto* flow = new SmartFlow();
    flow->autorelease();
    return flow;
}

SmartFlow::SmartFlow() : onDone([this] { setVisible(false); }) {}

bool SmartFlow::onTouchBegan(engine::Touch* touch) {
    if (SmTouchGroupImpl::onTouchBegan(touch)) return true;
    // Keeps this container alive while the callback runs, since it may remove it. The callback is
    // copied, so it may also replace onDone.
    engine::RefPtr<engine::Node> keep(this);
    if (Callback done = onDone) done();
    return false;
}
