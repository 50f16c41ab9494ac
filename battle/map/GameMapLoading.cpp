// GameMap: loading a level. init reads the record and the collision picture; preloadData
// builds roads, pointers and waves and starts three loads (skeletons, sounds, the background
// picture); each clears its bit of pendingLoads on the main thread, and the last one builds the
// scene. Every load reports back, a battlefield that goes meanwhile is never called, and a
// load that never reports ends the loading with an error after the time-out.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "battle/map/BattleHost.h"
#include "battle/map/GameMap.h"
#include "battle/map/MapBridge.h"
#include "battle/map/TowerHolder.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryScale.h"
#include "core/MultiThreadTask.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "core/SmLoading.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/base/Scheduler.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/image/TextureCache.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace {
constexpr int kDefaultWidth = 80, kDefaultHeight = 45;
constexpr int kRedFlashImage = 94;
constexpr int kRedFlashDepth = 16;
constexpr float kEventHold = 9999;
const char* const kLoadTimer = "level-load";

// These three are shared by every GameMap; the setters below change them for loads started
// afterwards.
float soundFloor = 2.0f;
int pathWorkers = 8;
float loadTimeout = 30.0f;

void warn(const std::string& what) { std::fprintf(stderr, "battle: %s\n", what.c_str()); }
}  // namespace

void GameMap::setSoundLoadingFloor(float seconds) { soundFloor = std::max(0.0f, seconds); }
// Taken as given: with 0 or less the deadline has already passed when the timer first runs, so a
// load still waiting then fails.
void GameMap::setLoadTimeout(float seconds) { loadTimeout = seconds; }
void GameMap::setPathWorkers(int count) { pathWorkers = std::max(0, count); }

std::string GameMap::collisionName(const std::string& background) {
    if (background.empty()) return "";
    // Only a real extension is replaced: "a.png" -> "a_collision.png", "map" -> "map_collision.png".
    const size_t dot = background.rfind('.');
    const size_t slash = background.find_last_of("/\\");
    // A dot counts only inside the last path part and not as its first character: "maps.v2/map"
    // and "maps/.map" both keep their full text and get the suffix appended.
    const bool hasExtension = dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? background.substr(0, dot) : background) + "_collision.png";
}

// On false the grid is untouched, so init can fall back to the default size. With resize off, as
// the bridge's listener calls it, the flags are rewritten on the grid that is already there.
bool GameMap::loadCollision(const std::string& file, bool resize) {
    if (file.empty()) return false;
    auto* files = engine::FileUtils::getInstance();
    const std::vector<unsigned char> bytes = files->getDataFromFile(files->fullPathForFilename(file));
    engine::Image picture;
    if (bytes.empty() || !picture.initWithImageData(bytes)) {
        warn("collision picture \"" + file + "\" cannot be read");
        return false;
    }
    if (resize) {
        // One pixel is one cell: a picture of 80 by 45 with cells of 10 makes a map of 800 by 450.
        // The grid must have its size before the flags are written into it.
        setSize(picture.getWidth(), picture.getHeight(), pathWorkers);
        setMapSize(engine::Size(picture.getWidth() * cellSize(), picture.getHeight() * cellSize()));
    }
    // A picture of another size than the grid writes only where both overlap.
    setFlagsFromPixels(picture.getData(), picture.getWidth(), picture.getHeight());
    return true;
}

