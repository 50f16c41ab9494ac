// The level screen: [life] creation and the level list, [hud] the heads-up display, [battle]
// starting, stepping and pausing a battle, [result] the result request with its retry, [finish]
// the finish popup and what follows it. Events and replies: PlayScreenRoutes.cpp; the start of
// a session, the back key and the background: PlayScreenSession.cpp.
#include "screens/PlayScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "battle/map/GameMap.h"
#include "battle/map/GameRecorder.h"
#include "battle/units/GameObject.h"
#include "battle/units/HPBar.h"
#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/EventCodes.h"
#include "core/SmAudioManager.h"
#include "core/SmEvent.h"
#include "core/SuperManager.h"
#include "net/NativeBridge.h"
#include "net/SIOManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/engine/scene/LayerColor.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "battle/units/SkeletonLoader.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "screens/CleanAllPopup.h"
#include "screens/ConfirmPopup.h"
#include "screens/FinishPopup.h"
#include "screens/GameAsset.h"
#include "screens/GameBar.h"
#include "screens/GameBarConfirm.h"
#include "screens/LoadingLayer.h"
#include "screens/PausePopup.h"
#include "screens/SuggestHard.h"
#include "screens/GameWorld.h"
#include "screens/GameWorldItem.h"
#include "screens/MessagePopup.h"
#include "screens/MetaPopups.h"
#include "screens/MonsterMoniter.h"
#include "screens/PlayScreenResults.h"
#include "screens/PvPEnemy.h"
#include "screens/SettingPopup.h"
#include "screens/SquadPopup.h"
#include "screens/SquadSelection.h"
#include "screens/StarSelector.h"
#include "screens/HudPlacement.h"
#include "screens/TutorialFlow.h"
#include "screens/TutorialLayer.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "platform/engine/base/Scheduler.h"
#include "ui/SmTouchGroup.h"

namespace {
// 16 hex digits from the system's random source: a result's identity, not a gameplay random.
std::string newRequestId() {
    static std::random_device source;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", source(), source());
    return text;
}

PlayScreen* g_instance = nullptr;

constexpr int kHudDepth = 10, kMapDepth = 0, kWorldDepth = 20, kMonitorDepth = 64, kDimDepth = 512;
constexpr float kHoldSeconds = 9999;  // event delivery held while a battle loads
constexpr int kHudSheet = 7, kBarSheet = 31;
constexpr int kDescPanelImage = 34, kDescDepth = 200;
constexpr float kDescDelay = 0.5f;  // seconds of pressing before an item describes itself
constexpr float kResearchLookGap = 0.5f;  // seconds between the map's looks for finished research
constexpr const char* kDescKey = "bar-desc";
constexpr int kAmbienceDepth = 9999;
constexpr uint8_t kAmbienceOpacity = 100;
constexpr int kTutorialLossAction = TutorialLayer::ARRANGE_TEAM;
// Transport failures (the socket dropped or timed out, HTTP failed): the result may be resent.
bool isTransportFailure(int ec) { return ec < 0 || ec == 9999 || ec == 403; }
}  // namespace

// --- [life] ---

PlayScreen::Multipliers PlayScreen::multipliersFor(int d) {
    // The values fill hp, damage, armor and resist in that order. Difficulty 2 gives 1.5 for each,
    // while difficulty 1, like an unknown number, lowers only hp, to 0.9.
    switch (d) {
        case 2: return {1.5f, 1.5f, 1.5f, 1.5f};
        case 3: return {2.5f, 2.0f, 2.0f, 2.0f};
        default: return {0.9f, 1.0f, 1.0f, 1.0f};
    }
}

int PlayScreen::energyFor(int d) { return d == 2 ? 4 : d == 3 ? 5 : 3; }

// The constructor only stores the results file, so the level list has to be set before init, which
// hands it to GameWorld. The caller gets an autoreleased object and must retain it or add it to
// the scene to keep it.
PlayScreen* PlayScreen::create(const std::string& resultsFile, const std::string& levels) {
    auto* s = new PlayScreen(resultsFile);
    s->levelList = levels;
    s->autorelease();
    s->init();
    return s;
}

// Neither autoreleased nor initialised: the caller owns one reference, and there is no world or
// HUD until init runs. getInstance already returns this screen, though, because the constructor
// registers it.
PlayScreen* PlayScreen::createNext(const std::string& resultsFile, const std::string& levels) {
    auto* s = new PlayScreen(resultsFile);
    s->levelList = levels;
    return s;
}

PlayScreen* PlayScreen::getInstance() { return g_instance; }

PlayScreen::PlayScreen(const std::string& resultsFile) : results(new PlayScreenResults(resultsFile)) {
    g_instance = this;
}

