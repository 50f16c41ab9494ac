// The shop, the chest result, the lucky wheel and the new packs without a server: which page
// and card a listing gives, what a tap on each card does at each balance, the wheel's modes,
// errors and stop angle, and the chest result's items.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EventCodes.h"
#include "screens/ChestInfo.h"
#include "screens/ChestPopup.h"
#include "screens/ConfirmPopup2.h"
#include "screens/MetaPopups.h"
#include "screens/NewPack.h"
#include "screens/ShopItem.h"
#include "screens/ShopPopup.h"
#include "screens/WheelPopup.h"
#include "tests/screens/ScreenFixture.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"

namespace {

// Parses a literal into an Obj. A parse error is reported together with the text, but the test
// goes on, since the fatal gtest checks cannot be used in a function that returns a value.
Obj json(const std::string& text) {
    Obj o;
    EXPECT_TRUE(o.loadFrom(text.data(), int(text.size()))) << text;
    return o;
}

// The listing most tests start from. The special offer is a single object where the other pages
// are lists, the gold page is empty, and the second gem pack costs 29.6, which rounds to a price
// that gets no card. A priceType of 1 is paid in gold and 2 in gems.
const char* kListing = R"({
  "special": {"id": 1, "name": "Starter Pack", "package": "bv.special1", "price": 4.99, "cross": "$9.99",
              "chest": [{"name": "Wooden Chest", "count": 1}], "gold": [5000], "gem": [], "hero": [], "remainTime": 60},
  "chest": [{"id": 11, "name": "Wooden Chest", "price": 500, "priceType": 1},
            {"id": 12, "name": "Metallic Chest", "price": 60, "priceType": 2}],
  "gem": [{"id": 21, "name": "Handful of Gems", "package": "bv.gem1", "price": 0.99, "gem": 100},
          {"id": 24, "name": "Odd Gems", "package": "bv.gem4", "price": 29.6, "gem": 3000}],
  "gold": [],
  "skill": [{"id": 51, "name": "meteor", "price": 20, "priceType": 2, "quantity": 3}]})";

// Runs the popups with no server behind them. Requests end up in the vector below and answers are
// fed in by hand, so each test decides when a reply arrives, or that none does.
struct Shop : ScreenTest {
    std::vector<std::pair<int, std::string>> sent;  // request id, compact JSON params

    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(UnitCatalogue::loadFile("config.dat"));
        // A request without parameters is recorded with an empty text, so the pair 25 and "" is a
        // plain request for the listing.
        ShopPopup::setSender([this](int id, Obj* p) { sent.emplace_back(id, p ? p->toString() : ""); });
        run(new ProbeScreen());
        dropQueue();
    }
    // Popups go first, while the screen and the catalogue still exist. The sender is cleared
    // because it captures this fixture, and the catalogue is emptied last, after the base class
    // has taken down the screen.
    void TearDown() override {
        ShopPopup::destroyInstance();
        WheelPopup::destroyInstance();
        NewPack::destroyInstance();
        ShopPopup::setSender(nullptr);
        ScreenTest::TearDown();
        UnitCatalogue::clear();
    }
    ShopPopup* shop() { return ShopPopup::getInstance(); }
    // The parsed listing lives only for this call, yet the tests read packs and cards afterwards,
    // so the shop has to hold on to what it needs by itself.
    void list(const std::string& text) {
        Obj o = json(text);
        shop()->onListing(&o);
    }
    SmPopup* top() { return current()->getPopups().empty() ? nullptr : current()->getPopups().back(); }
    // The text of the question or prompt on top, "" when none.
    std::string asked() {
        // Casting a null pointer gives null, so an empty popup stack and a popup of another kind
        // both end as an empty text. The two-button questions are matched here too.
        auto* c = dynamic_cast<ConfirmPopup*>(top());
        return c ? c->getContentText() : "";
    }
    void balances(long long gold, long long gem) {
        Manager::getInstance()->setGold(gold);
        Manager::getInstance()->setGem(gem);
    }
    // Takes away the loading layer that a request put up and runs two frames, so the next step
    // starts from a quiet screen.
    void settle() {
        LoadingLayer::getInstance()->hide(true, true);
        frames(2);
    }
};

