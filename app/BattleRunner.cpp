// The headless battle runner: [setup] the game's data and the default squad, [host] the
// battle host of a run, [run] the frame loop, [files] plans and replays, [print] the outcome.
#include "app/BattleRunner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "battle/map/AutoDefence.h"
#include "battle/map/BattleHost.h"
#include "battle/map/GameMap.h"
#include "battle/map/GameWave.h"
#include "battle/map/GameWavePointer.h"
#include "battle/map/TowerHolder.h"
#include "battle/units/GameObject.h"
#include "battle/units/HPBar.h"
#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryCrypto.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "net/GameManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/base/Ref.h"
#include "platform/engine/io/Codec.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/text/FreeTypeMetrics.h"
#include "screens/PlayScreen.h"

namespace {
// Sets up a battle without the level screen, steps the engine until it is decided and gathers the
// result. A run applies the squad, connects a map to a host, waits for loading, then issues
// commands and advances frame by frame. The map calls back into the host for coins, waves and the
// squad, and the host's stopped flag ends the loop. Plans and replays enter as commands in the
// setup; the outcome carries the commands and squad that make a new replay. Units can be looked up
// once the game data is prepared, which the run and both readers see to themselves.
constexpr const char* kConfigName = "BRENNVALE";
constexpr const char* kLevelList = "map.dat";
constexpr int kLoadFrameLimit = 60 * 60;  // a minute of frames for loading

// --- [host] ---

// What the level screen would be for the battle: the coins, the Town Center, the squad, the
// difficulty's multipliers, and the result.
struct RunnerHost : BattleHost {
    PlayScreen::Multipliers m;  // the level screen's difficulty table
    int coins = 0;
    GameObject* home = nullptr;  // on the battlefield, which holds it
    bool stopped = false;
    bool won = false;
    float reward = 0;
    std::string record;
    std::vector<BattleRunner::SquadEntry> squad;
    GameMap* map = nullptr;
    uint64_t hash = 0;
    long long frames = 0;
    int coinsStart = 0, earned = 0, spent = 0;
    int wavesLeft = 0, waveTotal = 0;
    float homeHealth = 0;
    bool online = false;

    bool getOnline() override { return online; }
    int getCoin() override { return coins; }
    void setCoin(int c) override { coins = coinsStart = c; }
    void changeCoin(int d) override {
        // A change of -50 takes 50 from the coins and adds 50 to spent; +20 adds 20 to both the
        // coins and earned. Once setCoin has been called, coinsStart + earned - spent gives the
        // current coins.
        coins += d;
        (d > 0 ? earned : spent) += d > 0 ? d : -d;
    }
    void updateWaveCount(int waiting, int total) override {
        wavesLeft = waiting;
        waveTotal = total;
    }
    int getWorldNumber() override { return 1; }
    void setHomeTower(GameObject* h) override { home = h; }
    engine::Vec2 getHomeLocation() override { return home ? home->getPosition() : engine::Vec2(); }
    void requestStop(bool w, float c, Obj* r) override {
        // As the level screen sends it: the trace up to the frame that hands the result over.
        if (map) {
            hash = map->getTraceHash();
            frames = map->getFrame();
        }
        stopped = true;
        won = w;
        // A lost battle's Town Center has fallen (and may be gone from the battlefield).
        if (w && home && home->getHPBar() && home->getHPBar()->getMaxValue() > 0)
            homeHealth = std::clamp(home->getHPBar()->getValue() / home->getHPBar()->getMaxValue(), 0.0f, 1.0f);
        reward = c;
        // Without a record an empty JSON object is kept, which the run parses to a kill count of
        // 0.
        record = r ? r->toString() : "{}";
    }
    float getHPScale() override { return m.hp; }
    float getArmorScale() override { return m.armor; }
    float getResistScale() override { return m.resist; }
    float getDamageScale() override { return m.damage; }
    std::vector<std::string> getSquad(int kind) override {
        std::vector<std::string> names;
        for (const auto& e : squad)
            if (e.kind == kind) names.push_back(e.name);
        return names;
    }
    // As the hero bar prices them: what the squad recorded until a hero has been deployed,
    // then each hero's own cost.
    bool heroDeployed = false;
    void onDeployHero(GameObject*) override { heroDeployed = true; }
    // Prices apply to heroes, kind 1. Another kind, a null item or a hero outside the squad costs
    // 0, and a hero's own cost below 0 counts as 0.
    int getItemCost(Info* item) override {
        for (const auto& e : squad)
            if (item && e.kind == 1 && e.name == item->getName())
                return heroDeployed ? std::max(0, item->getCost()) : e.cost;
        return 0;
    }
    void onUseItem(Info* item) override {
        if (item && item->getRemain() > 0) item->use();
    }
};

// Gives back a new object that the caller has to adopt, or null with the reason in error. Levels
// count from 1, so level 3 is entry 2 of the list. The copy is needed because the list is a local
// that goes when this function returns.
Obj* readLevel(int level, std::string& error) {
    Obj list(Obj::Array);
    if (!entry::openAndDecrypt(&list, kLevelList) || !list.is(Obj::Array)) {
        error = std::string("the level list ") + kLevelList + " cannot be read";
        return nullptr;
    }
    if (level < 1 || level > list.size()) {
        error = "there is no level " + std::to_string(level) + " (the list has " + std::to_string(list.size()) + ")";
        return nullptr;
    }
    Obj* record = list.at(level - 1);
    if (!record || !record->is(Obj::Map)) {
        error = "level " + std::to_string(level) + " is not a level record";
        return nullptr;
    }
    return new Obj(record);  // a copy of our own
}
}  // namespace

