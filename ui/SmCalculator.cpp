// A one-dimensional scroll model.
#include "ui/SmCalculator.h"

#include <algorithm>
#include <cmath>

#include "core/EntryScale.h"
#include "ui/SmScrollListener.h"

namespace {
// Tracks a current offset, a target and a velocity along one axis. A touch passes through
// onDown(), onDrag() and onUp(), which leaves either a fling velocity or an end to return to;
// refresh() then advances one step per call while `moving` is set. Each step updates the content
// before telling the listener.
constexpr float kUnset = 1e9f;
constexpr float kRubberBand = 1.0f / 3;
constexpr float kOutsideSettle = 0.3f;
}  // namespace

SmCalculator::SmCalculator() : stopThreshold(entry::scalef(1)) {}

void SmCalculator::notifyChanged(bool stopped) {
    if (listener) listener->onScrollChanged(stopped);
}

void SmCalculator::setup(float range, float s) {
    minOffset = 0;
    maxOffset = std::max(range, 0.0f);
    space = s;
    // Only the first setup finds this marker, which must equal the header's initial targetOffset.
    // Later ones keep the position, clamped: offset 300 with a new range of 200 becomes 200.
    if (targetOffset == kUnset) {
        targetOffset = 0;
        stopScroll(true);
    } else {
        stopScroll(false);
    }
    if (listener) listener->onSizeChanged();
}

void SmCalculator::stopScroll(bool keepTarget) {
    if (keepTarget) {
        currentOffset = targetOffset;
    } else {
        // The upper bound wins when the range is inverted.
        currentOffset = std::min(std::max(currentOffset, minOffset), maxOffset);
        targetOffset = currentOffset;
    }
    updateContent();
    notifyChanged(true);
    velocity = 0;
    moving = false;
}

void SmCalculator::onDown() {
    downOffset = currentOffset;
    moving = false;
    reset();
    drag = true;
    if (listener) listener->onPress();
}

void SmCalculator::onDrag(float x) {
    if (!drag) return;
    if (listener) {
        listener->onDrag();
        listener->onScrollChanged(false);
    }
    update(x);
    float p = downOffset + x;
    if (p < minOffset || p > maxOffset) {
        float bound = p < minOffset ? minOffset : maxOffset;
        // A third of the excess shows: with the end at 100, a drag to 160 gives 120.
        currentOffset = canOut ? bound + (p - bound) * kRubberBand : bound;
    } else {
        currentOffset = p;
    }
    targetOffset = currentOffset;
    updateContent();
    if (listener) {
        listener->onDrag();
        listener->onScrollChanged(false);
    }
}

void SmCalculator::onUp(bool cancelled) {
    if (!drag) return;
    if (listener) listener->onRelease(cancelled);
    velocity = 0;
    // Released past an end there is no fling, only the way back.
    if (currentOffset > maxOffset) {
        targetOffset = maxOffset;
    } else if (currentOffset < minOffset) {
        targetOffset = minOffset;
    } else {
        velocity = getVelocity();
        targetOffset = currentOffset;
    }
    // Set even without velocity, so that refresh() reports the stop.
    moving = true;
}

void SmCalculator::refresh() {
    if (!moving) return;
    bool out = currentOffset < minOffset || currentOffset > maxOffset;
    if (velocity != 0) {
        velocity *= ratio;
        if (out) {
            float beyond = currentOffset < minOffset ? minOffset - currentOffset : currentOffset - maxOffset;
            // Braking grows with the overshoot: 25 past the end with a space of 100 keeps 0.75 of
            // the speed.
            if (beyond > space) velocity = 0;
            else velocity *= space > 0 ? 1 - beyond / space : 0;
        }
        currentOffset += velocity;
        if (std::fabs(velocity) < stopThreshold) velocity = 0;
        // Settle on the end this step ran past, so a fling that dies just beyond an end still
        // comes back to it.
        if (currentOffset < minOffset) targetOffset = minOffset;
        else if (currentOffset > maxOffset) targetOffset = maxOffset;
        else targetOffset = currentOffset;
        if (!canOut && targetOffset != currentOffset) {
            currentOffset = targetOffset;
            velocity = 0;
        }
    } else {
        float diff = targetOffset - currentOffset;
        if (std::fabs(diff) < stopThreshold) {
            currentOffset = targetOffset;
            moving = false;
        } else {
            // Covers a share of the remaining distance, so steps shrink; the threshold above ends
            // the approach.
            currentOffset += diff * (out ? kOutsideSettle : targetRatio);
        }
    }
    updateContent();
    notifyChanged(!moving);
}

void SmCalculator::setOffset(float x, bool animated) {
    // The rest of a touch in progress is ignored, as onDrag() and onUp() need this flag.
    drag = false;
    velocity = 0;
    // The lower bound wins when the range is inverted.
    targetOffset = std::max(std::min(x, maxOffset), minOffset);
    if (animated) moving = true;
    else stopScroll(true);
}

float SmCalculator::getPercentOffset() const {
    // Avoids dividing by zero. The result is not clamped: 220 in a range of 200 gives 1.1.
    if (maxOffset == minOffset) return 0;
    return (currentOffset - minOffset) / (maxOffset - minOffset);
}
