#pragma once
#include <functional>
#include <memory>
#include <string>

#include "battle/map/BattleHost.h"
#include "battle/map/BattleReplay.h"
#include "battle/map/GameRecorder.h"
#include "battle/units/GameObject.h"
#include "core/Obj.h"
#include "platform/engine/base/Ref.h"
#include "screens/GameScreen.h"

class CleanAllPopup;
class FinishPopup;
class GameAsset;
class GameBar;
class GameBarConfirm;
class GameWorld;
class GameMap;
class MessagePopup;
class GameObject;
class MonsterMoniter;
class PausePopup;
class PlayScreenResults;
class PvPEnemy;
class SmButton;
class SmCheckbox;
class SmScale9Sprite;
class SmLabel;
class SmPopup;
class StarSelector;
class SuggestHard;
namespace engine {
class LayerColor;
class Node;
}
namespace skeleton {
class SkeletonAnimation;
}

// The game's main screen: between battles the world map (which holds the level list), during a battle one
// battlefield with the heads-up display over it (Town Center health, coins, gems, wave counter,
// pause and speed). It is the battle's host: it chooses the difficulty and spends the energy,
// creates and steps the battlefield, sends the result (request 21, 46 in the arena) with a
// retry, and shows the finish popup. One instance at a time (getInstance); main thread only.
//
// Manager events and server replies that arrive while it is current are routed here (its
// routes file): the world map's bars and side buttons are refreshed directly, every popup of
// the meta-game is reached through PlayPopups. The session file holds the start of a session
// (alert message, daily popup and wheel, gift and promotion popups, shop and new-pack data),
// the back key and the background/foreground rules.
//
// Results travel through PlayScreenResults: a result is stored before it is sent and dropped
// only when the server answers it, so a lost reply is sent again, with the same body, before
// the next battle's result.
class PlayScreen : public GameScreen, public BattleHost {
public:
    static constexpr int kResultRequest = 21, kArenaResultRequest = 46, kArenaOutcomePush = 44;
    static constexpr const char* kLevelList = "map.dat";
    static constexpr const char* kEnergyText = "Do you want to watch video to regenerate energy?";
    // Energy spending that cannot be saved is refused (it would be back at the next launch).
    static constexpr const char* kUnsavedText = "This device cannot save your energy, so the battle cannot start.";
    static constexpr const char* kRetryText = "Network has problem, do you want to retry?";
    static constexpr const char* kQuitText = "Press back again to quit!";
    static constexpr const char* kLeftMatchText = "You left the match!";
    // Longer than this in the background (ms of wall clock) and the session starts again at the splash.
    static constexpr long long kRestartAfterMs = 1800000;
    // A second back press within this many seconds of game time quits.
    static constexpr float kQuitWindow = 1.0f;
    // Request numbers the screen sends for itself.
    enum Request {
        kAchievements = 1, kTasks = 3, kRewardCount = 4, kNewPacks = 11, kFriendList = 17, kShopData = 25,
        kWheelData = 38
    };

    struct Multipliers {
        float hp = 1, damage = 1, armor = 1, resist = 1;
    };
    // The offline difficulty table (1..3; others count as 1) and its energy cost.
    static Multipliers multipliersFor(int difficulty);
    static int energyFor(int difficulty);

    // Autoreleased; it becomes the instance. `resultsFile` holds unconfirmed results; the world
    // map reads the levels from `levelList`.
    static PlayScreen* create(const std::string& resultsFile = "results.json", const std::string& levelList = kLevelList);
    // The same, not yet initialised and with the creator's reference: the splash's next screen,
    // which the switch initialises (once the loads of the splash are cancelled).
    static PlayScreen* createNext(const std::string& resultsFile = "results.json", const std::string& levelList = kLevelList);
    // The screen, or null when none exists.
    static PlayScreen* getInstance();
    ~PlayScreen() override;

    // Requests go out through this (sendData when none is set; tests record them).
    using Sender = std::function<void(int id, Obj* params)>;
    void setSender(Sender s) { sender = std::move(s); }
    // Sees every server reply that reaches the screen, before it is handled (a console's log).
    using ReplyObserver = std::function<void(int code, int ec, Obj* reply)>;
    void setReplyObserver(ReplyObserver o) { replyObserver = std::move(o); }

