// The level screen's session: what the first start asks for and shows (the host told the
// screen is up, the profile's alert, the daily popup and the automatic wheel look, the gift
// and promotion popups, the shop and new-pack data), the back key, and the rules for going to
// the background and coming back.
#include <cctype>

#include "battle/map/GameMap.h"
#include "battle/units/Manager.h"
#include "core/EntryScale.h"
#include "core/EventCodes.h"
#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "net/NativeBridge.h"
#include "net/SIOManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Device.h"
#include "platform/engine/io/UserDefault.h"
#include "screens/GameWorld.h"
#include "screens/MessagePopup.h"
#include "screens/PlayPopups.h"
#include "screens/PlayScreen.h"
#include "screens/SplashScreen.h"
#include "screens/TutorialLayer.h"
#include "ui/SmButton.h"

namespace {
constexpr float kVideoCheckDelay = 1, kReadyDelay = 3;
constexpr int kGiftClaim = 47;
constexpr int kNoVideo = -2;  // the "video" setting when no walkthrough waits

Obj* profileMap() {
    Obj* p = Manager::getInstance()->getData();
    return p && p->is(Obj::Map) ? p : nullptr;
}

bool present(const Obj* o) {
    if (!o || o->is(Obj::Null)) return false;
    if (o->is(Obj::String)) return !o->getStringRef().empty();
    if (o->is(Obj::Map) || o->is(Obj::Array)) return !o->empty();
    return true;
}

// Takes key out of the profile, kept alive for the caller; null when absent or empty.
engine::RefPtr<Obj> take(Obj* profile, const char* key) {
    Obj* o = profile ? profile->at(key) : nullptr;
    if (!present(o)) return nullptr;
    engine::RefPtr<Obj> kept(o);
    profile->remove(key);
    return kept;
}
}  // namespace

void PlayScreen::runLater(float seconds, std::function<void()> fn) {
    runAction(engine::Sequence::create({engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(fn))}));
}

void PlayScreen::onStart() {
    GameScreen::onStart();
    if (!sessionStarted) startSession();
}

void PlayScreen::startSession() {
    sessionStarted = true;
    showWorld();
    leftAt = Manager::now();
    entry::fromCpp(entry::kHostLevelScreenReady, "");
    runLater(kVideoCheckDelay, [this] { checkVideo(); });
    if (world) {
        world->updateFacebook();
        world->updateAvatar();
    }
    waitSpin = false;
    // The first steps of a new player are the tutorial's alone.
    if (!TutorialLayer::getInstance()->isShowing()) {
        Obj* profile = profileMap();
        const std::string message = profile ? profile->getString("message", "") : "";
        if (!message.empty()) showAlert(message, profile->getString("url", ""));
        waitSpin = true;
        PlayScreen* self = this;
        const bool daily = PlayPopups::get().showDaily([self] {
            if (PlayScreen::getInstance() == self) self->send(kWheelData, nullptr);
        });
        if (!daily) send(kWheelData, nullptr);
        runLater(kReadyDelay, [this] { whenReady(); });
    }
    waitShop = true;
    send(kShopData, nullptr);
    send(kNewPacks, nullptr);
}

void PlayScreen::whenReady() {
    Obj* profile = profileMap();
    if (engine::RefPtr<Obj> gift = take(profile, "gift")) PlayPopups::get().showTopReward(kGiftClaim, gift.get());
    if (engine::RefPtr<Obj> popup = take(profile, "popup")) PlayPopups::get().showAds(popup.get());
}

void PlayScreen::checkVideo() {
    auto* settings = engine::UserDefault::getInstance();
    const int number = settings->getIntegerForKey("video", kNoVideo);
    if (number < -1) return;
    settings->setIntegerForKey("video", kNoVideo);
    PlayPopups::get().showWalkthrough(number);
}

bool PlayScreen::isWebAddress(const std::string& url) {
    // The address comes from the server: only a web page may go to the browser, never another
    // scheme (files, intents, the store's own links included).
    const size_t colon = url.find("://");
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") return false;
    const size_t host = colon + 3;
    return host < url.size() && url[host] != '/' && url.find_first_of(" \t\r\n", host) == std::string::npos;
}

void PlayScreen::showAlert(const std::string& message, const std::string& url) {
    alert = MessagePopup::show("ALERT", message, "OK", [url] {
        if (isWebAddress(url)) engine::Device::openURL(url);
    });
    if (!alert) return;
    // It waits for "OK": no tap beside it and no back key closes it.
    alert->setCanDismiss(false);
    alert->setCanBack(false);
}

MessagePopup* PlayScreen::getAlert() const { return alert && alert->isShowing() ? alert.get() : nullptr; }

// --- the back key ---

bool PlayScreen::back() {
    if (gameMap && !worldShowing && pauseButton && pauseButton->isVisible()) {
        pressPause();
        return true;
    }
    const float now = entry::currentTime();
    if (lastBack >= 0 && now - lastBack <= kQuitWindow) {
        lastBack = -1;
        SuperManager::getInstance()->stop();
        return true;
    }
    lastBack = now;
    showHint(kQuitText);
    return true;
}

// --- background and back ---

void PlayScreen::onPause() {
    GameScreen::onPause();
    leftAt = Manager::now();
    if (online || PlayPopups::get().isArenaStartShowing()) {
        // A match does not wait for a player who left: the socket goes, and the screen is told.
        SIOManager::getInstance()->close();
        SuperManager::getInstance()->pushEvent(EventCode::kSocketClosed, "");
    }
}

void PlayScreen::onResume() {
    GameScreen::onResume();  // keeps every queued event: this screen never drops the network
    SIOManager::getInstance()->checkState();
    const long long now = Manager::now();
    const long long away = now - leftAt;
    leftAt = now;
    if (away > kRestartAfterMs) {
        // The session has long expired on the server: log in again from the start.
        gotoSplash()->login();
        return;
    }
    if (worldShowing && !online) send(kRewardCount, nullptr);
    runLater(kVideoCheckDelay, [this] { checkVideo(); });
}