// --- [setup] ---

bool BattleRunner::prepareGame(std::string& error) {
    // Set once the steps below have succeeded, so a failed call can be repeated and starts again
    // from the top, while calls after a success return at once.
    static bool ready = false;
    if (ready) return true;
    GameManager* manager = GameManager::getInstance();
    engine::FontMetrics::install(std::make_shared<engine::FreeTypeMetrics>());
    SuperManager::setScale(1);
    manager->loadConfig(kConfigName);
    if (!UnitCatalogue::loadFile("config.dat")) {
        error = "the unit configuration config.dat cannot be read";
        return false;
    }
    SmAudioManager::getInstance()->setSoundExt(".ogg");
    ready = true;
    return true;
}

std::vector<BattleRunner::SquadEntry> BattleRunner::defaultSquad() {
    std::vector<SquadEntry> squad;
    // The archer tower researched one step, so towers can be upgraded in battle.
    for (const char* tower : {"Archer Tower", "Bomb Tower", "Mage Tower", "Barracks"})
        squad.push_back({0, tower, std::string(tower) == "Archer Tower" ? 1 : 0, 0, 0});
    squad.push_back({1, "Knight", 0, 0, 0});
    for (const char* skill : {"Meteor", "Frostbite"}) squad.push_back({2, skill, 0, 2, 0});
    return squad;
}

// --- [run] ---

