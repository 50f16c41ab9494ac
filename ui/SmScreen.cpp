// The full-screen root of the interface.
#include "ui/SmScreen.h"

#include <algorithm>

#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/input/EventDispatcher.h"
#include "platform/engine/scene/LayerColor.h"
#include "platform/engine/input/Touch.h"
#include "ui/SmSprite.h"

using engine::RefPtr;
using engine::Size;
using engine::Vec2;

namespace {
// Runs the root node that receives touches and the Back key, keeps a stack of popups sorted by z
// over one shared dimming layer, and delays clicks. onStart switches on input and the per-frame
// step; onStop undoes this and ends its popup children. Both return early in popup mode, where the
// screen is itself shown as a popup. The stack holds its own reference to each popup, and
// checkCloud must run after a change to it. Several methods hold a reference to the screen, since
// handlers they call may replace it.
constexpr float kClickGap = 0.25f;
constexpr float kClickDelay = 0.02f;
constexpr int kListenerPriority = -1;
engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }
}  // namespace

// Null when the manager has no screen or its current one is not an SmScreen.
SmScreen* SmScreen::current() { return dynamic_cast<SmScreen*>(SuperManager::getInstance()->getScreen()); }

SmScreen::SmScreen() {
    popupMode = false;
    setPosition(0, 0);
    // A screen sits at the origin, so its own area starts at its corner.
    bound = engine::Rect(0, 0, contentSize_.width, contentSize_.height);
}

SmScreen::~SmScreen() {
    // The listeners' callbacks capture a bare this, so they must be gone before the object is.
    unregisterTouch();
    if (keyboardListener) {
        dispatcher()->removeEventListener(keyboardListener);
        keyboardListener->release();
        keyboardListener = nullptr;
    }
    // A screen that goes without onStop: what it stacked is hidden with it, and no popup
    // keeps pointing at it.
    for (SmPopup* p : popups) {
        // A popup that now belongs to another screen keeps its state; only this stack's reference
        // is dropped.
        if (p->screen == this) {
            p->screen = nullptr;
            p->showing = false;
            p->setEnable(false);
        }
        p->release();
    }
    popups.clear();
    if (cloud) cloud->release();
    if (background) background->release();
    // Never leave the manager pointing at a dead screen.
    auto* m = SuperManager::getInstance();
    if (m->getScreen() == static_cast<SmEventTarget*>(this)) m->setScreen(nullptr);
}

void SmScreen::onEnterTransitionDidFinish() {
    SmPopup::onEnterTransitionDidFinish();
    onStart();
}

void SmScreen::onStart() {
    pausedAt = entry::currentSecond();
    lastClickTime = 0;
    if (popupMode) return;
    setEnable(true);
    registerTouch();
    setKeyboardEnabled(true);
    schedule([this](float dt) { step(dt); }, "step");
}

void SmScreen::onStop() {
    // Dated 60 ahead of the clock, so requestClick sees a negative gap and refuses clicks during
    // and after the stop; onStart sets it back to 0.
    lastClickTime = entry::currentTime() + 60;
    if (popupMode) return;
    RefPtr<SmScreen> self(this);
    // Also drops delayed clicks and queued Back presses, which run as actions on this node.
    stopAllActions();
    setEnable(false);
    setKeyboardEnabled(false);
    hideAllPopup();
    // Every popup child ends its hide now, once, and leaves this screen, so none keeps a
    // second parent or misses its onHide.
    std::vector<RefPtr<SmPopup>> children;
    // Gathered with references first, because finishing a hide and removing a child change
    // children_.
    for (engine::Node* c : children_)
        if (auto* p = dynamic_cast<SmPopup*>(c)) children.emplace_back(p);
    for (auto& p : children) {
        if (p->isHidePending()) p->finishHide();
        if (p->getParent() == this) p->removeFromParent();
    }
    unregisterTouch();
    unschedule("step");
}

void SmScreen::onPause() {
    if (!popupMode) pausedAt = entry::currentSecond();
}

void SmScreen::onResume() {
    if (!canCloseNetwork()) return;
    long long now = entry::currentSecond();
    long long elapsed = now - pausedAt;
    pausedAt = now;
    auto* m = SuperManager::getInstance();
    size_t waiting = m->eventCount();
    bool close;
    // While connected, the connection is closed when more events wait than the limit, a negative
    // limit counting as 0, or when the pause outlasted timeout; a timeout of 0 turns the time test
    // off. Otherwise more than 2 waiting events are enough.
    if (isClientConnected())
        close = waiting > static_cast<size_t>(std::max(0, getLimitEvent())) || (timeout != 0 && elapsed > timeout);
    else
        close = waiting > 2;
    if (close) {
        m->delay(0);
        m->closeNetwork(true);
    }
}

void SmScreen::step(float dt) {
    // The manager's step may switch screens, and onStep still has to run on a live object.
    RefPtr<SmScreen> self(this);
    SuperManager::getInstance()->step(dt);
    onStep(dt);
}

// --- touch and keys ---

