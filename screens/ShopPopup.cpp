// The shop.
#include "screens/ShopPopup.h"

#include <algorithm>
#include <cmath>

#include "battle/units/Manager.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/EventCodes.h"
#include "core/SmEvent.h"
#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "net/NativeBridge.h"
#include "net/SIOManager.h"
#include "screens/ConfirmPopup2.h"
#include "screens/GameScreen.h"
#include "screens/LoadingLayer.h"
#include "screens/ShopGuards.h"
#include "screens/ShopItem.h"
#include "screens/TutorialLayer.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmGridContainer.h"
#include "ui/SmLabel.h"
#include "ui/SmScreen.h"
#include "ui/SmSprite.h"
#include "ui/SmTouchGroup.h"

using engine::Vec2;

namespace {
constexpr int kBackground = 178, kCloseImage = 219, kTabImage = 179, kTabSelected = 181, kBuyImage = 181;
constexpr int kGemIcon = 495, kGoldIcon = 497, kTitleText = 32;
constexpr int kTutorialShopOpened = 18;
constexpr float kTabPitch = 350, kTabY = 275;
const Vec2 kCentre(0.5f, 0.5f);
const char* const kKeys[ShopPopup::kTypes] = {"special", "chest", "gem", "gold", "skill"};

float s(float v) { return entry::scalef(v); }

// Empty until setSender() is called; send() uses sendData() as long as it is empty.
ShopPopup::Sender sender;

// The icon and amount of one content group of the special offer ("chest", "gold", "gem", "hero").
long long groupAmount(Obj* list) {
    // A map counts by its "count", or as 1 without one; anything else is read as the number
    // itself. So {count: 3}, {} and 5 add up to 9.
    long long sum = 0;
    for (Obj* e : list->getArray()) {
        if (!e) continue;
        const long long v = e->is(Obj::Map) ? e->getInt64("count", 1) : e->getInt64();
        // Zero and negative counts are skipped. The sum stops at 2^53, and comparing against the
        // room left means the addition itself cannot overflow.
        if (v > 0) sum = sum > (1LL << 53) - v ? (1LL << 53) : sum + v;
    }
    return sum;
}
}  // namespace

ShopPopup* ShopPopup::instance_ = nullptr;

ShopPopup* ShopPopup::getInstance() {
    if (!instance_) {
        // instance_ is set before build() runs, so a getInstance() call made while building gets
        // this object instead of starting a second one.
        instance_ = new ShopPopup();
        instance_->build();
    }
    return instance_;
}

void ShopPopup::destroyInstance() {
    if (!instance_) return;
    // instance_ is cleared before the removal, so code run by removePopup() no longer finds this
    // popup through it. The release() at the end drops the reference that came with new.
    ShopPopup* p = instance_;
    instance_ = nullptr;
    if (SmScreen* screen = SmScreen::current()) screen->removePopup(p);
    p->release();
}

void ShopPopup::setSender(Sender s) { sender = std::move(s); }

void ShopPopup::send(int id, Obj* params) {
    if (sender) sender(id, params);
    else sendData(id, params);
}

const char* ShopPopup::caption(Type type) {
    static const char* const kCaptions[kTypes] = {"SPECIAL", "CHEST", "GEMS", "GOLD", "CONSUMABLE"};
    // NEW_PACK (6) lies outside the pages and gets the empty caption too.
    return type >= 0 && type < kTypes ? kCaptions[type] : "";
}

