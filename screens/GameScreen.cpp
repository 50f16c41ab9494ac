#include "screens/GameScreen.h"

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
constexpr int kHintDepth = 1200;
constexpr int kDefaultMessage = 0;
constexpr float kHintSeconds = 3;
constexpr int kHintColour = 0xFFFFFF;
constexpr float kHold = 9999;
constexpr int kVideoForEnergy = 1;  // the video reward that refills the energy
constexpr int kTakeMeteors = 19;

// Request codes this screen answers for every screen.
enum Code {
    kBuyGold = 6, kIapGem = 8, kIapNewPack = 10, kUpgradeGold = 22, kUpgradeVideo = 23, kUpgradeGem = 24,
    kBuySkill = 26, kBuyChest = 27, kIapOther = 28, kDoubleGold = 29, kVideoGold = 30, kClaimRank = 33,
    kUpgradeHero = 34, kClaimRankIap = 37, kClaimGift = 47, kLogin = 997, kLinkSocial = 998, kReset = 999
};

constexpr int kDailyTasks = 3, kNewPacks = 11;
constexpr int kMalformedReply = -1;  // as a transport failure: the request did not get an answer

bool isListReply(int code) { return code == kDailyTasks || code == kNewPacks; }

bool isPurchase(int code) {
    return code == kIapGem || code == kIapNewPack || code == kIapOther || code == kClaimRank || code == kClaimRankIap ||
           code == kClaimGift;
}

GameScreen::SocialLogin socialLogin;
std::function<void()> socialLogout;
bool relinkTried = false;

// Parses a host or kit text; anything but a JSON object gives an empty map.
Obj parseObject(const std::string& text) {
    Obj o;
    if (!o.loadFrom(text.data(), static_cast<int>(text.size())) || !o.is(Obj::Map)) o = Obj();
    return o;
}

Obj* mapOrNull(Obj* reply, const char* key) {
    Obj* o = reply ? reply->at(key) : nullptr;
    return o && o->is(Obj::Map) ? o : nullptr;
}

void logNamed(const char* format, const std::string& name) { entry::logAction(entry::formatString(format, name.c_str()), 1); }
}  // namespace

GameScreen::GameScreen() : manager(GameManager::getInstance()) {}

GameScreen::~GameScreen() = default;