BattleRunner::Outcome BattleRunner::run(const Setup& setup) {
    Outcome out;
    if (!prepareGame(out.error)) return out;
    if (!setup.content.empty() && setup.content != contentVersion()) {
        out.error = "the replay was made with other game data (content " + setup.content + ", here " +
                    contentVersion() + ")";
        return out;
    }
    engine::RefPtr<Obj> level = engine::RefPtr<Obj>::adopt(readLevel(setup.level, out.error));
    if (!level) return out;

    auto* director = engine::Director::getInstance();
    auto* scene = engine::Scene::create();
    director->runWithScene(scene);
    director->stepFrames(1, 0);

    RunnerHost host;
    // An arena battle is fought at the level's own strength, whatever its difficulty says.
    host.m = setup.online ? PlayScreen::Multipliers{} : PlayScreen::multipliersFor(setup.difficulty);
    host.online = setup.online;
    host.squad = setup.squad.empty() ? defaultSquad() : setup.squad;
    // The squad's research levels and uses as the battle was fought with, put back afterwards.
    struct Restore {
        // applySquad returns the entries it replaces. Holding them in a destructor puts them back
        // on the loading failure's return too. The struct is declared before the map, so the local
        // map reference is dropped first.
        std::vector<SquadEntry> was;
        ~Restore() { BattleReplay::applySquad(was); }
    } restore{BattleReplay::applySquad(host.squad)};
    out.squad = BattleReplay::squadOf(host);
    GameMap::setSoundLoadingFloor(0);
    GameMap::setPathWorkers(setup.threadedPaths ? 8 : 0);
    engine::RefPtr<GameMap> map(GameMap::create());
    // The map calls this local host, so each return after addChild first empties the scene;
    // otherwise the scene could keep a map whose host is gone.
    map->setHost(&host);
    host.map = map.get();
    map->setSeed(setup.seed);
    map->setDeterministic(true);
    scene->addChild(map.get());
    map->init(level.get(), setup.level);

    std::string loadError;
    bool loaded = false;
    // An empty message means success. The loaded flag is set on failure as well, so the wait below
    // ends at once with the reason.
    map->preloadData([&](const std::string& e) {
        loadError = e;
        loaded = true;
    }, "");
    for (int i = 0; i < kLoadFrameLimit && !loaded; ++i) {
        director->mainLoop(setup.dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the loaders' threads
    }
    if (!loaded || !loadError.empty()) {
        out.error = loaded ? loadError : "the level did not load";
        scene->removeAllChildren();
        return out;
    }

    const auto began = std::chrono::steady_clock::now();
    const long lookups = engine::FileUtils::getInstance()->getLookupCount();
    map->setSpeedFactor(setup.speed);
    size_t next = 0;  // the plan's next command
    // The index survives between calls, so each command is issued once and a refused one is
    // counted, not retried. The comparison is <= so that a command whose frame has already gone by
    // still runs. The commands must be in frame order: with frames 10, 10 and 40 at battle frame
    // 12 the first two run and the index waits at 2, and an early command behind the 40 would wait
    // too.
    auto due = [&] {
        for (; next < setup.commands.size() && setup.commands[next].frame <= map->getFrame(); ++next)
            if (!map->runCommand(setup.commands[next])) ++out.refused;
    };
    int frame = 0;
    for (; frame < setup.maxFrames && !host.stopped; ++frame) {
        // The defence is asked before the frame advances, with the map as the last frame left it.
        // Its commands run at once, while setup.commands still go through due, so both can act in
        // one battle.
        if (setup.builtInPlan)
            for (const Command& c : setup.defence ? setup.defence(map.get()) : autodefence::next(map.get()))
                autodefence::execute(map.get(), c);
        // The due callback is handed to the map rather than called here, so plan commands are
        // matched to battle frames instead of display frames. The speed factor is read anew each
        // time because setup.speed is just its starting value.
        map->advance(setup.dt, map->getSpeedFactor(), due);
        director->mainLoop(setup.dt);
    }
    out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    out.frameLookups = engine::FileUtils::getInstance()->getLookupCount() - lookups;
    out.frames = frame;
    // The host froze the frame count and the hash when the result was handed over, and the map may
    // have moved on since. An undecided battle has no frozen values, so the map's present ones are
    // used.
    out.battleFrames = host.stopped ? host.frames : map->getFrame();
    out.fixedSteps = map->getFixedStepCount();
    // Reaching maxFrames still counts as a run: won stays false, and the reason set in error below
    // is printed as a note.
    out.ran = true;
    out.won = host.stopped && host.won;
    out.stars = out.won ? setup.difficulty : 0;
    out.coins = host.reward;
    out.homeHealth = host.homeHealth;
    out.coinsStart = host.coinsStart;
    out.coinsEarned = host.earned;
    out.coinsSpent = host.spent;
    out.waveTotal = host.waveTotal;
    out.wavesReached = host.waveTotal - host.wavesLeft;
    out.record = host.stopped ? host.record : "{}";
    out.hash = host.stopped ? host.hash : map->getTraceHash();
    out.commands = map->getCommands();
    {
        // The record is parsed back from its text and the values under creep are added up, so
        // entries of 4 and 3 give 7 kills. A record without creep leaves 0.
        Obj record(Obj::Map);
        record.loadFrom(out.record.data(), static_cast<int>(out.record.size()));
        if (const Obj* creep = record.at("creep"))
            for (const auto& kv : creep->getMap()) out.kills += kv.second ? kv.second->getInt() : 0;
    }
    if (!host.stopped) out.error = "the battle was not decided within " + std::to_string(setup.maxFrames) + " frames";
    scene->removeAllChildren();
    director->mainLoop(0);
    return out;
}

// --- [files] ---

namespace {
// Shared by plans and replays; a null reference comes with a reason naming the path. The type is
// checked after parsing, since text can be valid JSON without being an object.
engine::RefPtr<Obj> readJsonFile(const std::string& path, std::string& error) {
    auto* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(path)) {
        error = path + " cannot be read (no such file)";
        return engine::RefPtr<Obj>();
    }
    const std::string text = files->getStringFromFile(path);
    engine::RefPtr<Obj> o = engine::RefPtr<Obj>::adopt(new Obj(Obj::Map));
    if (text.empty()) {
        error = path + " is empty";
        return engine::RefPtr<Obj>();
    }
    if (!o->loadFrom(text.data(), static_cast<int>(text.size())) || !o->is(Obj::Map)) {
        error = path + " is not a JSON object";
        return engine::RefPtr<Obj>();
    }
    return o;
}

}  // namespace

