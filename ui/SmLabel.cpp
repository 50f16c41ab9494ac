// The toolkit's label: its text kinds, touch, marquee and counting.
#include "ui/SmLabel.h"

#include <algorithm>

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/actions/Easing.h"
#include "platform/engine/input/Touch.h"
#include "ui/SmScreen.h"

using engine::Color3B;
using engine::Rect;
using engine::Vec2;

namespace {
const char* kTextFont = "UTM American Sans.ttf";
}

SmLabel::SmLabel() { enable = false; }

SmLabel* SmLabel::createTTF(const std::string& text, const engine::TTFConfig& ttf) {
    auto* l = new SmLabel();
    l->autorelease();
    l->initWithTTF(ttf, text);
    return l;
}

SmLabel* SmLabel::createSTF(const std::string& text, const std::string& font, float size) {
    auto* l = new SmLabel();
    l->autorelease();
    l->initWithSystemFont(text, font, size);
    return l;
}

SmLabel* SmLabel::createBMF(const std::string& text, const std::string& fontFile, float size) {
    auto* l = new SmLabel();
    l->autorelease();
    l->initWithBMFont(fontFile, text);
    // A size of 0 or less leaves the size the font was loaded with.
    if (size > 0) l->setBMFontSize(size);
    return l;
}

SmLabel* SmLabel::createBMF(const std::string& text, const std::string& fontFile, float size, int colour) {
    auto* l = createBMF(text, fontFile, size);
    l->setColor(Color3B::fromRGB(colour));
    return l;
}

SmLabel* SmLabel::create(const std::string& text, const std::string& font, float size) {
    if (font.find(".fnt") != std::string::npos) return createBMF(text, font, size);
    return createSTF(text, font, size);
}

void SmLabel::setSpace(float l, float t, float r, float b) {
    spaceLeft = l;
    spaceTop = t;
    spaceRight = r;
    spaceBottom = b;
}

bool SmLabel::contains(engine::Touch* touch) {
    return containsWidened(this, touch, spaceLeft, spaceTop, spaceRight, spaceBottom);
}

// Starts a press only inside the widened box. From here until cancel() runs, `cancelled` is false,
// which is how the other touch methods know that a press is in progress.
bool SmLabel::onTouchBegan(engine::Touch* touch) {
    if (!contains(touch)) return false;
    cancelled = false;
    setColor(pressColor);
    if (onDark) onDark();
    return true;
}

void SmLabel::onTouchMoved(engine::Touch* touch) {
    if (cancelled) return;
    // Sliding off ends the press for good: moving back in does not restart it, and the release
    // then clicks nothing.
    if (!contains(touch)) cancel();
}

// The common end of a press, by release, sliding off or a cancelled touch, so each onDark is
// answered by one onLight.
void SmLabel::cancel() {
    setColor(releaseColor);
    cancelled = true;
    if (onLight) onLight();
}

void SmLabel::onTouchEnded(engine::Touch*) {
    if (cancelled) return;
    // onLight or the click may drop the last other reference to this label.
    engine::RefPtr<SmLabel> self(this);
    cancel();
    // Checked after cancel(), because onLight may have taken the label off the screen.
    if (!enable || !isRunning() || !onClick) return;
    if (fastMode) {
        // The copy keeps the function alive if it sets a new onClick while it runs.
        Callback cb = onClick;
        cb();
    } else if (SmScreen* screen = SmScreen::current()) {
        screen->requestClick(onClick, this);
    }
}

void SmLabel::onTouchCancelled(engine::Touch*) {
    if (!cancelled) cancel();
}

void SmLabel::enableSmooth(int d, const std::string& f, bool b) {
    counting = true;
    digits = d;
    format = f;
    bounce = b;
    // Counting starts from 0, but the shown string stays until setCurrent() or a counting step
    // writes it.
    displayed = target = 0;
}

std::string SmLabel::formatValue(long long value) const {
    std::string text = entry::formatMoney(value, digits);
    if (format.empty()) return text;
    // Only the first "%s" is filled; every other character stands as written.
    size_t at = format.find("%s");
    if (at == std::string::npos) return format;
    return format.substr(0, at) + text + format.substr(at + 2);
}

void SmLabel::setCurrent(long long value) {
    displayed = target = value;
    setString(formatValue(value));
}

// Without animation the value is shown at once. With it only the target is stored, and
// stepCounting() moves the text at each draw, provided enableSmooth() was called.
void SmLabel::setTarget(long long value, bool animate) {
    target = value;
    if (!animate) {
        setCurrent(value);
        return;
    }
    if (value != displayed && bounce) {
        // Ends a pulse still running, so that pulses do not pile up, but also every other action
        // on this label.
        stopAllActions();
        auto* pulse = engine::Sequence::create({engine::EaseSineOut::create(engine::ScaleTo::create(0.25f, 1.1f)),
                                                engine::EaseSineIn::create(engine::ScaleTo::create(0.25f, 1.0f))});
        pulse->setTag(kBounceTag);
        runAction(pulse);
    }
}