PlayScreen::~PlayScreen() {
    engine::Director::getInstance()->getScheduler()->unschedule(this, kDescKey);
    if (gameMap) gameMap->setHost(nullptr);
    if (previousMap) previousMap->setHost(nullptr);
    if (g_instance == this) g_instance = nullptr;
}

bool PlayScreen::init() {
    GameScreen::init();
    if (built) return true;  // the screen switch after the splash runs it again
    built = true;
    bound = engine::Rect(0, 0, getContentSize().width, getContentSize().height);
    // The HUD's and the bars' pictures, one page each.
    for (int sheet : {kHudSheet, kBarSheet}) {
        const char* file = SuperManager::getInstance()->getPlist(sheet);
        if (file && *file) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(file);
    }
    buildHud();
    world = GameWorld::create(levelList);
    GameWorld::Hooks hooks;
    hooks.onLevel = [this](int index) { requestStart(index, false); };
    hooks.onMessage = [this](const std::string& text) { showHint(text); };
    hooks.whenReady = [this] { whenReady(); };
    hooks.send = [this](int id, Obj* params) { send(id, params); };
    hooks.onButton = [](GameWorld::Button button, Obj* data) {
        if (button == GameWorld::SQUAD) SquadPopup::getInstance()->show();
        else MetaPopups::onWorldButton(button, data);
    };
    world->setHooks(hooks);
    monsterMonitor = MonsterMoniter::create();
    addChild(monsterMonitor, kMonitorDepth);
    return true;
}

int PlayScreen::getLevelCount() const { return world ? world->size() : 0; }

// With 5 levels, index 7 becomes 4 and -1 becomes 0. An empty list returns 0 before std::clamp is
// reached, because its upper bound of -1 would lie below the lower one. Callers therefore have to
// check levelAt for null and not rely on the index.
int PlayScreen::clampLevel(int index) const {
    const int n = getLevelCount();
    return n == 0 ? 0 : std::clamp(index, 0, n - 1);
}

Obj* PlayScreen::levelAt(int index) const { return getLevelCount() == 0 ? nullptr : world->at(clampLevel(index)); }

void PlayScreen::send(int id, Obj* params) {
    if (sender) sender(id, params);
    else sendData(id, params);
}

// --- [hud] ---

void PlayScreen::buildHud() {
    const engine::Size size = getContentSize();
    auto* layer = SmTouchGroup::create();
    layer->setContentSize(size);
    layer->setAnchorPoint(engine::Vec2(0, 0));  // its children are laid out in screen points
    addChild(layer, kHudDepth);
    hud = layer;
    const float top = size.height - entry::scalef(50);
    const engine::Vec2 places[4] = {{entry::scalef(50), top},
                                    {entry::scalef(320), top},
                                    {entry::scalef(557), top},
                                    {entry::scalef(50), size.height - entry::scalef(130)}};
    enemy = PvPEnemy::create();
    enemy->setPosition(engine::Vec2(entry::scalef(775), top));
    enemy->setVisible(false);
    hud->addChild(enemy);
    for (int i = 0; i < 4; ++i) {
        static constexpr int kTypes[4] = {GameAsset::HOME, GameAsset::COINS, GameAsset::GEMS, GameAsset::WAVES};
        bars[i] = GameAsset::create(kTypes[i]);
        bars[i]->setPosition(places[i]);
        hud->addChild(bars[i]);
    }
    SuperManager* m = SuperManager::getInstance();
    // The pictures carry their own marks: no caption over them.
    pauseButton = SmCheckbox::create(entry::scalef(110, 110), m->getImage(84), m->getImage(85), "", "", entry::scalef(40), 0xFFEABB,
                                     engine::Vec2(-0.5f, -0.5f), engine::Vec2(0.5f, 0.5f));
    pauseButton->setPosition(engine::Vec2(size.width - entry::scalef(195), size.height - entry::scalef(75)));
    pauseButton->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    pauseButton->setOnClick([this] { pressPause(); });
    hud->addChild(pauseButton);
    speedButton = SmCheckbox::create(entry::scalef(110, 110), m->getImage(92), m->getImage(91), "", "", entry::scalef(40), 0xFFEABB,
                                     engine::Vec2(-0.5f, -0.5f), engine::Vec2(0.5f, 0.5f));
    speedButton->setPosition(engine::Vec2(size.width - entry::scalef(70), size.height - entry::scalef(75)));
    speedButton->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    speedButton->setOnChecked([this](bool on) {
        if (speedUp == on) return;  // set by the screen itself
        speedUp = on;
        onTutorialAction(TutorialLayer::SPEED_UP);
    });
    hud->addChild(speedButton);
    // Bars are touch groups, centred on their position unless anchored otherwise.
    heroBar = GameBar::create(GameBar::HERO);
    heroBar->setAnchorPoint(engine::Vec2(0, 0));
    heroBar->setPosition(engine::Vec2(0, 0));
    heroBar->onItem = [this](int i) { onBarItem(heroBar, i); };
    hud->addChild(heroBar);
    skillBar = GameBar::create(GameBar::SKILL);
    skillBar->setAnchorPoint(engine::Vec2(1, 0.5f));
    skillBar->setPosition(engine::Vec2(size.width, size.height / 2));
    skillBar->onItem = [this](int i) { onBarItem(skillBar, i); };
    hud->addChild(skillBar);
    heroBar->onShowInfo = skillBar->onShowInfo = [this](SmButton* button, Info* info) { setupDesc(button, info); };
    confirm = GameBarConfirm::create(size);
    confirm->setPosition(engine::Vec2(0, 0));
    confirm->onCast = [this](Info* skill) {
        if (gameMap) gameMap->onSkill(skill, engine::Vec2());
        hidePending();  // also when the cast was refused
    };
    confirm->onDisarm = [this] { hidePending(); };
    hud->addChild(confirm, GameBarConfirm::kDepth);
    refreshHud();
}

