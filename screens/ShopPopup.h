#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/Obj.h"
#include "platform/engine/base/Ref.h"
#include "ui/SmPopup.h"

class ShopItem;
class SmButton;
class SmCheckbox;
class SmGridContainer;
class SmLabel;
class SmTouchGroup;

// The shop: the server's listing in pages (special offer, chests, gems, gold, consumable skills),
// a card per pack, and buying with gold or gems through the server or with real money through
// the host's store. Every purchase is checked against the balance first and a gem price is
// confirmed; while a purchase is on its way the loading layer covers the screen and no second
// one starts, so a second tap never pays twice. Balances come only from the server's replies,
// which the root screen applies. One instance, created on first use; main thread.
class ShopPopup : public SmPopup {
public:
    enum Type { SPECIAL = 0, CHEST = 1, GEM = 2, GOLD = 3, SKILL = 4, kTypes = 5, NEW_PACK = 6 };
    enum Request { kBuyGold = 6, kIapGem = 8, kIapNewPack = 10, kNewPacks = 11, kListing = 25, kBuySkill = 26,
                   kBuyChest = 27, kIapOther = 28 };
    using Sender = std::function<void(int id, Obj* params)>;

    static ShopPopup* getInstance();
    static void destroyInstance();
    // Where requests go (default: sendData); tests record them.
    static void setSender(Sender s);
    static void send(int id, Obj* params);

    // Opens the shop on `type`: at once when it shows, else after asking for a listing.
    void wantToShow(Type type);
    // A listing (reply 25): the pages, then the shop shows on the preferred page.
    void onListing(Obj* reply);
    void buildTab();
    void showTab(Type type);
    // The pack with that "id" in the page's list and its place; null when none.
    Obj* findPack(Type type, int id, int& index) const;
    Type getPreferTab() const { return preferTab; }
    void setPreferTab(Type t) { preferTab = t; }
    // The page shown.
    Type getShownTab() const { return shownTab; }
    // Buys `pack` of page `type` (6: a new pack); `colour` names it in the gem question.
    void requestBuy(Obj* pack, int type, const std::string& colour);
    // True while a purchase waits for its answer.
    bool getBuy() const;

    // The page's packs (an empty list when it has none).
    const std::vector<engine::RefPtr<Obj>>& getPacks(Type type) const { return packs[type]; }
    const std::vector<SmCheckbox*>& getTabs() const { return tabs; }
    const std::vector<ShopItem*>& getItems() const { return items; }
    SmButton* getSpecialButton() const { return specialBuy; }
    bool isSpecialShown() const;

    bool onNetworkEvent(int ec, int code, Obj* reply) override;
    bool onEvent(SmEvent* event) override;
    void onShow() override;

    static const char* caption(Type type);

private:
    ShopPopup() = default;
    void build();
    void fillSpecial(Obj* pack);
    void startPending();
    void refreshItems();

    std::vector<engine::RefPtr<Obj>> packs[kTypes];
    std::vector<SmCheckbox*> tabs;
    std::vector<ShopItem*> items;
    Type preferTab = SPECIAL, shownTab = SPECIAL;
    bool waitingListing = false;  // the player asked for the shop
    bool refreshing = false;      // a purchase asked for new pages
    bool pending = false;
    SmGridContainer* grid = nullptr;
    SmTouchGroup* special = nullptr;
    SmButton* specialBuy = nullptr;
    SmLabel* title = nullptr;
    static ShopPopup* instance_;
};
