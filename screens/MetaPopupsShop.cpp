// The shop, chests, packs and the lucky wheel as the level screen and the world map reach them.
#include "battle/units/Manager.h"
#include "core/Obj.h"
#include "screens/GameScreen.h"
#include "screens/LoadingLayer.h"
#include "screens/MetaPopups.h"
#include "screens/NewPack.h"
#include "screens/ShopPopup.h"
#include "screens/WheelPopup.h"

namespace {
constexpr int kVideoForEnergy = 1, kVideoForGold = 3;

// The page a caller names ({"tab": "chest"}, a promotion's target), else `fallback`.
ShopPopup::Type pageOf(Obj* data, ShopPopup::Type fallback) {
    static const char* const kTabs[] = {"special", "chest", "gem", "gold", "skill"};
    const std::string tab = data && data->is(Obj::Map) ? data->getString("tab", "") : "";
    for (int t = 0; t < ShopPopup::kTypes; ++t)
        if (tab == kTabs[t]) return ShopPopup::Type(t);
    return fallback;
}
}  // namespace

bool MetaPopups::shopButton(GameWorld::Button button, Obj* data) {
    switch (button) {
        case GameWorld::SHOP: case GameWorld::PROMOTION:
            ShopPopup::getInstance()->wantToShow(pageOf(data, ShopPopup::SPECIAL));
            return true;
        case GameWorld::GEM: ShopPopup::getInstance()->wantToShow(pageOf(data, ShopPopup::GEM)); return true;
        case GameWorld::GOLD: ShopPopup::getInstance()->wantToShow(pageOf(data, ShopPopup::GOLD)); return true;
        case GameWorld::NEW_PACK: NewPack::getInstance()->show(data); return true;
        // The world map has sent request 38; the loading layer waits with the player for it.
        case GameWorld::WHEEL: LoadingLayer::getInstance()->show(0, false, false); return true;
        case GameWorld::ENERGY_VIDEO:
            if (Manager::getInstance()->getEnergy() < Manager::kEnergyMax) GameScreen::requestVideoReward(kVideoForEnergy, "");
            return true;
        case GameWorld::ENERGY_FULL: GameScreen::showHintOnCurrent("Energy is full!"); return true;
        case GameWorld::REWARD_VIDEO: GameScreen::requestVideoReward(kVideoForGold, ""); return true;
        default: return false;
    }
}

void MetaPopups::onShopListing(Obj* reply) { ShopPopup::getInstance()->onListing(reply); }

void MetaPopups::showWheel(Obj* reply) { WheelPopup::getInstance()->show(reply); }
