// One counter of the battle HUD and the world map.
#include "screens/GameAsset.h"

#include <algorithm>
#include <cmath>

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Saturate.h"
#include "platform/engine/actions/Actions.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmSprite.h"

namespace {
// Icon picture (image table) by type.
constexpr int kIcons[] = {495, 497, 490, 493, 500, 498, 501, 494, 496};
// Builds a counter from an icon, a label and optional bar and plus, then keeps them in step with
// the value and maximum it inherits from HPBar. Changes pass through `onUpdate`, which resizes the
// bar, makes the new text, fits it between its neighbours and starts the bounce. `type` must be
// set before `build`, which picks pictures, sizes and layout by it.
constexpr int kBack = 474, kBackSmall = 502, kFillHome = 489, kFillSmall = 503, kPlus = 473;
constexpr int kBlinkTag = 0x6a55;
}  // namespace

GameAsset* GameAsset::create(int t, std::function<void()> onClick) {
    auto* a = new GameAsset();
    a->autorelease();
    // Keeps the type within the nine entries of `kIcons`.
    a->type = std::clamp(t, 0, 8);
    a->build(std::move(onClick));
    return a;
}

void GameAsset::build(std::function<void()> onClick) {
    autoHide = false;
    SuperManager* m = SuperManager::getInstance();
    const bool small = type == TYPE_4;
    // Design units: a COINS counter is 240 wide with a click callback and 190 without, while
    // WAVES, type 4 and HOME have fixed widths.
    const float width = type == WAVES ? 150 : small ? 240 : type == HOME ? 220 : onClick ? 240 : 190;
    const engine::Size size(entry::scalef(width), entry::scalef(small ? 48 : 65));
    setContentSize(size);
    setAnchorPoint(engine::Vec2(0, 0.5f));
    back = SmScale9Sprite::create(m->getImage(small ? kBackSmall : kBack), size);
    back->setAnchorPoint(engine::Vec2(0, 0));
    addChild(back, -2);
    if (small || type == HOME) {
        fill = SmScale9Sprite::create(m->getImage(small ? kFillSmall : kFillHome), size);
        fill->setAnchorPoint(engine::Vec2(0, 0));
        addChild(fill, -1);
    }
    icon = SmSprite::create(m->getImage(kIcons[type]));
    icon->setAnchorPoint(engine::Vec2(small ? 1.f : 0.f, 0.5f));
    icon->setPosition(engine::Vec2(small ? size.width - entry::scalef(5) : entry::scalef(5), size.height / 2));
    addChild(icon, 1);
    const float textSize = small ? 30 : type == WAVES ? 34 : 32;
    label = SmLabel::createSTF("", "", entry::scalef(textSize));
    const bool warm = type >= COINS && type <= HOME;
    label->setTextColor(warm ? engine::Color4B(255, 234, 187, 255) : engine::Color4B(255, 233, 186, 255));
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setPosition(engine::Vec2(size.width / 2 + entry::scalef(small ? -20 : 25), size.height / 2));
    addChild(label, 1);
    if (onClick) {
        enable = true;
        plus = SmSprite::create(m->getImage(kPlus));
        plus->setAnchorPoint(engine::Vec2(1, 0.5f));
        plus->setPosition(engine::Vec2(size.width - entry::scalef(5), size.height / 2));
        addChild(plus, 1);
        setSpace(entry::scalef(20));
        setOnClick(std::move(onClick));
    }
    // Comes last because `fitLabel` measures the icon, label and plus. `text` is still empty, so
    // the first value appears without a bounce.
    onUpdate();
}

std::string GameAsset::textFor() const {
    // Saturated: a balance or hit points at the top of their range round up past it as a float.
    if (type >= TYPE_3 && type <= WAVES)
        return entry::formatString("%d/%d", engine::saturatingInt(std::ceil(static_cast<double>(value))), maxValue);
    return entry::formatMoney3(engine::saturatingInt64(static_cast<double>(value)), 6);
}

void GameAsset::set(float v, int maximum) {
    maxValue = maximum;
    // An infinite or NaN value is shown as 0.
    value = std::isfinite(v) ? v : 0;
    onUpdate();
}

float GameAsset::getFillWidth() const {
    if (!fill) return 0;
    const float full = back->getContentSize().width;
    // A maximum of 0 or less gives an empty ratio and avoids the division. The bar never gets
    // narrower than 10 design units: at a width of 220, 50 of 200 fills 55, and 0 of 200 still
    // fills 10.
    const float ratio = maxValue > 0 ? std::clamp(value / maxValue, 0.f, 1.f) : 0.f;
    return std::max(entry::scalef(10), full * ratio);
}

void GameAsset::onUpdate() {
    // Done before the text comparison, since the bar can move while the rounded text stays: 99.6
    // and 99.2 both read as 100.
    if (fill) fill->setContentSize(engine::Size(getFillWidth(), back->getContentSize().height));
    const std::string now = textFor();
    if (now == text) return;
    const bool first = text.empty();
    text = now;
    label->setString(text);
    fitLabel();
    if (!first) blink();
}

void GameAsset::fitLabel() {
    // The text keeps its centre and shrinks to stay between the icon and the plus or the edge.
    const float margin = entry::scalef(6), w = back->getContentSize().width, x = label->getPositionX();
    // The icon's inner edge: its right side when anchored left, its left side when anchored right
    // (type 4).
    const float iconEdge = icon->getPositionX() + icon->getContentSize().width * (icon->getAnchorPoint().x > 0.5f ? -1 : 1);
    float left = margin, right = w - margin;
    if (icon->getAnchorPoint().x > 0.5f) right = std::min(right, iconEdge - margin);
    else left = std::max(left, iconEdge + margin);
    if (plus) right = std::min(right, plus->getPositionX() - plus->getContentSize().width - margin);
    // The label is centred on x, so the shorter side counts twice. With x = 145, left = 60 and
    // right = 200 the sides are 85 and 55, the room is 110, and a text 220 wide is scaled to 0.5.
    const float room = 2 * std::max(0.0f, std::min(x - left, right - x)), width = label->getContentSize().width;
    label->setScale(width > room && width > 0 ? room / width : 1.0f);
}

void GameAsset::setIcon(const std::string& picture) { icon->setImage(picture); }

void GameAsset::blink() {
    if (!isVisible()) return;
    const float now = static_cast<float>(entry::currentTime());
    // A negative `lastBlink` means no bounce yet. The 0.25 s gap outlasts the 0.2 s action.
    if (lastBlink >= 0 && now - lastBlink < 0.25f) return;
    lastBlink = now;
    // Only the tagged bounce is stopped; other actions on the counter go on.
    stopActionByTag(kBlinkTag);
    setScale(1.3f);
    // This local hides the member `back`, the background picture.
    engine::Action* back = engine::ScaleTo::create(0.2f, 1);
    back->setTag(kBlinkTag);
    runAction(back);
}
