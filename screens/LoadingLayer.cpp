// The waiting overlay every screen puts over itself while it waits for the server.
#include "screens/LoadingLayer.h"

#include "battle/units/UnitCatalogue.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/base/Rand48.h"
#include "platform/engine/base/Scheduler.h"
#include "screens/Loading.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmScreen.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
constexpr int kDimImage = 468, kBackgroundImage = 143, kLogoImage = 101;
constexpr float kFade = 0.25f;
constexpr uint8_t kDimOpacity = 150;
// Each timer has its own key because all three are scheduled on the same target and may be pending
// together.
constexpr const char* kTimeoutKey = "loading-timeout";
constexpr const char* kHideKey = "loading-hide";
constexpr const char* kRemoveKey = "loading-remove";
engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }
}  // namespace

LoadingLayer* LoadingLayer::instance_ = nullptr;

// The layer is not autoreleased: the reference from new belongs to the singleton and is given back
// in destroyInstance().
LoadingLayer* LoadingLayer::getInstance() {
    if (!instance_) {
        instance_ = new LoadingLayer();  // the instance's own reference
        instance_->build();
    }
    return instance_;
}

void LoadingLayer::destroyInstance() {
    if (!instance_) return;
    LoadingLayer* l = instance_;
    // Cleared before the teardown, so a getInstance() call from here on builds a new layer and
    // does not return the dying one.
    instance_ = nullptr;
    // The timers capture a plain pointer to the layer, so none may outlive it. The destructor does
    // the same.
    l->unscheduleAll();
    l->removeFromParent();
    l->release();
}

LoadingLayer::LoadingLayer() = default;

LoadingLayer::~LoadingLayer() { unscheduleAll(); }

void LoadingLayer::unscheduleAll() { scheduler()->unscheduleAllForTarget(this); }

void LoadingLayer::build() {
    SuperManager* m = SuperManager::getInstance();
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    setContentSize(size);
    setCascadeOpacityEnabled(true);  // the picture, the hint and the spinner fade in with the layer
    dim = SmScale9Sprite::create(m->getImage(kDimImage), size);
    dim->setAnchorPoint(Vec2(0, 0));
    dim->setColor(engine::Color3B(0, 0, 0));
    dim->setOpacity(0);
    addChild(dim, 0);
    background = SmSprite::create(m->getImage(kBackgroundImage));
    background->setAnchorPoint(Vec2(0.5f, 0.5f));
    background->setPosition(size.width / 2, size.height / 2);
    const engine::Size picture = background->getContentSize();
    // The larger ratio makes the picture cover the whole screen, cropping what sticks out: a 500
    // by 500 picture on a 1000 by 500 screen has ratios 2 and 1, and is scaled by 2. A picture
    // without size is left unscaled.
    if (picture.width > 0 && picture.height > 0)
        background->setScale(std::max(size.width / picture.width, size.height / picture.height));
    addChild(background, 1);
    logo = SmSprite::create(m->getImage(kLogoImage));
    logo->setAnchorPoint(Vec2(0.5f, 0.5f));
    logo->setPosition(size.width / 2, size.height * 0.75f);
    background->setVisible(false);
    logo->setVisible(false);
    addChild(logo, 2);
    hintLabel = SmLabel::createSTF("", "", entry::scalef(40));
    hintLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    hintLabel->setMaxLineWidth(entry::scalef(1040));
    hintLabel->setAlignment(engine::TextHAlignment::Center);
    hintLabel->setPosition(size.width / 2, entry::scalef(150));
    hintLabel->setVisible(false);
    addChild(hintLabel, 3);
    spinner = Loading::create();
    addChild(spinner, 4);
}