bool GameScreen::init() {
    if (hint) {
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
    std::vector<RefPtr<SmPopup>> stack(popups.begin(), popups.end());
    if (code < 0) {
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
        std::replace(name.begin(), name.end(), '/', '-');
        entry::logAction(name, 1);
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

int GameScreen::onGlobalNetworkEvent(int ec, int code, Obj* reply) {
    Manager* economy = Manager::getInstance();
    switch (code) {
        case kBuyGold: case kIapGem: case kIapNewPack: case kIapOther: case kClaimRank: case kClaimRankIap:
        case kClaimGift: case kUpgradeGold: case kUpgradeVideo: case kUpgradeGem: case kBuySkill: case kBuyChest:
        case kDoubleGold: case kVideoGold: case kUpgradeHero: case kLinkSocial: case kReset:
            break;
        default:
            return 0;
    }
    LoadingLayer::getInstance()->hide(false);
    if (isPurchase(code)) {
        applyPurchase(ec, code, reply);
        return 1;
    }
    if (code == kReset) {
        entry::logAction("Reset", 1);
        logoutFacebook();
        gotoSplash()->login();
        return 1;
    }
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
            if (isProfile(reply)) onLoginData(reply);
            else notify(nullptr, true);
            break;
    }
    return 1;
}

// A store order is finished at the host only when the server's answer settles it; until
// then the report stays on disk and is sent again after the next login.
void GameScreen::applyPurchase(int ec, int code, Obj* reply) {
    const std::string orderId = reply->getString("orderId", "");
    if (!orderId.empty() && GameScreenPurchases::isFinal(ec)) {
        entry::fromCpp(entry::kHostFinishOrder, orderId);
        GameScreenPurchases::forget(orderId);
    }
    if (ec != 0) {
        notify(reply, true);
        return;
    }
    const std::string name = reply->getString("name", "");
    if (code != kClaimRank && code != kClaimRankIap) logNamed("Iap-%s", name);
    const long long addGem = reply->getInt64("addGem", 0), addGold = reply->getInt64("addGold", 0);
    if (addGem) notifyAddGem(addGem, 0);
    if (addGold) notifyAddGold(addGold, addGem ? 1.0f : 0.0f);
    Manager* economy = Manager::getInstance();
    economy->setHeroBought(reply->at("hero"), reply->at("heroCard"));
    const long long gem = reply->getInt64("gem", -1), gold = reply->getInt64("gold", -1);
    // Balances are the server's at once; only the shown counters animate towards them.
    economy->setGem(gem);
    economy->setGold(gold);
    if (Obj* chest = mapOrNull(reply, "chest")) {
        chest->add("gem", gem);
        chest->add("gold", gold);
        openChest(chest);
    } else if (Obj* cards = mapOrNull(reply, "cards"); cards && !cards->empty()) {
        showHeroIcon(cards);
        manager->pushEvent(EventCode::kHeroChanged, "");
    }
    if (reply->getInt("sandbox", 0) == 0) {
        Obj event;
        event.add("eventName", "fb_mobile_purchase");
        event.add("fb_currency", reply->getString("currency", ""));
        event.add("valueToSum", reply->getDouble("money", 0));
        entry::fromCpp(entry::kHostAnalytics, event.toString());
    }
}

void GameScreen::applyUpgrade(int code, Obj* reply) {
    static const char* const kLog[] = {"Upgrade", "Upgrade-Ads", "Upgrade-Gem"};
    entry::logAction(kLog[code - kUpgradeGold], 1);
    if (reply->contain("msg")) notify(reply, false);
    const std::string name = reply->getString("upgradeName", "");
    // A name the catalogue does not know has no level to compare.
    Info* info = name.empty() ? nullptr : UnitCatalogue::getInfo(name);
    const int before = info ? info->getUpgradeLevel() : -1;
    Manager* economy = Manager::getInstance();
    economy->setUpgrade(reply->at("objects"));
    economy->setGold(reply->getInt64("gold", -1));
    economy->setGem(reply->getInt64("gem", -1));
    const bool changed = info && info->getUpgradeLevel() != before;
    manager->pushEvent(EventCode::kResearchFinished, changed ? name : "");
    if (code == kUpgradeGold && info) entry::logAction(entry::formatString("Upgrade-%s-%d", name.c_str(), before), 1);
}

void GameScreen::applySkill(Obj* reply) {
    Manager* economy = Manager::getInstance();
    economy->setGold(reply->getInt64("gold", -1));
    economy->setGem(reply->getInt64("gem", -1));
    economy->setSkillBought(reply->at("skill"));
    manager->pushEvent(EventCode::kSkillBought, "");
    const std::string name = reply->getString("name", "");
    if (!name.empty() && UnitCatalogue::getSkill(name)) {
        if (auto* anim = SkeletonLoader::getInstance()->getSkeleton("shop_skill")) {
            anim->setPosition(getContentSize().width / 2, getContentSize().height / 2);
            anim->setAnimation(0, name, false);
            anim->setCompleteListener([anim](auto*) { anim->runAction(engine::RemoveSelf::create()); });
            addChild(anim, kHintDepth - 1);
        }
        SmAudioManager::getInstance()->playSound("gold_add");
    }
    TutorialLayer::getInstance()->onAction(kTakeMeteors);
    manager->delay(0);
}

void GameScreen::showHeroIcon(Obj* cards) {
    const std::string hero = cards->getMap().begin()->first;
    SmSprite* icon = SmSprite::create(entry::formatString("squad_ic_%s.png", hero.c_str()));
    if (!icon) return;
    icon->setPosition(getContentSize().width / 2, getContentSize().height / 2 + entry::scalef(300));
    icon->setOpacity(0);
    icon->setScale(2.5f);
    addChild(icon, kHintDepth - 1);
    icon->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(0.25f, 1.0f)));
    icon->runAction(engine::Sequence::create({engine::FadeIn::create(0.25f), engine::DelayTime::create(2),
                                              engine::FadeOut::create(0.25f), engine::RemoveSelf::create()}));
}

