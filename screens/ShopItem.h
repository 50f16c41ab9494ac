#pragma once
#include <string>

#include "core/Obj.h"
#include "platform/engine/base/Ref.h"
#include "ui/SmButton.h"

class SmLabel;
class SmSprite;

// One card of the shop: the pack's picture, name, amount and price (gold, gems or real money);
// the whole card is the button that buys it. A gem card before the first gem purchase shows
// the regular amount struck through and five times the amount as the first-purchase offer.
// Main thread.
class ShopItem : public SmButton {
public:
    // Null when the pack cannot make a card (not a map, no "id", a gem pack priced 30).
    static ShopItem* create(Obj* pack, int type, int position);

    Obj* getPack() const { return pack.get(); }
    int getShopType() const { return shopType; }
    std::string getNameText() const;
    std::string getAmountText() const;
    std::string getPriceText() const;
    // Whether the player's gold or gems cover the price (always for real money); the price
    // shows red when they do not.
    bool isAffordable() const;
    void refreshPrice();
    // Whether the first-purchase offer is shown.
    bool isOffer() const { return offer; }
    // The card's picture and name colour.
    const std::string& getImageName() const { return image; }
    static std::string nameColour(int type);
    static constexpr float kWidth = 320, kHeight = 430;

private:
    bool initItem(Obj* pack, int type, int position);
    engine::RefPtr<Obj> pack;
    int shopType = 0;
    bool offer = false;
    std::string image;
    SmLabel* name = nullptr;
    SmLabel* amount = nullptr;
    SmLabel* price = nullptr;
};