TEST_F(Shop, ListingGivesPagesInOrderAndOpensOnThePreferredOrFirstPresentPage) {
    shop()->wantToShow(ShopPopup::GOLD);
    shop()->wantToShow(ShopPopup::GOLD);  // a second tap while the listing is on its way
    // Two taps but one request: while a listing is awaited, further taps only wait with it.
    EXPECT_EQ(sent, (std::vector<std::pair<int, std::string>>{{25, ""}}));
    EXPECT_TRUE(LoadingLayer::getInstance()->isShowing());
    list(kListing);
    ASSERT_TRUE(shop()->isShowing());
    // No gold packs: no gold tab, and the first present page instead.
    std::vector<std::string> captions;
    // Tabs are built only for pages that have packs, in the fixed page order, so the captions show
    // both at once.
    for (SmCheckbox* t : shop()->getTabs()) captions.push_back(t->getText());
    EXPECT_EQ(captions, (std::vector<std::string>{"SPECIAL", "CHEST", "GEMS", "CONSUMABLE"}));
    EXPECT_EQ(shop()->getShownTab(), ShopPopup::SPECIAL);
    EXPECT_TRUE(shop()->isSpecialShown());
    // The row of tabs is centred on zero with 350 between neighbours: four tabs stand at -525,
    // -175, 175 and 525. With another number of tabs the ends would move.
    EXPECT_FLOAT_EQ(shop()->getTabs()[0]->getPositionX(), -1.5f * 350);
    EXPECT_FLOAT_EQ(shop()->getTabs()[3]->getPositionX(), 1.5f * 350);
    ASSERT_EQ(shop()->getPacks(ShopPopup::SPECIAL).size(), 1u);  // one pack stands for a list
    // While open, another page shows at once without asking the server.
    shop()->wantToShow(ShopPopup::CHEST);
    EXPECT_EQ(shop()->getShownTab(), ShopPopup::CHEST);
    // Still the single request from the start; the pages already in hand are enough to switch.
    EXPECT_EQ(sent.size(), 1u);
    int index = -1;
    ASSERT_NE(shop()->findPack(ShopPopup::CHEST, 12, index), nullptr);
    // The position comes back through the last argument: pack 12 is the second chest in the
    // listing, hence 1.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(shop()->findPack(ShopPopup::CHEST, 99, index), nullptr);
}

TEST_F(Shop, RepliesWithoutTheFieldsThePopupsReadShowNothingOrDefaultsAndNeverCrash) {
    // Listings with nothing usable: no shop, a hint, and the next tap may ask again.
    for (const char* bad : {"[]", R"({"gold": "x", "chest": [1, null, {"name": "no id"}], "gem": {}})"}) {
        SCOPED_TRACE(bad);
        list(bad);
        EXPECT_FALSE(shop()->isShowing());
        // Each page is checked, so one unusable entry may not slip in as an empty card.
        for (int t = 0; t < ShopPopup::kTypes; ++t) EXPECT_TRUE(shop()->getPacks(ShopPopup::Type(t)).empty());
    }
    shop()->onListing(nullptr);
    // Odd amounts on cards: saturated, never negative.
    list(R"({"gold": [{"id": 31, "name": "Odd", "gem": -4, "gold": 1e300}]})");
    ASSERT_EQ(shop()->getItems().size(), 1u);
    // The negative price reads as zero. The gold amount of 1e300 fits no integer, so only the
    // presence of some text is asked of it.
    EXPECT_EQ(shop()->getItems()[0]->getPriceText(), "0");
    EXPECT_FALSE(shop()->getItems()[0]->getAmountText().empty());
    // A wheel without its list or with negative counters; a spin with a far-out index.
    Obj w = json(R"({"list": 5, "spinRemain": -3, "adsSpinCount": "x", "buyPrice": -20})");
    WheelPopup* wheel = WheelPopup::getInstance();
    wheel->show(&w);
    EXPECT_EQ(wheel->getSlotKind(0), "");
    // The negative free counter and the one that is a string both count as no spins left, which
    // leaves the paid mode.
    EXPECT_EQ(wheel->getMode(), WheelPopup::PAID);
    EXPECT_EQ(wheel->getBuyPrice(), 0);
    Obj spin = json(R"({"index": -9, "type": "gem"})");
    wheel->start(&spin);
    // The index is wrapped into the eight slots: -9 leaves a remainder of -1, and adding 8 gives
    // slot 7.
    EXPECT_EQ(wheel->getLastIndex(), 7);
    wheel->start(nullptr);
    // A chest reply with no chest in it still opens, shows nothing and can be closed.
    ChestPopup* chest = ChestPopup::create();
    Obj odd = json(R"({"cards": [1, 2], "addGem": -5})");
    chest->openChest(&odd);
    // 90 frames are 1.5 s, enough for the popup to pass its opening and accept a tap even though
    // there is nothing to show.
    frames(90);
    EXPECT_TRUE(chest->isTapReady());
    EXPECT_TRUE(chest->getItemTexts().empty());
    // New packs that are not a list: nothing to buy.
    NewPack::getInstance()->show(nullptr);
    // A slot without a pack reports itself as bought.
    EXPECT_TRUE(NewPack::getInstance()->isBought(0) && NewPack::getInstance()->isBought(1));
}