    // --- levels (the world map's list) ---
    int getLevelCount() const;
    // The record of a level, the index clamped to the list; null for an empty list.
    Obj* levelAt(int index) const;
    int clampLevel(int index) const;
    GameWorld* getWorld() const { return world.get(); }

    // --- the road of a battle ---
    // Offline: the difficulty choice for the level; online: the battle at once (difficulty 3).
    void requestStart(int levelIndex, bool online);
    // False when it did not start (no levels, or not enough energy: nothing is spent then).
    bool openMap(int levelIndex, int difficulty);
    void showFinishEffect(int level, int gold, int stars);
    void showWorld();
    void hideWorld();
    bool isWorldShowing() const { return worldShowing; }

    // --- the frame and events ---
    void onStep(float dt) override;
    bool onEvent(SmEvent* event) override;
    // Server replies that reach the screen after its popups.
    bool onNetworkEvent(int ec, int code, Obj* reply) override;
    bool back() override;
    bool canCloseNetwork() override { return false; }  // the raw channel is never opened
    void onStart() override;
    // Background and back: the time of leaving is kept (Manager::now); an arena match is left.
    void onPause() override;
    void onResume() override;
    bool isPlayingOnline() override { return online && gameMap; }

    // --- the start of a session ---
    void setWaitSpin(bool w) { waitSpin = w; }
    bool getWaitSpin() const { return waitSpin; }
    void setWaitShop(bool w) { waitShop = w; }
    bool getWaitShop() const { return waitShop; }
    // The profile's gift and promotion popups, each shown once (3 s after the session starts).
    void whenReady();
    // The walkthrough video a push notification asked for (setting "video"), once.
    void checkVideo();
    // The undismissable message of the profile, while it shows.
    MessagePopup* getAlert() const;
    // Whether the alert's "OK" may hand `url` to the browser: web addresses only.
    static bool isWebAddress(const std::string& url);

    // --- BattleHost ---
    int getCoin() override { return coins; }
    void setCoin(int c) override;
    void changeCoin(int delta) override;
    int getWorldNumber() override { return levelIndex / 9 + 1; }
    bool getOnline() override { return online; }
    void updateWaveCount(int waiting, int total) override;
    void showFinalWaveEffect() override;
    void setHomeTower(GameObject* home) override;
    engine::Vec2 getHomeLocation() override { return homeLocation; }
    void showFlow(bool won) override;
    void requestStop(bool won, float coins, Obj* record) override;
    float getHPScale() override { return scales.hp; }
    float getArmorScale() override { return scales.armor; }
    float getResistScale() override { return scales.resist; }
    float getDamageScale() override { return scales.damage; }
    std::vector<std::string> getSquad(int kind) override;
    Info* getArmedItem() override;
    void hidePending() override;
    void onDeployHero(GameObject* hero) override;
    void setSelected(GameObject* hero, bool selected) override;
    int getItemCost(Info* item) override;
    void onUseItem(Info* item) override;
    void hideConfirm() override;
    void showMonsterMonitor(Obj* entry) override;
    // With a skill armed, a tap on a unit is the skill's target point, not a unit command.
    bool skillBarTakesTouch(engine::Touch* touch) override;
    bool hasTutorialAction(int action) override;
    void onTutorialAction(int action) override;
    void startTutorialAction(int action, engine::Node* node, std::function<void()> done) override;
    void recordKill(int catalogueIndex, int n) override { kills.record(catalogueIndex, n); }
    void logAction(const std::string& action) override;
    engine::Node* getFlashParent() override { return this; }
    void freezeEvents(float seconds) override;