// Makes only the fixed parts. The grid and the special group share one place and showTab() makes
// one of them visible; tabs and packs arrive with onListing().
void ShopPopup::build() {
    SuperManager* m = SuperManager::getInstance();
    setBackground(m->getImage(kBackground), engine::Size(s(1800), s(920)));
    title = entry::addLabelSTF(this, m->getText(kTitleText), "", s(54), Vec2(0, s(412)), 0xFFE9BA, kCentre);
    // A title text of fewer than two bytes, an empty one included, is replaced.
    if (title->getString().size() < 2) title->setString("SHOP");
    addCloseButton(m->getImage(kCloseImage), Vec2(s(850), s(412)));
    grid = SmGridContainer::create(entry::scalef(1700, 600), entry::scalef(ShopItem::kWidth + 20, ShopItem::kHeight + 20));
    grid->setAnchorPoint(kCentre);
    grid->setPosition(Vec2(0, -s(40)));
    grid->setCenterItem(true);
    addChild(grid);
    special = SmTouchGroup::create();
    special->setContentSize(entry::scalef(1700, 600));
    special->setAnchorPoint(kCentre);
    special->setPosition(Vec2(0, -s(40)));
    addChild(special);
}

// --- opening ---

void ShopPopup::wantToShow(Type type) {
    // Kept even when the shop cannot open yet: onListing() reads it when the reply arrives.
    preferTab = type;
    if (isShowing()) {
        showTab(type);
        return;
    }
    // The flag alone does not block: once the loading layer is gone without a reply, the player
    // can ask again.
    if (waitingListing && LoadingLayer::getInstance()->isShowing()) return;  // one listing at a time
    waitingListing = true;
    LoadingLayer::getInstance()->show(0, false, false);
    send(kListing, nullptr);
}

void ShopPopup::onListing(Obj* reply) {
    // A listing asked for after a purchase renews the pages; it opens nothing the player closed.
    const bool quiet = refreshing && !waitingListing && !isShowing();
    // Cleared before the reply is checked, so an unusable reply does not leave the shop waiting.
    refreshing = false;
    waitingListing = false;
    if (!reply || !reply->is(Obj::Map)) return;
    for (int t = 0; t < kTypes; ++t) {
        // kKeys follows the order of Type, so t picks both the key in the reply and the page it
        // fills.
        Obj* v = reply->at(kKeys[t]);
        std::vector<engine::RefPtr<Obj>> list;
        if (v && v->is(Obj::Map) && !v->empty()) {
            list.emplace_back(v);  // a single pack stands for a list of one
        } else if (v && v->is(Obj::Array)) {
            for (Obj* p : v->getArray())
                if (p && p->is(Obj::Map) && p->contain("id")) list.emplace_back(p);
        }
        // A page whose listing says nothing keeps nothing from an earlier one.
        packs[t] = std::move(list);
    }
    bool any = false;
    for (const auto& l : packs) any = any || !l.empty();
    // The packs are already replaced here, but tabs and cards stay as they were. Opening the
    // closed shop asks for another listing, whose reply rebuilds them.
    if (quiet) return;
    if (!any) {
        GameScreen::showHintOnCurrent("The shop has nothing to sell right now");
        return;
    }
    // showTab() refills this group only for the SPECIAL page, so the old offer must go here. Its
    // button goes with it, and refreshItems() would otherwise use a pointer to a removed button.
    special->removeAllChildren();
    specialBuy = nullptr;
    buildTab();
    showTab(preferTab);
    if (!isShowing()) SmPopup::show();
    TutorialLayer::getInstance()->onAction(kTutorialShopOpened);
}

void ShopPopup::buildTab() {
    // tabs holds plain pointers, so the list is emptied together with the widgets.
    for (SmCheckbox* t : tabs) t->removeFromParent();
    tabs.clear();
    std::vector<Type> present;
    for (int t = 0; t < kTypes; ++t)
        if (!packs[t].empty()) present.push_back(Type(t));
    const float n = float(present.size());
    SuperManager* m = SuperManager::getInstance();
    for (size_t i = 0; i < present.size(); ++i) {
        const Type type = present[i];
        SmCheckbox* tab = SmCheckbox::create(entry::scalef(330, 90), m->getImage(kTabImage), m->getImage(kTabSelected),
                                             caption(type), "", s(38), 0xFFE9BA, Vec2(-0.5f, -0.5f), kCentre);
        tab->setAnchorPoint(Vec2(0.5f, 0));
        // Centres the row whatever the number of tabs: two stand at -175 and 175, three at -350, 0
        // and 350, before scaling. Pages without packs leave no gap.
        tab->setPosition(Vec2((float(i) - n / 2 + 0.5f) * s(kTabPitch), s(kTabY)));
        // showTab() finds the tab to mark as selected by this tag.
        tab->setTag(type);
        tab->setOnClick([this, type] { showTab(type); });
        addChild(tab, 5);
        tabs.push_back(tab);
    }
}

