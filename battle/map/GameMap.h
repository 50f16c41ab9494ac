#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle/map/BattleCommand.h"
#include "battle/units/Info.h"
#include "battle/map/CrowdGrid.h"
#include "battle/map/GameWaveManager.h"
#include "battle/map/MapRecorder.h"
#include "battle/map/PathFinder.h"
#include "battle/map/RPGMap.h"
#include "battle/map/SmartSound.h"
#include "battle/map/TowerHolder.h"
#include "battle/map/WayPointFinder.h"
#include "battle/units/SkeletonListener.h"
#include "platform/engine/base/Rand48.h"

class BattleHost;
class GameObject;
class GameSelector;
class GameWavePointer;
class Info;
class MapBridge;
class MapHole;
class SmLoading;
class TowerHolder;
class WavePreview;
namespace engine {
class ActionManager;
class DrawNode;
class Sprite;
}

// The node the battlefield is drawn in: the camera's touch group.
using GameMapBase = RPGMap;

// The battlefield of one battle: the lists of living units by group (1 monsters, 2 soldiers and
// heroes, 4 towers and buildings), the projectiles in flight, the nodes playing out, the two
// action managers, the battle's clocks and random generators, the spatial queries units and
// projectiles ask, and the building footprints on the path grid. One battlefield exists at a
// time (getInstance); it owns its units and projectiles. Main thread only, apart from the path
// finder's workers, which read cell occupants.
//
// Topic files: GameMap.cpp (life, host, clocks, randoms), GameMapRegistry.cpp (lists, walks,
// removal, recycling), GameMapQueries.cpp (range and nearest queries, free cells),
// GameMapFootprints.cpp (grid marking), GameMapEffects.cpp (coins, after-images, red flash),
// GameMapLoop.cpp (the frame stages), GameMapCommands.cpp (the player's taps and the build
// selector's commands).
//
// Walking and removal: stages and queries walk the lists with forEach. A unit removed during a
// walk is only marked (isOnMap false) and skipped by every walk from then on; the lists are
// compacted, order kept, when the outermost walk ends. A unit added during a walk is first
// visited by the next walk.
class GameMap : public GameMapBase,
                public PathFinder,
                public WayPointFinder,
                public MapRecorder,
                public SmartSound,
                public GameWaveManager,
                public SkeletonListener {
public:
    using Found = std::multimap<float, GameObject*>;
    static constexpr int kGroups[3] = {Info::kEnemy, Info::kFriend, Info::kBuilding};
    static constexpr int kAllGroups = Info::kAllGroups;
    static constexpr int kBulletDepth = 9999;
    static constexpr int kCoinDepth = 999;
    static constexpr float kFixedStep = 1.0f / 60;
    // The most fixed steps one frame runs (10 s of battle); a longer frame loses the rest, so a
    // stalled frame can never spin the loop for ever.
    static constexpr int kMaxFixedSteps = 600;
    // How a frame of t battle seconds is cut into fixed steps: `whole` steps of kFixedStep, then
    // one of `rest` seconds when rest is more than float residue. The one place that decides it.
    struct FixedSteps {
        int whole = 0;
        float rest = 0;
        int count() const { return whole + (rest > 0 ? 1 : 0); }
    };
    static FixedSteps fixedStepsOf(float t);

    // The battlefield, or null while no battle exists.
    static GameMap* getInstance();
    // Autoreleased; it becomes the instance.
    static GameMap* create();
    GameMap();
    ~GameMap() override;

    // --- host, clocks, randoms ---
    void setHost(BattleHost* host);
    BattleHost& getHost() { return *host; }
    // Gameplay draws (damage, criticals, misses, lanes, rewards): reproducible from the seed.
    engine::Rand48& getBattleRandom() { return battleRandom; }
    // Cosmetic draws (sounds, animation offsets); never changes a battle's outcome.
    engine::Rand48& getLookRandom() { return lookRandom; }
    // Reseeds both generators; the seed (its low 32 bits count) goes into the battle record.
    void setSeed(uint64_t seed);
    uint64_t getSeed() const { return seed; }
    float getGameTime() const { return gameTime; }
    // The map's size in map points (the camera's, set again by its setupView).
    void setMapSize(const engine::Size& size) { mapSize = size; }
    const engine::Size& getMapSize() const { return mapSize; }
    engine::ActionManager* getNormalActionManager() { return normalActions; }
    engine::ActionManager* getFixedActionManager() { return fixedActions; }
    // Runs an action on a node under one of the battlefield's managers, also before the map
    // is in a running scene.
    static void runOn(engine::ActionManager* manager, engine::Node* node, engine::Action* action);

    // --- registry (GameMapRegistry.cpp) ---
    void addObject(GameObject* unit, const engine::Vec2& point);
    // Idempotent: a unit that is not on the map is ignored.
    void removeObject(GameObject* unit);
    void addBullet(engine::Node* bullet);
    void removeBullet(engine::Node* bullet, float delay, float fade);
    const std::vector<engine::Node*>& getBullets() const { return bullets; }
    void recycleItem(engine::Node* node, float delay, bool remove, float fade);
    const std::vector<engine::Node*>& getRecycled() const { return recycled; }
    void addItem(engine::Node* node, const engine::Vec2& point, float lifetime);
    void updateOrder(engine::Node* node, float y);
    int depthFor(float y) const;
    void postAction(std::function<void()> callback);
    // Runs the callbacks queued so far; those posted meanwhile wait for the next call.
    void runPostedActions();
    // A group's list; during a walk it may still hold units marked removed (isOnMap false).
    const std::vector<GameObject*>& getObjects(int group);
    const std::map<int, std::vector<GameObject*>>& getObjects() const { return objects; }
    // Visits the units on the map of every group in the mask: groups ascending, list order.
    template <class Fn>
    void forEach(int mask, Fn&& fn);
    // Visits, in forEach's order, the units of the masked groups that may be within `reach` of a
    // physics point (plus their own radius or hit rectangle): through the spatial index, or the
    // whole walk when it is off (`indexed` false forces the walk). A superset of the units any
    // distance test within reach accepts: the caller makes the exact test.
    template <class Fn>
    void forNear(int mask, const engine::Vec2& centre, float reach, Fn&& fn, bool indexed = true);
    // Test support: with the check on, every range question answered through the index is asked
    // again of the plain walk and the answers compared.
    struct QueryCheck {
        bool on = false;
        long asked = 0;
        long differed = 0;
    };
    static QueryCheck& queryCheck();
    bool checkingQueries() { return queryCheck().on && crowd.isEnabled(); }
    static void noteQueryCheck(bool same);
    int countObjects(int mask);
    void killAll(int group);
    GameObject* getLastObject() const { return lastObject; }
    void setLastObject(GameObject* unit) { lastObject = unit; }
    int getRewardBase() const { return rewardBase; }
    // A digest of the battle's state, in walk order: each unit's serial, group, state, hit
    // points, position bits and target serial, then the battle generator's state. Two runs of
    // one battle from one seed give the same digest after every step; drawing changes nothing.
    uint64_t stateHash();
    uint64_t getSerialsIssued() const { return nextSerial - 1; }

    // --- queries (GameMapQueries.cpp) ---
    // Units of the masked groups within range of a physics point (distance to the unit or to
    // its hit rectangle, whichever is smaller), ordered by distance; `first` (when in range and
    // not protected) comes under key -1.
    Found findObjects(const engine::Vec2& point, int mask, float range, GameObject* first, int limit);
    // Units whose edge is closer than range to the unit's physics position; stops at limit.
    Found findObjects(GameObject* unit, int mask, float range, GameObject* first, int limit);
    // The nearest unit of the masked groups, or null.
    GameObject* find(GameObject* unit, int mask);
    bool findBestPoint(engine::Vec2& point);
    bool findBestPoint(engine::Vec2& point, const engine::Vec2& centre, float reach);
    engine::Vec2 validPosition(const engine::Vec2& point) const;
    // Crowd separation of walkers (rebuilt every fixed step).
    CrowdGrid& getCrowd() { return crowd; }

    // --- footprints (GameMapFootprints.cpp) ---
    void onObjectChanged(GameObject* unit, bool removing);

    // --- looks and coins (GameMapEffects.cpp) ---
    void requestShadow(GameObject* unit);
    void addMoreCoin(int coins, const engine::Vec2& point);
    virtual void onCoinChanged(int coins);
    void showRed();
    void setRedFlash(engine::Node* sprite) { redFlash = sprite; }

    // --- the player's commands (GameMapCommands.cpp) ---
    // Every command is refused once the battle is finished; a refused command costs nothing.
    enum Mode { kNoMode = -1, kMoveMode = 2 };
    static constexpr int kSelectorDepth = 10000;
    // False (and everything pending dropped) once the battle is finished; otherwise closes the
    // wave preview and unfocuses the wave pointers.
    bool prepareTouch();
    // A tap on a unit or a building spot; null for a tap on nothing.
    virtual void onItemClick(engine::Node* node);
    // A tap on the ground (the camera's click, in map points).
    void onClick(const engine::Vec2& point);
    // A button of the build selector (GameSelector::Code).
    void onControlClicked(int code);
    // Pays for and builds the definition's tower on the spot; null, and nothing spent, when the
    // battle is finished, the spot is taken, the coins do not pay it or it makes no building.
    GameObject* buildTower(TowerHolder* spot, Info* definition);
    void showOptions(engine::Node* node);
    void hideOptions();
    void clearSelected();
    // A barracks put a new soldier on the map: selected too while its barracks is.
    virtual void onSpawn(GameObject* soldier);
    virtual void clearPending();
    void addSelected(GameObject* soldier);
    void removeSelected(GameObject* soldier);
    // A barracks' soldiers (or a hero) become selected for a move.
    void prepareMove(GameObject* unit);
    bool doMove(GameObject* tower, const engine::Vec2& point);
    bool deployHero(Info* hero, const engine::Vec2& point);
    void onSkill(Info* skill, const engine::Vec2& point);
    void notifyPoint(const engine::Vec2& point, bool accepted);
    void showRanger(GameObject* unit);
    void hideRanger();
    virtual void notifyHpChanged(GameObject* unit);
    // When the scene is built: ground taps become onClick; the selector, click marker and range
    // indicator are made (hidden).
    void prepareCommands();
    // Made on first use with the squad's towers.
    GameSelector* getSelector();
    engine::Sprite* getClickMarker();
    engine::Sprite* getRanger();
    int getMode() const { return mode; }
    GameObject* getSelected() const { return selected; }
    void setSelected(GameObject* unit) { selected = unit; }
    std::vector<GameObject*>& getSelectedSoldiers() { return selectedSoldiers; }
    // The tower standing on a spot, or null when it is empty (or its tower has left).
    static GameObject* towerOn(TowerHolder* spot);

    // --- loading a level (GameMapLoading.cpp) ---
    // Told once when the level is ready to play (empty error) or could not be loaded.
    using LoadedFn = std::function<void(const std::string& error)>;
    enum PendingLoad { SKELETONS = 1, SOUNDS = 2, BACKGROUND = 4 };
    // The collision picture named after a background: its extension (when it has one) replaced
    // by "_collision.png"; "" for no background.
    static std::string collisionName(const std::string& background);
    // Reads the level record (kept, retained), the collision picture into the path grid and
    // sets up the camera over the map.
    using RPGMap::init;
    void init(Obj* level, int levelNumber);
    // Builds roads, pointers and waves and loads every skeleton, sound and the background the
    // battle needs, in the background; the scene is built when the last load reports back.
    void preloadData(LoadedFn onLoaded, const std::string& previousBackground);
    // False when the picture cannot be read (the grid then stays as it was: 80 x 45 open when new).
    bool loadCollision(const std::string& file, bool resize);
    void onSkeletonLoaded(const std::string& name) override;
    void onDataLoaded();
    const std::string& getBackground() const { return backgroundName; }
    void setLoading(bool l) { loading = l; }
    bool isLoading() const { return loading; }
    int getPendingLoads() const { return pendingLoads; }
    int getLevelNumber() const { return levelNumber; }
    Obj* getLevel() const { return levelRecord; }
    const std::vector<TowerHolder*>& getSpots() const { return spots; }
    // Level 36's bridge, or null.
    MapBridge* getBridge() const { return bridge; }
    // The least time the sound loading takes (2 s in the game, so the loading screen is seen;
    // tests set 0), and how long (wall-clock seconds) a load may take before the level fails.
    static void setSoundLoadingFloor(float seconds);
    // Path workers of the next battlefields (0: searches run inline at each scan).
    static void setPathWorkers(int count);
    static void setLoadTimeout(float seconds);

    // --- waves, holes and wave pointers (GameMapWaves.cpp) ---
    // One wave per element of the record's "wave" array, appended to the waiting ones; groups
    // naming a road or pointer the level does not have are dropped with a warning.
    void createWave(const Obj* records);
    void addPointer(const engine::Vec2& point);
    // Null outside the list.
    GameWavePointer* getPointer(int index) const;
    const std::vector<GameWavePointer*>& getPointers() const { return pointers; }
    // Keeps the shown pointers inside the visible part of the map.
    void refreshPointer();
    engine::Vec2 closestPointInBound(const engine::Vec2& point) const;
    // First tap focuses and previews, the second calls the wave early for its reward.
    void onPointerClick(GameWavePointer* pointer);
    SmTouchGroup* getPointerLayer();
    WavePreview* getWavePreview();
    const std::vector<MapHole*>& getHoles() const { return holes; }
    // Whether a road root is inside the map far enough for its monsters to rise from a hole.
    bool isRiseArea(const engine::Vec2& root) const;
    void onDeploy(GameWaveInfo* group) override;
    void onPathStart(GameWaveInfo* group) override;
    void onPathEnd(GameWaveInfo* group) override {}
    void onAnnounce(GameWaveInfo* group) override;
    void onDirty() override;

    // --- frame stages (GameMapLoop.cpp) ---
    // One frame: dt times the speed factor of battle time; nothing at speed 0.
    void update(float dt, float speed);
    using GameMapBase::update;
    // Per-frame work: recycled nodes, normal actions, path results, projectiles, units.
    void updateFrame(float t);
    // One fixed step: fixed actions, then every unit's action scaled by its own time factor.
    void fixedStep(float s);
    // Fixed steps run since init.
    long long getFixedStepCount() const { return fixedStepCount; }
    // After the fixed steps: whether the Town Center stands and whether anything is left to fight.
    void checkOutcome();
    // Each frame once finished: the ring, the timer and, once, the result.
    void stepFinished(float t);
    // Recorded as a command when it changes.
    void setPaused(bool p);
    bool isPaused() const { return paused; }

    // --- the battle clock and the command record (GameMapRecord.cpp) ---
    // The battle runs in frames of kFrameTime (times the speed factor): whatever the display's
    // frame rate, the same commands before the same battle frames give the same battle.
    static constexpr float kFrameTime = 1.0f / 60;
    // A display frame runs at most this many battle frames (0.1 s); a longer stall is dropped.
    static constexpr int kMaxFramesPerAdvance = 6;
    // The level screen's call each display frame: dt of wall time becomes whole battle frames
    // (update (kFrameTime, speed)), the rest kept for the next call; `beforeFrame` runs before
    // each (a replay's commands). A speed other than the last one is recorded first.
    void advance(float dt, float speed, const std::function<void()>& beforeFrame = {});
    void setSpeedFactor(float speed);
    float getSpeedFactor() const { return speedFactor; }
    // Battle frames run (every update that advanced the battle).
    long long getFrame() const { return battleFrames; }
    // A digest of every battle frame so far: its number, stateHash, the coins, the waves
    // waiting and running, the phase and whether the battle is finished.
    uint64_t getTraceHash() const { return traceHash; }
    // Every command the battle accepted, in order, each stamped with its battle frame.
    const std::vector<BattleCommand>& getCommands() const { return commandRecord; }
    // Plays a recorded command through the same functions the taps reach; false, and nothing
    // changed, when the battle refuses it now.
    bool runCommand(const BattleCommand& command);
    // The spot a tower stands on, counted in level order; -1 for none.
    int spotIndexOf(GameObject* tower) const;
    // The hero on the map with this definition name, or null.
    GameObject* heroNamed(const std::string& name);

    // --- the outcome (GameMapOutcome.cpp) ---
    // Ends the battle: the winners stop, the losing monsters die at once, the player's losing
    // buildings crumble in a ring spreading from the Town Center; the result goes to the host
    // once, when the ring and the finish timer are done.
    void onFinished(bool won);
    // Ends an online battle from outside as a win, handing the result over almost at once.
    void forceStop();
    bool isFinished() const { return finished; }
    void setFinished(bool f) { finished = f; }
    // The debug drawing: every marked or occupied cell, the roads, and each unit's and
    // projectile's own shapes, redrawn every frame while on.
    void setDebug(bool d) { debug = d; }
    bool isDebug() const { return debug; }
    // Made when the scene is built (vertical scale 2/3: it draws in physics coordinates).
    engine::DrawNode* getDebugNode();
    void drawDebug();
    bool isWon() const { return won; }
    bool isResultSent() const { return resultSent; }
    // A building spot the tutorial keeps for its step; every build lets it go.
    TowerHolder* getFixedHolder() const { return fixedHolder.get(); }
    void setFixedHolder(TowerHolder* spot) { fixedHolder = engine::RefPtr<TowerHolder>(spot); }
    // Only a battle whose level has been loaded can be won or lost.
    void setLevelLoaded(bool l) { levelLoaded = l; }
    bool isLevelLoaded() const { return levelLoaded; }
    // Units still waiting for the ring, nearest first.
    const std::multimap<float, GameObject*>& getSweepQueue() const { return sweepQueue; }


protected:
    void onWaveNotify(GameWave* wave) override;
    void onWaveBegin(GameWave* wave) override;
    void onWaveEnd(GameWave* wave) override;
    void releaseWaveParts();
    struct WalkGuard {
        explicit WalkGuard(GameMap& m) : map(m) { ++map.walking; }
        ~WalkGuard() { if (--map.walking == 0) map.compact(); }
        GameMap& map;
    };
    void compact();

    std::map<int, std::vector<GameObject*>> objects;  // each unit retained
    std::vector<engine::Node*> bullets;                // retained
    std::vector<engine::Node*> recycled;               // retained
    std::vector<engine::RefPtr<engine::Node>> recycledWalk;  // updateFrame's buffer, kept between frames
    // The end of a recycled node's time: off the list, out of the map (when asked) and let go.
    void dropRecycled(engine::Node* node, bool remove);
    std::vector<std::function<void()>> postedActions;
    std::unordered_map<uint64_t, float> shadowTimes;  // by serial
    engine::ActionManager* normalActions = nullptr;
    engine::ActionManager* fixedActions = nullptr;
    GameObject* lastObject = nullptr;
    GameObject* selected = nullptr;
    std::vector<GameObject*> selectedSoldiers;     // on the map; removeObject drops them
    int mode = kNoMode;
    GameSelector* selector = nullptr;              // child
    engine::Sprite* clickMarker = nullptr;         // child
    engine::Sprite* ranger = nullptr;              // child
    void releaseCommands();
    void castMeteor(Info* skill, const engine::Vec2& point);
    void strikeMeteor(const engine::Vec2& target, float range, int kind, int damage);
    void castFrostbite(Info* skill);
    // What the commands ask of towers, soldiers and heroes.
    void markSelected(GameObject* soldier, bool on);
    std::vector<GameObject*> squadOf(GameObject* barracks);
    void moveHero(GameObject* hero, const engine::Vec2& point);
    bool moveRallyPoint(GameObject* barracks, const engine::Vec2& point);
    bool repairTower(GameObject* tower);
    // The build selector's tower commands and a selected hero's walk, each paid and recorded.
    bool sellTower(GameObject* tower);
    bool upgradeTower(GameObject* tower);
    bool repairPaid(GameObject* tower);
    bool walkHero(GameObject* hero, const engine::Vec2& point);
    // A wave pointer's second tap: the wave starts early (its reward paid).
    bool callWave(GameWavePointer* pointer);
    void recordCommand(BattleCommand command);
    void endFrame();
    void attachToSpot(GameObject* tower, TowerHolder* spot);
    engine::Node* redFlash = nullptr;
    const Obj* waveRecords = nullptr;              // the level's "wave" array (not owned)
    Obj* levelRecord = nullptr;                    // retained
    int levelNumber = 0;
    int pendingLoads = 0;
    LoadedFn onLoaded;
    std::string lastSkeleton;                      // the request that answers this battlefield
    std::string backgroundName;
    std::vector<TowerHolder*> spots;               // retained
    engine::RefPtr<TowerHolder> fixedHolder;
    MapBridge* bridge = nullptr;                   // child
    SmLoading* backgroundLoad = nullptr;           // retained while loading
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    bool loading = false;
    void failLoading(const std::string& error);
    void releaseLevel();
    std::vector<GameWavePointer*> pointers;        // retained, level order
    SmTouchGroup* pointerLayer = nullptr;          // child
    WavePreview* wavePreview = nullptr;            // child of the pointer layer
    std::vector<MapHole*> holes;                   // retained
    BattleHost* host;
    engine::Rand48 battleRandom;
    engine::Rand48 lookRandom;
    uint64_t nextSerial = 1;
    float gameTime = 0;
    long long fixedStepCount = 0;
    long long battleFrames = 0;
    float frameClock = 0;      // wall time not yet run as a battle frame
    float speedFactor = 1;
    uint64_t traceHash = 1469598103934665603ull;
    std::vector<BattleCommand> commandRecord;
    bool replaying = false;    // runCommand is running: the command is recorded once, by it
    int rewardBase = 0;
    bool paused = false;
    bool debug = false;
    engine::DrawNode* debugNode = nullptr;  // child
    bool levelLoaded = false;
    bool finished = false;
    bool won = false;
    bool resultSent = false;
    float finishTimer = 0;
    float sweepRadius = 0;
    float sweepTick = 0;
    std::multimap<float, GameObject*> sweepQueue;  // retained, by distance from the Town Center
    int walking = 0;
    bool dirty = false;
    int bulletWalk = 0;
    bool bulletsDirty = false;
    CrowdGrid crowd{*this};
    std::deque<std::vector<GameObject*>> nearScratch;  // one per nested forNear, kept
    size_t nearDepth = 0;

private:
    static GameMap* instance_;
};

bool gameObjectOnMap(const GameObject* unit);

template <class Fn>
void GameMap::forEach(int mask, Fn&& fn) {
    WalkGuard guard(*this);
    for (auto& entry : objects) {
        if (!(entry.first & mask)) continue;
        const size_t n = entry.second.size();  // units added meanwhile wait for the next walk
        for (size_t i = 0; i < n; ++i) {
            GameObject* unit = entry.second[i];
            if (gameObjectOnMap(unit)) fn(unit);
        }
    }
}

template <class Fn>
void GameMap::forNear(int mask, const engine::Vec2& centre, float reach, Fn&& fn, bool indexed) {
    WalkGuard guard(*this);
    if (nearDepth == nearScratch.size()) nearScratch.emplace_back();
    std::vector<GameObject*>& near = nearScratch[nearDepth];
    if (!indexed || !crowd.collect(mask, centre, reach, near)) return forEach(mask, fn);
    ++nearDepth;
    for (GameObject* unit : near)
        if (gameObjectOnMap(unit)) fn(unit);
    --nearDepth;
}
