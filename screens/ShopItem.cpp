// One card of the shop.
#include "screens/ShopItem.h"

#include <algorithm>
#include <cmath>

#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "screens/ChestInfo.h"
#include "screens/ShopPopup.h"
#include "ui/EntryWidgets.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
// Turns one pack from the server into a shop card. create filters out packs that cannot be cards,
// and initItem lays out the picture, name, amount and price according to the shop type. The text
// getters read the kept pack again, so they must run after it is stored. A click hands the pack to
// the shop popup, and the card itself changes no balance. The price colour shows whether the
// player can pay, as of the last refreshPrice.
constexpr int kGemIcon = 495, kGoldIcon = 497;
constexpr int kFirstGemBonus = 5;  // the first gem purchase shows five times the amount
constexpr int kNoCardPrice = 30;   // a gem pack at this price is not offered as a card
const Vec2 kCentre(0.5f, 0.5f);

float s(float v) { return entry::scalef(v); }

// A missing or negative number counts as 0, so a card never shows a negative amount.
long long count(Obj* pack, const char* key) { return std::max(0LL, pack->getInt64(key, 0)); }
}  // namespace

ShopItem* ShopItem::create(Obj* pack, int type, int position) {
    if (!pack || !pack->is(Obj::Map) || !pack->contain("id")) return nullptr;
    // The price is rounded before the comparison, so 29.99 is left out as well while 29.49 stays.
    // The clamp keeps huge values within what lround can return.
    if (type == ShopPopup::GEM && std::lround(std::clamp(pack->getDouble("price", 0), -1e9, 1e9)) == kNoCardPrice)
        return nullptr;
    auto* item = new ShopItem();
    item->initItem(pack, type, position);
    item->autorelease();
    return item;
}

std::string ShopItem::nameColour(int type) {
    switch (type) {
        case ShopPopup::CHEST: return "#ffb347";
        case ShopPopup::GOLD: return "#f7e56f";
        case ShopPopup::SKILL: return "#9fe870";
        default: return "#77dbff";
    }
}

bool ShopItem::initItem(Obj* p, int type, int position) {
    pack = p;
    shopType = type;
    // Gold and gem pictures are numbered 1 to 6: position 0 takes picture 1, and positions from 5
    // on share picture 6.
    const int n = std::clamp(position + 1, 1, 6);
    const std::string packName = p->getString("name", "");
    SuperManager* m = SuperManager::getInstance();
    setContentSize(entry::scalef(kWidth, kHeight));
    setUp(NINE_SLICE, "shop_card.png", "", nullptr, Vec2(-0.5f, -0.5f), kCentre);
    setEffectType(TINT);
    const float w = s(kWidth), h = s(kHeight);
    switch (type) {
        case ShopPopup::GOLD: image = entry::formatString("shop_gold%d.png", n); break;
        case ShopPopup::GEM: image = entry::formatString("shop_gem%d.png", n); break;
        case ShopPopup::SKILL: {
            // Skill pictures are named by the skill's key ("Meteor" -> "meteor").
            const Info* skill = packName.empty() ? nullptr : UnitCatalogue::getSkill(packName);
            image = entry::formatString("shop_skill_%s.png", skill ? skill->getKey().c_str() : packName.c_str());
            break;
        }
        default: image = entry::formatString("shop_chest%d.png", ChestInfo::kindOf(packName) + 1); break;
    }
    // Added before the picture, so that the chest is drawn over its background.
    if (type == ShopPopup::CHEST) {
        SmSprite* bg = entry::addSprite(this, entry::formatString("shop_chest_bg%d.png", ChestInfo::kindOf(packName) + 1),
                                        Vec2(w / 2, h * 0.62f), kCentre);
        bg->setFit(SmSprite::INSIDE, engine::Size(w - s(40), s(180)));
    }
    SmSprite* picture = entry::addSprite(this, image, Vec2(w / 2, h * 0.62f), kCentre);
    picture->setFit(SmSprite::INSIDE, engine::Size(w - s(80), s(160)));
    name = entry::addLabelSTF(this, getNameText(), "", s(34), Vec2(w / 2, h - s(40)), 0xFFE9BA, kCentre);
    name->setMaxLineWidth(w - s(30));
    name->setAlignment(engine::TextHAlignment::Center);
    amount = entry::addLabelSTF(this, getAmountText(), "", s(type == ShopPopup::CHEST ? 30 : 36), Vec2(w / 2, s(128)), 0xFFFFFF, kCentre);
    amount->setMaxLineWidth(w - s(30));
    amount->setAlignment(engine::TextHAlignment::Center);
    if (type == ShopPopup::GEM && !GameManager::getInstance()->getBuyGem()) {
        // Before the first gem purchase: the regular amount struck through, the offer beside it.
        offer = true;
        amount->setOpacity(150);
        amount->setPosition(Vec2(w * 0.3f, s(128)));
        // The strike is a child of the amount label, so it is placed in the label's own
        // coordinates and measured from its text, which must be set by now.
        SmSprite* strike = entry::addSprite(amount, "shop_strike.png", Vec2(amount->getContentSize().width / 2,
                                                                            amount->getContentSize().height / 2), kCentre);
        strike->setFit(SmSprite::WIDTH, engine::Size(amount->getContentSize().width, s(8)));
        // A pack of 500 gems shows 500 struck through and 2500 beside it.
        entry::addLabelSTF(this, entry::formatMoney(count(p, "gem") * kFirstGemBonus, 9), "", s(38),
                           Vec2(w * 0.72f, s(128)), 0xF7E56F, kCentre);
        SmSprite* badge = entry::addSprite(this, "shop_badge.png", Vec2(w - s(40), h - s(95)), kCentre);
        badge->setFit(SmSprite::INSIDE, engine::Size(s(70), s(70)));
    }
    const bool realMoney = type == ShopPopup::GEM || type == ShopPopup::SPECIAL;
    // Prices in gold or gems move 24 units to the right to make room for the currency icon on
    // their left.
    price = entry::addLabelSTF(this, getPriceText(), "", s(38), Vec2(w / 2 + (realMoney ? 0 : s(24)), s(50)), 0xFFE9BA, kCentre);
    if (!realMoney) {
        // Only chests and skills can cost gold, with priceType 1; a missing priceType counts as 2,
        // which means gems. Gold packs are paid in gems.
        const bool gold = (type == ShopPopup::CHEST || type == ShopPopup::SKILL) && p->getInt("priceType", 2) == 1;
        SmSprite* icon = entry::addSprite(this, m->getImage(gold ? kGoldIcon : kGemIcon),
                                          Vec2(price->getPositionX() - price->getContentSize().width / 2 - s(8), s(50)),
                                          Vec2(1, 0.5f));
        icon->setFit(SmSprite::INSIDE, engine::Size(s(48), s(48)));
    }
    setOnClick([this] {
        // Holds the card until requestBuy returns, so that it outlives its own click handler even
        // if the shop drops its cards meanwhile.
        engine::RefPtr<ShopItem> self(this);
        ShopPopup::getInstance()->requestBuy(pack.get(), shopType, nameColour(shopType));
    });
    setState(NORMAL);
    refreshPrice();
    return true;
}