void SmScreen::registerTouch() {
    setEnable(true);
    if (touchListener) return;
    touchListener = engine::EventListenerTouchAllAtOnce::create();
    touchListener->retain();
    touchListener->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event*) { onTouchesBegan(t); };
    touchListener->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event*) { onTouchesMoved(t); };
    touchListener->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event*) { onTouchesEnded(t); };
    touchListener->onTouchesCancelled = [this](const std::vector<engine::Touch*>& t, engine::Event*) {
        onTouchesCancelled(t);
    };
    dispatcher()->addEventListenerWithFixedPriority(touchListener, kListenerPriority);
}

void SmScreen::unregisterTouch() {
    if (!touchListener) return;
    dispatcher()->removeEventListener(touchListener);
    touchListener->release();
    touchListener = nullptr;
}

// A touch is recorded whatever onTouchBegan returns. Moves, ends and cancels are passed on only
// for recorded ids, so a finger already down when listening starts is ignored.
void SmScreen::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    RefPtr<SmScreen> self(this);
    for (engine::Touch* t : touches) {
        onTouchBegan(t);
        activeTouches.insert(t->getId());
    }
}

void SmScreen::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    RefPtr<SmScreen> self(this);
    for (engine::Touch* t : touches)
        if (activeTouches.count(t->getId())) SmTouchGroupImpl::onTouchMoved(t);
}

void SmScreen::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
    RefPtr<SmScreen> self(this);
    for (engine::Touch* t : touches) {
        if (!activeTouches.erase(t->getId())) continue;
        onTouchEnded(t);
    }
}

void SmScreen::onTouchesCancelled(const std::vector<engine::Touch*>& touches) {
    RefPtr<SmScreen> self(this);
    for (engine::Touch* t : touches) {
        if (!activeTouches.erase(t->getId())) continue;
        // A cancelled touch must not count later as one that began outside.
        outside.erase(t->getId());
        SmTouchGroupImpl::onTouchCancelled(t);
    }
}

void SmScreen::setKeyboardEnabled(bool on) {
    if (on) {
        if (keyboardListener) return;
        keyboardListener = engine::EventListenerKeyboard::create();
        keyboardListener->retain();
        keyboardListener->onKeyPressed = [this](engine::KeyCode k, engine::Event*) { onKeyPressed(k); };
        keyboardListener->onKeyReleased = [this](engine::KeyCode k, engine::Event*) { onKeyReleased(k); };
        dispatcher()->addEventListenerWithFixedPriority(keyboardListener, kListenerPriority);
    } else if (keyboardListener) {
        dispatcher()->removeEventListener(keyboardListener);
        keyboardListener->release();
        keyboardListener = nullptr;
    }
}

void SmScreen::onKeyPressed(engine::KeyCode key) {
    if (!enable || key != engine::KeyCode::Back) return;
    // Put off to an action, so that a popup or screen is not torn down inside the key listener's
    // own callback.
    runAction(engine::CallFunc::create([this] { backPressed(false); }));
}

bool SmScreen::backPressed(bool flag) {
    if (popupMode) {
        hide();
        return true;
    }
    // The top popup gets the press first. With flag false it ends there; with flag true the
    // screen's own back runs as well.
    if (!popups.empty()) {
        RefPtr<SmPopup> top(popups.back());
        top->goBack();
        if (!flag) return true;
    }
    return back();
}

// --- popup stack ---