TEST_F(Shop, TheShownPageAndItsCardsFollowTheListingAndThePlayersBalances) {
    // One row per listing and balance. Amounts and offers are compared whole, so a missing or
    // extra card fails as well; an empty affordable list means that part is not checked.
    struct Case {
        const char* what;
        bool promotion;  // the listing has a special offer
        bool boughtGems;
        ShopPopup::Type want, shown;
        std::vector<std::string> amounts;  // the cards' amounts
        std::vector<bool> offers;           // first-purchase offers shown
        long long gold = 1000, gem = 100;
        std::vector<bool> affordable = {};
    };
    // The balances sit on the border of the prices: 499 gold is one short of the 500 chest while
    // 60 gems just pay for the other, and the next row turns this round with 500 and 59. Gem packs
    // stay affordable at a zero balance because they are paid with money, and they are the only
    // cards that carry the first-purchase offer.
    const std::vector<Case> cases = {
        {"promotion running", true, true, ShopPopup::SPECIAL, ShopPopup::SPECIAL, {}, {}},
        {"promotion over", false, true, ShopPopup::SPECIAL, ShopPopup::CHEST, {"Common to Rare hero", "Rare to Legendary hero"}, {false, false}, 1000, 100, {true, true}},
        {"chests, not affordable", true, true, ShopPopup::CHEST, ShopPopup::CHEST, {"Common to Rare hero", "Rare to Legendary hero"}, {false, false}, 499, 60, {false, true}},
        {"chests, no gems", true, true, ShopPopup::CHEST, ShopPopup::CHEST, {"Common to Rare hero", "Rare to Legendary hero"}, {false, false}, 500, 59, {true, false}},
        // A pack priced 30 (rounded) is no card.
        {"gems, bought before", true, true, ShopPopup::GEM, ShopPopup::GEM, {"100"}, {false}, 0, 0, {true}},
        {"gems, first purchase", true, false, ShopPopup::GEM, ShopPopup::GEM, {"100"}, {true}, 0, 0, {true}},
        {"skills", true, true, ShopPopup::SKILL, ShopPopup::SKILL, {"x3"}, {false}, 0, 19, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gm->setBuyGem(c.boughtGems);
        balances(c.gold, c.gem);
        // Parsed anew for every row, since dropping the special offer changes the object.
        Obj o = json(kListing);
        if (!c.promotion) o.remove("special");
        // The wanted page must be set before the listing arrives, because the listing is what
        // picks the page to open.
        shop()->setPreferTab(c.want);
        shop()->onListing(&o);
        EXPECT_EQ(shop()->getShownTab(), c.shown);
        std::vector<std::string> amounts;
        std::vector<bool> offers, affordable;
        for (ShopItem* i : shop()->getItems()) {
            amounts.push_back(i->getAmountText());
            offers.push_back(i->isOffer());
            affordable.push_back(i->isAffordable());
        }
        EXPECT_EQ(amounts, c.amounts);
        EXPECT_EQ(offers, c.offers);
        if (!c.affordable.empty()) {
            EXPECT_EQ(affordable, c.affordable);
        }
        // Closed again between rows, so that every listing has to open the shop and choose its
        // page from scratch.
        shop()->hide();
        frames(10);
    }
}

TEST_F(Shop, ATapOnACardBuysAsksFirstOrOffersMoreByTheBalanceAndThePrice) {
    list(kListing);
    settle();
    sent.clear();
    // One row per tap. It may end in a prompt, a request to the server, a purchase handed to the
    // store, or nothing at all; the fields for the other outcomes must then stay empty.
    struct Case {
        const char* what;
        ShopPopup::Type type;
        const char* pack;
        long long gold, gem;
        std::string asked;  // prompt or question text, "" when none
        std::vector<std::pair<int, std::string>> sent;
        int hostCalls;  // store purchases handed to the host
    };
    const std::string noGold = "You don't have enough Gold, do you want to buy more?";
    const std::string noGem = "You don't have enough Gem, do you want to buy more?";
    // Chests are bought at once when the gold suffices, while a skill paid with gems asks first.
    // Packs without a priceType are charged in gems here. A price of 1e15 must survive the
    // conversion and count as too dear, and a negative price, a missing id or a missing store
    // product stops the tap without a word.
    const std::vector<Case> cases = {
        {"chest for gold, 1 short", ShopPopup::CHEST, R"({"id": 11, "name": "Wooden Chest", "price": 500, "priceType": 1})", 499, 0, noGold, {}, 0},
        {"chest for gold, exact", ShopPopup::CHEST, R"({"id": 11, "name": "Wooden Chest", "price": 500, "priceType": 1})", 500, 0, "", {{27, R"({"packageId":11})"}}, 0},
        {"skill for gems asks first", ShopPopup::SKILL, R"({"id": 51, "name": "meteor", "price": 20})", 0, 20,
         "Are you sure to buy <font color='#9fe870'>meteor</font> with <font color='#77dbff'>20</font><img src='world_gem.png'/>?", {}, 0},
        {"gold for gems, 1 short", ShopPopup::GOLD, R"({"id": 31, "name": "Pile", "gem": 10, "gold": 1000})", 0, 9, noGem, {}, 0},
        {"huge price", ShopPopup::CHEST, R"({"id": 13, "name": "Magical Chest", "price": 1e15})", 0, 50, noGem, {}, 0},
        {"negative price", ShopPopup::CHEST, R"({"id": 13, "name": "Magical Chest", "price": -5})", 0, 50, "", {}, 0},
        {"no id", ShopPopup::SKILL, R"({"name": "meteor", "price": 1, "priceType": 1})", 10, 0, "", {}, 0},
        {"gems for money", ShopPopup::GEM, R"({"id": 21, "name": "Handful", "package": "bv.gem1", "price": 0.99})", 0, 0, "", {}, 1},
        {"money pack without a store product", ShopPopup::GEM, R"({"id": 22, "name": "Odd", "price": 0.99})", 0, 0, "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        balances(c.gold, c.gem);
        Obj pack = json(c.pack);
        // The host keeps its calls across the rows, so each row compares the growth and not the
        // total.
        const size_t hostBefore = host.texts(-14).size();
        shop()->requestBuy(&pack, c.type, ShopItem::nameColour(c.type));
        EXPECT_EQ(asked(), c.asked);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(host.texts(-14).size() - hostBefore, size_t(c.hostCalls));
        // The left button declines, so a question left open by one row is gone before the next row
        // looks at the top popup.
        if (auto* p = dynamic_cast<ConfirmPopup*>(top())) p->pressLeft();
        frames(10);
        settle();
        sent.clear();
    }
    // Only one row reached the store, so the last call is its own. The pack's numeric id travels
    // as text, and the store product takes the id field.
    EXPECT_EQ(host.texts(-14).back(), R"({"name":"Handful","packageId":"21","id":"bv.gem1","type":2})");
}

TEST_F(Shop, AQuestionAnsweredOkPaysOnceAndCancelSendsNothing) {
    list(kListing);
    settle();
    sent.clear();
    // 100 gems are plenty for a price of 20, so the tap leads to the question and not to the
    // prompt for more gems.
    balances(0, 100);
    Obj skill = json(R"({"id": 51, "name": "meteor", "price": 20, "priceType": 2})");
    shop()->requestBuy(&skill, ShopPopup::SKILL, "#ffffff");
    // Declining has to leave nothing pending, or the same tap right below would not ask again.
    dynamic_cast<ConfirmPopup*>(top())->pressLeft();
    frames(10);
    EXPECT_TRUE(sent.empty());
    shop()->requestBuy(&skill, ShopPopup::SKILL, "#ffffff");
    auto* ask = dynamic_cast<ConfirmPopup2*>(top());
    ASSERT_NE(ask, nullptr);
    // The right button confirms, and only now does the request leave.
    ask->pressRight();
    // Taps while the purchase is on its way pay nothing more.
    shop()->requestBuy(&skill, ShopPopup::SKILL, "#ffffff");
    Obj chest = json(R"({"id": 11, "price": 5, "priceType": 1})");
    shop()->requestBuy(&chest, ShopPopup::CHEST, "#ffffff");
    // Still one request, although a skill and a chest were tapped after it: the wait covers all
    // purchases, not just the same pack.
    EXPECT_EQ(sent, (std::vector<std::pair<int, std::string>>{{26, R"({"packageId":51})"}}));
    EXPECT_TRUE(shop()->getBuy());
    for (ShopItem* i : shop()->getItems()) EXPECT_FALSE(i->isEnable());
    // Any reply ends the wait, a refusal included.
    reply(26, R"({"ec": 402, "msg": "not enough gems"})");
    EXPECT_FALSE(shop()->getBuy());
    for (ShopItem* i : shop()->getItems()) EXPECT_TRUE(i->isEnable());
    // The balance is untouched by the refused purchase, so nothing was deducted in advance.
    EXPECT_EQ(Manager::getInstance()->getGem(), 100);
}

TEST_F(Shop, AStoreRefusalEndsTheWaitAndAGemPurchaseAsksForANewListing) {
    list(kListing);
    settle();
    sent.clear();
    Obj gems = json(R"({"id": 21, "name": "Handful", "package": "bv.gem1", "price": 0.99})");
    shop()->requestBuy(&gems, ShopPopup::GEM, "#ffffff");
    EXPECT_TRUE(shop()->getBuy());
    // The store itself reports a failure through a local event. That alone must end the wait, as
    // no server reply will follow.
    local(EventCode::kPurchaseCompleted, R"({"ec": 2, "packageId": "bv.gem1", "type": 2})");
    EXPECT_FALSE(shop()->getBuy());
    EXPECT_TRUE(socketSent().empty());  // nothing reported to the server
    // Set to false so that the true expected below can only have come from the reply's buyGem
    // field.
    gm->setBuyGem(false);
    shop()->requestBuy(&gems, ShopPopup::GEM, "#ffffff");
    reply(8, R"({"ec": 0, "orderId": "o1", "addGem": 100, "gem": 150, "gold": 0, "buyGem": 1, "sandbox": 1})");
    EXPECT_FALSE(shop()->getBuy());
    EXPECT_TRUE(gm->getBuyGem());
    // A first gem purchase changes what the gem cards offer, so the shop fetches the listing again
    // by itself, once.
    EXPECT_EQ(sent, (std::vector<std::pair<int, std::string>>{{25, ""}}));
    // The balance is taken from the reply's total of 150; the 100 in addGem is not added on top.
    EXPECT_EQ(Manager::getInstance()->getGem(), 150);
    // The renewed pages come after the player closed the shop: they open nothing.
    shop()->hide();
    frames(10);
    // This listing answers the shop's own renewal and not a tap, so it replaces the pages without
    // opening the popup.
    list(R"({"gem": [{"id": 21, "name": "Handful of Gems", "package": "bv.gem1", "price": 0.99, "gem": 100}]})");
    EXPECT_FALSE(shop()->isShowing());
    // The new listing has no chests, and the old ones are gone: pages are replaced as a whole, not
    // merged.
    EXPECT_TRUE(shop()->getPacks(ShopPopup::CHEST).empty());
}

TEST_F(Shop, ChestResultShowsKnownHeroesThenGemsAndGoldAndATapCloses) {
    const Info* hero = UnitCatalogue::getHeros().begin()->second;
    // The empty chestName makes the popup fall back on the name field, which gives kind 1. The
    // added gold is zero and so must not become an item.
    Obj r = json(R"({"chestName": "", "name": "Metallic Chest", "addGem": 7, "addGold": 0, "gem": 57, "gold": 900})");
    Obj* cards = new Obj();
    cards->add(hero->getNameID(), 2);
    cards->add("Nobody", 3);  // no such hero: left out
    r.add("cards", cards);
    // The reply keeps its own reference to the cards, so the one from new is given back here.
    cards->release();
    // The player already has the totals of the reply. If the popup added the 7 gems once more, the
    // check further down would find 64 instead of 57.
    balances(900, 57);
    ChestPopup* chest = ChestPopup::create();
    chest->openChest(&r);
    EXPECT_EQ(chest->getKind(), 1);
    // Closing is refused while the chest is still opening.
    EXPECT_FALSE(chest->requestBack(false));
    // The wait for the result turned from seconds into frames, with two to spare for rounding.
    frames(int(ChestPopup::kNoAnimation * 60) + 2);
    ASSERT_TRUE(chest->isResultShown());
    EXPECT_EQ(chest->getItemTexts(), (std::vector<std::string>{"squad_ic_" + hero->getKey() + ".png x2", "gem 7"}));
    // The result is visible before taps count, so a tap meant for the opening cannot close it
    // unread; a little over half a second later it can.
    EXPECT_FALSE(chest->isTapReady());
    frames(35);
    ASSERT_TRUE(chest->isTapReady());
    EXPECT_EQ(Manager::getInstance()->getGem(), 57);
    engine::RefPtr<ChestPopup> closed(chest);  // closing releases the popup's own reference
    chest->collect();
    frames(60);
    EXPECT_FALSE(chest->isShowing());
    EXPECT_EQ(ChestInfo::kindOf("Wooden Chest"), 0);
    // A skill's card shows the picture named by the skill's key.
    list(R"({"skill": [{"id": 51, "name": "Meteor", "price": 20}]})");
    // The listing spells the name with a capital, while the picture uses the key in lower case.
    ASSERT_EQ(shop()->getItems().size(), 1u);
    EXPECT_EQ(shop()->getItems()[0]->getImageName(), "shop_skill_meteor.png");
    EXPECT_EQ(ChestInfo::kindOf("Golden Chest"), 2);
}

// A wheel of eight slots with the two counters as wanted: free spins first, then spins paid by
// watching a video. The last slot has a type the game does not know, which must not upset the
// wheel.
Obj wheelReply(int free, int ads) {
    Obj w = json(R"({"list": [{"type": "gold", "value": 100}, {"type": "energy", "value": 5}, {"type": "gem", "value": 5},
        {"type": "chest", "name": "Wooden Chest", "value": 1}, {"type": "gold", "value": 300}, {"type": "energy", "value": 10},
        {"type": "gem", "value": 20}, {"type": "mystery", "value": 1}], "buyPrice": 20})");
    w.add("spinRemain", free);
    w.add("adsSpinCount", ads);
    return w;
}