void LoadingLayer::show(float hideAfter, bool withHint, bool force) {
    // An ordinary request cannot replace a forced wait; it is dropped whole, including its hint
    // and its hideAfter.
    if (showing && forced && !force) return;
    forced = force;
    stopAllActions();
    // Restarts the time-out from zero and cancels a removal left by a recent hide(), which would
    // otherwise take the layer off the screen again.
    unscheduleAll();
    background->setVisible(withHint);
    logo->setVisible(true);  // the mark shows with or without the hint's picture
    SmScreen* screen = SmScreen::current();
    // Moves the layer to the screen now on top. With no current screen it stays where it is, and
    // the rest of the set-up still runs.
    if (screen && getParent() != screen) {
        // Removing the layer drops the old parent's reference; this one bridges the gap until the
        // new screen takes its own.
        engine::RefPtr<LoadingLayer> hold(this);
        removeFromParent();
        screen->addChild(this, kDepth);
    }
    // Fades in from nothing; shown again while showing, it stays as it is.
    if (showing) {
        // The actions were stopped above, perhaps halfway through the fade-in, so the opacity is
        // completed here and cannot stick at a partial value.
        setOpacity(255);
    } else {
        setOpacity(0);
        runAction(engine::FadeTo::create(kFade, 255));
    }
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    const std::string hint = withHint ? pickLostHint() : std::string();
    hintLabel->setString(hint);
    // A hint was perhaps asked for but none is configured; the empty label then stays hidden.
    hintLabel->setVisible(!hint.empty());
    dim->stopAllActions();
    // The dim has its own fade from its current opacity to 150 of 255, so a repeated show does not
    // flash.
    dim->runAction(engine::FadeTo::create(kFade, kDimOpacity));
    // With a hint the spinner sits above the text, at 275 against the label's 150 design units;
    // otherwise it takes the centre.
    spinner->setPosition(size.width / 2, withHint ? entry::scalef(275) : size.height / 2);
    spinner->show();
    // Scheduler timers, not node actions: they fire whatever the layer's parent is doing.
    scheduler()->scheduleOnce(this, kTimeoutKey, timeout, [this](float) {
        if (!showing) return;
        // The callback is copied first, so it stays intact if it replaces onTimeout or destroys
        // the layer while running. The time-out does not hide the layer itself; that is left to
        // the callback.
        Callback cb = onTimeout;
        if (cb) cb();
    });
    // Uses an unforced hide, so a forced show outlasts its own hideAfter: show(3, false, true) is
    // still up after 3 seconds. 0 sets no timer.
    if (hideAfter != 0) scheduler()->scheduleOnce(this, kHideKey, hideAfter, [this](float) { hide(false); });
    showing = true;
}

// Ends the wait in two stages: the state is reset at once, while the node stays attached until its
// fade is over.
void LoadingLayer::hide(bool force, bool now) {
    if (forced && !force) return;
    stopAllActions();
    unscheduleAll();  // the time-out goes with the wait
    showing = false;
    forced = false;
    spinner->hide();
    dim->stopAllActions();
    // Without a parent there is nothing to fade, so the dim is simply reset for the next show.
    if (now || !getParent()) {
        dim->setOpacity(0);
        if (getParent()) {
            engine::RefPtr<LoadingLayer> hold(this);
            removeFromParent();
        }
        return;
    }
    // The dim borrows the spinner's fade time, so both finish together, just when the removal
    // timer is due.
    const float fade = spinner->getFadeTime();
    dim->runAction(engine::FadeTo::create(fade, 0));
    scheduler()->scheduleOnce(this, kRemoveKey, fade, [this](float) {
        // The layer may have been shown again or detached since the timer was set; in both cases
        // there is nothing to remove.
        if (showing || !getParent()) return;
        engine::RefPtr<LoadingLayer> hold(this);
        removeFromParent();
    });
}

bool LoadingLayer::onTouchBegan(engine::Touch*) { return true; }

// A missing configuration, a missing or wrongly typed list and an empty list all give "", which
// show() takes as no hint.
std::string LoadingLayer::pickLostHint() {
    Obj* hints = UnitCatalogue::getConfig() ? UnitCatalogue::getConfig()->at("lostHint") : nullptr;
    if (!hints || !hints->is(Obj::Array) || hints->size() == 0) return "";
    // A cosmetic pick: the battle's own generator is not involved.
    return hints->getString(engine::Rand48::global().nextInt(0, hints->size() - 1));
}
