// A modal touch group shown over the current screen, with show and hide transitions.
#include "ui/SmPopup.h"

#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/actions/Easing.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "platform/engine/input/Touch.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmScreen.h"
#include "ui/SmSprite.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {
// Runs a popup from show to removal, decides which touches dismiss it, and adds snow decorations.
// show registers it with the current screen, then runs the pre-show hooks, the transition and, as
// an action, the on-show hooks. hide takes it off the screen's stack at once but leaves the node
// in place for hideDelay, after which finishHide runs the on-hide hooks and detaches it. The
// showing and hidePending flags keep these steps from running twice or undoing a newer show.
Size screenSize() { return engine::Director::getInstance()->getVisibleSize(); }
// Lets finishHide stop the delayed sequence alone, without ending other actions.
constexpr int kHideTag = 0x41de;
}  // namespace

SmPopup* SmPopup::create() {
    auto* p = new SmPopup();
    p->autorelease();
    Size s = screenSize();
    p->setPosition(s.width / 2, s.height / 2);
    return p;
}

SmPopup::SmPopup() {
    setAnchorPoint(Vec2(0, 0));
    Size s = screenSize();
    setContentSize(s);
    // Derived popups are made with new, not create(): they too have their origin at the
    // screen centre, where their children are laid out (a screen moves back to the corner).
    setPosition(s.width / 2, s.height / 2);
    // The whole screen around the local origin (the screen centre) counts as inside.
    bound = Rect(-s.width / 2, -s.height / 2, s.width, s.height);
    enable = false;
    // The default hide can leave the scale at 0.8 and this one starts by setting 0.7, so a
    // replacement paired with that hide must set the scale itself.
    showTransition = [](SmPopup* p) {
        p->setScale(0.7f);
        p->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(0.25f, 1.0f)));
    };
    hideTransition = [](SmPopup* p) { p->runAction(engine::EaseSineIn::create(engine::ScaleTo::create(0.1f, 0.8f))); };
}

// The touch is converted to local coordinates, so the tested area moves and scales with the popup.
bool SmPopup::contain(engine::Touch* touch) {
    return touch && bound.containsPoint(convertToNodeSpace(touch->getLocation()));
}

void SmPopup::setTransitionEffect(Transition s, Transition h) {
    showTransition = std::move(s);
    hideTransition = std::move(h);
}

void SmPopup::show() {
    if (showing) return;
    SmScreen* current = SmScreen::current();
    if (!current) return;  // nothing to show it on yet
    // Keeps the popup alive to the end of the call, even if a hook drops the last other reference.
    engine::RefPtr<SmPopup> self(this);
    if (screen && screen != current) onScreenChanged();
    screen = current;
    // Cancels a removal still waiting from hide; otherwise a popup shown again within hideDelay
    // would be detached by the old sequence.
    stopAllActions();
    hidePending = false;
    showing = true;
    setEnable(true);
    current->addPopup(this);
    if (preShowCallback) preShowCallback();
    preShow();
    if (showTransition) showTransition(this);
    // Runs when actions are next stepped, not when the transition ends. A hide before that step
    // cancels it through stopAllActions.
    runAction(engine::CallFunc::create([this] {
        if (onShowCallback) {
            // The copy keeps the running function alive if it replaces onShowCallback.
            auto cb = onShowCallback;
            cb();
        }
        onShow();
    }));
    // The next frame counts as no time, so a slow build of the popup does not eat into the
    // transition.
    engine::Director::getInstance()->setNextDeltaTimeZero(true);
}

void SmPopup::hide() {
    if (!showing) return;
    engine::RefPtr<SmPopup> self(this);
    stopAllActions();
    // Cleared before the hooks, so a hide called from one of them returns at once.
    showing = false;
    if (preHideCallback) preHideCallback();
    preHide();
    if (hideTransition) hideTransition(this);
    // Out of the stack in every case, so the stack never keeps a hidden popup.
    if (screen) screen->removePopup(this);
    else setEnable(false);
    if (dynamic_cast<SmScreen*>(getParent())) {
        hidePending = true;
        // A hideDelay shorter than the hide transition cuts it off, as finishHide detaches the
        // node.
        auto* seq = engine::Sequence::create({engine::DelayTime::create(hideDelay),
                                              engine::CallFunc::create([this] { finishHide(); })});
        seq->setTag(kHideTag);
        runAction(seq);
    }
}

