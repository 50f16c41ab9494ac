#pragma once

namespace engine {
class Node;
class Touch;
}

// What a widget needs to take part in touch dispatch by its touch group.
class SmTouch {
public:
    virtual ~SmTouch() = default;

    virtual void setEnable(bool e) { enable = e; }
    bool isEnable() const { return enable; }
    virtual int getCode() { return code; }
    virtual void setCode(int c) { code = c; }
    // True to capture the touch: its moves, end and cancel then come here only.
    virtual bool onTouchBegan(engine::Touch* touch) = 0;
    virtual void onTouchMoved(engine::Touch* touch) = 0;
    virtual void onTouchEnded(engine::Touch* touch) = 0;
    // A null touch means: cancel every touch you hold.
    virtual void onTouchCancelled(engine::Touch* touch) = 0;
    virtual bool contain(engine::Touch* touch) { return false; }
    virtual void setSwallowTouch(bool s) { swallowTouch = s; }
    virtual bool isSwallowTouch() { return swallowTouch; }

    // A child that does not accept a touch but contains it still captures it.
    bool swallowTouch = false;
    // A disabled child is never offered a touch (it can still swallow).
    bool enable = true;
    // Free for the owner; the toolkit never reads it.
    int code = 0;
};

// Whether the node's box in its parent, widened by the margins, holds the touch (converted to
// the parent's space). A node without parent holds nothing.
bool containsWidened(const engine::Node* node, const engine::Touch* touch, float left, float top, float right,
                     float bottom);