void PlayScreen::refreshHud() {
    if (heroBar) heroBar->refresh(coins);
    if (skillBar) skillBar->refresh(coins);
    // The bars are filled in together by buildHud, so the first one stands for all four. Host
    // calls that arrive before the HUD is built still update the stored values and show nothing.
    if (!bars[0]) return;
    // The Town Center's hit points live in the home bar itself once it is the unit's bar.
    HPBar* home = homeTower ? homeTower->getHPBar() : nullptr;
    // After setHomeTower the unit normally uses this very bar, and copying it onto itself would be
    // pointless. The copy matters only while the unit has a different bar.
    if (home && home != bars[HOME]) bars[HOME]->set(home->getValue(), home->getMaxValue());
    bars[COINS]->set(static_cast<float>(coins), 0);
    bars[GEMS]->set(static_cast<float>(Manager::getInstance()->getGem()), 0);
    bars[WAVES]->set(static_cast<float>(waveValue), waveTotal);
    bars[WAVES]->setVisible(!online);
}

// Read from the bars themselves: the Town Center's bar changes with every hit, without the screen.
const std::string& PlayScreen::getHudText(int bar) const {
    // The function returns a reference, so the empty answer must outlive the call. It is given for
    // an index outside 0 to 3, for the home bar without a Town Center, and for the wave bar in an
    // online match.
    static const std::string none;
    if (bar < 0 || bar >= 4 || !bars[bar]) return none;
    if (bar == HOME && !(homeTower && homeTower->getHPBar())) return none;
    if (bar == WAVES && online) return none;
    return bars[bar]->getText();
}

// Sets the balance without telling the battlefield, unlike changeCoin, which also calls
// onCoinChanged. A negative value is stored as 0.
void PlayScreen::setCoin(int c) {
    coins = std::max(0, c);
    refreshHud();
}

// The balance never drops below zero: 20 coins with a delta of -50 leave 0, and the map is told
// the resulting balance, not the delta. A delta of 0 only redraws the HUD.
void PlayScreen::changeCoin(int delta) {
    if (delta != 0) {
        coins = std::max(0, coins + delta);
        if (gameMap) gameMap->onCoinChanged(coins);
    }
    refreshHud();
}

void PlayScreen::updateWaveCount(int waiting, int total) {
    if (online) return;
    waveTotal = std::max(0, total);
    // Shows the waves already released, not those left: 7 waiting of 10 gives 3. More waiting than
    // the total gives 0, and a negative waiting count gives the total.
    waveValue = std::clamp(total - waiting, 0, waveTotal);
    refreshHud();
}

// The position is copied at this moment, so getHomeLocation still answers after the unit is gone,
// and it does not follow a unit that moves. Null clears both the unit and the location.
void PlayScreen::setHomeTower(GameObject* home) {
    homeTower = home;
    homeLocation = home ? home->getPosition() : engine::Vec2();
    if (home && bars[HOME]) home->setHpBar(bars[HOME]);
    refreshHud();
}

void PlayScreen::showFlow(bool) {
    hideConfirm();
    if (!dim) {
        dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), getContentSize().width, getContentSize().height);
        addChild(dim, kDimDepth);
    }
    // A fade-out from hideFlow may still be running, and its closing Hide would make the layer
    // vanish again. All actions are stopped before the layer restarts from opacity 0 and fades to
    // 100 of 255 over two seconds.
    dim->stopAllActions();
    dim->setVisible(true);
    dim->setOpacity(0);
    dim->runAction(engine::FadeTo::create(2, 100));
}

