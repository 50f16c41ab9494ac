// The base of every full screen of the game.
#include "screens/GameScreen.h"

#include "screens/GameScreenParts.h"

#include <algorithm>
#include <vector>

#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "battle/units/Info.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/EventCodes.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "core/SmEvent.h"
#include "net/GameManager.h"
#include "net/NativeBridge.h"
#include "net/SIOManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/actions/Easing.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/engine/scene/Scene.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "screens/ChestPopup.h"
#include "screens/ConfirmPopup.h"
#include "screens/ConnectConfict.h"
#include "screens/GameScreenPurchases.h"
#include "screens/Hint.h"
#include "screens/LoadingLayer.h"
#include "screens/RewardFlyIn.h"
#include "screens/SplashScreen.h"
#include "screens/TutorialLayer.h"
#include "screens/VideoAds.h"
#include "ui/SmSprite.h"

using engine::RefPtr;
using engine::Vec2;

namespace {
using namespace gamescreen;
// Routes each event to the open popups, then to the concrete screen, then to the shared handlers
// here, and stops at the first that claims it. Codes below zero are in-app events and go straight
// down that road; the rest are server replies, first checked for shape and for the session errors
// that end the road early. Shared replies update the economy and show their result as a toast or
// popup. A handler may switch screens through startTransition(), which can drop the last other
// reference to this one, so both hold a reference while they run.
constexpr int kHintDepth = 1200;
constexpr int kDefaultMessage = 0;
constexpr float kHintSeconds = 3;
constexpr int kHintColour = 0xFFFFFF;

}  // namespace

GameScreen::GameScreen() : manager(GameManager::getInstance()) {}

GameScreen::~GameScreen() = default;

bool GameScreen::init() {
    if (hint) {
        // The toast is owned as a child, so detaching it may free it; the pointer is cleared and
        // showHint() makes a new one when needed.
        hint->removeFromParent();
        hint = nullptr;
    }
    setContentSize(engine::Director::getInstance()->getVisibleSize());
    return true;
}

// --- the event road ---

void GameScreen::processEvent(SmEvent* event) {
    if (!event) return;
    RefPtr<GameScreen> self(this);  // a handler may switch screens
    RefPtr<SmEvent> hold(event);
    const int code = event->getCode();
    // A copy with counted references: a handler may open or close popups, which would change the
    // live list during the loop and could free a popup still in use.
    std::vector<RefPtr<SmPopup>> stack(popups.begin(), popups.end());
    if (code < 0) {
        // The top popup is last, so the loop counts down; testing before the decrement lets the
        // unsigned index stop after 0.
        for (size_t i = stack.size(); i-- > 0;)
            if (stack[i]->onEvent(event)) return;
        if (onEvent(event)) return;
        onGlobalEvent(event);
        return;
    }
    // Every handler reads a map, and the two list replies (daily tasks, new packs) a list or an
    // error map. Any other shape (none, a text, a list where a map belongs) is this request's
    // failure, so no handler reads a field that is not there, and what it keeps lives on.
    Obj* payload = event->getObj();
    // Owns the substitute reply until dispatch ends, since reply below is only a plain pointer.
    RefPtr<Obj> refused;
    const bool shaped = payload && (payload->is(Obj::Map) || (payload->is(Obj::Array) && isListReply(code)));
    if (!shaped) {
        refused = RefPtr<Obj>::adopt(new Obj(Obj::Map));
        refused->add("ec", kMalformedReply);
    }
    Obj* reply = shaped ? payload : refused.get();
    const int ec = reply->getInt("ec", 0);
    if (ec != 0) {
        std::string name = entry::formatString("Error-%s-%d", manager->getJsonName(code).c_str(), ec);
        // Slashes in the request name become dashes: a request "a/b" failing with 5 is logged as
        // "Error-a-b-5".
        std::replace(name.begin(), name.end(), '/', '-');
        entry::logAction(name, 1);
        // These three codes return before popups or the screen see the reply. Any other error
        // travels on, and each handler gets it as ec.
        if (ec == 403) {
            gotoSplash()->login();
            return;
        }
        if (ec == 497) {
            ConnectConfict::getInstance()->showChoose(reply);
            return;
        }
        if (ec == 498) {
            if (reply->contain("session")) manager->setSession(reply->getString("session", ""));
            LoadingLayer::getInstance()->hide(true);
            askRelogin();
            return;
        }
    }
    for (size_t i = stack.size(); i-- > 0;)
        if (stack[i]->onNetworkEvent(ec, code, reply)) return;
    if (onNetworkEvent(ec, code, reply)) return;
    onGlobalNetworkEvent(ec, code, reply);
}