void GameMap::init(Obj* level, int number) {
    levelNumber = number;
    gameTime = 0;
    // Retained before the old record is released, so passing in the same record again can't free
    // it.
    if (level) level->retain();
    if (levelRecord) levelRecord->release();
    levelRecord = level;
    paused = true;
    // A missing record or one that isn't a map gives an empty name, which loadCollision refuses,
    // and the default grid is used.
    const std::string background = level && level->is(Obj::Map) ? level->getString("bgr", "") : "";
    if (!loadCollision(collisionName(background), true)) {
        setSize(kDefaultWidth, kDefaultHeight, pathWorkers);
        setMapSize(engine::Size(kDefaultWidth * cellSize(), kDefaultHeight * cellSize()));
    }
    setupView(mapSize, engine::Vec2(mapSize.width / 2, mapSize.height / 2), 0, 0.25f, 0);

    if (engine::Node* screen = host->getFlashParent()) {
        auto* flash = engine::Sprite::create(SuperManager::getInstance()->getImage(kRedFlashImage));
        if (flash) {
            const engine::Size size = flash->getContentSize();
            const engine::Size win = engine::Director::getInstance()->getVisibleSize();
            flash->setAnchorPoint(engine::Vec2::ZERO);
            flash->setVisible(false);
            // The flash is stretched to cover the visible screen; a picture without a size is left
            // unscaled, as the division needs both sides.
            if (size.width > 0 && size.height > 0) {
                flash->setScaleX(win.width / size.width);
                flash->setScaleY(win.height / size.height);
            }
            screen->addChild(flash, kRedFlashDepth);
            setRedFlash(flash);
        }
    }
}