void PlayScreen::hideFlow() {
    if (!dim || !dim->isVisible()) return;
    dim->stopAllActions();
    // Hide comes after the fade so that the layer ends up invisible, which is what the check above
    // uses to ignore later calls.
    dim->runAction(engine::Sequence::create({engine::FadeOut::create(0.25f), engine::Hide::create()}));
}

std::vector<std::string> PlayScreen::getSquad(int kind) { return SquadSelection::getInstance().getSquad(kind); }

// The hero bar is asked first. onBarItem disarms both bars before it arms an item, so normally at
// most one of them has something pending.
Info* PlayScreen::getArmedItem() {
    if (Info* hero = heroBar ? heroBar->getPending() : nullptr) return hero;
    return skillBar ? skillBar->getPending() : nullptr;
}

void PlayScreen::hidePending() {
    if (heroBar) heroBar->hidePending();
    if (skillBar) skillBar->hidePending();
    hideConfirm();
}

void PlayScreen::hideConfirm() {
    if (confirm) confirm->hide();
}

void PlayScreen::showMonsterMonitor(Obj* entry) {
    if (monsterMonitor) monsterMonitor->show(entry);
}

bool PlayScreen::skillBarTakesTouch(engine::Touch*) { return skillBar && skillBar->getPending(); }

void PlayScreen::showFinalWaveEffect() {
    if (!finalWave) {
        // The skeleton is loaded on first use. If loading fails the pointer stays null, the battle
        // goes on without the effect, and the next final wave tries again.
        finalWave = SkeletonLoader::getInstance()->getSkeleton("finalwave");
        if (!finalWave) return;
        skeleton::SkeletonAnimation* node = finalWave.get();
        // Removed once played (not from inside its own update): it is kept for the next battle.
        node->setCompleteListener([node](skeleton::TrackEntry*) { node->runAction(engine::RemoveSelf::create(false)); });
    }
    // A removal queued at the end of the previous showing may not have run yet. Stopping it keeps
    // it from taking the node away in the middle of the new animation.
    finalWave->stopAllActions();
    if (!finalWave->getParent()) addChild(finalWave.get(), kDimDepth);
    const engine::Size size = getContentSize();
    finalWave->setPosition(engine::Vec2(size.width / 2, size.height * 3 / 4));
    finalWave->setAnimation(0, "animation", false);
}

void PlayScreen::onDeployHero(GameObject*) {
    heroBar->onDeployHero();
    refreshHud();
}

void PlayScreen::setSelected(GameObject* hero, bool selected) {
    heroBar->setSelected(hero, selected);
    refreshHud();
}

int PlayScreen::getItemCost(Info* item) { return heroBar->priceOf(item); }

void PlayScreen::onUseItem(Info* item) {
    if (item && item->getRemain() > 0) item->use();
    refreshHud();
}

void PlayScreen::setupDesc(SmButton* button, Info* info) {
    if (!button) return;
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    if (!info) {
        button->setOnDark(nullptr);
        button->setOnLight(nullptr);
        return;
    }
    button->setOnDark([this, button, info, scheduler] {
        descSwallowsClick = false;
        scheduler->scheduleOnce(this, kDescKey, kDescDelay, [this, button, info](float) { showDesc(button, info); });
    });
    button->setOnLight([this, scheduler] {
        scheduler->unschedule(this, kDescKey);
        // A press long enough to read the description is not also a tap on the item.
        if (desc && desc->isVisible()) {
            desc->setVisible(false);
            descSwallowsClick = true;
        }
    });
}

void PlayScreen::showDesc(SmButton* button, Info* info) {
    if (!info || !hud) return;
    const float width = entry::scalef(520), pad = entry::scalef(24);
    if (!desc) {
        desc = engine::Node::create();
        desc->setAnchorPoint(engine::Vec2(0, 0));
        descPanel = SmScale9Sprite::create(SuperManager::getInstance()->getImage(kDescPanelImage), engine::Size(width, width / 2));
        descPanel->setAnchorPoint(engine::Vec2(0, 0));
        desc->addChild(descPanel);
        descTitle = SmLabel::createSTF("", "", entry::scalef(34));
        descTitle->setTextColor(engine::Color4B(255, 234, 187, 255));
        descTitle->setAnchorPoint(engine::Vec2(0, 1));
        desc->addChild(descTitle, 1);
        descText = SmLabel::createSTF("", "", entry::scalef(28));
        descText->setMaxLineWidth(width - 2 * pad);
        descText->setAnchorPoint(engine::Vec2(0, 1));
        desc->addChild(descText, 1);
        hud->addChild(desc, kDescDepth);
    }
    descTitle->setString(info->getName());
    descText->setString(info->getString("desc", "", 1));
    const float height = pad * 2 + descTitle->getContentSize().height + entry::scalef(10) + descText->getContentSize().height;
    descPanel->setContentSize(engine::Size(width, height));
    descTitle->setPosition(engine::Vec2(pad, height - pad));
    descText->setPosition(engine::Vec2(pad, height - pad - descTitle->getContentSize().height - entry::scalef(10)));
    // Beside the item, towards the screen's middle, and always on the screen.
    const engine::Size screen = getContentSize(), item = button->getContentSize();
    const engine::Vec2 corner = hud->convertToNodeSpace(button->convertToWorldSpace(engine::Vec2(0, 0)));
    float x = corner.x, y = corner.y + item.height + entry::scalef(12);
    if (y + height > screen.height) {  // a column at the side: to its left instead
        x = corner.x - width - entry::scalef(12);
        y = corner.y + item.height / 2 - height / 2;
    }
    desc->setPosition(engine::Vec2(std::clamp(x, 0.0f, std::max(0.0f, screen.width - width)),
                                   std::clamp(y, 0.0f, std::max(0.0f, screen.height - height))));
    desc->setVisible(true);
}