void ShopPopup::showTab(Type type) {
    if (type < 0 || type >= kTypes || packs[type].empty()) {
        // An unknown or empty page falls back to the first one with packs, in enum order: asking
        // for GOLD when only CHEST and SKILL have packs shows CHEST. With no packs at all the
        // display stays unchanged.
        type = SPECIAL;
        while (type < kTypes && packs[type].empty()) type = Type(type + 1);
        if (type >= kTypes) return;
    }
    for (SmCheckbox* t : tabs) t->setSelected(t->getTag() == type);
    // A listing that arrives while the shop is open calls showTab(preferTab), so the player stays
    // on the page chosen last.
    preferTab = type;
    shownTab = type;
    grid->clear();
    items.clear();
    if (type == SPECIAL) {
        grid->setVisible(false);
        special->setVisible(true);
        // Only the first pack of the special list is drawn.
        fillSpecial(packs[SPECIAL].front().get());
        return;
    }
    special->setVisible(false);
    grid->setVisible(true);
    int position = 0;
    for (const auto& p : packs[type]) {
        if (ShopItem* item = ShopItem::create(p.get(), type, position)) {
            grid->add(item);
            items.push_back(item);
        }
        // Counts skipped packs too, so a card's position is its pack's place in the list: if the
        // second of three makes no card, the others get 0 and 2.
        ++position;
    }
    grid->scrollToBegin(false);
    // New cards take over the present purchase lock here, as a page can be rebuilt while a
    // purchase is under way.
    refreshItems();
}

void ShopPopup::fillSpecial(Obj* pack) {
    special->removeAllChildren();
    SuperManager* m = SuperManager::getInstance();
    const engine::Size size = special->getContentSize();
    const float cx = size.width / 2;
    entry::addLabelSTF(special, pack->getString("name", ""), "", s(52), Vec2(cx, size.height - s(50)), 0xF7E56F, kCentre);
    // Up to three content groups, in this order; empty ones are left out.
    static const char* const kGroups[] = {"chest", "gold", "gem", "hero"};
    std::vector<std::pair<std::string, long long>> groups;
    for (const char* g : kGroups) {
        Obj* list = pack->at(g);
        // With the limit of three, "hero" appears only when one of the earlier groups is missing
        // or empty.
        if (!list || !list->is(Obj::Array) || list->empty() || groups.size() >= 3) continue;
        groups.emplace_back(g, groupAmount(list));
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        // Centred like the tabs: two groups stand 210 units left and right of the middle, before
        // scaling.
        const float x = cx + (float(i) - float(groups.size()) / 2 + 0.5f) * s(420);
        const std::string& g = groups[i].first;
        const std::string image = g == "gold" ? m->getImage(kGoldIcon) : g == "gem" ? m->getImage(kGemIcon)
                                : g == "chest" ? "shop_chest1.png" : "shop_hero.png";
        SmSprite* icon = entry::addSprite(special, image, Vec2(x, size.height * 0.58f), kCentre);
        icon->setFit(SmSprite::INSIDE, engine::Size(s(200), s(200)));
        // Gold and gems show the bare amount, chests and heroes a count such as x3.
        const std::string amount = (g == "gold" || g == "gem" ? "" : "x") + entry::formatMoney(groups[i].second, 9);
        entry::addLabelSTF(special, amount, "", s(44), Vec2(x, size.height * 0.58f - s(140)), 0xFFFFFF, kCentre);
    }
    // Used for the caption only; the order built in requestBuy() carries the product and no price.
    // A missing price shows as $0.00.
    const double price = std::clamp(pack->getDouble("price", 0), 0.0, 1e9);
    SmLabel* cross = entry::addLabelSTF(special, pack->getString("cross", ""), "", s(40), Vec2(cx - s(330), s(70)), 0xB0B0B0, kCentre);
    if (!cross->getString().empty()) {
        SmSprite* strike = entry::addSprite(cross, "shop_strike.png",
                                            Vec2(cross->getContentSize().width / 2, cross->getContentSize().height / 2), kCentre);
        strike->setFit(SmSprite::WIDTH, engine::Size(cross->getContentSize().width, s(8)));
    }
    specialBuy = entry::withCaption(entry::addButton(special, m->getImage(kBuyImage), Vec2(cx + s(60), s(70)), kCentre),
                                    entry::formatString2("$%.2f", std::isfinite(price) ? price : 0.0), s(42));
    specialBuy->setEffectType(SmButton::NONE);
    // The button holds its own reference, because a quiet listing replaces packs[SPECIAL] and
    // leaves this button in place.
    engine::RefPtr<Obj> held(pack);
    specialBuy->setOnClick([this, held] { requestBuy(held.get(), SPECIAL, ShopItem::nameColour(SPECIAL)); });
    specialBuy->setState(!getBuy());
}