TEST_F(Shop, WheelStopsWithTheServersSlotUnderThePointer) {
    // Tries each slot with both ends and the middle of the random spread, from starting angles
    // that include a wheel already several turns on, such as 1280 degrees.
    for (int index = 0; index < WheelPopup::kSlots; ++index)
        for (float r : {0.0f, 0.5f, 0.999f})
            for (float from : {0.0f, 37.0f, 359.0f, 3 * 360 + 200.0f}) {
                const float d = WheelPopup::spinDegrees(index, r, from);
                // The landing point may lie up to 20 degrees before the slot's middle, so five
                // turns of 360 can come out as little as 1780.
                EXPECT_GE(d, 5 * 360 - 20) << index;  // at least five whole turns
                EXPECT_EQ(WheelPopup::slotAtTop(from + d), index) << index << " " << r << " " << from;
                // The remainder gives the signed distance to the middle of the slot, so 350
                // degrees counts as -10. A slot is 45 degrees wide, 22.5 to each side, so staying
                // within 20 keeps the pointer at least 2.5 degrees off the border.
                const float off = std::remainder(from + d - index * 45.0f, 360.0f);
                EXPECT_LE(std::fabs(off), 20.0f) << index;
            }
    // The real turn: a reply with index 3 (and one of 11, read modulo the slots) ends on slot 3.
    Obj w = wheelReply(1, 0);
    WheelPopup* wheel = WheelPopup::getInstance();
    wheel->show(&w);
    EXPECT_EQ(wheel->getSlotKind(3), "Wooden Chest");
    EXPECT_EQ(wheel->getSlotKind(7), "mystery");
    // 11 modulo 8 is 3. The second spin also starts from where the first one stopped, not from
    // zero.
    for (int index : {3, 11}) {
        Obj spin = json(R"({"ec": 0, "type": "gold", "addGold": 100, "gold": 1100, "gem": 5})");
        spin.add("index", index);
        wheel->start(&spin);
        EXPECT_TRUE(wheel->isSpinning());
        // Leaving is refused while the wheel turns.
        EXPECT_FALSE(wheel->requestBack(true));
        frames(int(WheelPopup::kSpinSeconds * 60) + 5);
        EXPECT_FALSE(wheel->isSpinning());
        EXPECT_EQ(WheelPopup::slotAtTop(wheel->getWheel()->getRotation()), 3);
    }
    ASSERT_EQ(dynamic_cast<ProbeScreen*>(current())->golds.size(), 0u);  // the notice is the fly-in, not the screen's
}

