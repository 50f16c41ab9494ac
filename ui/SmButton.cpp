// A pressable widget with an image per state.
#include "ui/SmButton.h"

#include "core/SmAudioManager.h"
#include "platform/engine/text/Label.h"
#include "platform/engine/scene/Scale9Sprite.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/input/Touch.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmScreen.h"
#include "ui/SmSprite.h"
#include "ui/SmTouchGroupImpl.h"

using engine::Size;
using engine::Vec2;

namespace {
// Turns touches into pressed looks and clicks, showing one picture at a time out of up to three
// state slots. A press opens in onTouchBegan() and closes through cancel(), whether it is
// finished, dragged away or aborted; `cancelled` is false only in between. After a finished press,
// onTouchEnded() plays the shared sound and calls onClick(). Pictures are chosen by changeImage(),
// and ready() must run once the type and pictures are set. The checkbox reuses the pressed slot
// for its checked picture.
SmButton::Callback& clickSound() {
    static SmButton::Callback sound;
    return sound;
}
}  // namespace

void SmButton::setSound(const std::string& name) {
    // The name is copied into the callable, and the manager is looked up at each click rather than
    // here. One sound serves all buttons.
    clickSound() = [name] { SmAudioManager::getInstance()->playSound(name, false); };
}

void SmButton::setSound(Callback play) { clickSound() = std::move(play); }

// --- SmImage ---

SmButton::SmImage::~SmImage() { unload(); }

// Sizes run in opposite directions: a nine-slice picture is made to the button's size, while a
// plain one gives the button its own size each time it is shown.
void SmButton::SmImage::onShow(SmButton* button, int type) {
    if (!loaded) {
        bool nine = (type & NINE_SLICE) != 0;
        engine::Node* n;
        if (nine) {
            n = SmScale9Sprite::create(name, button->getContentSize());
            static_cast<SmScale9Sprite*>(n)->setFlippedX(button->flipX);
            static_cast<SmScale9Sprite*>(n)->setFlippedY(button->flipY);
        } else {
            auto* s = SmSprite::create(name);
            // Flipped in place, so the picture stays over the button's touch area.
            s->setFlippedX(button->flipX);
            s->setFlippedY(button->flipY);
            n = s;
        }
        n->setAnchorPoint(Vec2(0, 0));
        n->setPosition(0, 0);
        // Our own reference, besides the parent's, keeps `node` valid until unload() gives it
        // back.
        n->retain();
        node = n;
        // Below the label, which is added at 10, and below children added at 0.
        button->addChild(n, -1);
        loaded = true;
    }
    node->setVisible(true);
    if (!(type & NINE_SLICE)) button->setContentSize(node->getContentSize());
}

void SmButton::SmImage::onHide() {
    if (node) node->setVisible(false);
}

void SmButton::SmImage::unload() {
    if (node) {
        node->removeFromParent();
        node->release();
        node = nullptr;
    }
    loaded = false;
}

void SmButton::SmImage::setContentSize(const Size& size) {
    // A picture not built yet needs nothing here, since onShow() creates it at the button's
    // current size.
    if (node && !(node->getContentSize() == size)) node->setContentSize(size);
}

bool SmButton::SmImage::isShowing() const { return node && node->isVisible(); }

// --- SmButton ---

void SmButton::setUp(int t, const std::string& normal, const std::string& pressed, engine::Node* l,
                     const Vec2& position, const Vec2& anchor) {
    // The type comes first because ready() builds the picture according to it. The label comes
    // last, when a plain picture has already set the size its position may depend on.
    type = t;
    if (!normal.empty()) images[NORMAL] = new SmImage(normal);
    if (!pressed.empty()) images[PRESSED] = new SmImage(pressed);
    ready();
    setLabel(l, position, anchor);
}

SmButton::SmButton() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    swallowTouch = true;
}

SmButton::~SmButton() {
    for (auto*& img : images)
        if (img) {
            // The last release runs unload(), which detaches the picture from this node, so it
            // happens while the Node base still exists.
            img->release();
            img = nullptr;
        }
    if (label) label->release();
}