void PlayScreen::onBarItem(GameBar* bar, int index) {
    if (descSwallowsClick) {
        descSwallowsClick = false;
        return;
    }
    GameBar::Item* item = bar ? bar->at(index) : nullptr;
    if (!item || !gameMap || gameMap->isFinished()) return;
    hideConfirm();
    if (bar == heroBar && item->object) {
        hidePending();
        gameMap->prepareMove(item->object);
        return;
    }
    if (bar->getPending() == item->info) {
        hidePending();
        return;
    }
    hidePending();
    bar->showPending(index);
    confirm->show(*item);
}

bool PlayScreen::hasTutorialAction(int action) { return TutorialLayer::getInstance()->hasAction(action); }

void PlayScreen::onTutorialAction(int action) { TutorialLayer::getInstance()->onAction(action); }

void PlayScreen::startTutorialAction(int action, engine::Node* node, std::function<void()> done) {
    if (TutorialFlow::holdWaveCall(action, node)) return;
    TutorialLayer::getInstance()->startAction(action, node, TutorialFlow::then(this, action, std::move(done)), 0);
}

void PlayScreen::logAction(const std::string& action) { entry::logAction(action, 1); }

void PlayScreen::freezeEvents(float seconds) { SuperManager::getInstance()->delay(seconds); }

// --- [battle] ---

void PlayScreen::requestStart(int levelIndex, bool isOnline) {
    online = isOnline;
    if (online) {
        openMap(levelIndex, 0);
        return;
    }
    // Offline, this only opens the star selector. Nothing is spent and a running battle is left
    // alone until a difficulty is picked, and openMap then does the real work.
    const int index = clampLevel(levelIndex);
    Obj* level = levelAt(index);
    if (!level) return;
    if (starSelector) starSelector->hide();
    // Stars are kept by level number, which starts at 1, while the list index starts at 0: index 4
    // asks for the stars of level 5.
    starSelector = StarSelector::show(index, Manager::getInstance()->getStar(index + 1), level->getString("bgr", ""),
                                      [this, index](int d) { openMap(index, d); });
}

bool PlayScreen::openMap(int index, int d) {
    Obj* level = levelAt(index);
    if (!level) return false;  // no level list: nothing to play
    if (levelLoading) return false;  // a second tap while the first level loads spends nothing
    if (!online) {
        d = std::clamp(d, 1, 3);
        const int cost = energyFor(d);
        if (!enoughEnergy(cost, kEnergyText)) return false;
        if (!Manager::getInstance()->useEnergy(cost)) {
            GameScreen::showHintOnCurrent(kUnsavedText);
            return false;
        }
        scales = multipliersFor(d);
    } else {
        scales = Multipliers{};
        d = 3;
    }
    difficulty = d;
    levelIndex = clampLevel(index);
    serverDecided = false;
    battleReady = false;
    loadError.clear();

    hideAllPopup();
    // Over the world map until the level loaded: it takes every touch meanwhile.
    LoadingLayer::getInstance()->show(0, true, false);
    hideFlow();
    kills.clear();
    hidePausePopup();
    if (pauseButton) pauseButton->setSelected(false);
    setSpeedUp(false);
    logAction(entry::formatString("PlayStart-%02d", levelIndex + 1));
    // New monsters are announced only on a level the player has not won yet.
    if (monsterMonitor) monsterMonitor->setActived(Manager::getInstance()->getStar(levelIndex + 1) == 0);

    if (previousMap && previousMap.get() != gameMap.get()) {
        // Replaced again before the one in between loaded: it never shows.
        previousMap->setHost(nullptr);
        previousMap->removeFromParent();
    }
    if (gameMap) previousMap = gameMap;
    homeTower = nullptr;
    coins = 0;
    waveValue = waveTotal = 0;
    engine::RefPtr<GameMap> map(GameMap::create());
    map->setHost(this);
    map->setSeed(std::random_device{}());
    map->init(level, levelIndex + 1);
    addChild(map.get(), kMapDepth);
    gameMap = map;
    hud->setVisible(true);
    hidePending();
    heroBar->load(SquadSelection::getInstance().getSelected(SquadSelection::HERO));
    skillBar->load(SquadSelection::getInstance().getSelected(SquadSelection::SKILL, true));
    battleSquad = BattleReplay::squadOf(*this);  // as the battle starts, for its replay
    heroBar->setVisible(false);
    skillBar->setVisible(false);
    freezeEvents(kHoldSeconds);
    const std::string previous = previousMap ? previousMap->getBackground() : "";
    GameMap* loading = map.get();  // the map owns this callback: no reference to itself
    levelLoading = true;
    map->preloadData(
        [this, loading](const std::string& error) {
            if (gameMap.get() == loading) onLoaded(error);
        },
        previous);
    refreshHud();
    return true;
}

