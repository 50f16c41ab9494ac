// link: bv_all
// What popups read themselves, on arbitrary JSON or text: the first byte picks the reader (the
// shop's listing and its purchase replies, the lucky wheel's data and spin replies, the social
// friends list and the invitation reward, and the host's own event texts: a watched video, a
// store purchase, a push notification, the social log-in), the second picks a request or an
// advertisement where one is needed, the rest is the body. Whatever comes is handled over the
// demo content on a fresh root screen and a few seconds run, without undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EventCodes.h"
#include "core/Obj.h"
#include "core/SmEvent.h"
#include "fuzz/ScreenFuzz.h"
#include "net/GameManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/base/Ref.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/host/NativeUtil.h"
#include "screens/FriendListing.h"
#include "screens/GameScreen.h"
#include "screens/ShopPopup.h"
#include "screens/WheelPopup.h"

namespace {

// Heap values, as the manager delivers them: a reader may keep a reference.
engine::RefPtr<Obj> parse(const std::string& text) {
    engine::RefPtr<Obj> o = engine::RefPtr<Obj>::adopt(new Obj());
    if (!o->loadFrom(text.data(), static_cast<int>(text.size()))) return nullptr;
    return o;
}

const char* kListing = R"({"chest": [{"id": 11, "name": "Wooden Chest", "price": 500, "priceType": 1}],
  "gem": [{"id": 21, "name": "Handful of Gems", "package": "bv.gem1", "price": 0.99, "gem": 100}],
  "skill": [{"id": 51, "name": "meteor", "price": 20, "priceType": 2, "quantity": 3}]})";
const char* kWheel = R"({"spinRemain": 1, "adsSpinCount": 1, "buyPrice": 10,
  "list": [{"type": "gold", "value": 100}, {"type": "gem", "value": 5}, {"type": "energy", "value": 2},
           {"type": "chest", "name": "Wooden Chest", "value": 1}]})";

constexpr int kShopCodes[] = {ShopPopup::kBuyGold, ShopPopup::kIapGem, ShopPopup::kIapNewPack, ShopPopup::kNewPacks,
                              ShopPopup::kListing, ShopPopup::kBuySkill, ShopPopup::kBuyChest, ShopPopup::kIapOther};
constexpr int kHostCodes[] = {EventCode::kVideoFinished, EventCode::kPurchaseCompleted, EventCode::kPushNotification,
                              EventCode::kFacebookLogin};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 16)) return 0;
    static GameManager* gm = startScreenFuzzing([](GameManager*) { ShopPopup::setSender([](int, Obj*) {}); });
    const int pick = data[0] % 7, detail = data[1];
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    engine::RefPtr<Obj> parsed = parse(text);
    if (pick < 6 && !parsed) return 0;  // the popups' readers take parsed replies only
    if (!parsed) parsed = engine::RefPtr<Obj>::adopt(new Obj());
    Obj& reply = *parsed;
    Obj* body = reply.is(Obj::Map) ? &reply : nullptr;

    GameScreen* screen = freshRootScreen(gm);
    engine::RefPtr<Obj> profile = parse(R"({"ec":0,"session":"s1","uid":12,"gold":100000,"gem":1000,"levelArray":[3,3,3]})");
    profile->retain();  // the event takes one reference
    auto* login = new SmEvent(998, profile.get());
    screen->processEvent(login);
    login->release();

    switch (pick) {
        case 0: ShopPopup::getInstance()->onListing(&reply); break;
        case 1: {
            ShopPopup::getInstance()->onListing(parse(kListing).get());
            ShopPopup::getInstance()->onNetworkEvent(reply.getInt("ec", 0), kShopCodes[detail % 8], body);
            break;
        }
        case 2: WheelPopup::getInstance()->show(&reply); break;
        case 3: {
            WheelPopup::getInstance()->show(parse(kWheel).get());
            const int mode = WheelPopup::VIDEO + detail % 3;
            if (body || reply.getInt("ec", 0) != 0) WheelPopup::getInstance()->onNetworkEvent(reply.getInt("ec", 0), mode, body);
            break;
        }
        case 4: {
            FriendListing::getInstance()->show();
            auto* event = new SmEvent(EventCode::kFacebookFriends, 0, text);
            FriendListing::getInstance()->onEvent(event);
            event->release();
            break;
        }
        case 5:
            FriendListing::getInstance()->show();
            FriendListing::getInstance()->onNetworkEvent(reply.getInt("ec", 0), FriendListing::kInviteReward, body);
            break;
        default: {
            const int code = kHostCodes[detail % 4];
            if (code == EventCode::kVideoFinished) {
                gm->add("adsAction", detail / 4 % 6);
                gm->add("adsData", "12");
            }
            auto* event = new SmEvent(code, 0, text);
            if (auto* now = dynamic_cast<GameScreen*>(gm->getScreen())) now->processEvent(event);
            event->release();
            break;
        }
    }
    engine::Director::getInstance()->stepFrames(10, 1.0f);  // long enough for the wheel to stop and notices to go
    gm->clearEvents();
    ShopPopup::destroyInstance();
    WheelPopup::destroyInstance();
    FriendListing::destroyInstance();
    return 0;
}