SmButton* SmButton::create(const std::string& image, const std::string& pressed, engine::Node* label,
                           const Vec2& labelPosition, const Vec2& labelAnchor) {
    auto* b = new SmButton();
    b->autorelease();
    b->setUp(PLAIN, image, pressed, label, labelPosition, labelAnchor);
    return b;
}

SmButton* SmButton::create(const Size& size, const std::string& image, const std::string& pressed, engine::Node* label,
                           const Vec2& labelPosition, const Vec2& labelAnchor) {
    auto* b = new SmButton();
    b->autorelease();
    // Set before setUp(), which builds the nine-slice picture at this size.
    b->setContentSize(size);
    b->setUp(NINE_SLICE, image, pressed, label, labelPosition, labelAnchor);
    return b;
}

SmButton* SmButton::create(const Size& size, const std::string& image, const std::string& pressed,
                           const std::string& text, const std::string& font, float fontSize, int colour,
                           const Vec2& labelPosition, const Vec2& labelAnchor) {
    auto* l = SmLabel::createSTF(text, font, fontSize);
    l->setColor(engine::Color3B::fromRGB(colour));
    return create(size, image, pressed, l, labelPosition, labelAnchor);
}

SmButton* SmButton::create(const Size& size) {
    auto* b = new SmButton();
    b->autorelease();
    // No pictures at all: ready() then selects the tint, and no picture overrides the size given.
    b->type = PLAIN;
    b->ready();
    b->setContentSize(size);
    return b;
}

void SmButton::setContentSize(const Size& size) {
    engine::Node::setContentSize(size);
    if (type & NINE_SLICE)
        for (auto* img : images)
            if (img) img->setContentSize(size);
    placeLabel();
}

bool SmButton::contain(engine::Touch* touch) {
    return containsWidened(this, touch, spaceLeft, spaceTop, spaceRight, spaceBottom);
}

// The state changes even if its slot is empty, and the other pictures are hidden all the same,
// leaving nothing shown. Callers therefore check the slot first where a blank button is not
// wanted.
void SmButton::changeImage(State s, bool force) {
    if (s == state && !force) return;
    state = s;
    for (int i = 0; i < 3; ++i) {
        if (!images[i]) continue;
        if (i == s) images[i]->onShow(this, type);
        else images[i]->onHide();
    }
}

void SmButton::applyLook(bool pressed) {
    if (effect == TINT) setColor(pressed ? pressColor : releaseColor);
}

void SmButton::ready() {
    isReady = true;
    // The current state's picture, shown again even when the state did not change.
    State s = !enable && images[DISABLED] ? DISABLED : restingState();
    // Forced because setImage() or setType() may have dropped the picture of the state already
    // current.
    changeImage(s, true);
    // Without a pressed picture to swap in, a press is shown by colour. This is worked out on
    // every call, so setEffectType() holds only until the next setImage() or setType().
    effect = (type & NO_PRESS_SWAP) || !images[PRESSED] ? TINT : NONE;
    applyLook(false);
}

void SmButton::setImage(const std::string& name, State s) {
    if (images[s]) {
        // Unloaded explicitly, so the old picture leaves the button even if someone else still
        // holds the SmImage.
        images[s]->unload();
        images[s]->release();
        images[s] = nullptr;
    }
    if (!name.empty()) images[s] = new SmImage(name);
    if (isReady) ready();
}

void SmButton::setType(int t) {
    type = t;
    // Nodes built for the old type may be of the wrong class. ready() rebuilds the current one,
    // the others follow when next shown.
    for (auto* img : images)
        if (img) img->unload();
    if (isReady) ready();
}

void SmButton::setLabel(engine::Node* l, const Vec2& position, const Vec2& anchor) {
    // Passing the same label again only moves it; passing null removes the present one.
    if (label && label != l) {
        label->removeFromParent();
        label->release();
        label = nullptr;
    }
    labelPosition = position;
    labelAnchor = anchor;
    if (!l) return;
    if (label != l) {
        l->retain();
        label = l;
        addChild(l, 10);
    }
    l->setAnchorPoint(anchor);
    placeLabel();
}