void PlayScreen::onLoaded(const std::string& error) {
    freezeEvents(1);
    levelLoading = false;
    LoadingLayer::getInstance()->hide(false);
    loadError = error;
    if (previousMap) {
        previousMap->setHost(nullptr);
        previousMap->removeFromParent();
        previousMap = nullptr;
    }
    if (!error.empty()) {
        // A level that cannot load is no battle: back to the world, the energy is not returned
        // by the client (the server does not know it was spent either).
        logAction("PlayLoadFailed");
        showWorld();
        return;
    }
    hideWorld();
    battleReady = true;
    pauseButton->setVisible(!online);
    speedButton->setVisible(!online);
    enemy->setVisible(online);
    HudPlacement::placeBars(this);
    // A new player's first battle walks through the Town Center and the building spots first;
    // the bars come once the guided steps are over.
    barsHeld = !online && TutorialFlow::firstBattleReady(this);
    if (!barsHeld) showBars();
    SmAudioManager::getInstance()->playMusic(entry::formatString("background%d.mp3", getWorldNumber()), true);
    addAmbience();
}

void PlayScreen::showBars() {
    barsHeld = false;
    heroBar->setVisible(true);
    skillBar->setVisible(true);
}

void PlayScreen::addAmbience() {
    GameWorldItem* page = world ? world->getWorld(getWorldNumber() - 1) : nullptr;
    if (!page || !gameMap || page->getCloud().empty()) return;
    skeleton::SkeletonAnimation* sky = SkeletonLoader::getInstance()->getSkeleton(page->getCloud());
    if (!sky) return;
    const engine::Size& size = gameMap->getMapSize();
    sky->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    sky->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    sky->setOpacity(kAmbienceOpacity);
    sky->setAnimation(0, "animation", true);
    sky->setName(kAmbienceName);
    gameMap->addChild(sky, kAmbienceDepth);
}

void PlayScreen::onStep(float dt) {
    if (gameMap && !worldShowing && battleReady) gameMap->advance(dt, getSpeed());
    // The guided first steps are over (done, or the tutorial was skipped): the bars come.
    if (barsHeld && battleReady && !hasTutorialAction(TutorialLayer::START_WAR)) showBars();
    if (online && arenaReported && !serverDecided && (arenaWait += dt) > kArenaOutcomeTimeout) {
        // The outcome never came: the match counts as left, not as a screen to wait on for ever.
        arenaReported = false;
        leaveMatch();
    }
    if (resultOut && (resultWait += dt) > resultTimeout) {
        // A reply that never comes counts as a failed one.
        resultOut = false;
        if (waitingForResult) showRetry();
    }
    if (worldShowing && (researchLook -= dt) <= 0) {
        researchLook = kResearchLookGap;
        PlayPopups::get().checkResearch();
    }
    SmAudioManager::getInstance()->scan();
}

void PlayScreen::setSpeedUp(bool on) {
    speedUp = on;
    if (speedButton && speedButton->isSelected() != on) speedButton->setSelected(on);
}

void PlayScreen::pressPause() {
    if (!gameMap) return;
    // A finished battle cannot be paused, but one that is still paused when it ends can be
    // released.
    if (gameMap->isFinished() && !gameMap->isPaused()) return;
    const bool pausing = !gameMap->isPaused();
    gameMap->setPaused(pausing);
    pauseButton->setSelected(pausing);
    hidePausePopup();
    if (pausing) pausePopup = PausePopup::show([this](int answer) { answerPause(answer); });
}