int GameScreen::onGlobalEvent(SmEvent* event) {
    const int code = event->getCode();
    if (code == EventCode::kPushNotification) {
        if (isPlayingOnline()) return 0;
        Obj text = parseObject(event->getText());
        Obj* a = mapOrNull(&text, "a");
        if (!a) return 1;
        const int level = a->getInt("level", -2);
        if (level >= -1) {
            engine::UserDefault::getInstance()->setIntegerForKey("video", level);
        } else if (!a->empty()) {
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
    if (code == EventCode::kPurchaseCompleted) {
        Obj paid = parseObject(event->getText());
        // The store's own refusal (cancelled by the player, or failed): nothing was paid.
        if (const int storeEc = paid.getInt("ec", 0); storeEc != 0) {
            LoadingLayer::getInstance()->hide(false);
            showHint(storeEc == 2 ? "Purchase cancelled" : "The purchase failed, nothing was charged");
            return 1;
        }
        const std::string orderId = paid.getString("orderId", "");
        const std::string name = paid.getString("name", "");
        const int type = paid.getInt("type", 0);
        const int request = type == 6 ? kIapNewPack : type == 2 ? kIapGem : kIapOther;
        Obj* params = new Obj();
        params->add("platform", manager->platform);
        params->add("dtId", entry::getNativeData(entry::kNativeDtId));
        params->add("packageId", paid.getString("packageId", ""));
        params->add("receipt", paid.getString("receipt", ""));
        params->add("signature", paid.getString("signature", ""));
        Obj* data = new Obj();
        data->add("name", name);
        data->add("orderId", orderId);
        params->add("data", data);
        data->release();
        GameScreenPurchases::keep(orderId, request, params);
        sendData(request, params);
        params->release();
        logNamed("Iap-paid-%s", name);
        return 1;
    }
    if (code == EventCode::kVideoFinished) {
        // Only a video this game asked for pays, and only once.
        if (!manager->contain("adsAction")) return 1;
        const int action = manager->getInt("adsAction", -1);
        const std::string data = manager->getString("adsData", "");
        manager->remove("adsAction");
        manager->remove("adsData");
        Obj result = parseObject(event->getText());
        if (result.getInt("ec", -1) == 0 && result.getInt("done", 0) == 1) {
            if (action == 0) {
                Obj* p = new Obj();
                p->add("name", data);
                sendData(kUpgradeVideo, p);
                p->release();
            } else if (action == 1) {
                Manager::getInstance()->setEnergy(Manager::kEnergyMax);
            } else if (action == 2) {
                Obj* p = new Obj();
                p->add("gold", std::atoi(data.c_str()));
                sendData(kDoubleGold, p);
                p->release();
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
    if (code == EventCode::kFacebookLogin) {
        if (event->getFlag() != 0) {
            showHint("Couldn't connect to facebook!");
            gotoSplash()->login();
            return 1;
        }
        Obj profile = parseObject(event->getText());
        Obj* p = new Obj();
        p->add("name", profile.getString("name", ""));
        p->add("fbId", profile.getString("id", ""));
        p->add("accessToken", profile.getString("accessToken", ""));
        p->add("choice", manager->getInt("choice", 0));
        p->add("force", manager->getInt("force", 0));
        manager->add("facebookCache", p->toString());
        sendData(kLinkSocial, p, true);
        p->release();
        return 1;
    }
    return 0;
}

bool GameScreen::isProfile(Obj* reply) {
    return reply && reply->is(Obj::Map) && !reply->getString("session", "").empty();
}

void GameScreen::onLoginData(Obj* reply) {
    if (!reply) return;
    Manager* economy = Manager::getInstance();
    economy->clearUpgrade();
    economy->setData(reply);
    manager->add("avatar", reply->getString("avatar", ""));
    manager->setDailyReward(reply);
    if (reply->contain("session")) manager->setSession(reply->getString("session", ""));
    manager->setBuyGem(reply->getInt("buyGem", 0) != 0);
    SIOManager::getInstance()->close();
    manager->pushEvent(EventCode::kStarsChanged, "");
    manager->pushEvent(EventCode::kGoldChanged, "");
    manager->pushEvent(EventCode::kGemsChanged, "");
    manager->setUID(reply->getInt("uid", 0));
    const std::string socketUrl = reply->getString("socketUrl", "");
    if (!socketUrl.empty()) SIOManager::getInstance()->setUrl(socketUrl);
    resendPurchases();
}

void GameScreen::resendPurchases() { GameScreenPurchases::resendAll(); }

void GameScreen::notifyAddGold(long long amount, float delay) { ::notifyAddGold(amount, delay); }
void GameScreen::notifyAddGem(long long amount, float delay) { ::notifyAddGem(amount, delay); }
void GameScreen::openChest(Obj* chest) { ChestPopup::create()->openChest(chest); }

// --- notices ---

void GameScreen::notify(Obj* reply, bool useDefault) {
    if (!reply) {
        showHint(kDefaultMessage);
        return;
    }
    if (Obj* msg = reply->at("msg")) {
        showHint(manager->getServerString(msg));
    } else if (useDefault) {
        showHint(kDefaultMessage);
    }
}

void GameScreen::showHintOnCurrent(const std::string& text) {
    if (auto* screen = dynamic_cast<GameScreen*>(SmScreen::current())) screen->showHint(text);
}

void GameScreen::showHint(const std::string& text) {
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
    startTransition(splash);
    return splash;
}

GameScreen* GameScreen::startTransition(GameScreen* next) {
    RefPtr<GameScreen> self(this);
    LoadingLayer::getInstance()->hide(true, true);
    if (auto* loader = SkeletonLoader::getInstanceIfAny()) loader->cancelAll();
    onStop();
    manager->setScreen(next);
    auto* director = engine::Director::getInstance();
    auto* scene = engine::Scene::create();
    director->replaceScene(scene);
    next->init();
    scene->addChild(next);
    next->release();  // the creator's reference; the scene holds it now
    director->setNextDeltaTimeZero(true);
    return next;
}

bool GameScreen::backPressed(bool flag) {
    if (LoadingLayer::getInstance()->isShowing()) return true;
    if (TutorialLayer::getInstance()->isShowing()) {
        // The back key leaves the tutorial for good: a player is never held in it.
        TutorialLayer::getInstance()->skip();
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
        return true;
    }
    return SmScreen::backPressed(flag);
}

// --- social kit and videos ---

void GameScreen::requestVideoReward(int action, const std::string& data) {
    showVideoAds(AdsAction(action), data, true);
}

void GameScreen::offerEnergyVideo(const std::string& text) {
    ConfirmPopup::create()->showConfirm(text, [] { requestVideoReward(kVideoForEnergy, ""); });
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
