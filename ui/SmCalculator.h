#pragma once
#include "ui/SmVelocity.h"

class SmScrollListener;

// A one-dimensional scroll model: dragging with a rubber band past the ends, flinging with the
// release speed, settling on a target. It knows no nodes: the owner shows the offset in
// updateContent(), which runs after every change. Main thread only; one step per frame.
class SmCalculator : public SmVelocity {
public:
    SmCalculator();
    ~SmCalculator() override = default;

    // One frame of fling or settling; nothing while at rest.
    virtual void refresh();
    virtual void onDown();
    // x: finger travel along the axis since the touch went down.
    virtual void onDrag(float x);
    virtual void onUp(bool cancelled);
    // Range [0, max(range, 0)]; `space`: how far past an end a fling may carry.
    virtual void setup(float range, float space);
    virtual void stopScroll(bool keepTarget);
    virtual SmScrollListener* getListener() { return listener; }
    virtual void setListener(SmScrollListener* l) { listener = l; }
    virtual void setCanOut(bool c) { canOut = c; }
    virtual float getTargetRatio() { return targetRatio; }
    virtual void setTargetRatio(float r) { targetRatio = r; }
    virtual float getRatio() { return ratio; }
    virtual void setRatio(float r) { ratio = r; }
    virtual void setDrag(bool d) { drag = d; }
    virtual void updateContent() = 0;

    float getCurrentOffset() const { return currentOffset; }
    float getTargetOffset() const { return targetOffset; }
    float getMinOffset() const { return minOffset; }
    float getMaxOffset() const { return maxOffset; }
    float getScrollVelocity() const { return velocity; }
    float getSpace() const { return space; }
    bool getCanOut() const { return canOut; }
    bool isDragging() const { return drag; }
    // 0 at the start, 1 at the end; 0 when there is nowhere to scroll.
    float getPercentOffset() const;
    // Moves to x (clamped into the range), gliding there when animated.
    void setOffset(float x, bool animated);
    bool canClip() const { return maxOffset - 2 > minOffset; }
    bool canDrag() const { return canClip() || canOut; }
    bool isStopped() const { return !moving; }

protected:
    void notifyChanged(bool stopped);

    float minOffset = 0, maxOffset = 0;
    float velocity = 0;
    float currentOffset = 0;
    float targetOffset = 1e9f;
    float space = 0;
    bool moving = false;
    float downOffset = 0;
    float stopThreshold;
    SmScrollListener* listener = nullptr;
    bool canOut = true;
    float ratio = 0.9f;
    float targetRatio = 0.1f;
    bool drag = false;
};