void PlayScreen::answerPause(int answer) {
    switch (answer) {
        case PausePopup::RESUME:
            if (gameMap && gameMap->isPaused()) pressPause();
            break;
        case PausePopup::RESTART: requestStart(levelIndex, false); break;
        case PausePopup::SETTINGS:
            // Over the pause menu: the battle stays paused while the settings show.
            if (onSettings) onSettings();
            else SettingPopup::showSetting();
            break;
        case PausePopup::QUIT: showWorld(); break;
        default: break;
    }
}

void PlayScreen::hidePausePopup() {
    if (pausePopup) pausePopup->hide();
    pausePopup = nullptr;
}

void PlayScreen::showWorld() {
    online = false;
    if (levelLoading) {
        // Left before the level loaded: its load no longer reports here.
        levelLoading = false;
        LoadingLayer::getInstance()->hide(false);
    }
    // An offline battle belongs to no match.
    gameId.clear();
    arenaReported = false;
    if (enemy) enemy->setVisible(false);
    if (world) world->refresh();
    if (worldShowing) return;
    worldShowing = true;
    battleReady = false;
    send(kRewardCount, nullptr);
    if (monsterMonitor) monsterMonitor->hide();
    hidePausePopup();
    hideFlow();
    if (hud) hud->setVisible(false);
    if (gameMap) {
        gameMap->setHost(nullptr);
        gameMap->removeFromParent();
        gameMap = nullptr;
        homeTower = nullptr;
        Obj* params = Obj::create(Obj::Map);
        params->add("onlyAward", 1);
        send(1, params);
    }
    if (world && !world->getParent()) {
        addChild(world.get(), kWorldDepth);
        world->onShow();
    }
    SmAudioManager::getInstance()->playMusic("xmas_world map.mp3", true);
}

void PlayScreen::hideWorld() {
    if (!worldShowing) return;
    worldShowing = false;
    if (world && world->getParent()) world->removeFromParent();
    if (gameMap) gameMap->setPaused(false);
}

// --- [result] ---

void PlayScreen::requestStop(bool won, float earned, Obj* record) {
    // After the server decided an arena match, the battlefield's own ending reports nothing.
    if (serverDecided) return;
    if (!online && !won && levelIndex == 0 && hasTutorialAction(kTutorialLossAction)) {
        showFinishEffect(1, 0, 0);
        return;
    }
    sentWon = won;
    sentStar = won ? difficulty : 0;
    Obj result(Obj::Map);
    result.add("level", levelIndex + 1);
    result.add("gameId", gameId);
    // Names this result across resends, so the server pays a repeat once and a battle that
    // came out the same as the last one again.
    result.add("requestId", newRequestId());
    result.add("star", sentStar);
    // Coins are a float in the battle; the server counts whole coins.
    const double whole = std::floor(std::max(0.0f, earned));
    result.add("gold", static_cast<int>(std::min(whole, 2147483647.0)));
    Obj* task = new Obj(record);
    if (!task->is(Obj::Map)) task->setObjType(Obj::Map);
    result.add("task", task);
    task->release();
    if (gameMap) {
        // Everything the server needs to play the battle again and check this result.
        Obj* replay = replayOfBattle().toObj();
        result.add("replay", replay);
        replay->release();
    }
    if (online) {
        if (arenaReported) return;  // one report per match
        Obj* params = new Obj(&result);
        params->autorelease();
        arenaReported = true;
        arenaWait = 0;
        send(kArenaResultRequest, params);
        return;
    }
    waitingForResult = true;
    results->add(&result);
    sendNextResult();
}

BattleReplay PlayScreen::replayOfBattle() const {
    BattleReplay r;
    r.level = levelIndex + 1;
    r.difficulty = std::max(1, std::min(3, difficulty));
    r.seed = gameMap->getSeed();
    r.dt = GameMap::kFrameTime;
    r.speed = 1;  // a battlefield starts at 1; every change is a command
    r.content = BattleReplay::contentVersion();
    r.squad = battleSquad;
    r.commands = gameMap->getCommands();
    r.frames = gameMap->getFrame();
    r.hash = BattleReplay::hex(gameMap->getTraceHash());
    return r;
}

void PlayScreen::sendNextResult() {
    // At most one result is out at a time, so a reply needs no identification: it belongs to the
    // front entry. With an empty queue the call does nothing, which lets onResult call it freely.
    if (resultOut || results->empty()) return;
    resultOut = true;
    resultWait = 0;
    // A copy: the request builder adds the session and device to what it sends, which the
    // stored result must not keep.
    Obj* params = new Obj(results->front());
    params->autorelease();
    send(kResultRequest, params);
}

