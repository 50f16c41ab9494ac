#pragma once

// Local event codes (negative); codes >= 0 are replies to the request with that number.
namespace EventCode {
constexpr int kVideoFinished = -5;
constexpr int kPurchaseCompleted = -14;
constexpr int kPushNotification = -30;
constexpr int kGemsChanged = -101;
constexpr int kGoldChanged = -102;
constexpr int kEnergyChanged = -103;
constexpr int kStarsChanged = -104;
constexpr int kResearchFinished = -105;
constexpr int kHeroChanged = -106;
constexpr int kSkillBought = -107;
constexpr int kSocketClosed = -108;
constexpr int kFacebookLogin = -10000000;
constexpr int kFacebookFriends = -10000001;
constexpr int kFacebookInvite = -10000002;
constexpr int kFacebookShare = -10000003;
constexpr int kNetworkClosed = -1999999998;

// Host events that nothing can ask for again: they survive every clearing of the queue.
inline bool isHostEvent(int code) {
    return code == kVideoFinished || code == kPurchaseCompleted || code == kPushNotification;
}
}  // namespace EventCode
