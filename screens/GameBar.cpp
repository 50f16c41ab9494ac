// A battle HUD bar.
#include "screens/GameBar.h"

#include <algorithm>

#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/actions/Easing.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmSprite.h"

namespace {
// Lays out a fixed set of slots once, then fills them with definitions and redraws them as the
// battle goes on. `load` resets every slot; `setSelected` and `onDeployHero` change only the
// stored hero and price, so `refresh` must follow for labels, marks and button states to show it.
// A click only reports its index through `onItem`: the owner decides whether to arm the slot with
// `showPending`. Both kinds of bar share this code and differ in direction, badge or mark, and in
// what enables an item.
constexpr float kItemWidth = 144, kItemHeight = 165, kMargin = 5;
constexpr int kHighlightImage = 78, kHighlightDepth = 32, kBadgeImage = 88, kSelectedImage = 106, kBodyImage = 290;
constexpr float kIconScale = 0.72f;
constexpr float kPortraitFloor = 42, kPortraitTop = 10;  // design units under and over the portrait
}

GameBar* GameBar::create(int t) {
    auto* b = new GameBar();
    b->autorelease();
    // Types other than SKILL become HERO, so `kSlots` is indexed by 0 or 1 only.
    b->type = t == SKILL ? SKILL : HERO;
    b->build();
    return b;
}

void GameBar::build() {
    const int slots = kSlots[type];
    // Items follow each other along the bar: by their width in a row, by their height in a column.
    const float step = entry::scalef((type == HERO ? kItemWidth : kItemHeight) + kMargin), margin = entry::scalef(kMargin);
    const engine::Size item = entry::scalef(kItemWidth, kItemHeight);
    // The bar's margin all round, so that the armed item's highlight stays on the screen.
    setContentSize(type == HERO ? engine::Size(step * slots + margin, item.height + 2 * margin)
                                : engine::Size(item.width + 2 * margin, step * slots + margin));
    for (int i = 0; i < slots; ++i) {
        Item it;
        it.button = SmButton::create(item);
        it.button->setAnchorPoint(engine::Vec2(0, 0));
        // The column is filled from the top, with y growing upwards: skill 0 sits at 5 + 170 * 2 =
        // 345 and skill 2 at 5.
        it.button->setPosition(type == HERO ? engine::Vec2(margin + step * i, margin)
                                            : engine::Vec2(margin, margin + step * (slots - 1 - i)));
        auto* body = SmScale9Sprite::create(SuperManager::getInstance()->getImage(kBodyImage), item);
        body->setAnchorPoint(engine::Vec2(0, 0));
        it.button->addChild(body, -1);
        // Captures the index, because `it` is a local that is copied into `items`. `onItem` is
        // read at the click, so it can be set after creation.
        it.button->setOnClick([this, i] {
            if (onItem) onItem(i);
        });
        it.icon = SmSprite::create();
        it.icon->setScale(kIconScale);
        it.icon->setPosition(engine::Vec2(item.width / 2, item.height / 2));
        it.button->addChild(it.icon);
        const engine::Vec2 corner(item.width / 2, entry::scalef(20));
        if (type == SKILL) {
            auto* badge = SmSprite::create(SuperManager::getInstance()->getImage(kBadgeImage));
            badge->setPosition(corner);
            it.button->addChild(badge);
        } else {
            it.mark = SmSprite::create(SuperManager::getInstance()->getImage(kSelectedImage));
            it.mark->setPosition(engine::Vec2(item.width / 2, item.height / 2));
            it.mark->setVisible(false);
            it.button->addChild(it.mark, kHighlightDepth);
        }
        it.label = SmLabel::createSTF("", "", entry::scalef(28));
        it.label->setTextColor(engine::Color4B(255, 234, 187, 255));
        it.label->setPosition(corner);
        it.button->addChild(it.label, 1);
        it.button->setVisible(false);
        addChild(it.button);
        // The list grows only here, so the pointers returned by `at` stay valid for the life of
        // the bar.
        items.push_back(it);
    }
    highlight = SmSprite::create(SuperManager::getInstance()->getImage(kHighlightImage));
    highlight->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    highlight->setVisible(false);
    addChild(highlight, kHighlightDepth);
}

void GameBar::load(const std::vector<Info*>& infos) {
    // `pending` points to a definition of the former squad, so it is dropped before the slots
    // change.
    hidePending();
    for (size_t i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        it.info = i < infos.size() ? infos[i] : nullptr;
        // A price of 0 marks a hero as still free until `onDeployHero`.
        it.price = 0;
        it.object = nullptr;
        it.button->setVisible(it.info != nullptr);
        it.button->setEnable(it.info != nullptr);
        it.icon->setImage(it.info ? entry::formatString("squad_ic_%s.png", it.info->getKey()) : std::string());
        if (it.mark) it.mark->setVisible(false);
        if (type == HERO) setPortrait(it);
        // Must be set before `load` to take effect. It is also called for empty slots, with a null
        // definition.
        if (onShowInfo) onShowInfo(it.button, it.info);
    }
}

