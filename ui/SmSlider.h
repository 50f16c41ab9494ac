#pragma once
#include <functional>
#include <string>

#include "ui/SmTouchGroup.h"

class SmScale9Sprite;
class SmSprite;

// A horizontal slider: a bar cut to the value over a track, and a cursor to drag. A touch on
// the track moves the cursor under the finger; a touch on the cursor drags it from where it is.
// A cancelled drag still commits its value.
class SmSlider : public SmTouchGroup {
public:
    static SmSlider* create(const std::string& cursor, const std::string& bar, const std::string& track, float margin);

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    virtual SmSprite* getCursor() { return cursor; }
    virtual void setOnlyReleaseEvent(bool only) { onlyReleaseEvent = only; }
    virtual const std::function<void(float)>& getOnChanged() { return onChanged; }
    virtual void setOnChanged(std::function<void(float)> cb) { onChanged = std::move(cb); }
    virtual const std::function<void()>& getOnBegin() { return onBegin; }
    virtual void setOnBegin(std::function<void()> cb) { onBegin = std::move(cb); }
    virtual const std::function<void()>& getOnEnd() { return onEnd; }
    virtual void setOnEnd(std::function<void()> cb) { onEnd = std::move(cb); }

    // Clamped into [0, 1].
    void setValue(float v);
    float getValue() const { return value; }
    SmSprite* getBar() const { return bar; }

    SmSprite* bar = nullptr;
    SmSprite* cursor = nullptr;
    SmScale9Sprite* track = nullptr;
    float minX = 0, maxX = 0, value = 0;
    bool onlyReleaseEvent = false;
    std::function<void(float)> onChanged;
    std::function<void()> onBegin, onEnd;
    engine::Vec2 touchStart, cursorStart;

private:
    void setFromPoint(float x, bool notify);
    void finish(engine::Touch* touch);
    engine::Rect barRect;
    bool childHolds = false;
    bool dragging = false;
};