bool BattleRunner::readPlanFile(const std::string& path, std::vector<Command>& out, std::string& error) {
    engine::RefPtr<Obj> plan = readJsonFile(path, error);
    if (!plan) return false;
    if (!prepareGame(error)) return false;
    // Commands are collected here and appended to out at the end, so a bad plan leaves out as it
    // was.
    std::vector<Command> commands;
    if (!BattleCommand::listFromObj(plan->at("commands"), commands, error)) {
        error = path + ": " + error;
        return false;
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        Command& c = commands[i];
        if (c.kind == BattleCommand::kBuild && c.name.empty()) c.name = autodefence::kDefaultTower;
        // Skills are looked up apart from other units. An empty name passes this check; the
        // default tower was filled in before, so it is checked as well. The number in the message
        // counts from 0.
        Info* known = c.kind == BattleCommand::kSkill ? UnitCatalogue::getSkill(c.name) : UnitCatalogue::getInfo(c.name);
        if (!c.name.empty() && !known) {
            error = path + ": command " + std::to_string(i) + " names \"" + c.name + "\", which the game does not have";
            return false;
        }
    }
    out.insert(out.end(), commands.begin(), commands.end());
    return true;
}

BattleReplay BattleRunner::replayOf(const Setup& s, const Outcome& o) {
    BattleReplay r;
    r.level = s.level;
    r.difficulty = s.difficulty;
    r.seed = s.seed;
    r.dt = s.dt;
    r.speed = s.speed;
    r.content = contentVersion();
    // Squad and commands come from the outcome, not the setup: the setup may leave the squad empty
    // and says nothing of what the built-in defence did.
    r.squad = o.squad;
    r.commands = o.commands;
    r.frames = o.battleFrames;
    r.hash = hex(o.hash);
    return r;
}

std::string BattleRunner::replayJson(const Setup& s, const Outcome& o) {
    engine::RefPtr<Obj> r = engine::RefPtr<Obj>::adopt(replayOf(s, o).toObj());
    return r->toString();
}

BattleRunner::Setup BattleRunner::setupOf(const BattleReplay& r) {
    Setup s;
    s.level = r.level;
    s.difficulty = r.difficulty;
    s.seed = r.seed;
    s.dt = r.dt;
    s.speed = r.speed;
    s.content = r.content;
    s.squad = r.squad;
    s.commands = r.commands;
    // The recorded commands already hold what the built-in defence issued, so leaving it on would
    // add a second set on top.
    s.builtInPlan = false;
    return s;
}

bool BattleRunner::readReplay(const std::string& path, Setup& s, std::string& expectedHash, std::string& error) {
    engine::RefPtr<Obj> r = readJsonFile(path, error);
    if (!r) return false;
    if (!prepareGame(error)) return false;
    BattleReplay replay;
    if (!BattleReplay::fromObj(r.get(), replay, levelCount(), error)) {
        error = path + ": " + error;
        return false;
    }
    s = setupOf(replay);
    expectedHash = replay.hash;
    return true;
}

// --- [print] ---

void BattleRunner::print(const Setup& s, const Outcome& o) {
    std::printf("level: %d, difficulty %d, speed %g, seed %llu, paths %s\n", s.level, s.difficulty, s.speed,
                static_cast<unsigned long long>(s.seed), s.threadedPaths ? "threaded" : "inline");
    std::printf("result: %s\n", o.won ? "won" : "lost");
    std::printf("coins: %.2f\n", o.coins);
    std::printf("record: %s\n", o.record.c_str());
    std::printf("stars: %d\n", o.stars);
    std::printf("kills: %d\n", o.kills);
    std::printf("commands: %zu", o.commands.size());
    if (o.refused > 0) std::printf(" (%d refused)", o.refused);
    std::printf("\n");
    std::printf("frames: %d (%lld battle frames)\n", o.frames, o.battleFrames);
    std::printf("fixed steps: %lld\n", o.fixedSteps);
    // Game time played: 3600 frames of 1/60 s at speed 2 are 120 s, so 4 s of wall time prints
    // 30x. This uses the starting speed, whatever changes came later.
    const double played = o.frames * s.dt * s.speed;
    std::printf("wall time: %.3f s (%.0fx real time)\n", o.wallSeconds, o.wallSeconds > 0 ? played / o.wallSeconds : 0.0);
    if (!o.error.empty()) std::printf("note: %s\n", o.error.c_str());
    std::printf("hash: %s\n", hex(o.hash).c_str());
    std::fflush(stdout);
}

int BattleRunner::levelCount() {
    Obj list(Obj::Array);
    if (!entry::openAndDecrypt(&list, kLevelList) || !list.is(Obj::Array)) return 0;
    return list.size();
}