void GameMap::preloadData(LoadedFn loaded, const std::string& previousBackground) {
    const Obj* level = levelRecord && levelRecord->is(Obj::Map) ? levelRecord : nullptr;
    if (levelNumber == MapBridge::kLevel && !bridge) {
        bridge = MapBridge::create();
        bridge->setPosition(engine::Vec2(mapSize.width / 2, mapSize.height / 2));
        bridge->setScale(0.75f);
        addChild(bridge, depthFor(mapSize.height / 2));
        bridge->setListener([this] { loadCollision("map36_collision2.png", false); });
    }
    host->freezeEvents(kEventHold);

    const std::string effect = "level" + std::to_string(levelNumber) + "effect";
    if (engine::FileUtils::getInstance()->isFileExist(effect + ".atlas"))
        if (auto* node = SkeletonLoader::getInstance()->getSkeleton(effect)) {
            node->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
            node->setPosition(engine::Vec2(mapSize.width / 2, mapSize.height / 2));
            node->setAnimation(0, "animation", true);
            addChild(node);
            recycleItem(node, 1e9f, true, 0);  // advanced with the battle, for the whole battle
        }

    // Has to be set before any load can answer, because onDataLoaded and the time-out do nothing
    // while it is false.
    setLoading(true);
    getPointerLayer();
    if (const Obj* points = level ? level->at("point") : nullptr) {
        const float scale = SuperManager::getScale() > 0 ? SuperManager::getScale() : 1;
        // Points come as x, y pairs; an odd number at the end is ignored.
        for (int i = 0; i + 1 < points->size(); i += 2)
            addPointer(engine::Vec2(float(points->getDouble(i)) / scale, float(points->getDouble(i + 1)) / scale));
    }
    std::string roadError;
    if (!addRoads(level ? level->at("path") : nullptr, &roadError)) warn(roadError);
    resetWaves(host->getOnline());
    createWave(level ? level->at("wave") : nullptr);
    onLoaded = std::move(loaded);

    // Skeletons of the waves' monsters and of the player's squad, each name once.
    std::vector<std::string> names;
    std::vector<Info*> seen;
    // Definitions are told apart by pointer, then by key. The sounds are only registered here and
    // loaded by preload further down, so all collecting must be finished before that starts.
    auto collect = [&](Info* info) {
        if (!info || std::find(seen.begin(), seen.end(), info) != seen.end()) return;
        seen.push_back(info);
        if (std::find(names.begin(), names.end(), info->getKey()) != names.end()) return;
        std::vector<std::string> sounds;
        GameObject::listAssets(info, names, sounds);
        SmAudioManager::getInstance()->willPreload(sounds);
    };
    readSpineData(collect);
    for (int kind = 0; kind < 3; ++kind)
        for (const std::string& name : host->getSquad(kind))
            collect(kind == 2 ? UnitCatalogue::getSkill(name) : UnitCatalogue::getInfo(name));
    // A name asked twice would be answered at its first load, before the ones between.
    std::vector<std::string> unique;
    for (const std::string& n : names)
        if (std::find(unique.begin(), unique.end(), n) == unique.end()) unique.push_back(n);

    // All three bits are set before the first request: a load that answers at once would otherwise
    // find nothing pending and build the scene too early.
    pendingLoads = SKELETONS | SOUNDS | BACKGROUND;
    auto* engineScheduler = engine::Director::getInstance()->getScheduler();
    // Expires together with the map. The callbacks test it before they touch a member, since this
    // may be gone by the time they run.
    std::weak_ptr<bool> watch = alive;
    // The loads run on threads, so their time-out is wall-clock time: a headless run steps
    // frames far faster than they pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<float>(loadTimeout);
    engineScheduler->schedule(alive.get(), kLoadTimer, 0, engine::Scheduler::kRepeatForever, 0,
                              [this, watch, deadline](float) {
        if (watch.expired() || pendingLoads == 0 || !loading) return;
        if (std::chrono::steady_clock::now() < deadline) return;
        std::string what;
        if (pendingLoads & SKELETONS) what += " skeletons";
        if (pendingLoads & SOUNDS) what += " sounds";
        if (pendingLoads & BACKGROUND) what += " background";
        failLoading("the level did not finish loading; still waiting for:" + what);
    });

    SkeletonLoader* skeletons = SkeletonLoader::getInstance();
    if (unique.empty()) {
        pendingLoads &= ~SKELETONS;
    } else {
        // Set before the request, as the answer may come inside it. The names are answered in
        // order, so the last one stands for all and the others need no listener.
        lastSkeleton = unique.back();
        for (size_t i = 0; i + 1 < unique.size(); ++i) skeletons->request(nullptr, unique[i]);
        skeletons->request(this, lastSkeleton);  // may answer at once
    }

    const std::string background = level ? level->getString("bgr", "") : "";
    // The picture of the previous level is already loaded when both use the same one. The branch
    // below therefore drops the old texture only when the new level doesn't show it.
    if (background.empty() || background == previousBackground) {
        pendingLoads &= ~BACKGROUND;
    } else {
        backgroundLoad = new SmLoading();
        backgroundLoad->add(background);
        backgroundLoad->setOnDone([this, watch, previousBackground] {
            if (watch.expired()) return;
            pendingLoads &= ~BACKGROUND;
            onDataLoaded();
            if (!previousBackground.empty())
                engine::TextureCache::getInstance()->removeTextureForKey(previousBackground);
        });
        backgroundLoad->execute();
    }

    onDataLoaded();

    auto* worker = dynamic_cast<MultiThreadTask*>(SuperManager::getInstance());
    const float floor = soundFloor;
    auto soundsDone = [this, watch] {
        if (watch.expired()) return;
        pendingLoads &= ~SOUNDS;
        onDataLoaded();
    };
    if (worker) {
        worker->sendTask(
            [floor] {
                const auto began = std::chrono::steady_clock::now();
                SmAudioManager::getInstance()->preload();
                std::this_thread::sleep_until(began + std::chrono::duration<float>(floor));
            },
            soundsDone);
    } else {
        // Without a worker the sounds load right here with no minimum time, so the scene may be
        // built and the loaded callback called before preloadData returns.
        SmAudioManager::getInstance()->preload();
        soundsDone();
    }
}

// Gives back what the loading took: the timer, a background load still running, the reference held
// on each spot and the level record. Clearing onLoaded means an unfinished load no longer reports
// to anybody.
void GameMap::releaseLevel() {
    engine::Director::getInstance()->getScheduler()->unschedule(alive.get(), kLoadTimer);
    if (backgroundLoad) {
        backgroundLoad->abort();
        backgroundLoad->release();
        backgroundLoad = nullptr;
    }
    for (TowerHolder* spot : spots) spot->release();
    spots.clear();
    if (levelRecord) levelRecord->release();
    levelRecord = nullptr;
    onLoaded = nullptr;
}

void GameMap::onSkeletonLoaded(const std::string& name) {
    // Other names and answers that come after the bit is cleared, for instance after a time-out,
    // are ignored.
    if (!(pendingLoads & SKELETONS) || name != lastSkeleton) return;
    pendingLoads &= ~SKELETONS;
    onDataLoaded();
}

