// The checks every screen makes before spending.
#include "screens/ShopGuards.h"

#include "battle/units/Manager.h"
#include "screens/ConfirmPopup.h"
#include "screens/ShopPopup.h"

namespace {
// Compares a balance with a cost and, when it falls short, asks whether to open the matching shop
// page. A balance equal to the amount is enough. The true result means "blocked", so callers stop
// on it.
bool require(long long amount, long long have, const char* text, ShopPopup::Type page) {
    if (have >= amount) return false;
    ConfirmPopup::create()->showConfirm(text, [page] { ShopPopup::getInstance()->wantToShow(page); });
    return true;
}
}  // namespace

bool requireBuyGold(long long amount) {
    return require(amount, Manager::getInstance()->getGold(), "You don't have enough Gold, do you want to buy more?",
                   ShopPopup::GOLD);
}

bool requireBuyGem(long long amount) {
    return require(amount, Manager::getInstance()->getGem(), "You don't have enough Gem, do you want to buy more?",
                   ShopPopup::GEM);
}