TEST_F(Shop, TheWheelsModeFollowsItsSpinsLeftAndAFailedSpinFreesTheButton) {
    WheelPopup* wheel = WheelPopup::getInstance();
    struct Mode {
        int free, ads;
        WheelPopup::Mode mode;
        bool priceShown;
    };
    // Free spins go first even when video spins are left, video spins come next, and the price
    // shows only when both are used up.
    for (const Mode& m : std::vector<Mode>{{1, 3, WheelPopup::FREE, false}, {0, 1, WheelPopup::VIDEO, false},
                                           {0, 0, WheelPopup::PAID, true}}) {
        Obj w = wheelReply(m.free, m.ads);
        wheel->show(&w);
        EXPECT_EQ(wheel->getMode(), m.mode);
        EXPECT_EQ(wheel->getButton()->getTag(), m.mode);
        EXPECT_EQ(wheel->getPriceLabel()->isVisible(), m.priceShown);
        EXPECT_TRUE(wheel->getButton()->isEnable());
    }
    // Errors: ec -1 keeps the counters, any other ec empties the mode's.
    struct Error {
        int free, ads, ec;
        long long freeAfter, adsAfter;
    };
    // Both rows spin in free mode. After ec 402 the free counter falls from 1 to 0, while the two
    // video spins stay because that mode was not the one refused.
    for (const Error& e : std::vector<Error>{{1, 2, -1, 1, 2}, {1, 2, 402, 0, 2}}) {
        Obj w = wheelReply(e.free, e.ads);
        wheel->show(&w);
        sent.clear();
        wheel->spin();
        wheel->spin();
        // The second press falls into the wait for the first and sends nothing.
        EXPECT_EQ(sent, (std::vector<std::pair<int, std::string>>{{41, ""}}));
        EXPECT_FALSE(wheel->getButton()->isEnable());
        reply(41, "{\"ec\": " + std::to_string(e.ec) + "}");
        EXPECT_EQ(wheel->getSpinRemain(), e.freeAfter);
        EXPECT_EQ(wheel->getAdsSpinCount(), e.adsAfter);
        EXPECT_TRUE(wheel->getButton()->isEnable());
        settle();
    }
    // A video that is not available frees the button and leaves no video spin.
    Obj w = wheelReply(0, 2);
    wheel->show(&w);
    wheel->spin();
    EXPECT_EQ(host.texts(-5).size(), 1u);
    // While the video is awaited the player cannot leave the wheel either.
    EXPECT_FALSE(wheel->requestBack(false));
    local(EventCode::kVideoFinished, R"({"ec": 1, "done": 0})");
    // Both video spins are dropped, not just one, which turns the wheel to its paid mode.
    EXPECT_EQ(wheel->getAdsSpinCount(), 0);
    EXPECT_EQ(wheel->getMode(), WheelPopup::PAID);
    EXPECT_TRUE(wheel->getButton()->isEnable());
    // A video that never reports back frees the wheel after a while.
    w = wheelReply(0, 2);
    wheel->show(&w);
    wheel->spin();
    EXPECT_FALSE(wheel->getButton()->isEnable());
    // No event is sent this time; only the wheel's own time limit, plus five frames, can release
    // the button.
    frames(int(WheelPopup::kVideoWait * 60) + 5);
    EXPECT_TRUE(wheel->getButton()->isEnable());
    EXPECT_TRUE(wheel->requestBack(false));
    // A watched video sends the video spin; its prize is the player's at once.
    w = wheelReply(0, 1);
    wheel->show(&w);
    sent.clear();
    wheel->spin();
    local(EventCode::kVideoFinished, R"({"ec": 0, "done": 1})");
    // Each way of paying has its own request: 41 for a free spin, 39 after a video and 40 for
    // gems.
    EXPECT_EQ(sent, (std::vector<std::pair<int, std::string>>{{39, ""}}));
    Manager::getInstance()->setEnergy(10);
    reply(39, R"({"ec": 0, "index": 1, "type": "energy", "addEnergy": 5, "gem": 40, "gold": 7, "adsSpinCount": 0})");
    // Energy comes only as an addition, so 10 becomes 15, whereas gems and gold arrive as totals
    // and replace the old values. Both happen while the wheel is still turning.
    EXPECT_EQ(Manager::getInstance()->getEnergy(), 15);
    EXPECT_EQ(Manager::getInstance()->getGem(), 40);
    EXPECT_EQ(wheel->getAdsSpinCount(), 0);
    EXPECT_TRUE(wheel->isSpinning());
}