void PlayScreen::onResult(int ec, Obj* reply) {
    // A reply that came after its time-out: the result is resent (or waits for the next one)
    // and the server answers a repeat alike, so only the answer to what is out counts.
    if (!resultOut) return;
    resultOut = false;
    // Results older than this battle's go first; this battle's is the last one stored.
    const bool current = waitingForResult && results->size() == 1;
    if (ec != 0 && isTransportFailure(ec)) {
        if (waitingForResult) showRetry();
        return;  // kept: sent again on retry or before the next result
    }
    // Answered, or refused for good (a refused result can never be accepted): either way done.
    results->popFront();
    if (!current) {
        sendNextResult();
        return;
    }
    waitingForResult = false;
    if (ec != 0) {
        notify(reply, true);  // the server's reason, or the general failure text
        showWorld();
        return;
    }
    SuperManager::getInstance()->delay(3);
    Manager* economy = Manager::getInstance();
    if (reply->contain("gold")) economy->setGold(reply->getInt64("gold", economy->getGold()));
    const int level = std::clamp(reply->getInt("level", levelIndex + 1), 1, std::max(1, getLevelCount()));
    // A missing "addStar" means what was sent, and a lost battle never earns stars.
    int stars = std::clamp(reply->getInt("addStar", sentStar), 0, 3);
    if (!sentWon) stars = 0;
    const int gold = std::max(0, reply->getInt("addGold", 0));
    // The player's furthest level won: the map glides on to the next flag when it shows again.
    if (stars > 0 && world && economy->getLevel() == level) world->setNeedFocus(true);
    showFinishEffect(level, gold, stars);
    economy->onUpdateLevel(level, stars);
}

void PlayScreen::showRetry() {
    if (retryPopup && retryPopup->isShowing()) return;
    auto* p = ConfirmPopup::create();
    // Neither a dismissal nor the back key closes the popup, so the player has to choose, and
    // answerRetry then either resends or clears waitingForResult.
    p->setCanDismiss(false);
    p->setCanBack(false);
    p->setLeftText("LATER");
    p->setRightText("RETRY");
    p->setLeftAction([this] { answerRetry(false); });
    retryPopup = p;
    p->showConfirm(kRetryText, [this] { answerRetry(true); });
}

void PlayScreen::answerRetry(bool retry) {
    if (retryPopup) retryPopup->hide();
    retryPopup = nullptr;
    if (retry) {
        sendNextResult();
        return;
    }
    // The result stays stored and goes out before the next battle's.
    waitingForResult = false;
    showWorld();
}

// --- [finish] ---

void PlayScreen::showFinishEffect(int level, int gold, int stars) {
    hidePausePopup();
    TutorialLayer::getInstance()->dismiss();  // a step showing would hold every tap off the finish
    logAction(entry::formatString("PlayWin-%02d", level));
    logAction(entry::formatString(stars < 1 ? "PlayLost-%02d" : "PlayPass-%02d", level));
    SmAudioManager::getInstance()->stopMusic();
    shownStars = stars;
    const bool lastLevel = stars >= 1 && level > 2 && level >= getLevelCount();
    const bool better = Manager::getInstance()->getStar(level) < stars && level > 1;
    if (level == 1 && stars > 0) engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
    finishPopup = FinishPopup::show(stars, level, gold, [this, level, stars, lastLevel, better](int answer) {
        if (answer == FinishPopup::CONTINUE) continueAfterFinish(level, stars, lastLevel, better);
        else if (answer == FinishPopup::SHARE) logAction("PlayShare");
    });
    hideFlow();
}

void PlayScreen::continueAfterFinish(int level, int stars, bool lastLevel, bool better) {
    // Comes first because it clears the finished battlefield and ends online mode. The star
    // selector or the suggestion below then opens over the world map.
    showWorld();
    const bool hideSuggest = SuggestHard::isHidden();
    FinishPopup::Next next = FinishPopup::nextAfter(lastLevel, better, stars, hideSuggest);
    // The level after the list's last is no level: the list is cleared.
    if (next == FinishPopup::Next::NextLevel && level >= getLevelCount()) next = FinishPopup::Next::AllClear;
    lastNext = static_cast<int>(next);
    switch (next) {
        // The finished level's number, counted from 1, is also the list index of the next level:
        // after level 4, index 4 is level 5. The check above rules out the end of the list, where
        // clamping would offer the last level again.
        case FinishPopup::Next::NextLevel: requestStart(level, false); break;
        case FinishPopup::Next::SuggestHarder:
            if (suggestHard) suggestHard->hide();
            suggestHard = SuggestHard::show(stars, level, [this](int index, int d) {
                // Declining after the list's last level: the list is cleared.
                if (index >= getLevelCount()) showCleanAll();
                else openMap(index, d);
            });
            break;
        case FinishPopup::Next::AllClear: showCleanAll(); break;
        case FinishPopup::Next::WorldOnly: break;
    }
}

void PlayScreen::showCleanAll() {
    if (cleanAllPopup) cleanAllPopup->hide();
    cleanAllPopup = CleanAllPopup::create();
    cleanAllPopup->show();
}
