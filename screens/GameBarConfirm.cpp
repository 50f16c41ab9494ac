// What an armed bar item asks of the player, over the battle HUD (depth 128).
#include "screens/GameBarConfirm.h"

#include <algorithm>

#include "battle/units/Info.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/actions/Easing.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"

namespace {
// Puts the choice for an armed bar item to the player in one of two forms, both built once and
// then only shown or hidden: a bubble with two buttons, or a pulsing banner. show() takes down
// whatever is up, keeps the item's info and picks the form from the definition's data. The buttons
// and a touch outside the bubble all run hide() first and an owner callback second, so the owner
// finds no form visible and info null. The banner has no such exit: it stays until hide() or
// show() is called.
constexpr int kBubbleImage = 107, kConfirmImage = 73, kCancelImage = 72;
constexpr int kTextColour = 0xFFEABB;
constexpr float kTextSize = 36, kBannerSize = 44;
}  // namespace

GameBarConfirm* GameBarConfirm::create(const engine::Size& screen) {
    auto* c = new GameBarConfirm();
    c->autorelease();
    c->build(screen);
    return c;
}

void GameBarConfirm::build(const engine::Size& screen) {
    setAnchorPoint(engine::Vec2(0, 0));
    setContentSize(screen);
    SuperManager* m = SuperManager::getInstance();

    bubble = SmTouchGroup::create();
    bubble->setVisible(false);
    addChild(bubble);
    bubbleBack = SmScale9Sprite::create(m->getImage(kBubbleImage), entry::scalef(100, 100));
    bubbleBack->setAnchorPoint(engine::Vec2(0, 0));
    bubble->addChild(bubbleBack, -1);
    bubbleText = SmLabel::createSTF("", "", entry::scalef(kTextSize));
    bubbleText->setTextColor(engine::Color4B(engine::Color3B::fromRGB(kTextColour), 255));
    bubbleText->setMaxLineWidth(entry::scalef(600));
    bubble->addChild(bubbleText);
    confirmButton = SmButton::create(m->getImage(kConfirmImage), "", nullptr, engine::Vec2(-0.5f, -0.5f), engine::Vec2(0.5f, 0.5f));
    cancelButton = SmButton::create(m->getImage(kCancelImage), "", nullptr, engine::Vec2(-0.5f, -0.5f), engine::Vec2(0.5f, 0.5f));
    for (SmButton* b : {confirmButton, cancelButton}) {
        b->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // A picture that is missing still leaves a button to press.
        if (b->getContentSize().width <= 0) b->setContentSize(entry::scalef(90, 90));
        bubble->addChild(b);
    }
    // The lambdas capture a plain this: the buttons hang below this node in the tree, so a counted
    // reference would form a cycle and keep the whole tree alive.
    confirmButton->setOnClick([this] { confirm(); });
    cancelButton->setOnClick([this] { cancel(); });

    // The banner gets no size. Its texts sit 30 units above and below its origin and its back is
    // centred there, so the pulse grows evenly around that point.
    banner = engine::Node::create();
    banner->setVisible(false);
    banner->setPosition(engine::Vec2(screen.width / 2, screen.height - entry::scalef(230)));
    addChild(banner);
    bannerText = SmLabel::createSTF("", "", entry::scalef(kBannerSize));
    bannerText->setTextColor(engine::Color4B(engine::Color3B::fromRGB(kTextColour), 255));
    bannerText->setPosition(engine::Vec2(0, entry::scalef(30)));
    banner->addChild(bannerText);
    bannerAgain = SmLabel::createSTF(kCancelText, "", entry::scalef(kTextSize));
    bannerAgain->setTextColor(engine::Color4B(engine::Color3B::fromRGB(kTextColour), 255));
    bannerAgain->setPosition(engine::Vec2(0, -entry::scalef(30)));
    banner->addChild(bannerAgain);
    bannerBack = SmScale9Sprite::create(m->getImage(kBubbleImage), entry::scalef(100, 100));
    bannerBack->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    bannerBack->setOpacity(200);
    // Added after both texts, so only the order of -1 keeps it drawn behind them.
    banner->addChild(bannerBack, -1);
}

void GameBarConfirm::show(const GameBar::Item& item) {
    // Hiding first means the two forms are never up together, and an item without info leaves
    // nothing showing.
    hide();
    if (!item.info) return;
    info = item.info;
    Obj* d = info->getData();
    const std::string hint = d ? d->getString("hint", "") : "";
    // A definition without data counts as not fast: it gets the banner, with an empty hint unless
    // it is a hero.
    if (d && d->getInt("fast", 0) != 0) showBubble(item, hint);
    else showBanner(info->getSpecialType() == Info::kHero ? kHeroText : hint);
}