// Packs sold for real money have no balance to compare with, so they count as affordable. The
// local price below is the pack's number and hides the label member of the same name.
bool ShopItem::isAffordable() const {
    if (!pack || shopType == ShopPopup::GEM || shopType == ShopPopup::SPECIAL) return true;
    Manager* economy = Manager::getInstance();
    if (shopType == ShopPopup::GOLD) return economy->getGem() >= pack->getInt64("gem", 0);
    const long long price = pack->getInt64("price", 0);
    return pack->getInt("priceType", 2) == 1 ? economy->getGold() >= price : economy->getGem() >= price;
}

// The colour does not follow the balance by itself; after gold or gems change, this has to be
// called again.
void ShopItem::refreshPrice() {
    if (price) price->setTextColor(isAffordable() ? engine::Color4B(0xFF, 0xE9, 0xBA, 255) : engine::Color4B(0xFF, 0x6B, 0x5B, 255));
}

std::string ShopItem::getNameText() const { return pack ? pack->getString("name", "") : ""; }

std::string ShopItem::getAmountText() const {
    if (!pack) return "";
    switch (shopType) {
        case ShopPopup::GOLD: return entry::formatMoney(count(pack.get(), "gold"), 9);
        case ShopPopup::GEM: return entry::formatMoney(count(pack.get(), "gem"), 9);
        // Capped before the cast, so that a large quantity cannot overflow the int.
        case ShopPopup::SKILL: return entry::formatString("x%d", int(std::min(count(pack.get(), "quantity"), 999999LL)));
        case ShopPopup::CHEST: return ChestInfo::qualityText(ChestInfo::kindOf(getNameText()));
        default: return "";
    }
}

std::string ShopItem::getPriceText() const {
    if (!pack) return "";
    switch (shopType) {
        case ShopPopup::GEM: case ShopPopup::SPECIAL: {
            const double v = std::clamp(pack->getDouble("price", 0), 0.0, 1e9);
            // The clamp bounds infinities but lets a NaN through, since every comparison with it
            // is false; such a price is written as "$0.00".
            return entry::formatString2("$%.2f", std::isfinite(v) ? v : 0.0);
        }
        case ShopPopup::GOLD: return entry::formatMoney(count(pack.get(), "gem"), 9);
        default: return entry::formatMoney(count(pack.get(), "price"), 9);
    }
}