// The group keeps its visible flag when the popup closes, so both conditions are needed.
bool ShopPopup::isSpecialShown() const { return special->isVisible() && isShowing(); }

// index is written only when a pack is found; callers must test the result before using it.
Obj* ShopPopup::findPack(Type type, int id, int& index) const {
    if (type < 0 || type >= kTypes) return nullptr;
    for (size_t i = 0; i < packs[type].size(); ++i)
        if (packs[type][i]->getInt("id", -1) == id) {
            index = int(i);
            return packs[type][i].get();
        }
    return nullptr;
}

// --- buying ---

bool ShopPopup::getBuy() const {
    // A reply, a failure or the loading layer's time-out ends the wait; after that a new
    // purchase may start.
    return pending && LoadingLayer::getInstance()->isShowing();
}

// getBuy() needs both the flag and the visible layer, so both are set before refreshItems() reads
// it to disable the buttons.
void ShopPopup::startPending() {
    pending = true;
    LoadingLayer::getInstance()->show(0, false, false);
    refreshItems();
}

// Has to run after every change to the purchase state or the balances; the buttons do not follow
// getBuy() by themselves.
void ShopPopup::refreshItems() {
    const bool free = !getBuy();
    for (ShopItem* i : items) {
        i->setState(free);
        i->refreshPrice();
    }
    if (specialBuy) specialBuy->setState(free);
}

