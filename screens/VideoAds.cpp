// The one place that asks the host for a video advertisement.
#include "screens/VideoAds.h"

#include "net/GameManager.h"
#include "net/NativeBridge.h"

void showVideoAds(AdsAction action, const std::string& data, bool rewarded) {
    GameManager* gm = GameManager::getInstance();
    gm->add("adsAction", int(action));
    gm->add("adsData", data);
    entry::fromCpp(entry::kHostVideo, rewarded ? "{\"type\":2}" : "{\"type\":1}");
}
