// The social link as every screen handles it: the kit's log-in sent to the server as the link
// request, the account-in-use questions, and the kit's log-in and log-out hooks.
#include "screens/GameScreen.h"

#include "core/EventCodes.h"
#include "core/SmEvent.h"
#include "net/GameManager.h"
#include "net/SIOManager.h"
#include "screens/ConfirmPopup.h"
#include "screens/GameScreenParts.h"
#include "screens/LoadingLayer.h"
#include "screens/SplashScreen.h"

using namespace gamescreen;

namespace {
GameScreen::SocialLogin socialLogin;
std::function<void()> socialLogout;
bool relinkTried = false;
}  // namespace

int GameScreen::onSocialLogin(SmEvent* event) {
    if (event->getFlag() != 0) {
        showHint("Couldn't connect to facebook!");
        gotoSplash()->login();
        return 1;
    }
    Obj profile = parseObject(event->getText());
    Obj* p = Obj::create(Obj::Map);
    p->add("name", profile.getString("name", ""));
    p->add("fbId", profile.getString("id", ""));
    p->add("accessToken", profile.getString("accessToken", ""));
    p->add("choice", manager->getInt("choice", 0));
    p->add("force", manager->getInt("force", 0));
    manager->add("facebookCache", p->toString());
    sendData(kLinkSocial, p, true);
    return 1;
}

// The account plays on another device: log in there again ("LOGIN") or start anew ("NEW").
// Event delivery is held until one of them is chosen.
void GameScreen::askRelogin() {
    manager->delay(kHold);
    auto* dialog = ConfirmPopup::create();
    dialog->setRightText("LOGIN");
    dialog->setLeftText("NEW");
    dialog->setLeftAction([this] { confirmReset(); });
    dialog->showConfirm("Your facebook account is logged in other device, relogin?", [this] {
        manager->clearEvents();
        manager->delay(0);
        callLoginFacebook(1, 2);
    });
}

// "NEW" throws the device's progression away: ask once more, saying so. Going back returns to
// the first question; event delivery stays held until one of them is answered.
void GameScreen::confirmReset() {
    auto* again = ConfirmPopup::create();
    again->setTitle("NEW GAME");
    again->setLeftText("BACK");
    again->setRightText("START OVER");
    again->setLeftAction([this] { askRelogin(); });
    again->showConfirm("Start a new game on this device? The progress shown here will be lost.", [this] {
        manager->clearEvents();
        manager->delay(0);
        sendData(kReset, nullptr, true);
        LoadingLayer::getInstance()->show(0, false, false);
    });
}

void GameScreen::setSocialLogin(SocialLogin login, std::function<void()> logout) {
    socialLogin = std::move(login);
    socialLogout = std::move(logout);
}

void GameScreen::callLoginFacebook(int force, int choice) {
    GameManager* gm = GameManager::getInstance();
    gm->add("force", force);
    gm->add("choice", choice);
    if (socialLogin)
        socialLogin(force, choice);
    else
        gm->pushEvent(EventCode::kFacebookLogin, 1, "");
}

void GameScreen::logoutFacebook() {
    GameManager::getInstance()->remove("facebookCache");
    if (socialLogout) socialLogout();
}

bool GameScreen::relinkAllowed() { return !relinkTried; }
void GameScreen::markRelinkTried() { relinkTried = true; }
void GameScreen::resetRelink() { relinkTried = false; }