void SmLabel::stepCounting() {
    if (!counting || displayed == target) return;
    // Integer steps: exact for every 64-bit value.
    __int128 d = static_cast<__int128>(target) - static_cast<__int128>(displayed);
    // Keeps four fifths of the distance, cut towards zero: from 0 to 100 the steps show 20, 36,
    // 49. A distance of 1 leaves 0, so the count reaches its target exactly and does not pass it.
    __int128 c = d * 4 / 5;
    displayed = static_cast<long long>(static_cast<__int128>(target) - c);
    setString(formatValue(displayed));
}

void SmLabel::setupMarquee(float windowWidth, float speed) {
    marqueeWindow = windowWidth;
    marqueeSpeed = speed;
    marqueeOffset = 0;
    marquee = true;
}

void SmLabel::resetMarquee() {
    // A negative offset is the empty space before the text. With a listener and a window of 300,
    // the text starts at 200 and runs at once; without one it starts at 0, and marqueeRestart
    // makes the next step hold it there.
    marqueeOffset = marqueeListener ? -marqueeWindow * 2 / 3 : 0;
    marqueePause = 0;
    marqueeRestart = true;
}

void SmLabel::setString(const std::string& text) {
    engine::Label::setString(text);
    // Each counting step comes through here too, so a changing number keeps its marquee at the
    // start.
    resetMarquee();
}

// Moves the text by marqueeSpeed per draw and shows the part inside the window. Without a listener
// a text that fits stands still; with one even a short text scrolls, so that onMarquee() is
// reached.
void SmLabel::stepMarquee() {
    if (!marquee || text_.empty() || kind_ != Kind::SystemFont) return;
    float tw = getTextWidth();
    if (!marqueeListener && tw <= marqueeWindow) {
        clearTextVisibleRect();
        return;
    }
    if (marqueePause > 0) {
        // Counts draws as sixtieths of a second, so a pause of 3 lasts 180 draws.
        marqueePause -= 1.0f / 60;
        return;
    }
    marqueeOffset += marqueeSpeed;
    if (!marqueeListener) {
        if (marqueeOffset > tw) {
            marqueeOffset = -marqueeWindow;
            marqueeRestart = true;
        } else if (marqueeOffset > 0 && marqueeRestart) {
            // The start of the text has just reached the left edge: it is held there once per
            // round, and clearing marqueeRestart lets it go on afterwards.
            marqueeOffset = 0;
            marqueePause = 3;
            marqueeRestart = false;
        }
    } else if (marqueeOffset > tw) {
        marqueeOffset = -marqueeWindow;
        marqueeListener->onMarquee(this);
    }
    // For a text of 500 in a window of 300, offset -100 shows the first 200 units, drawn 100 from
    // the left; offset 350 shows the 150 units that remain.
    float start = std::max(marqueeOffset, 0.f);
    float length = marqueeOffset < 0 ? marqueeOffset + marqueeWindow : marqueeWindow;
    if (start + length > tw) length = tw - start;
    setTextVisibleRect(Rect(start, 0, std::max(0.f, length), contentSize_.height));
    setTextOffsetX(marqueeOffset < 0 ? -marqueeOffset : 0);
}

void SmLabel::visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) {
    // A hidden label neither counts nor scrolls, and goes on from the same point when shown again.
    if (!visible_) return;
    // The marquee listener may remove this label while it is being drawn.
    engine::RefPtr<SmLabel> self(marqueeListener ? this : nullptr);
    // Counting and the marquee advance once per draw.
    stepCounting();
    stepMarquee();
    engine::Label::visit(renderer, parent, flags);
}

SmLabel* createText(const std::string& text, float size, int colour) {
    // Zero asks for the default size; it is replaced here because the outline below is a tenth of
    // the size.
    if (size == 0) size = entry::scalef(40);
    auto* l = SmLabel::createSTF(text, kTextFont, size);
    l->setTextColor(engine::Color4B(Color3B::fromRGB(colour), 255));
    l->enableOutline(engine::Color4B(0, 0, 0, 180), static_cast<int>(size / 10));
    return l;
}

SmLabel* addText(engine::Node* node, const std::string& text, float size, const Vec2& position, int colour,
                 const Vec2& anchor) {
    auto* l = createText(text, size, colour);
    l->setAnchorPoint(anchor);
    l->setPosition(position);
    // Without a parent the label is only autoreleased, so the caller must retain or add it.
    if (node) node->addChild(l);
    return l;
}

SmLabel* addText(engine::Node* node, const std::string& text, float size, const Vec2& position, const Vec2& anchor) {
    return addText(node, text, size, position, 0xFFFFFF, anchor);
}
