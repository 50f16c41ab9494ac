/*
 * Counts the touch callbacks that reach a plain box of a given size. A touch that begins outside
 * the box is refused before it is counted; moves, ends and cancels are counted wherever they
 * happen.
 */
#pragma once
#include <string>

#include "platform/engine/input/Touch.h"
#include "platform/engine/scene/Node.h"
#include "ui/SmTouch.h"

// A touchable box that counts what reaches it; it takes touches inside its bounding box.
class TouchProbe : public engine::Node, public SmTouch {
public:
    static TouchProbe* create(const engine::Size& size) {
        auto* p = new TouchProbe();
        p->autorelease();
        p->setContentSize(size);
        return p;
    }
    bool onTouchBegan(engine::Touch* t) override {
        if (!contain(t)) return false;
        ++began;
        return true;
    }
    void onTouchMoved(engine::Touch*) override { ++moved; }
    void onTouchEnded(engine::Touch*) override { ++ended; }
    void onTouchCancelled(engine::Touch*) override { ++cancelled; }
    // All four margins are zero, so the tested area is not widened.
    bool contain(engine::Touch* t) override { return containsWidened(this, t, 0, 0, 0, 0); }
    int began = 0, moved = 0, ended = 0, cancelled = 0;
};