    void hideFlow();
    // A click on item `index` of a bar: moves a hero already on the map, otherwise arms the
    // item (with its confirmation bubble or banner) or, when it is armed, disarms it.
    void onBarItem(GameBar* bar, int index);
    GameBarConfirm* getGameBarConfirm() const { return confirm; }
    GameBar* getHeroBar() const { return heroBar; }
    // A bar item's long press: after half a second its definition's name and description show
    // beside it until the finger lifts (that lift is no tap on the item).
    void setupDesc(SmButton* button, Info* info);
    // The description bubble (null until first shown).
    engine::Node* getDesc() const { return desc; }
    // The hero and skill bars appear (at the battle's start, or after its guided first steps).
    void showBars();
    // The name of the world's ambience skeleton over the battlefield.
    static constexpr const char* kAmbienceName = "ambience";
    GameBar* getSkillBar() const { return skillBar; }
    void setSpeedUp(bool on);
    // The pause button: toggles the battle's pause (nothing once the battle is over); pausing
    // opens the pause menu.
    void pressPause();
    // The pause menu's answers (PausePopup::Answer).
    void answerPause(int answer);
    PausePopup* getPausePopup() const { return pausePopup.get(); }
    SuggestHard* getSuggestHard() const { return suggestHard.get(); }
    CleanAllPopup* getCleanAllPopup() const { return cleanAllPopup.get(); }
    skeleton::SkeletonAnimation* getFinalWave() const { return finalWave.get(); }
    // What the pause menu's settings answer opens (nothing until set).
    // Replaces what the pause menu's settings answer opens (the settings popup by default).
    void setOnSettings(std::function<void()> open) { onSettings = std::move(open); }
    MonsterMoniter* getMonsterMonitor() const { return monsterMonitor; }

    // --- state, for the HUD and for tests ---
    GameMap* getGameMap() const { return gameMap.get(); }
    int getLevelIndex() const { return levelIndex; }
    int getDifficulty() const { return difficulty; }
    void onSpeedCommand(float speed) override { setSpeedUp(speed > 1); }
    // The battle now as a replay: level, difficulty, seed, game data, squad, commands, hash.
    BattleReplay replayOfBattle() const;
    const std::string& getGameId() const { return gameId; }
    void setGameId(const std::string& id) { gameId = id; }
    // The arena found a match: its id goes with the battle's result, and its outcome is awaited.
    void joinMatch(const std::string& id);
    // True while an arena match is on (matchmaking shows it or its battle plays) and `reply`,
    // a push 44, is for it: undecided, and naming this match when it names one.
    bool isForMatch(Obj* reply);
    // The arena opponent's bar in the HUD (shown in arena battles only).
    PvPEnemy* getEnemy() const { return enemy; }
    // Seconds an arena battle's report waits for the outcome before the match counts as left.
    static constexpr float kArenaOutcomeTimeout = 150;
    // Sends a request the way the screen does (the sender when set, else sendData).
    void request(int id, Obj* params) { send(id, params); }
    GameObject* getHomeTower() const { return homeTower.get(); }
    int getWaveValue() const { return waveValue; }
    int getWaveTotal() const { return waveTotal; }
    float getSpeed() const { return speedUp ? 3.0f : 1.0f; }
    SmCheckbox* getSpeedButton() const { return speedButton; }
    GameAsset* getHomeAsset() const { return bars[0]; }  // the Town Center's health
    SmCheckbox* getPauseButton() const { return pauseButton; }
    engine::Node* getHud() const { return hud; }
    const std::string& getHudText(int bar) const;
    StarSelector* getStarSelector() const { return starSelector.get(); }
    FinishPopup* getFinishPopup() const { return finishPopup.get(); }
    SmPopup* getRetryPopup() const { return retryPopup.get(); }
    PlayScreenResults& getResults() { return *results; }
    const GameRecorder& getKills() const { return kills; }
    // True from the moment the battle's result is handed over until its reply is handled.
    bool isWaitingForResult() const { return waitingForResult; }
    // The stars of the last finish shown (-1 before any).
    int getShownStars() const { return shownStars; }
    // What the last "continue" of the finish popup led to (-1 before any; FinishPopup::Next).
    int getLastNext() const { return lastNext; }
    // Hands the loading result of the battlefield to the screen (called by its preload).
    void onLoaded(const std::string& error);
    const std::string& getLoadError() const { return loadError; }
    bool isBattleReady() const { return battleReady; }
    // Sends the oldest unconfirmed result unless one is already out.
    void sendNextResult();
    // Seconds of frames a result waits for its reply before the retry is offered (default 20).
    void setResultTimeout(float seconds) { resultTimeout = seconds; }
    // The retry popup's choices: resend (true) or back to the world (false; the result is kept).
    void answerRetry(bool retry);

