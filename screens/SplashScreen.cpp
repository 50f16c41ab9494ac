// The first screen.
#include "screens/SplashScreen.h"

#include <algorithm>
#include <memory>

#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/MultiThreadTask.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "net/GameManager.h"
#include "net/NativeBridge.h"
#include "net/SIOManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/engine/scene/Scene.h"
#include "screens/ConfirmPopup.h"
#include "screens/GameScreenPurchases.h"
#include "screens/LoadingLayer.h"
#include "ui/EntryWidgets.h"
#include "ui/SmLabel.h"
#include "ui/SmProgress.h"
#include "platform/engine/base/Rand48.h"
#include "platform/engine/scene/ParticleSystem.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmSprite.h"
#include "ui/SmTouchGroup.h"

using engine::Vec2;

namespace {
constexpr int kBackgroundImage = 143, kLogoImage = 101, kSheet = 9, kFrameImage = 234, kSplashImage = 145,
              kFooterImage = 144, kBarImage = 142, kBarBackImage = 141, kCaption = 31, kFlowParticles = 10;
constexpr int kLogin = kLoginRequest, kLinkSocial = 998;
constexpr float kHold = 9999;
constexpr float kBarWidth = 360;
// In seconds: the expected loading time before one was stored, the most that is used when reading
// it, and the least that is stored.
constexpr int kDefaultLoad = 10, kMaxLoad = 20, kMinLoad = 5;
constexpr const char* kLoadKey = "load";
const Vec2 kCentre(0.5f, 0.5f);

SplashScreen* live = nullptr;
SplashScreen::NextScreen nextScreen;
// Bit 1 stands for skeletons and bit 2 for sounds still loading; 0 means both are finished.
int preloadMask = 0;

// Stands in for the level screen until the app names one.
class WaitingScreen : public GameScreen {
public:
    bool init() override {
        GameScreen::init();
        const engine::Size size = getContentSize();
        entry::addLabelSTF(this, "Brennvale", "", entry::scalef(60), Vec2(size.width / 2, size.height / 2), 0xFFFFFF,
                           kCentre);
        return true;
    }
};

// Keeps the order of first appearance and drops empty names.
void addUnique(std::vector<std::string>& list, const std::string& name) {
    if (!name.empty() && std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}
}  // namespace

// --- creation ---

SplashScreen::SplashScreen() { live = this; }

// Delayed callbacks hold a weak_ptr to alive and test it before they touch this object.
SplashScreen::~SplashScreen() {
    *alive = false;
    // Gives back the reference taken in retry() when the question was never answered.
    if (retryPopup) retryPopup->release();
    // A newer splash may already have taken the pointer, and its entry must stay.
    if (live == this) live = nullptr;
}

SplashScreen* SplashScreen::getInstance() { return live; }

void SplashScreen::setNextScreen(NextScreen factory) { nextScreen = std::move(factory); }

int SplashScreen::getPreloadMask() { return preloadMask; }

SplashScreen* SplashScreen::createScene() {
    auto* splash = new SplashScreen();
    auto* scene = engine::Scene::create();
    GameManager::getInstance()->setScreen(splash);
    auto* director = engine::Director::getInstance();
    // At launch no scene runs yet, so there is nothing to replace.
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    scene->addChild(splash);
    splash->init();
    // Drops the reference from new; from here on the scene keeps the splash alive.
    splash->release();
    LoadingLayer* layer = LoadingLayer::getInstance();
    // Installed only when no handler exists, so one set earlier stays. After a time-out it returns
    // to the splash and logs in directly, without the opening picture.
    if (!layer->getOnTimeout())
        layer->setOnTimeout([] {
            if (auto* screen = dynamic_cast<GameScreen*>(SmScreen::current())) screen->gotoSplash()->login();
        });
    return splash;
}

// createScene() alone neither shows the picture nor logs in. Here showSplash() does both; other
// callers must call login() themselves.
SplashScreen* SplashScreen::start() {
    SplashScreen* splash = createScene();
    splash->showSplash();
    return splash;
}

bool SplashScreen::init() {
    GameScreen::init();
    SuperManager* m = manager;
    setBackground(m->getImage(kBackgroundImage));
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(m->getPlist(kSheet));
    const engine::Size size = getContentSize();
    entry::addSprite(this, m->getImage(kLogoImage), Vec2(size.width * 0.5f, size.height * 0.75f), kCentre);
    // The splash can also follow a running game, so that session's connection, queued events and
    // JSON work are dropped before a new login.
    SIOManager::getInstance()->close();
    manager->clearEvents();  // keeps the host's events
    manager->abortJson();
    return true;
}

void SplashScreen::showSplash() {
    SuperManager* m = manager;
    const engine::Size size = getContentSize();
    SmTouchGroup* group = SmTouchGroup::create();
    group->setContentSize(size);
    group->setAnchorPoint(Vec2(0, 0));  // a touch group is centred on its position otherwise
    // Lets the fade-out of the group reach the pictures inside it.
    group->setCascadeOpacityEnabled(true);
    entry::addScale9Sprite(group, m->getImage(kFrameImage), size, Vec2(0, 0), Vec2(0, 0));
    SmSprite* picture = entry::addSprite(group, m->getImage(kSplashImage), Vec2(size.width / 2, size.height / 2), kCentre);
    picture->setOpacity(0);
    picture->runAction(engine::FadeIn::create(0.25f));
    entry::addSprite(group, m->getImage(kFooterImage), Vec2(size.width / 2, entry::scalef(80)), kCentre);
    addChild(group, 100);
    std::weak_ptr<bool> watch = alive;
    // Login starts after 2.25 seconds: 2 of waiting and 0.25 of fading. The group removes itself
    // only after that call.
    group->runAction(engine::Sequence::create({engine::DelayTime::create(2), engine::FadeOut::create(0.25f),
                                               engine::CallFunc::create([this, watch] {
                                                   if (!watch.expired()) login();
                                               }),
                                               engine::RemoveSelf::create()}));
    SmAudioManager::getInstance()->playMusic("loading theme.mp3", true);
}

// --- login ---

void SplashScreen::login() {
    // One login at a time, and none once the change to the next screen has begun.
    if (loggingIn || leaving) return;
    loggingIn = true;
    Obj* units = UnitCatalogue::getConfig();
    // The argument is true when no unit configuration is loaded or it is empty.
    sendLogin(!units || units->empty());
}

bool SplashScreen::onNetworkEvent(int ec, int code, Obj* reply) {
    const bool loginReply = code == kLogin || code == kLinkSocial;
    // Cleared on failure as well, or the retry button's login() would return at once.
    if (code == kLogin) loggingIn = false;
    // Successes of other requests are passed on, but a failure of any request leads to the retry
    // question.
    if (ec == 0 && !loginReply) return false;
    if (ec != 0) {
        retry(code);
        return true;
    }
    // A reply that carries no session cannot start the game: ask to try again.
    if (!isProfile(reply)) {
        retry(code);
        return true;
    }
    // The profile is taken over before the token is looked at, so it is in place on both paths
    // below. If relinking is not allowed, loading goes on despite the expired token.
    onLoginData(reply);
    if (reply->getInt("tokenExpired", 0) == 1 && relinkAllowed()) {
        // One automatic relink a run: a relink that cannot succeed would loop login -> relink.
        markRelinkTried();
        callLoginFacebook(1, 1);
    } else {
        afterLogin();
    }
    return true;
}

void SplashScreen::retry(int code) {
    LoadingLayer::getInstance()->hide(true);
    if (retryPopup) return;  // one question at a time
    retryPopup = ConfirmPopup::create();
    // The pointer is kept across frames, so it needs its own reference; forget() or the destructor
    // gives it back.
    retryPopup->retain();
    std::weak_ptr<bool> watch = alive;
    auto forget = [this, watch] {
        if (watch.expired() || !retryPopup) return;
        // forget() runs inside the popup's own action, so the reference is dropped later rather
        // than at once. Clearing the pointer lets the next failure ask again.
        retryPopup->autorelease();
        retryPopup = nullptr;
    };
    retryPopup->setLeftAction([this, forget] {
        forget();
        manager->stop();
    });
    retryPopup->showConfirm("Network has problem, do you want to retry?", [this, forget] {
        forget();
        login();
    });
}

// --- preload ---

std::vector<std::string> SplashScreen::preloadNames(std::vector<std::string>* sounds) {
    std::vector<std::string> names;
    auto collect = [&](Info* info) {
        std::vector<std::string> skeletons, heard;
        GameObject::listAssets(info, skeletons, heard);
        for (const std::string& n : skeletons) addUnique(names, n);
        // Sounds are added as they come, repeats included, while skeleton names are kept unique.
        // With a null sounds only the skeletons are collected.
        if (sounds) sounds->insert(sounds->end(), heard.begin(), heard.end());
    };
    // Group 1 and special type 2 are left out of the units; the skills below are all taken.
    for (Info* info : UnitCatalogue::getInfos())
        if (info && info->getGroup() != 1 && info->getSpecialType() != 2) collect(info);
    for (Info* skill : UnitCatalogue::getSkills()) collect(skill);
    for (const char* n : {"buildingdestroy", "towerdestroy", "buildingupgrade", "towerupgrade", "undergroundrising",
                          "effect_stun", "effect_critical"})
        addUnique(names, n);
    // Adds burnning_01 to burnning_05.
    if (sounds)
        for (int i = 1; i <= 5; ++i) sounds->push_back(entry::formatString("burnning_0%d", i));  // the names the towers play
    return names;
}

void SplashScreen::afterLogin() {
    // progress doubles as the mark that loading has begun, so a second login reply does not start
    // it again.
    if (progress || leaving) return;
    // Stays in force until onDataLoaded() calls delay(0).
    manager->delay(kHold);
    const engine::Size size = getContentSize();
    caption = entry::addLabelSTF(this, manager->getClientString(kCaption), "", entry::scalef(45),
                                 Vec2(size.width * 0.5f, entry::scalef(210)), 0xFDFFCD, kCentre);
    progress = SmProgress::createBar(manager->getImage(kBarImage), manager->getImage(kBarBackImage));
    progress->setAnchorPoint(kCentre);
    const engine::Size bar = progress->getContentSize();
    // Stretched to its width only: scaled as a whole, a narrow picture came out as a thick bar.
    progress->setScale(bar.width > 0 ? entry::scalef(kBarWidth) / bar.width : 1, entry::scalef(1));
    progress->setPosition(size.width * 0.5f, entry::scalef(125));
    progress->setPercent(0, false);
    addChild(progress, 10);
    // Sparks stream from the bar's filling end until it is full.
    static engine::Rand48 sparks(20171214);  // decoration only: no battle draws from it
    const char* flowFile = manager->getPlist(kFlowParticles);
    // Without a particle file flow stays null and placeFlow() does nothing.
    flow = flowFile && *flowFile ? engine::ParticleSystem::create(flowFile, sparks) : nullptr;
    if (flow) {
        flow->setScale(entry::scalef(1));
        flow->resetSystem();
        addChild(flow, 11);
        placeFlow(0);
    }

    // A stored 45 gives an expected time of 20, so one slow start does not make the bar crawl
    // later.
    expected = static_cast<float>(std::min(engine::UserDefault::getInstance()->getIntegerForKey(kLoadKey, kDefaultLoad), kMaxLoad));
    elapsed = 0;
    done = false;
    startTime = entry::realTime();
    // Both bits are set before any request goes out, since answers may come during the calls below
    // and would otherwise be overwritten.
    preloadMask = 3;
    schedule([this](float dt) { check(dt); }, "check");

    std::vector<std::string> sounds;
    std::vector<std::string> names = preloadNames(&sounds);
    // Must precede preloadSounds(), whose preload() call is given no names.
    SmAudioManager::getInstance()->willPreload(sounds);
    preloadSkeletons(names);
    preloadSounds();
}

// Every request is answered (also a name that fails to load), so counting answers per name
// ends the wait exactly when the last one is in; an empty list ends it at once.
void SplashScreen::preloadSkeletons(const std::vector<std::string>& names) {
    waiting.clear();
    waiting.insert(names.begin(), names.end());
    if (waiting.empty()) {
        preloadMask &= ~1;
        onDataLoaded();
        return;
    }
    SkeletonLoader* loader = SkeletonLoader::getInstance();
    // request() may answer at once, and onSkeletonLoaded() then erases from waiting; looping over
    // a copy keeps the iteration valid.
    std::vector<std::string> asked(waiting.begin(), waiting.end());
    for (const std::string& name : asked) loader->request(this, name);
}

void SplashScreen::onSkeletonLoaded(const std::string& name) {
    // Unknown or repeated names erase nothing and are ignored; only the answer that empties the
    // set clears the bit.
    if (!waiting.erase(name) || !waiting.empty() || !(preloadMask & 1)) return;
    preloadMask &= ~1;
    onDataLoaded();
}

void SplashScreen::preloadSounds() {
    std::weak_ptr<bool> watch = alive;
    auto doneSounds = [this, watch] {
        if (watch.expired()) return;
        preloadMask &= ~2;
        onDataLoaded();
    };
    // The loading task captures nothing of the splash, so it can outlast it; only doneSounds
    // touches this, after testing watch. Without a worker the sounds load right here and block
    // until done.
    if (auto* worker = dynamic_cast<MultiThreadTask*>(SuperManager::getInstance())) {
        worker->sendTask([] { SmAudioManager::getInstance()->preload(); }, doneSounds);
    } else {
        SmAudioManager::getInstance()->preload();
        doneSounds();
    }
}

void SplashScreen::onDataLoaded() {
    // Called as each half finishes; only the call that finds both bits clear goes on, and only
    // once.
    if (preloadMask != 0 || done) return;
    done = true;
    if (manager->getFirstLaunch()) {
        manager->setFirstLaunch(false);
        manager->clearEvents();
        // Measured on the first launch only. A load of 2 seconds is stored as 5; one of 45 is
        // stored as 45 and cut to 20 when read.
        const long long seconds = (entry::realTime() - startTime) / 1000;
        engine::UserDefault::getInstance()->setIntegerForKey(
            kLoadKey, static_cast<int>(std::clamp<long long>(seconds, kMinLoad, 1000000)));
    }
    // Events gathered during loading are dropped before the hold is lifted. The purchase reports
    // must come after this, or they would be cleared as well.
    manager->clearEvents();
    manager->delay(0);
    // Reports of store purchases still open go out now that the queue is no longer cleared.
    GameScreenPurchases::resendAll();
}

void SplashScreen::placeFlow(float percent) {
    if (!flow || !progress) return;
    const float width = entry::scalef(kBarWidth);
    // The bar is anchored at its centre, so 0 puts the sparks at its left end, 0.5 in the middle
    // and 1 at the right end.
    flow->setPosition(progress->getPositionX() - width / 2 + width * percent, progress->getPositionY());
    if (percent >= 1 && flow->isActive()) flow->stopSystem();
}

void SplashScreen::check(float dt) {
    // Time runs ten times faster once loading is done: with 10 expected and loading finished after
    // 4, the other 6 seconds pass in 0.6.
    elapsed += done ? dt * 10 : dt;
    // The lower bound prevents a division by zero. When loading takes longer than expected, the
    // bar waits at full.
    const float percent = std::min(elapsed / std::max(expected, 0.001f), 1.0f);
    if (progress) progress->setPercent(percent, false);
    placeFlow(percent);
    if (!(elapsed > expected && done) || leaving) return;
    unschedule("check");
    // Also makes login() and afterLogin() return at once from now on.
    leaving = true;
    std::weak_ptr<bool> watch = alive;
    // Leaves the full bar on screen for 0.2 seconds before the change.
    scheduleOnce([this, watch](float) {
        if (watch.expired()) return;
        finish();
    }, 0.2f, "finish");
}

void SplashScreen::finish() {
    GameScreen* next = nextScreen ? nextScreen() : nullptr;
    // Covers both an unset factory and one that returns null.
    if (!next) next = new WaitingScreen();
    startTransition(next);
}
