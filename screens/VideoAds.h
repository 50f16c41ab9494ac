#pragma once
#include <string>

// What a watched video pays for; the root screen pays it when the host reports the video done.
enum class AdsAction { SpeedUpResearch = 0, RefillEnergy = 1, DoubleGold = 2, FreeGold = 3 };

// Asks the host for a video. The manager keeps the action and its data ("adsAction",
// "adsData": the research's unit name or the gold to double) until the host answers; it does
// not wait, and a host with no video answers with a failure the root screen reports.
void showVideoAds(AdsAction action, const std::string& data, bool rewarded);