int GameScreen::onGlobalNetworkEvent(int ec, int code, Obj* reply) {
    Manager* economy = Manager::getInstance();
    // This switch is a filter: a code not listed returns 0 and leaves the loading layer as it is.
    // A new shared reply needs an entry here as well as its handling below.
    switch (code) {
        case kBuyGold: case kIapGem: case kIapNewPack: case kIapOther: case kClaimRank: case kClaimRankIap:
        case kClaimGift: case kUpgradeGold: case kUpgradeVideo: case kUpgradeGem: case kBuySkill: case kBuyChest:
        case kDoubleGold: case kVideoGold: case kUpgradeHero: case kLinkSocial: case kReset:
            break;
        default:
            return 0;
    }
    LoadingLayer::getInstance()->hide(false);
    // Comes before the general error check because applyPurchase() takes ec and deals with
    // failures itself.
    if (isPurchase(code)) {
        applyPurchase(ec, code, reply);
        return 1;
    }
    // Also ahead of the error check, so a reset reply leads to logout and the splash login
    // whatever its ec.
    if (code == kReset) {
        entry::logAction("Reset", 1);
        logoutFacebook();
        gotoSplash()->login();
        return 1;
    }
    // From here on a failure shows its own message or the default one and counts as handled, so
    // the cases below see only successful replies.
    if (ec != 0) {
        notify(reply, true);
        return 1;
    }
    switch (code) {
        case kBuyGold:
            entry::logAction("BuyGold", 1);
            // A reply without a total leaves that balance alone (-1 is ignored).
            economy->setGold(reply->getInt64("gold", -1));
            economy->setGem(reply->getInt64("gem", -1));
            notifyAddGold(reply->getInt64("addGold", 0), 0);
            break;
        case kUpgradeGold: case kUpgradeVideo: case kUpgradeGem:
            applyUpgrade(code, reply);
            break;
        case kBuySkill:
            entry::logAction("BuySkill", 1);
            applySkill(reply);
            break;
        case kBuyChest: {
            entry::logAction("BuyChest", 1);
            economy->setHeroBought(reply->at("hero"), reply->at("heroCard"));
            // The server's totals go in at once; the chest popup animates the counters.
            economy->setGold(reply->getInt64("gold", -1));
            economy->setGem(reply->getInt64("gem", -1));
            openChest(reply);
            break;
        }
        case kDoubleGold: case kVideoGold:
            entry::logAction("DoubleGold", 1);
            // Only the gold total is read here; the gem balance stays as it was.
            economy->setGold(reply->getInt64("gold", -1));
            notifyAddGold(reply->getInt64("addGold", 0), 0);
            break;
        case kUpgradeHero:
            entry::logAction("UpgradeHero", 1);
            economy->setHeroBought(reply->at("hero"), reply->at("heroCard"));
            economy->setGold(reply->getInt64("gold", -1));
            manager->pushEvent(EventCode::kHeroChanged, "");
            SmAudioManager::getInstance()->playSound("upgrade_hero");
            break;
        case kLinkSocial:
            entry::logAction("ConnectFB", 1);
            // A link reply is installed as a complete login, so one without a session is refused
            // before it can overwrite the current progress.
            if (isProfile(reply)) onLoginData(reply);
            else notify(nullptr, true);
            break;
    }
    return 1;
}

int GameScreen::onGlobalEvent(SmEvent* event) {
    switch (event->getCode()) {
        case EventCode::kPushNotification: return onPushNotification(event);
        case EventCode::kPurchaseCompleted: return onPurchaseCompleted(event);
        case EventCode::kVideoFinished: return onVideoFinished(event);
        case EventCode::kFacebookLogin: return onSocialLogin(event);
        default: return 0;
    }
}

bool GameScreen::isProfile(Obj* reply) {
    return reply && reply->is(Obj::Map) && !reply->getString("session", "").empty();
}

