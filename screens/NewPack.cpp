// The two one-time offers of the world map's SPECIAL button, bought with real money through the host's store.
#include "screens/NewPack.h"

#include <algorithm>
#include <cmath>

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "screens/LoadingLayer.h"
#include "screens/ShopItem.h"
#include "screens/ShopPopup.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmScreen.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
constexpr int kBackground = 178, kCloseImage = 219, kBuyImage = 181;
const Vec2 kCentre(0.5f, 0.5f);
float s(float v) { return entry::scalef(v); }

// Clamping turns a negative price into $0.00 and caps a huge one. NaN passes through std::clamp
// unchanged, which is why the finite check follows it.
std::string dollars(Obj* pack, const char* key) {
    const double v = std::clamp(pack->getDouble(key, 0), 0.0, 1e9);
    return entry::formatString2("$%.2f", std::isfinite(v) ? v : 0.0);
}
}  // namespace

NewPack* NewPack::instance_ = nullptr;

// The reference from new is kept by instance_, so the popup and its widgets outlive each hide
// until destroyInstance() releases them.
NewPack* NewPack::getInstance() {
    if (!instance_) {
        instance_ = new NewPack();
        instance_->build();
    }
    return instance_;
}

void NewPack::destroyInstance() {
    if (!instance_) return;
    NewPack* p = instance_;
    // Cleared before the teardown, so a getInstance() call made during it builds a fresh popup
    // instead of returning this one.
    instance_ = nullptr;
    if (SmScreen* screen = SmScreen::current()) screen->removePopup(p);
    p->release();
}

// Runs once per instance and lays out empty cards. The widgets that vary are kept in offers, and
// show() fills them for each listing.
void NewPack::build() {
    SuperManager* m = SuperManager::getInstance();
    setBackground(m->getImage(kBackground), engine::Size(s(1300), s(760)));
    entry::addLabelSTF(this, "SPECIAL", "", s(54), Vec2(0, s(320)), 0xFFE9BA, kCentre);
    addCloseButton(m->getImage(kCloseImage), Vec2(s(600), s(330)));
    for (int i = 0; i < kOffers; ++i) {
        Offer& o = offers[i];
        // The card centres are 620 apart and each card is 560 wide, which leaves a gap of 60
        // between them.
        const float x = i == 0 ? -s(310) : s(310);
        o.panel = entry::addScale9Sprite(this, "shop_card.png", engine::Size(s(560), s(560)), Vec2(x, -s(30)), kCentre);
        o.name = entry::addLabelSTF(this, "", "", s(42), Vec2(x, s(200)), 0xF7E56F, kCentre);
        o.name->setMaxLineWidth(s(520));
        SmSprite* picture = entry::addSprite(this, "newpack_offer.png", Vec2(x, s(75)), kCentre);
        picture->setFit(SmSprite::INSIDE, engine::Size(s(220), s(150)));
        o.contents = entry::addLabelSTF(this, "", "", s(36), Vec2(x, -s(25)), 0xFFFFFF, kCentre);
        entry::addLabelSTF(this, "Worth", "", s(34), Vec2(x - s(90), -s(90)), 0xFFE9BA, kCentre);
        o.oldPrice = entry::addLabelSTF(this, "", "", s(38), Vec2(x + s(60), -s(90)), 0xB0B0B0, kCentre);
        o.mark = entry::addSprite(this, "pack_bought.png", Vec2(x + s(200), s(110)), kCentre);
        o.mark->setFit(SmSprite::INSIDE, engine::Size(s(110), s(110)));
        o.buy = entry::withCaption(entry::addButton(this, m->getImage(kBuyImage), Vec2(x, -s(220)), kCentre), "", s(42));
        o.buy->setEffectType(SmButton::NONE);
        // Captures the index, not the pack, so the handler set here once buys whatever the latest
        // show() put in that slot.
        o.buy->setOnClick([this, i] {
            Offer& offer = offers[i];
            if (offer.pack && !offer.bought)
                ShopPopup::getInstance()->requestBuy(offer.pack.get(), ShopPopup::NEW_PACK, ShopItem::nameColour(ShopPopup::GEM));
        });
    }
}

// Entry 0 fills the left card and entry 1 the right. It can be called again with a newer listing,
// as every varying widget is set on each pass.
void NewPack::show(Obj* list) {
    for (int i = 0; i < kOffers; ++i) {
        Offer& o = offers[i];
        Obj* pack = list && list->is(Obj::Array) ? list->at(i) : nullptr;
        if (!pack || !pack->is(Obj::Map)) pack = nullptr;
        // The slot holds its own reference, because the buy button needs the pack long after the
        // caller may have dropped the list.
        o.pack = pack;
        // A slot without a pack counts as bought, which disables its button. The mark below also
        // asks for a pack, so an empty slot shows none.
        o.bought = !pack || pack->getInt("bought", 0) != 0;
        o.name->setString(pack ? pack->getString("name", "") : "");
        o.oldPrice->setString(pack ? dollars(pack, "oldPrice") : "");
        o.contents->setString(contentsOf(pack));
        o.buy->setText(pack ? dollars(pack, "price") : "");
        o.mark->setVisible(pack && o.bought);
        o.buy->setState(!o.bought);
        o.buy->setColor(o.bought ? engine::Color3B(100, 100, 100) : engine::Color3B(255, 255, 255));
    }
    SmPopup::show();
}

// Amounts of zero or less are left out, and the plus sign appears only after a gem part: gold
// alone reads as just the gold, and a null pack gives an empty text.
std::string NewPack::contentsOf(Obj* pack) {
    if (!pack) return "";
    std::string out;
    const long long gem = std::max(0LL, pack->getInt64("gem", 0)), gold = std::max(0LL, pack->getInt64("gold", 0));
    if (gem > 0) out = entry::formatMoney(gem, 9) + " gems";
    if (gold > 0) out += (out.empty() ? "" : " + ") + entry::formatMoney(gold, 9) + " gold";
    return out;
}

std::string NewPack::getContentsText(int i) const {
    return i >= 0 && i < kOffers && offers[i].contents ? offers[i].contents->getString() : "";
}

std::string NewPack::getPriceText(int i) const {
    return i >= 0 && i < kOffers && offers[i].buy ? offers[i].buy->getText() : "";
}

bool NewPack::onNetworkEvent(int ec, int code, Obj*) {
    if (code != ShopPopup::kIapNewPack) return false;
    // Only a successful purchase closes the popup and asks for the offers again. After an error it
    // stays open with the offers unchanged, so the player can try again.
    if (ec == 0) {
        hide();
        ShopPopup::send(ShopPopup::kNewPacks, nullptr);
    }
    return false;  // the root screen applies the purchase
}
