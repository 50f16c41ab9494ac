// The host's own events as every screen handles them: a watched video pays what it was asked
// for, once, and a push notification offers its suggestion or the walkthrough it names.
#include "screens/GameScreen.h"

#include <cstdlib>

#include "battle/units/Manager.h"
#include "core/EventCodes.h"
#include "core/SmEvent.h"
#include "net/GameManager.h"
#include "net/SIOManager.h"
#include "platform/engine/io/UserDefault.h"
#include "screens/ConfirmPopup.h"
#include "screens/GameScreenParts.h"
#include "screens/LoadingLayer.h"
#include "screens/VideoAds.h"

using namespace gamescreen;

// Turns host events into game actions. A push during a live match returns 0 and stays unclaimed;
// otherwise its "a" map either stores a level of -1 or more (-2 stands for none) or opens a
// suggestion dialog. A finished video is matched with the action kept in the manager, which
// decides the reward.
int GameScreen::onPushNotification(SmEvent* event) {
    if (isPlayingOnline()) return 0;
    Obj text = parseObject(event->getText());
    Obj* a = mapOrNull(&text, "a");
    if (!a) return 1;
    const int level = a->getInt("level", -2);
    if (level >= -1) {
        engine::UserDefault::getInstance()->setIntegerForKey("video", level);
    } else if (!a->empty()) {
        // Copied to text because the map belongs to the local parsed object, which is gone by the
        // time the player answers.
        const std::string json = a->toString();
        auto* dialog = ConfirmPopup::create();
        dialog->setTitle(a->getString("title", "NOTIFY"));
        dialog->setLeftText(a->getString("left", "CANCEL"));
        dialog->setRightText(a->getString("right", "OPEN"));
        dialog->showConfirm(a->getString("message", "Do you want to view the suggestion?"),
                            [json] { entry::fromCpp(entry::kHostPushSuggestion, json); });
    }
    return 1;
}

int GameScreen::onVideoFinished(SmEvent* event) {
    // Only a video this game asked for pays, and only once.
    if (!manager->contain("adsAction")) return 1;
    const int action = manager->getInt("adsAction", -1);
    const std::string data = manager->getString("adsData", "");
    // Removed before the result is read, so a failed video uses up its request too, and a repeated
    // event stops at the check above.
    manager->remove("adsAction");
    manager->remove("adsData");
    Obj result = parseObject(event->getText());
    // Missing fields count as failure. A video closed early, with ec 0 and done 0, gives neither
    // reward nor message.
    if (result.getInt("ec", -1) == 0 && result.getInt("done", 0) == 1) {
        if (action == 0) {
            Obj* p = Obj::create(Obj::Map);
            p->add("name", data);
            sendData(kUpgradeVideo, p);
        } else if (action == 1) {
            // Energy is the one reward granted on the spot; the others send a request, and its
            // reply brings the balance.
            Manager::getInstance()->setEnergy(Manager::kEnergyMax);
        } else if (action == 2) {
            Obj* p = Obj::create(Obj::Map);
            // Text that is not a number becomes 0 here.
            p->add("gold", std::atoi(data.c_str()));
            sendData(kDoubleGold, p);
            LoadingLayer::getInstance()->show(0, false, false);
        } else if (action == 3) {
            sendData(kVideoGold, nullptr);
            LoadingLayer::getInstance()->show(0, false, false);
        }
    } else if (result.getInt("ec", -1) == 1) {
        showHint("No video available at the moment, please try again later");
    }
    return 1;
}

void GameScreen::requestVideoReward(int action, const std::string& data) {
    showVideoAds(AdsAction(action), data, true);
}

void GameScreen::offerEnergyVideo(const std::string& text) {
    // The lambda captures nothing and calls a static method, so the answer works even if the
    // screen has changed meanwhile.
    ConfirmPopup::create()->showConfirm(text, [] { requestVideoReward(kVideoForEnergy, ""); });
}