void GameScreen::onLoginData(Obj* reply) {
    if (!reply) return;
    Manager* economy = Manager::getInstance();
    // Has to come before setData(): afterwards it could wipe upgrades just installed.
    economy->clearUpgrade();
    economy->setData(reply);
    manager->add("avatar", reply->getString("avatar", ""));
    manager->setDailyReward(reply);
    // A missing session keeps the current one, whereas a missing avatar, buyGem or uid falls back
    // to empty, false or 0.
    if (reply->contain("session")) manager->setSession(reply->getString("session", ""));
    manager->setBuyGem(reply->getInt("buyGem", 0) != 0);
    // The open socket belongs to the login being replaced, so it is closed before the new uid and
    // address are set.
    SIOManager::getInstance()->close();
    // Pushed after setData(), so listeners that read the balances find the new ones.
    manager->pushEvent(EventCode::kStarsChanged, "");
    manager->pushEvent(EventCode::kGoldChanged, "");
    manager->pushEvent(EventCode::kGemsChanged, "");
    manager->setUID(reply->getInt("uid", 0));
    const std::string socketUrl = reply->getString("socketUrl", "");
    if (!socketUrl.empty()) SIOManager::getInstance()->setUrl(socketUrl);
    // Last, so that the reports go out with the new session and uid in place.
    resendPurchases();
}

// The leading :: picks the free function; without it the method would call itself.
void GameScreen::notifyAddGold(long long amount, float delay) { ::notifyAddGold(amount, delay); }
void GameScreen::notifyAddGem(long long amount, float delay) { ::notifyAddGem(amount, delay); }
void GameScreen::openChest(Obj* chest) { ChestPopup::create()->openChest(chest); }

// --- notices ---

void GameScreen::notify(Obj* reply, bool useDefault) {
    if (!reply) {
        showHint(kDefaultMessage);
        return;
    }
    // A reply without "msg" stays silent unless useDefault is set, so callers can pass successful
    // replies too.
    if (Obj* msg = reply->at("msg")) {
        showHint(manager->getServerString(msg));
    } else if (useDefault) {
        showHint(kDefaultMessage);
    }
}

void GameScreen::showHintOnCurrent(const std::string& text) {
    // The cast gives null both when there is no current screen and when it is of another kind; the
    // text is then dropped.
    if (auto* screen = dynamic_cast<GameScreen*>(SmScreen::current())) screen->showHint(text);
}

void GameScreen::showHint(const std::string& text) {
    // Counts bytes, not characters: "OK" is dropped, and so is a single character that takes three
    // bytes in UTF-8.
    if (text.size() <= 3) return;
    if (!hint) {
        hint = Hint::create();
        addChild(hint, kHintDepth);
    }
    const engine::Size size = getContentSize();
    hint->setPosition(size.width * 0.5f, size.height / 3);
    hint->show(text, kHintSeconds, kHintColour);
    SmAudioManager::getInstance()->playSound("chat_newmessage");
}

void GameScreen::showHint(int clientString) { showHint(manager->getClientString(clientString)); }

// --- screens ---

SplashScreen* GameScreen::gotoSplash() {
    if (auto* splash = dynamic_cast<SplashScreen*>(this)) return splash;
    auto* splash = new SplashScreen();
    // The switch is complete when this returns, so callers can use the result at once, as in
    // gotoSplash()->login().
    startTransition(splash);
    return splash;
}

GameScreen* GameScreen::startTransition(GameScreen* next) {
    // Replacing the scene can release this screen while the method is still running.
    RefPtr<GameScreen> self(this);
    LoadingLayer::getInstance()->hide(true, true);
    // Stops skeleton loads still pending from the screen being left; with no loader yet, none is
    // created just to cancel.
    if (auto* loader = SkeletonLoader::getInstanceIfAny()) loader->cancelAll();
    onStop();
    // Set before init(), so anything init() asks of the manager already finds the new screen.
    manager->setScreen(next);
    auto* director = engine::Director::getInstance();
    auto* scene = engine::Scene::create();
    director->replaceScene(scene);
    // Runs before addChild(), so the screen has its size and children when it joins the scene.
    next->init();
    scene->addChild(next);
    next->release();  // the creator's reference; the scene holds it now
    // Keeps the time spent building the screen out of the first frame's delta, so animations do
    // not jump ahead.
    director->setNextDeltaTimeZero(true);
    return next;
}

bool GameScreen::backPressed(bool flag) {
    // The key is used up while loading, so nothing closes beneath a request still waiting for its
    // reply.
    if (LoadingLayer::getInstance()->isShowing()) return true;
    if (TutorialLayer::getInstance()->isShowing()) {
        // The back key leaves the tutorial for good: a player is never held in it.
        TutorialLayer::getInstance()->skip();
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
        return true;
    }
    return SmScreen::backPressed(flag);
}