TEST_F(Shop, APaidSpinStopsAtTheGemGuardAndAsksFirst) {
    WheelPopup* wheel = WheelPopup::getInstance();
    Obj w = wheelReply(0, 0);
    wheel->show(&w);
    // One gem short of the price of 20; with exactly 20 further down, the question comes instead
    // of this prompt.
    balances(0, 19);
    wheel->spin();
    EXPECT_EQ(asked(), "You don't have enough Gem, do you want to buy more?");
    dynamic_cast<ConfirmPopup*>(top())->pressLeft();
    frames(10);
    balances(0, 20);
    wheel->spin();
    EXPECT_EQ(asked(), "Are you sure to play with <font color='#77dbff'>20</font><img src='world_gem.png'/>?");
    // Asking alone sends nothing; the request waits for the right button.
    EXPECT_TRUE(sent.empty());
    dynamic_cast<ConfirmPopup*>(top())->pressRight();
    EXPECT_EQ(sent, (std::vector<std::pair<int, std::string>>{{40, ""}}));
}

TEST_F(Shop, NewPacksShowWhatIsBoughtAndAPurchaseAsksForTheListAgain) {
    // The first pack is already bought and lists no gems or gold; the second is for sale with
    // both, so each check below has a pack for either side.
    Obj packs = json(R"([{"id": 41, "name": "Hero Pack", "package": "bv.newpack1", "price": 2.99, "oldPrice": 5.99, "bought": 1},
                         {"id": 42, "name": "Gold Pack", "package": "bv.newpack2", "price": 1.99, "oldPrice": 3.99, "bought": 0,
                          "gem": 200, "gold": 8000}])");
    NewPack* np = NewPack::getInstance();
    np->show(&packs);
    EXPECT_TRUE(np->isBought(0));
    EXPECT_FALSE(np->getBuyButton(0)->isEnable());
    EXPECT_TRUE(np->getBuyButton(1)->isEnable());
    EXPECT_EQ(np->getPriceText(1), "$1.99");
    // Thousands are set apart by a dot, and a pack with neither gems nor gold gives an empty text.
    EXPECT_EQ(np->getContentsText(1), "200 gems + 8.000 gold");
    EXPECT_EQ(np->getContentsText(0), "");
    // The button is disabled, so the click must not reach the store.
    np->getBuyButton(0)->onClick();
    frames(30);  // clicks closer than a quarter second are one
    EXPECT_TRUE(host.texts(-14).empty());
    np->getBuyButton(1)->onClick();
    frames(30);
    ASSERT_EQ(host.texts(-14).size(), 1u);
    EXPECT_EQ(host.texts(-14)[0], R"({"name":"Gold Pack","packageId":"42","id":"bv.newpack2","type":6})");
    // The confirmed purchase closes the popup, and the list is requested anew so that the pack can
    // show as bought the next time.
    reply(10, R"({"ec": 0, "orderId": "o2", "addGold": 8000, "gold": 8000, "gem": 0, "sandbox": 1})");
    frames(20);
    EXPECT_FALSE(np->isShowing());
    EXPECT_EQ(sent, (std::vector<std::pair<int, std::string>>{{11, ""}}));
}

}  // namespace

