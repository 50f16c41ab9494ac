// One round button of the build selector.
#include "battle/map/GameItem.h"

#include "battle/units/Info.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

namespace {
constexpr int kPriceColour = 0xFFEABB;  // RGB (255, 234, 187)

}  // namespace

GameItem* GameItem::create(const std::string& picture, bool withPrice) {
    auto* item = new GameItem();
    item->init(picture, withPrice);
    item->autorelease();
    return item;
}

bool GameItem::init(const std::string& picture, bool withPrice) {
    const float side = entry::scalef(kSize);
    setContentSize(engine::Size(side, side));
    icon = SmSprite::create(picture);
    icon->setAnchorPoint(engine::Vec2::ZERO);
    addChild(icon);
    iconName = picture;
    if (withPrice) {
        priceBack = SmSprite::create(SuperManager::getInstance()->getImage(kPriceImage));
        priceBack->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        priceBack->setPosition(engine::Vec2(side / 2, entry::scalef(10)));
        addChild(priceBack, 1);
        priceText = createText("", entry::scalef(30), kPriceColour);
        priceText->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        // In design units the text's centre lands at (77, 13): the tag's (60, 10) plus (17, 3).
        priceText->setPosition(priceBack->getPosition() + engine::Vec2(entry::scalef(17), entry::scalef(3)));
        addChild(priceText, 2);
    }
    max = false;
    setState(true);
    return true;
}

void GameItem::setIconName(const std::string& name) {
    // Skips setting the picture again when the name is unchanged; this relies on iconName always
    // matching what icon shows.
    if (name == iconName) return;
    iconName = name;
    icon->setImage(name);
}

void GameItem::showPrice(bool on) {
    if (priceBack) priceBack->setVisible(on);
    if (priceText) priceText->setVisible(on);
}

// Any nonzero price shows the tag and enables the button without looking at the coins; the next
// refresh settles whether they pay it.
void GameItem::setCost(int n) {
    if (priceText) priceText->setString(entry::formatMoney(n, 7));
    showPrice(n != 0);
    setState(n != 0);
    cost = n;
}

// A key of "abc" gives the picture "game_abc.png". Null sets the cost to 0 but keeps the last
// picture.
void GameItem::setInfo(Info* definition) {
    info = definition;
    if (!definition) {
        setCost(0);
        return;
    }
    setIconName("game_" + definition->getKey() + ".png");
    setCost(definition->getCost());
}

// The stored cost stays as it was, and setMax(false) does not bring a hidden tag back; setCost
// does. Call setCost before setMax(true), since a nonzero cost would show the tag and enable the
// button again.
void GameItem::setMax(bool m) {
    max = m;
    setIconName(SuperManager::getInstance()->getImage(m ? kMaxImage : kUpgradeImage));
    if (m) showPrice(false);
    setState(!m);
}

void GameItem::refresh(int coins) {
    // Without the max test, the cost kept by setMax could enable a top-level button again.
    if (!priceText || max) return;
    // With a cost of 70, 69 coins disable and 70 enable; a cost of 0 stays disabled however many
    // coins there are.
    const bool on = cost > 0 && coins >= cost;
    if (on != isEnable()) setState(on);
}