void SmPopup::finishHide() {
    if (!hidePending) return;
    hidePending = false;
    engine::RefPtr<SmPopup> self(this);
    stopActionByTag(kHideTag);
    if (onHideCallback) {
        auto cb = onHideCallback;
        cb();
    }
    onHide();
    // An on-hide hook may have called show again; the popup then stays where it is.
    if (!showing) removeFromParent();
}

// The argument tells requestBack the cause: false here, true for a tap outside.
void SmPopup::goBack() {
    if (canBack && requestBack(false)) hide();
}

bool SmPopup::onTouchBegan(engine::Touch* touch) {
    if (!touch) return false;
    // Touch ids are reused, so a mark left by an earlier touch must not count for this one.
    outside.erase(touch->getId());
    if (SmTouchGroupImpl::onTouchBegan(touch)) return true;
    if (!contain(touch)) outside.insert(touch->getId());
    return true;  // modal: nothing below sees it
}

void SmPopup::onTouchEnded(engine::Touch* touch) {
    if (!touch) return;
    auto it = outside.find(touch->getId());
    if (it == outside.end()) {
        SmTouchGroupImpl::onTouchEnded(touch);
        return;
    }
    outside.erase(it);
    // Dismissing takes a press and a release both outside; a drag that ends inside does nothing.
    if (!contain(touch) && canDismiss && requestBack(true)) hide();
}

void SmPopup::visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) {
    if (!visible_ || !canDraw) return;
    SmTouchGroup::visit(renderer, parent, flags);
}

void SmPopup::setBackground(engine::Node* node) {
    if (!node) return;
    addChild(node, -1);
    // From here on, touches beyond this box count as outside. The box is read once, so the node
    // needs its size and position before the call.
    bound = node->getBoundingBox();
    setContentSize(bound.size);
    Size s = screenSize();
    setPosition(s.width / 2, s.height / 2);
}

void SmPopup::setBackground(const std::string& image, const Size& size) {
    // Zero width selects a plain sprite at its own size, and the height is then ignored.
    if (size.width != 0) setBackground(SmScale9Sprite::create(image, size));
    else setBackground(SmSprite::create(image));
}

SmButton* SmPopup::addCloseButton(const std::string& image, const Vec2& position) {
    SmButton* b = addButton(image, position, Vec2(0.5f, 0.5f));
    b->setLocalZOrder(10);
    // Hides directly: the Back-key rules (canBack, requestBack) do not apply to this button.
    b->setOnClick([this] { hide(); });
    b->setSpace(entry::scalef(25));
    return b;
}

// --- snow ---

namespace {
void snowPiece(SmPopup* popup, int image, const Vec2& at, bool mirrored) {
    std::string name = SuperManager::getInstance()->getImage(image);
    SmSprite* s = entry::addSprite(popup, name, at, Vec2(0.5f, 0.5f));
    s->setFlippedX(mirrored);
}

void loadSnowSheet() {
    std::string sheet = SuperManager::getInstance()->getPlist(19);
    if (!sheet.empty()) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
}

// Only the offsets are scaled here; p is used as given.
Vec2 at(const Vec2& p, float dx, float dy) { return p + Vec2(entry::scalef(dx), entry::scalef(dy)); }
}  // namespace

// The inset draws the two side pieces inwards: 0 puts them at -590 and 590, 40 at -550 and 550,
// before scaling.
void addSnow(SmPopup* popup, const Vec2& position, float inset) {
    if (!popup) return;
    loadSnowSheet();
    snowPiece(popup, 264, at(position, 15, 25), false);
    snowPiece(popup, 265, at(position, inset - 590, -75), false);
    snowPiece(popup, 265, at(position, 590 - inset, -75), true);
    snowPiece(popup, 266, at(position, -390, 0), false);
    snowPiece(popup, 266, at(position, 410, 0), true);
}

// Places just the one piece, so the inset has no effect.
void addSnow2(SmPopup* popup, const Vec2& position, float) {
    if (!popup) return;
    loadSnowSheet();
    snowPiece(popup, 264, at(position, 0, 25), false);
}

void addSnow3(SmPopup* popup, const Vec2& position, float inset) {
    if (!popup) return;
    loadSnowSheet();
    snowPiece(popup, 264, at(position, 0, 35), false);
    snowPiece(popup, 265, at(position, inset - 630, -40), false);
    snowPiece(popup, 265, at(position, 630 - inset, -40), true);
    snowPiece(popup, 266, at(position, -400, 40), false);
    snowPiece(popup, 266, at(position, 400, 40), true);
}