void GameBarConfirm::showBubble(const GameBar::Item& item, const std::string& hint) {
    bubbleText->setString(hint);
    // Measured only after setString, because the bubble is sized from the new text. In unscaled
    // units a 400 x 80 hint gives a 450 x 220 bubble: 25 free on each side and above the text, and
    // 115 below it for the buttons centred at height 55.
    const engine::Size text = bubbleText->getContentSize();
    const engine::Size size(text.width + entry::scalef(50), text.height + entry::scalef(140));
    bubble->setContentSize(size);
    bubbleBack->setContentSize(size);
    bubbleText->setPosition(engine::Vec2(size.width / 2, size.height - entry::scalef(25) - text.height / 2));
    confirmButton->setPosition(engine::Vec2(size.width / 2 - entry::scalef(70), entry::scalef(55)));
    cancelButton->setPosition(engine::Vec2(size.width / 2 + entry::scalef(70), entry::scalef(55)));
    engine::Vec2 centre, at;
    // Without a button, centre stays at (0, 0) and this full width sets no real limit, so the
    // clamps below place the bubble by the corner at the origin.
    float itemLeft = getContentSize().width;
    if (item.button) {
        const engine::Size& b = item.button->getContentSize();
        // Goes through world space so that the result is in this node's coordinates, which the
        // bubble's position needs, whatever node the item sits under.
        centre = convertToNodeSpace(item.button->convertToWorldSpace(engine::Vec2(b.width / 2, b.height / 2)));
        itemLeft = convertToNodeSpace(item.button->convertToWorldSpace(engine::Vec2(0, 0))).x;
    }
    at = centre + engine::Vec2(-entry::scalef(300), entry::scalef(75));
    // A long hint makes a wide bubble: it stays left of the item it confirms and on the screen.
    at.x = std::min(at.x, itemLeft - entry::scalef(10) - size.width / 2);
    // Must follow the min, so that the screen edge wins over the gap to the item. With the item's
    // left edge at 900, a bubble 900 wide is first limited to x = 440, then raised to 450: its
    // left edge is at 0 and it touches the item.
    at.x = std::max(at.x, size.width / 2);
    // std::clamp needs a low bound no greater than the high one, which holds while the bubble is
    // no taller than this node.
    at.y = std::clamp(at.y, size.height / 2, getContentSize().height - size.height / 2);
    bubble->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    bubble->setPosition(at);
    bubble->setVisible(true);
    bubble->stopAllActions();
    // Each pop starts again from 0.75; EaseBackOut carries it a little past 1 before it settles.
    bubble->setScale(0.75f);
    bubble->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(0.2f, 1)));
}

void GameBarConfirm::showBanner(const std::string& text) {
    bannerText->setString(text);
    // The back follows the wider of the two lines, so a short hint still leaves room for the
    // cancel line.
    const float w = std::max(bannerText->getContentSize().width, bannerAgain->getContentSize().width);
    bannerBack->setContentSize(engine::Size(w + entry::scalef(80), entry::scalef(150)));
    banner->setVisible(true);
    banner->stopAllActions();
    // hide() can stop the pulse at any size up to 1.1, so the scale is reset before a new
    // three-second loop begins.
    banner->setScale(1);
    banner->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::EaseSineOut::create(engine::ScaleTo::create(1.5f, 1.1f)),
                                  engine::EaseSineOut::create(engine::ScaleTo::create(1.5f, 1))})));
}

void GameBarConfirm::hide() {
    info = nullptr;
    bubble->stopAllActions();
    bubble->setVisible(false);
    banner->stopAllActions();
    banner->setVisible(false);
}

bool GameBarConfirm::isBubbleShowing() const { return bubble->isVisible(); }
bool GameBarConfirm::isBannerShowing() const { return banner->isVisible(); }

std::string GameBarConfirm::getText() const {
    if (isBubbleShowing()) return bubbleText->getString();
    if (isBannerShowing()) return bannerText->getString();
    return "";
}

void GameBarConfirm::confirm() {
    // Copied before hide(), which clears info.
    Info* skill = info;
    if (!skill || !isBubbleShowing()) return;
    hide();
    if (onCast) onCast(skill);
}

void GameBarConfirm::cancel() {
    // After the bubble has closed, a late call ends here, so one closing disarms only once.
    if (!isBubbleShowing()) return;
    hide();
    if (onDisarm) onDisarm();
}

bool GameBarConfirm::onTouchBegan(engine::Touch* touch) {
    // Only the bubble takes touches: with the banner the next ground tap is the target.
    if (!isBubbleShowing()) return false;
    // The buttons get the touch first; one that lands elsewhere on the bubble is claimed below and
    // changes nothing.
    if (SmTouchGroup::onTouchBegan(touch)) return true;
    if (bubble->contain(touch)) return true;
    // Outside: the bubble closes and the item is disarmed; the touch does nothing else.
    hide();
    if (onDisarm) onDisarm();
    return true;
}