void GameMap::failLoading(const std::string& error) {
    warn(error);
    engine::Director::getInstance()->getScheduler()->unschedule(alive.get(), kLoadTimer);
    if (SkeletonLoader* loader = SkeletonLoader::getInstanceIfAny()) loader->cancel(this);
    if (backgroundLoad) backgroundLoad->abort();
    // With loading off, a sound or background answer that still arrives runs into the test at the
    // top of onDataLoaded and builds nothing.
    pendingLoads = 0;
    setLoading(false);
    // Moved out before the call, so the callback runs once and may set a new one without it being
    // wiped afterwards.
    LoadedFn done = std::move(onLoaded);
    onLoaded = nullptr;
    if (done) done(error);
}

void GameMap::onDataLoaded() {
    // Each load calls this when it is done; only the call that finds no bit left goes on, and
    // setLoading(false) at the end keeps the scene from being built twice.
    if (pendingLoads != 0 || !loading) return;
    engine::Director::getInstance()->getScheduler()->unschedule(alive.get(), kLoadTimer);
    if (backgroundLoad) {
        backgroundLoad->release();
        backgroundLoad = nullptr;
    }
    const Obj* level = levelRecord && levelRecord->is(Obj::Map) ? levelRecord : nullptr;
    rewardBase = 0;
    finished = false;
    paused = false;
    debug = false;
    getDebugNode();

    const std::string background = level ? level->getString("bgr", "") : "";
    if (!background.empty()) {
        auto* picture = engine::Sprite::create(background);
        if (picture && picture->getTexture()) {
            picture->setAnchorPoint(engine::Vec2::ZERO);
            picture->setName(background);
            // Depth -1 puts the picture under everything else on the map, the range ellipse at 0
            // included.
            addChild(picture, -1);
            backgroundName = background;
        } else {
            warn("background \"" + background + "\" cannot be shown; the map has none");
        }
    }

    if (const Obj* records = level ? level->at("objects") : nullptr) {
        const std::string spotPicture = "game_world" + std::to_string(host->getWorldNumber()) + ".png";
        for (int i = 0; i < records->size(); ++i) {
            const Obj* record = records->at(i);
            if (!record || !record->is(Obj::Map)) continue;
            // Records give positions in cells: x 12.5 with cells of 10 is 125 on the map.
            const engine::Vec2 at(float(record->getDouble("x", 0)) * cellSize(),
                                  float(record->getDouble("y", 0)) * cellSize());
            // The "safe" entry decides the kind of record. Without it the record is a unit to
            // create by name; with it, a building spot, where 0 means not safe and makes
            // buildTower mark its towers as special.
            const int safe = record->getInt("safe", -1);
            if (safe == -1) {
                const std::string name = record->getString("name", "");
                GameObject* unit = GameObject::create(name);
                if (!unit) {
                    warn("level object " + std::to_string(i) + ": no unit \"" + name + "\"");
                    continue;
                }
                addObject(unit, at);
                if (unit->getInfo() && unit->getInfo()->getSpecialType() == Info::kHome) host->setHomeTower(unit);
            } else {
                TowerHolder* spot = TowerHolder::create(spotPicture);
                // The list holds its own reference beside the one of the scene; releaseLevel
                // returns it.
                spot->retain();
                spots.push_back(spot);
                spot->setSafe(safe != 0);
                spot->setPosition(at);
                addChild(spot, depthFor(at.y));
            }
        }
    }

    // Must come before updateWaveCount, which passes total on to the host.
    setTotal(static_cast<int>(waiting.size()));
    getWavePreview();
    refreshPointer();
    host->updateWaveCount(static_cast<int>(waiting.size()), total);
    prepareCommands();
    host->setCoin(level ? level->getInt("gold", 0) : 0);
    levelLoaded = true;
    // Taken out of the member first, so it is called only once. Loading is switched off after it
    // returns, so during the callback the level is complete but still counts as loading.
    LoadedFn done = std::move(onLoaded);
    onLoaded = nullptr;
    if (done) done("");
    setLoading(false);
}
