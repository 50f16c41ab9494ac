#pragma once
#include "platform/engine/scene/Node.h"
#include "ui/SmTouch.h"

// The touchable part of every battle unit: a scene node that takes part in the battlefield's
// touch dispatch. A tap that stays on the unit reports it to the battlefield. Main thread.
class GameImpl : public engine::Node, public SmTouch {
public:
    bool contain(engine::Touch* touch) override = 0;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override {}
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
};