namespace {

TEST_F(Shop, WorldMapButtonsOpenTheirPageOrAskForTheirVideoTable) {
    // A button leads either to a request for the shop's listing or to a video, or to neither; a
    // row states all three results so that no button does more than its own.
    struct Case {
        const char* what;
        GameWorld::Button button;
        const char* data;  // JSON, "" for none
        int energy;
        std::vector<std::pair<int, std::string>> sent;
        int videoAction;  // the reward the asked-for video pays, -1 when none was asked
        ShopPopup::Type page;
    };
    // The data's tab picks the page for the plain shop button, as with a promotion for chests. The
    // energy button asks for its video at 20 but does nothing at 50, where energy is full.
    const std::vector<Case> cases = {
        {"shop", GameWorld::SHOP, "", 50, {{25, ""}}, -1, ShopPopup::SPECIAL},
        {"promotion's chest target", GameWorld::SHOP, R"({"tab": "chest"})", 50, {{25, ""}}, -1, ShopPopup::CHEST},
        {"gem +", GameWorld::GEM, "", 50, {{25, ""}}, -1, ShopPopup::GEM},
        {"gold +", GameWorld::GOLD, "", 50, {{25, ""}}, -1, ShopPopup::GOLD},
        {"energy + below full", GameWorld::ENERGY_VIDEO, "", 20, {}, 1, ShopPopup::SPECIAL},
        {"energy + when full", GameWorld::ENERGY_VIDEO, "", 50, {}, -1, ShopPopup::SPECIAL},
        {"video", GameWorld::REWARD_VIDEO, "", 50, {}, 3, ShopPopup::SPECIAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Manager::getInstance()->setEnergy(c.energy);
        // Removed so that the default of -1 read below means that this row asked for no video.
        gm->remove("adsAction");
        sent.clear();
        // The preferred page outlives a row, so it is reset; otherwise a video button would seem
        // to have chosen the page of the row before.
        shop()->setPreferTab(ShopPopup::SPECIAL);
        // The parser needs valid text, so a row without data parses an empty object, but the
        // button is then given null.
        Obj data = json(*c.data ? c.data : "{}");
        EXPECT_TRUE(MetaPopups::onWorldButton(c.button, *c.data ? &data : nullptr));
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(gm->getInt("adsAction", -1), c.videoAction);
        EXPECT_EQ(shop()->getPreferTab(), c.page);
        settle();
    }
    // The wheel's request is the world map's; the player waits under the loading layer for it.
    EXPECT_TRUE(MetaPopups::onWorldButton(GameWorld::WHEEL, nullptr));
    EXPECT_TRUE(LoadingLayer::getInstance()->isShowing());
}

}  // namespace