    // HUD bars, for getHudText.
    enum Bar { HOME = 0, COINS = 1, GEMS = 2, WAVES = 3 };

protected:
    explicit PlayScreen(const std::string& resultsFile);
    bool init() override;

private:
    void buildHud();
    // The world's drifting cloud over the battlefield, faint (when its skeleton loads).
    void addAmbience();
    void refreshHud();
    void onResult(int ec, Obj* reply);
    void showRetry();
    void continueAfterFinish(int level, int stars, bool lastLevel, bool better);
    void hidePausePopup();
    void showCleanAll();
    void send(int id, Obj* params);
    // The session's first requests and popups, once, when the screen first starts.
    void startSession();
    void showAlert(const std::string& message, const std::string& url);
    void runLater(float seconds, std::function<void()> fn);
    // Routes of the replies that need more than a line.
    void onAchievements(int ec, Obj* reply);
    void onRewardCount(Obj* reply);
    void onShopData(int ec, Obj* reply);
    void onWheelData(int ec, Obj* reply);
    void onArenaEnd(int ec, Obj* reply);
    void onSocialLinked(Obj* reply);
    // Connection lost during an arena match: back to the world, nothing of the match stays queued.
    void leaveMatch();
    // The hint of a failure: the loading layer hides and the reason (or the general text) shows.
    // True: the reply is consumed.
    bool fail(Obj* reply);
    void hideLoading();

    Sender sender;
    ReplyObserver replyObserver;
    engine::RefPtr<GameWorld> world;
    std::string levelList = kLevelList;
    std::unique_ptr<PlayScreenResults> results;
    engine::RefPtr<GameMap> gameMap, previousMap;
    engine::RefPtr<StarSelector> starSelector;
    engine::RefPtr<FinishPopup> finishPopup;
    engine::RefPtr<SmPopup> retryPopup;
    engine::RefPtr<PausePopup> pausePopup;
    engine::RefPtr<SuggestHard> suggestHard;
    engine::RefPtr<CleanAllPopup> cleanAllPopup;
    engine::RefPtr<skeleton::SkeletonAnimation> finalWave;  // made once, added for each final wave
    std::function<void()> onSettings;
    MonsterMoniter* monsterMonitor = nullptr;  // a child of the screen
    bool barsHeld = false;  // the bars wait for the first battle's guided steps
    void showDesc(SmButton* button, Info* info);
    engine::Node* desc = nullptr;  // a child of the HUD
    SmScale9Sprite* descPanel = nullptr;
    SmLabel* descTitle = nullptr;
    SmLabel* descText = nullptr;
    bool descSwallowsClick = false;
    engine::Node* hud = nullptr;
    GameAsset* bars[4] = {nullptr, nullptr, nullptr, nullptr};
    GameBar* heroBar = nullptr;
    GameBar* skillBar = nullptr;
    GameBarConfirm* confirm = nullptr;
    SmCheckbox* speedButton = nullptr;
    SmCheckbox* pauseButton = nullptr;
    engine::LayerColor* dim = nullptr;
    engine::RefPtr<GameObject> homeTower;  // held: it can leave the battlefield before the screen looks
    engine::Vec2 homeLocation;
    Multipliers scales;
    GameRecorder kills;  // the daily-task counter of this battle
    std::string gameId, loadError;
    std::vector<BattleReplay::SquadEntry> battleSquad;
    int levelIndex = 0, difficulty = 1, coins = 0, waveValue = 0, waveTotal = 0;
    int shownStars = -1, lastNext = -1;
    // The star value and outcome of the battle whose result is out (a reply's defaults).
    int sentStar = 0;
    bool sentWon = false;
    bool online = false, speedUp = false, worldShowing = false, battleReady = false;
    bool levelLoading = false;  // from openMap until the level loaded: no second start meanwhile
    bool waitingForResult = false;  // this battle's result is not yet answered
    bool resultOut = false;         // a request 21 is out, waiting for its reply
    float resultWait = 0, resultTimeout = 20;
    bool serverDecided = false;     // the arena outcome arrived: the battle reports nothing more
    bool arenaReported = false;     // the arena battle's report (46) is out
    float arenaWait = 0;            // seconds since then
    float researchLook = 0;         // seconds until the map next looks for finished research
    PvPEnemy* enemy = nullptr;
    bool built = false;             // init ran (the splash's switch calls it a second time)
    bool sessionStarted = false;
    bool waitSpin = false, waitShop = false;
    long long leftAt = 0;  // Manager::now() when the app last went to the background
    float lastBack = -1;   // game time of the last back press that asked to confirm quitting
    engine::RefPtr<MessagePopup> alert;
};
