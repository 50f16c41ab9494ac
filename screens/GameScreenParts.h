#pragma once
// What the parts of the root game screen share (GameScreen.cpp and its store, host-event and
// social files): the request codes it answers for every screen and small readers of payloads.
#include <string>

#include "core/EntryFormat.h"
#include "core/Obj.h"
#include "net/NativeBridge.h"

namespace gamescreen {

// Request codes this screen answers for every screen.
enum Code {
    kBuyGold = 6, kIapGem = 8, kIapNewPack = 10, kUpgradeGold = 22, kUpgradeVideo = 23, kUpgradeGem = 24,
    kBuySkill = 26, kBuyChest = 27, kIapOther = 28, kDoubleGold = 29, kVideoGold = 30, kClaimRank = 33,
    kUpgradeHero = 34, kClaimRankIap = 37, kClaimGift = 47, kLogin = 997, kLinkSocial = 998, kReset = 999
};

constexpr int kDailyTasks = 3, kNewPacks = 11;
constexpr int kMalformedReply = -1;  // as a transport failure: the request did not get an answer

inline bool isListReply(int code) { return code == kDailyTasks || code == kNewPacks; }

inline bool isPurchase(int code) {
    return code == kIapGem || code == kIapNewPack || code == kIapOther || code == kClaimRank || code == kClaimRankIap ||
           code == kClaimGift;
}

// Parses a host or kit text; anything but a JSON object gives an empty map.
inline Obj parseObject(const std::string& text) {
    Obj o;
    if (!o.loadFrom(text.data(), static_cast<int>(text.size())) || !o.is(Obj::Map)) o = Obj();
    return o;
}

inline Obj* mapOrNull(Obj* reply, const char* key) {
    Obj* o = reply ? reply->at(key) : nullptr;
    return o && o->is(Obj::Map) ? o : nullptr;
}

inline void logNamed(const char* format, const std::string& name) { entry::logAction(entry::formatString(format, name.c_str()), 1); }

// The delivery hold while the account-in-use question waits for an answer.
constexpr float kHold = 9999;
constexpr int kVideoForEnergy = 1;  // the video reward that refills the energy
constexpr int kTakeMeteors = 19;
constexpr int kHeroIconDepth = 1199;

}  // namespace gamescreen