void SmButton::placeLabel() {
    if (!label) return;
    // A negative coordinate is a fraction of the button's size: -0.5 on a width of 200 gives 100,
    // while 30 stays 30. This is why setContentSize() places the label again.
    float x = labelPosition.x < 0 ? -labelPosition.x * contentSize_.width : labelPosition.x;
    float y = labelPosition.y < 0 ? -labelPosition.y * contentSize_.height : labelPosition.y;
    label->setPosition(x, y);
}

void SmButton::setText(const std::string& text) {
    if (auto* l = dynamic_cast<engine::Label*>(label)) l->setString(text);
}

std::string SmButton::getText() const {
    auto* l = dynamic_cast<engine::Label*>(label);
    return l ? l->getString() : std::string();
}

void SmButton::setSpace(float l, float t, float r, float b) {
    spaceLeft = l;
    spaceTop = t;
    spaceRight = r;
    spaceBottom = b;
}

void SmButton::setFlip(bool x, bool y) {
    flipX = x;
    flipY = y;
    // Only built pictures are flipped here; onShow() applies the stored flags to those made later.
    for (auto* img : images) {
        if (!img || !img->node) continue;
        if (auto* s = dynamic_cast<engine::Sprite*>(img->node)) {
            s->setFlippedX(x);
            s->setFlippedY(y);
        } else if (auto* n = dynamic_cast<engine::Scale9Sprite*>(img->node)) {
            n->setFlippedX(x);
            n->setFlippedY(y);
        }
    }
}

void SmButton::setOnClick(SmTouchGroupImpl* group, int c) {
    code = c;
    // The group is kept as a bare pointer, so it must outlive this callback. A null group makes
    // the click do nothing.
    onClickCallback = [group, this] {
        if (group) group->globalClick(this);
    };
}

void SmButton::setState(bool enabled) {
    // Goes first, so that a disabled picture built by this call is already among the children
    // shaded below.
    setEnable(enabled);
    engine::ShaderLook look = enabled ? engine::ShaderLook::Default : engine::ShaderLook::Greyscale;
    for (engine::Node* c : children_)
        if (dynamic_cast<engine::Label*>(c) || dynamic_cast<engine::Sprite*>(c) || dynamic_cast<engine::Scale9Sprite*>(c))
            c->setShaderLook(look);
}

void SmButton::setEnable(bool e) {
    // A press in progress is ended before disabling: its look is restored, onLight runs, and the
    // later touch end is ignored.
    if (!e && !cancelled) onTouchCancelled(nullptr);
    SmTouch::setEnable(e);
    // Without a disabled picture the current one stays.
    if (images[DISABLED]) changeImage(e ? restingState() : DISABLED);
}

bool SmButton::onTouchBegan(engine::Touch* touch) {
    if (!contain(touch)) return false;
    cancelled = false;
    touchBegan = touch->getLocation();
    // The slot is checked because changeImage() would otherwise hide the normal picture and show
    // nothing.
    if (!(type & NO_PRESS_SWAP) && images[PRESSED]) changeImage(PRESSED);
    applyLook(true);
    if (onDark) onDark();
    return true;
}

void SmButton::onTouchMoved(engine::Touch* touch) {
    // Once cancelled, a press does not resume when the finger slides back.
    if (cancelled || !touch) return;
    // Besides leaving the touch area, travel can cancel: with a threshold of 20, a move by (12,
    // 16) is exactly 20 and keeps the press, (15, 20) is 25 and ends it. Thresholds up to 1, the
    // default 0 included, switch this off.
    if (!contain(touch)) cancel();
    else if (cancelThres > 1 && touch->getLocation().distance(touchBegan) > cancelThres) cancel();
}