void ShopPopup::requestBuy(Obj* pack, int type, const std::string& colour) {
    if (!pack || !pack->is(Obj::Map) || getBuy()) return;
    // Keeps the pack alive to the end of this call even if something called below replaces the
    // lists.
    engine::RefPtr<Obj> held(pack);
    // These pages are paid through the host, so no gold or gem balance is checked.
    if (type == SPECIAL || type == GEM || type == NEW_PACK) {
        const std::string product = pack->getString("package", "");
        if (product.empty()) {
            GameScreen::showHintOnCurrent("This pack cannot be bought right now");
            return;
        }
        Obj order;
        order.add("name", pack->getString("name", ""));
        // The order's "packageId" is the pack's own id, while "id" below is the store product from
        // "package".
        order.add("packageId", pack->getString("id", ""));
        order.add("id", product);
        order.add("type", type);
        // Set before the host is called, so an answer arriving during that call finds the purchase
        // pending and can end it.
        startPending();
        entry::fromCpp(entry::kHostPurchase, order.toString());
        return;
    }
    int request;
    long long price;
    bool gold;
    if (type == CHEST || type == SKILL) {
        request = type == CHEST ? kBuyChest : kBuySkill;
        price = pack->getInt64("price", -1);
        // Only a "priceType" of 1 means gold; a missing or different value means gems.
        gold = pack->getInt("priceType", 2) == 1;
    } else if (type == GOLD) {
        request = kBuyGold;
        price = pack->getInt64("gem", -1);
        gold = false;
    } else {
        return;
    }
    // -1 stands for a missing price. A price of 0 is accepted.
    if (price < 0 || !pack->contain("id")) {
        GameScreen::showHintOnCurrent("This pack cannot be bought right now");
        return;
    }
    // True from either check stops the purchase here.
    if (gold ? requireBuyGold(price) : requireBuyGem(price)) return;
    const long long id = pack->getInt64("id", 0);
    auto buy = [this, request, id] {
        // Checked again because the gem question may be answered much later, when another purchase
        // has already started.
        if (getBuy()) return;
        Obj* p = new Obj();
        p->add("packageId", id);
        startPending();
        send(request, p);
        p->release();
    };
    // Gold is spent at once; only gems go through the question below.
    if (gold) {
        buy();
        return;
    }
    const std::string question =
        entry::formatString("Are you sure to buy <font color='%s'>%s</font> with <font color='#77dbff'>%s</font><img src='world_gem.png'/>?",
                            colour.c_str(), pack->getString("name", "").c_str(), entry::formatMoney(price, 9).c_str());
    ConfirmPopup2* ask = ConfirmPopup2::create();
    ask->setLeftText("CANCEL");
    ask->setRightText("OK");
    ask->showConfirm(question, buy);
}

bool ShopPopup::onNetworkEvent(int ec, int code, Obj* reply) {
    switch (code) {
        // Listing replies are not among these codes, so renewing the pages does not end a
        // purchase.
        case kBuyGold: case kBuySkill: case kBuyChest: case kIapGem: case kIapNewPack: case kIapOther:
            break;
        default:
            return false;
    }
    // Success or failure, the purchase is over; the root screen applies the reply after us.
    pending = false;
    if (ec == 0 && (code == kIapGem || code == kIapOther)) {
        // A flag already set is left alone. A reply without "buyGem" counts as a first purchase
        // made; a null reply leaves the flag false.
        if (code == kIapGem && !GameManager::getInstance()->getBuyGem())
            GameManager::getInstance()->setBuyGem(reply && reply->getInt("buyGem", 1) != 0);
        // The first-purchase offer and the bundle may be gone: ask for the pages again.
        refreshing = true;
        // refreshing is set first, so onListing() can tell this request from one made by the
        // player.
        send(kListing, nullptr);
    }
    refreshItems();
    return false;
}

bool ShopPopup::onEvent(SmEvent* event) {
    // A changed balance can turn a price red or back, so the cards are redrawn.
    if (event->getCode() == EventCode::kGemsChanged || event->getCode() == EventCode::kGoldChanged) refreshItems();
    if (event->getCode() == EventCode::kPurchaseCompleted) {
        // The store's refusal ends the purchase; a completed one waits on for the server's reply.
        Obj answer;
        const std::string& text = event->getText();
        // Only a readable map with a nonzero "ec" ends the wait; unreadable text or a missing "ec"
        // leaves it running.
        if (answer.loadFrom(text.data(), int(text.size())) && answer.is(Obj::Map) && answer.getInt("ec", 0) != 0) pending = false;
        refreshItems();
    }
    return false;  // the root screen reports a completed purchase or shows the refusal
}

void ShopPopup::onShow() {
    // After a time-out pending is still set. Without this reset, the layer shown for some other
    // request would make getBuy() true again and lock the buttons.
    if (!LoadingLayer::getInstance()->isShowing()) pending = false;
    refreshItems();
}
