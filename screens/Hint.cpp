// The short notice toast of the root screen.
#include "screens/Hint.h"

#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"

namespace {
constexpr int kBackgroundImage = 107;
constexpr float kWrapWidth = 700;
constexpr float kFadeIn = 0.2f;
}  // namespace

Hint* Hint::create() {
    auto* h = new Hint();
    h->initHint();
    h->autorelease();
    return h;
}

bool Hint::initHint() {
    // Lets the opacity set on this node in show() reach the frame and the text, so one fade covers
    // both.
    setCascadeOpacityEnabled(true);
    background = SmScale9Sprite::create(SuperManager::getInstance()->getImage(kBackgroundImage), engine::Size(200, 100));
    background->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addChild(background);
    label = SmLabel::createSTF("", "", entry::scalef(40));
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setTextColor(engine::Color4B(0xFF, 0xEA, 0xBB, 255));
    addChild(label, 1);
    setVisible(false);
    return true;
}

const std::string& Hint::getText() const { return label->getString(); }

void Hint::show(const std::string& text, float seconds, int colour) {
    // Cancels the sequence of an earlier toast, whose pending Hide would otherwise cut the new
    // text short.
    stopAllActions();
    // A width of 0 lifts the wrap limit left by the previous text, so the width measured below is
    // that of the unwrapped line. Only a text wider than the limit is then wrapped and set again.
    label->setMaxLineWidth(0);
    label->setString(text);
    const float wrap = entry::scalef(kWrapWidth);
    if (label->getContentSize().width > wrap) {
        label->setMaxLineWidth(wrap);
        label->setString(text);
    }
    label->setTextColor(engine::Color4B(engine::Color3B::fromRGB(colour), 255));
    engine::Size s = label->getContentSize();
    // Measured after wrapping, so the frame fits the final text: at scale 1 a text of 400 by 50
    // gets a frame of 550 by 110.
    background->setContentSize(engine::Size(s.width + entry::scalef(150), s.height + entry::scalef(60)));
    setVisible(true);
    setOpacity(0);
    // The fade comes on top of the requested time: for 2 seconds the toast hides after 2.2.
    runAction(engine::Sequence::create({engine::FadeIn::create(kFadeIn), engine::DelayTime::create(seconds),
                                        engine::Hide::create()}));
}