void SmButton::cancel() {
    // With NO_PRESS_SWAP the PRESSED state is not a passing one (a checked box rests in it), so it
    // is left alone.
    if (!(type & NO_PRESS_SWAP) && state == PRESSED) changeImage(restingState());
    applyLook(false);
    // Set before onLight, so isPressed() is already false inside that callback.
    cancelled = true;
    if (onLight) onLight();
}

void SmButton::onTouchEnded(engine::Touch*) {
    if (cancelled) return;
    // The click may remove this button: it stays alive until the handler is done.
    engine::RefPtr<SmButton> self(this);
    // Back to the resting look before the handler runs.
    cancel();
    // Tested after cancel(), whose onLight callback may have disabled the button or taken it off
    // the scene.
    if (!enable || !isRunning()) return;
    // An empty callable means silence; calling it would throw.
    if (soundOn && clickSound()) clickSound()();
    onClick();
}

void SmButton::onTouchCancelled(engine::Touch*) {
    if (!cancelled) cancel();
}

void SmButton::onClick() {
    if (!onClickCallback) return;
    if (fastMode) {
        // Runs a copy, since the handler may replace onClickCallback while it is executing.
        Callback cb = onClickCallback;
        cb();
        return;
    }
    // Without a current screen the click is dropped.
    if (SmScreen* screen = SmScreen::current()) screen->requestClick(onClickCallback, this);
}

// --- SmCheckbox ---

SmCheckbox* SmCheckbox::create(const std::string& unchecked, const std::string& checked, engine::Node* label,
                               const Vec2& labelPosition, const Vec2& labelAnchor) {
    auto* b = new SmCheckbox();
    b->autorelease();
    // Checked goes into the PRESSED slot, and NO_PRESS_SWAP keeps a touch from showing it, so a
    // press tints instead.
    b->setUp(NO_PRESS_SWAP, unchecked, checked, label, labelPosition, labelAnchor);
    return b;
}

SmCheckbox* SmCheckbox::create(const Size& size, const std::string& unchecked, const std::string& checked,
                               engine::Node* label, const Vec2& labelPosition, const Vec2& labelAnchor) {
    auto* b = new SmCheckbox();
    b->autorelease();
    b->setContentSize(size);
    b->setUp(NINE_SLICE | NO_PRESS_SWAP, unchecked, checked, label, labelPosition, labelAnchor);
    return b;
}

namespace {
SmLabel* caption(const std::string& text, const std::string& fontFile, float fontSize, int colour) {
    auto* l = SmLabel::createTTF(text, engine::TTFConfig(fontFile, fontSize));
    l->setColor(engine::Color3B::fromRGB(colour));
    return l;
}
}  // namespace

SmCheckbox* SmCheckbox::create(const std::string& unchecked, const std::string& checked, const std::string& text,
                               const std::string& fontFile, float fontSize, int colour, const Vec2& labelPosition,
                               const Vec2& labelAnchor) {
    return create(unchecked, checked, caption(text, fontFile, fontSize, colour), labelPosition, labelAnchor);
}

SmCheckbox* SmCheckbox::create(const Size& size, const std::string& unchecked, const std::string& checked,
                               const std::string& text, const std::string& fontFile, float fontSize, int colour,
                               const Vec2& labelPosition, const Vec2& labelAnchor) {
    return create(size, unchecked, checked, caption(text, fontFile, fontSize, colour), labelPosition, labelAnchor);
}

void SmCheckbox::onClick() {
    // An installed callback replaces the toggle: it must call setSelected() itself if the box is
    // to change. Either way the click runs at once, without the screen's requestClick().
    if (onClickCallback) {
        Callback cb = onClickCallback;
        cb();
        return;
    }
    setSelected(!selected);
}

void SmCheckbox::setSelected(bool on) {
    selected = on;
    // A disabled box with a disabled picture keeps showing it; setEnable(true) later picks the
    // picture for the new selection.
    if (enable || !images[DISABLED]) changeImage(restingState());
    if (onChecked) {
        // Copied so that the callback may replace itself. It is told even if the value did not
        // change.
        auto cb = onChecked;
        cb(isSelected());
    }
}