void GameBar::setPortrait(Item& it) {
    // A second load would otherwise leave the former hero standing behind the new one, and its
    // hidden icon would stay hidden.
    if (it.portrait) {
        it.portrait->removeFromParent();
        it.portrait = nullptr;
    }
    it.icon->setVisible(true);
    skeleton::SkeletonAnimation* hero =
        it.info && it.info->hasSkeletonFile() ? SkeletonLoader::getInstance()->getSkeleton(it.info->getKey()) : nullptr;
    if (!hero) return;  // the card's icon stays
    hero->setAnimation(0, "idle", true);
    // Puts the skeleton in its idle pose, so that the bounds read below are those of the pose and
    // not of the bare setup.
    hero->update(0);
    // Stands on the item's floor, as tall as the room above the price allows.
    const engine::Size item = it.button->getContentSize();
    const skeleton::Rect box = hero->getSkeletonBounds();
    const float room = item.height - entry::scalef(kPortraitFloor + kPortraitTop);
    // The tighter of height and width wins. In design units the room is 165 - 52 = 113 high and
    // 144 - 16 = 128 wide, so bounds of 200 by 226 give min(0.5, 0.64) = 0.5. Bounds without
    // height keep the scale at 1, and the width is taken as at least 1 to avoid dividing by zero.
    const float scale = box.height > 0 ? std::min(room / box.height, (item.width - entry::scalef(16)) / std::max(box.width, 1.0f)) : 1;
    hero->setScale(scale);
    // The skeleton's origin need not be the corner of its bounds, so their offset is taken out.
    // With scale 0.5, x = -80 and width 200, the middle of the bounds is 20 from the origin, and
    // the hero is placed at 72 - 10 = 62.
    hero->setPosition(engine::Vec2(item.width / 2 - (box.x + box.width / 2) * scale, entry::scalef(kPortraitFloor) - box.y * scale));
    it.button->addChild(hero, 0);
    it.portrait = hero;
    it.icon->setVisible(false);
}

// Null for an index outside the bar and also for an empty slot, so a caller that gets an item can
// use its `info`.
GameBar::Item* GameBar::at(int index) {
    return index >= 0 && index < size() && items[size_t(index)].info ? &items[size_t(index)] : nullptr;
}

GameBar::Item* GameBar::at(const Info* info) {
    // Without this test a null definition would match the first empty slot.
    if (!info) return nullptr;
    for (Item& it : items)
        if (it.info == info) return &it;
    return nullptr;
}

void GameBar::refreshItem(Item& it, int coins) {
    if (!it.info) return;
    if (type == SKILL) {
        it.label->setString("x" + std::to_string(std::max(0, it.info->getRemain())));
        it.button->setState(it.info->getRemain() >= 1);
    } else {
        it.label->setString(it.price != 0 ? std::to_string(it.price) : "");
        // A hero already on the map keeps its button enabled whatever the coins, so it can still
        // be picked. With a price of 30, one not deployed needs at least 30 coins; a free one
        // shows no price.
        it.button->setState(it.object != nullptr || coins >= it.price);
        it.mark->setVisible(it.object != nullptr);
    }
}

void GameBar::refresh(int coins) {
    for (Item& it : items) refreshItem(it, coins);
}

void GameBar::showPending(int index) {
    Item* it = at(index);
    if (!it) {
        hidePending();
        return;
    }
    pending = it->info;
    const engine::Rect box = it->button->getBoundingBox();
    // An endless pulse may still be running from the item armed before. It is stopped and the
    // scale put back to 1, or pulses would pile up and start from a half-grown size.
    highlight->stopAllActions();
    highlight->setPosition(engine::Vec2(box.getMidX(), box.getMidY()));
    highlight->setScale(1);
    highlight->setVisible(true);
    highlight->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::EaseSineOut::create(engine::ScaleTo::create(0.25f, 1.03f)),
                                  engine::EaseSineOut::create(engine::ScaleTo::create(0.25f, 1))})));
}

void GameBar::hidePending() {
    pending = nullptr;
    if (!highlight) return;
    highlight->stopAllActions();
    highlight->setVisible(false);
}

void GameBar::setSelected(GameObject* hero, bool on) {
    for (Item& it : items) {
        if (!it.info || !hero) continue;
        // Set by definition, and only on a slot without a hero, so a second hero of the same
        // definition doesn't replace the first. Clearing goes by the hero itself, so removing
        // another one leaves the slot alone. A null hero changes nothing.
        if (on && !it.object && hero->getInfo() == it.info) it.object = hero;
        else if (!on && it.object == hero) it.object = nullptr;
    }
}

void GameBar::onDeployHero() {
    for (Item& it : items)
        if (it.info && it.price == 0) it.price = std::max(0, it.info->getCost());
}

int GameBar::priceOf(const Info* info) {
    Item* it = at(info);
    // Gives 0 both for a free hero and for a definition that isn't in the bar.
    return it ? it->price : 0;
}
