// A horizontal slider.
#include "ui/SmSlider.h"

#include <algorithm>

#include "platform/engine/input/Touch.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmSprite.h"

using engine::Vec2;

// Maps a horizontal position between two margins to a value from 0 to 1, and shows it by cropping
// the bar's texture and moving the cursor over the track. Touches that no child takes go through
// setFromPoint, which sets the value and may call onChanged. With onlyReleaseEvent set, onChanged
// waits for finish, which ends both released and cancelled drags.
SmSlider* SmSlider::create(const std::string& cursorPicture, const std::string& barPicture,
                           const std::string& trackPicture, float margin) {
    auto* s = new SmSlider();
    s->autorelease();
    s->bar = SmSprite::create(barPicture);
    engine::Size size = s->bar->getContentSize();
    s->setContentSize(size);
    s->barRect = s->bar->getTextureRect();
    s->track = SmScale9Sprite::create(trackPicture, size);
    s->track->setAnchorPoint(Vec2(0, 0));
    s->track->setPosition(0, 0);
    s->addChild(s->track);
    s->bar->setAnchorPoint(Vec2(0, 0.5f));
    s->bar->setPosition(0, size.height / 2);
    s->addChild(s->bar);
    s->cursor = SmSprite::create(cursorPicture);
    s->cursor->setPosition(0, size.height / 2);
    s->addChild(s->cursor);
    s->minX = margin;
    s->maxX = size.width - margin;
    s->setValue(0);
    s->onlyReleaseEvent = false;
    return s;
}

void SmSlider::setValue(float v) {
    // Written as a negation so that NaN also becomes 0.
    if (!(v > 0)) v = 0;
    if (v > 1) v = 1;
    value = v;
    if (!bar->isEmpty() || barRect.size.width > 0)
        bar->setTextureRect(engine::Rect(barRect.origin, engine::Size(barRect.size.width * value, barRect.size.height)));
    // With a width of 200 and a margin of 10, a value of 0.5 puts the cursor at 100.
    cursor->setPositionX(minX + (maxX - minX) * value);
}

void SmSlider::setFromPoint(float x, bool notify) {
    float travel = maxX - minX;
    // A track no longer than its margins has nowhere to slide.
    setValue(travel > 0 ? (x - minX) / travel : 0);
    if (notify && onChanged) onChanged(value);
}

bool SmSlider::onTouchBegan(engine::Touch* touch) {
    if (!touch) return false;
    if (SmTouchGroupImpl::onTouchBegan(touch)) {
        childHolds = true;
        return true;
    }
    childHolds = false;
    Vec2 p = convertToNodeSpace(touch->getLocation());
    if (cursor->getBoundingBox().containsPoint(p)) {
        cursor->setColor(engine::Color3B(213, 232, 213));
    } else if (p.x >= 0 && p.x <= contentSize_.width && p.y >= 0 && p.y <= contentSize_.height) {
        setFromPoint(p.x, !onlyReleaseEvent);
    } else {
        return false;
    }
    touchStart = p;
    // Read after a tap on the track has moved the cursor. Later moves add the finger's travel to
    // it, so grabbing the cursor off-centre causes no jump: cursor at 100, grabbed at 104, finger
    // now at 124 gives 120.
    cursorStart = cursor->getPosition();
    dragging = true;
    if (onBegin) onBegin();
    return true;
}

void SmSlider::onTouchMoved(engine::Touch* touch) {
    if (!touch) return;
    if (!childHolds && dragging) {
        Vec2 p = cursorStart + (convertToNodeSpace(touch->getLocation()) - touchStart);
        setFromPoint(p.x, !onlyReleaseEvent);
    }
    SmTouchGroupImpl::onTouchMoved(touch);
}

void SmSlider::finish(engine::Touch* touch) {
    // Makes onEnd run at most once for each drag begun, and not at all when a child holds the
    // touch.
    if (childHolds || !dragging) return;
    dragging = false;
    cursor->setColor(engine::Color3B::WHITE);
    if (touch) {
        Vec2 p = cursorStart + (convertToNodeSpace(touch->getLocation()) - touchStart);
        setFromPoint(p.x, true);
    } else if (onChanged) {
        // With no touch to read a position from, the last value is reported unchanged.
        onChanged(value);
    }
    if (onEnd) onEnd();
}

void SmSlider::onTouchEnded(engine::Touch* touch) {
    // Keeps the slider alive in case onChanged or onEnd releases it.
    engine::RefPtr<SmSlider> self(this);
    finish(touch);
    SmTouchGroupImpl::onTouchEnded(touch);
}

void SmSlider::onTouchCancelled(engine::Touch* touch) {
    engine::RefPtr<SmSlider> self(this);
    finish(touch);
    SmTouchGroupImpl::onTouchCancelled(touch);
}
