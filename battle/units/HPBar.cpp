// A unit's health bar.
#include "battle/units/HPBar.h"

#include <cmath>

#include "core/SuperManager.h"
#include "ui/SmProgress.h"

// Keeps a unit's health as a float beside an int maximum and mirrors it in a progress child.
// setValue() and change() store the number, then onUpdate() pushes the ratio and decides
// visibility. setMaxValue() redraws nothing, so the maximum has to be set before the value.
HPBar* HPBar::create(const std::string& image) {
    auto* b = new HPBar();
    b->autorelease();
    b->init(image);
    return b;
}

HPBar::HPBar() {
    // A bar, not a button: it never takes a touch.
    enable = false;
    swallowTouch = false;
}

void HPBar::init(const std::string& image) {
    const char* back = SuperManager::getInstance()->getImage(kBackgroundImage);
    bar = SmProgress::createBar(image, back ? back : "");
    addChild(bar);
    setContentSize(bar->getContentSize());
    bar->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    bar->setPosition(engine::Vec2(getContentSize().width / 2, getContentSize().height / 2));
    setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
}

int HPBar::getPercent() const { return maxValue > 0 ? static_cast<int>(value * 100 / maxValue) : 0; }

float HPBar::getRatio() const { return maxValue > 0 ? value / maxValue : 0.f; }

void HPBar::setValue(int v) {
    value = static_cast<float>(v);
    onUpdate();
}

void HPBar::change(float d) {
    float v = value + d;
    // A NaN would pass both comparisons below unchanged, so a non-finite sum keeps the old health.
    if (!std::isfinite(v)) v = value;
    if (v > maxValue) v = maxValue > 0 ? static_cast<float>(maxValue) : 0.f;
    if (v <= 0) v = 0;
    value = v;
    onUpdate();
}

void HPBar::onUpdate() {
    if (bar) bar->setPercent(getRatio(), value != maxValue);
    // With a maximum of 100, a bar at 100 or 0 is hidden and one at 40 shows.
    if (autoHide) setVisible(value > 0 && value < maxValue);
}