void SmScreen::addPopup(SmPopup* p) {
    if (!p) return;
    RefPtr<SmPopup> hold(p);
    // Popups sharing a non-zero id replace each other: the topmost other one with this id is
    // hidden before the new one goes in.
    if (p->getSingleTaskID() != 0)
        for (size_t i = popups.size(); i-- > 0;)
            if (popups[i] != p && popups[i]->getSingleTaskID() == p->getSingleTaskID()) {
                // hide may change the stack, so the popup is held by reference and the loop stops
                // after it.
                RefPtr<SmPopup> other(popups[i]);
                other->hide();
                break;
            }
    // A popup shown again loses its old entry and that entry's reference, so it is never stacked
    // twice.
    auto it = std::find(popups.begin(), popups.end(), p);
    if (it != popups.end()) {
        popups.erase(it);
        p->release();
    }
    int z = p->getFixedOrder();
    // Without a fixed order, z starts from 1024 or the highest such popup. As 2 is added on
    // insertion, the first lands at 1026 and the next at 1028, leaving 1025 and 1027 free for the
    // dimming layer just below each.
    if (z == 0) {
        z = 1024;
        for (SmPopup* q : popups)
            if (q->getFixedOrder() == 0) z = std::max(z, q->getLocalZOrder());
    }
    popups.push_back(p);
    p->retain();
    if (p->getParent() == this) {
        // Shown again during its hide delay: it only moves, keeping its callbacks.
        reorderChild(p, z + 2);
    } else {
        // Detached without cleanup, as this is a move between parents and not the end of the
        // popup.
        if (p->getParent()) p->removeFromParentAndCleanup(false);
        addChild(p, z + 2);
    }
    // Keeps the back of the stack the topmost popup. Equal z keeps the order of showing, while a
    // low fixed order puts even a new popup beneath the others.
    std::stable_sort(popups.begin(), popups.end(),
                     [](const SmPopup* a, const SmPopup* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
    checkCloud();
}

// Takes the popup out of the stack and disables it, but leaves it a child of the screen. The extra
// reference keeps it alive after the stack's own is released.
void SmScreen::removePopup(SmPopup* p) {
    if (!p) return;
    RefPtr<SmPopup> hold(p);
    auto it = std::find(popups.begin(), popups.end(), p);
    if (it != popups.end()) {
        popups.erase(it);
        p->release();
    }
    p->setEnable(false);
    checkCloud();
}

void SmScreen::hideAllPopup() {
    // Works on a copy, because hide may shrink popups; the topmost goes first.
    std::vector<RefPtr<SmPopup>> stack(popups.begin(), popups.end());
    for (size_t i = stack.size(); i-- > 0;) stack[i]->hide();
}

SmPopup* SmScreen::getPopupByTag(int tag) const {
    for (size_t i = popups.size(); i-- > 0;)
        if (popups[i]->getTag() == tag) return popups[i];
    return nullptr;
}

// The topmost popup with a non-zero cloud opacity decides the dimming, which sits directly beneath
// it.
void SmScreen::checkCloud() {
    SmPopup* decider = nullptr;
    for (size_t i = popups.size(); i-- > 0;)
        if (popups[i]->getCloudOpacity() != 0) {
            decider = popups[i];
            break;
        }
    if (decider) showCloud(decider->getLocalZOrder() - 1, decider->getCloudOpacity(), decider->getCloudColor());
    else hideCloud();
    // Also protects popups.size() - 1 below, which would wrap round on an empty stack.
    if (popups.empty()) return;
    popups.back()->setCanDraw(true);
    // Walking down, the first popup that hides what is below turns off drawing for the rest. In a
    // stack A, B, C where only B does so, C and B are drawn and A is not.
    bool hidden = popups.back()->getHideBelow();
    for (size_t i = popups.size() - 1; i-- > 0;) {
        popups[i]->setCanDraw(!hidden);
        if (popups[i]->getHideBelow()) hidden = true;
    }
}

void SmScreen::showCloud(int z, int opacity, int colour) {
    if (!cloud) {
        Size s = engine::Director::getInstance()->getVisibleSize();
        cloud = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), s.width, s.height);
        cloud->retain();
        cloud->setVisible(false);
        cloud->setAnchorPoint(Vec2(0, 0));
        cloud->setPosition(0, 0);
        addChild(cloud, z);
    }
    if (cloud->getParent() == this) reorderChild(cloud, z);
    cloud->stopAllActions();
    // Only a hidden layer starts from opacity 0. One already showing fades on from its present
    // opacity, so changing popups does not flash.
    if (!cloud->isVisible()) {
        cloud->setVisible(true);
        cloud->setOpacity(0);
    }
    cloud->setColor(engine::Color3B::fromRGB(colour));
    // Only the low eight bits are used, so opacity has to lie between 0 and 255.
    cloud->runAction(engine::FadeTo::create(0.25f, static_cast<uint8_t>(opacity & 0xff)));
}

void SmScreen::hideCloud() {
    if (!cloud) return;
    cloud->setVisible(false);
    cloud->stopAllActions();
}

// --- clicks and background ---

void SmScreen::requestClick(std::function<void()> callback, engine::Node* holder) {
    if (!callback) return;
    float now = entry::currentTime();
    // A refused click does not move lastClickTime: after one at 0, a click at 0.2 is dropped and
    // one at 0.3 is accepted.
    if (!(now - lastClickTime > kClickGap)) return;
    lastClickTime = now;
    RefPtr<engine::Node> keep(holder);
    runAction(engine::Sequence::create({engine::DelayTime::create(kClickDelay),
                                        engine::CallFunc::create([callback, keep] {
                                            // The holder is kept alive through the delay, but its
                                            // click is dropped if it has left the running scene.
                                            // Without a holder the callback runs unconditionally.
                                            if (keep && !keep->isRunning()) return;
                                            callback();
                                        })}));
}

void SmScreen::setBackground(const std::string& image) {
    if (image.empty()) return;
    if (!background) {
        background = SmSprite::create(image);
        background->retain();
        Size s = engine::Director::getInstance()->getVisibleSize();
        background->setPosition(s.width / 2, s.height / 2);
        addChild(background, -5);
        fitBackground();
    } else {
        // Later pictures keep the first one's scale: screens change between pictures of one size.
        background->setImage(image);
    }
}

void SmScreen::fitBackground() {
    // A picture of no size keeps the scale it has.
    Size s = engine::Director::getInstance()->getVisibleSize();
    Size p = background->getContentSize();
    if (p.width <= 0 || p.height <= 0) return;
    // The larger ratio covers the whole view and lets the rest overflow: an 800 by 600 picture in
    // a 1600 by 900 view is scaled by 2, not 1.5.
    background->setScale(std::max(s.width / p.width, s.height / p.height));
}
