// The headless battle runner: [setup] the game's data, [host] the battle host of a run,
// [plan] the built-in defence, [run] the frame loop with its trace hash, [files] plans and
// replays, [command] the command line.
#include "app/BattleRunner.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <algorithm>
#include <thread>

#include "battle/map/AutoDefence.h"
#include "battle/map/BattleHost.h"
#include "battle/map/GameMap.h"
#include "battle/map/GameWave.h"
#include "battle/map/GameWavePointer.h"
#include "battle/map/TowerHolder.h"
#include "battle/units/GameObject.h"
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

    int getCoin() override { return coins; }
    void setCoin(int c) override { coins = c; }
    void changeCoin(int d) override { coins += d; }
    int getWorldNumber() override { return 1; }
    void setHomeTower(GameObject* h) override { home = h; }
    engine::Vec2 getHomeLocation() override { return home ? home->getPosition() : engine::Vec2(); }
    void requestStop(bool w, float c, Obj* r) override {
        stopped = true;
        won = w;
        reward = c;
        record = r ? r->toString() : "{}";
    }
    float getHPScale() override { return m.hp; }
    float getArmorScale() override { return m.armor; }
    float getResistScale() override { return m.resist; }
    float getDamageScale() override { return m.damage; }
    std::vector<std::string> getSquad(int kind) override {
        if (kind != 0) return {};
        return {"Archer Tower", "Bomb Tower", "Mage Tower", "Barracks"};
    }
};

void mix(uint64_t& h, uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
    }
}
// One frame: the battlefield's own digest (units in walk order, the battle generator), then
// the coins and the waves.
void hashFrame(uint64_t& h, int frame, GameMap* map, const RunnerHost& host) {
    mix(h, static_cast<uint64_t>(frame));
    mix(h, map->stateHash());
    mix(h, static_cast<uint64_t>(static_cast<int64_t>(host.coins)));
    mix(h, map->getWaiting().size());
    mix(h, map->getRunning().size());
    mix(h, static_cast<uint64_t>(map->getPhase()));
    mix(h, map->isFinished() ? 1 : 0);
}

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

std::string BattleRunner::contentVersion() {
    auto* files = engine::FileUtils::getInstance();
    std::string bytes;
    for (const char* name : {"config.dat", kLevelList}) {
        const auto data = files->getDataFromFile(files->fullPathForFilename(name));
        bytes.append(data.begin(), data.end());
    }
    return engine::md5Hex(bytes);
}

std::string BattleRunner::hex(uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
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
    host.m = PlayScreen::multipliersFor(setup.difficulty);
    GameMap::setSoundLoadingFloor(0);
    GameMap::setPathWorkers(setup.threadedPaths ? 8 : 0);
    engine::RefPtr<GameMap> map(GameMap::create());
    map->setHost(&host);
    map->setSeed(setup.seed);
    map->setDeterministic(true);
    scene->addChild(map.get());
    map->init(level.get(), setup.level);

    std::string loadError;
    bool loaded = false;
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
    uint64_t hash = 1469598103934665603ull;
    size_t next = 0;  // the plan's next command
    int frame = 0;
    for (; frame < setup.maxFrames && !host.stopped; ++frame) {
        std::vector<Command> due;
        while (next < setup.commands.size() && setup.commands[next].frame <= frame) due.push_back(setup.commands[next++]);
        if (setup.builtInPlan)
            for (const DefenceCommand& d : autodefence::next(map.get(), false)) due.push_back({d, frame});
        for (Command c : due) {
            c.frame = frame;
            if (autodefence::execute(map.get(), c)) out.commands.push_back(c);
        }
        map->update(setup.dt, setup.speed);
        hashFrame(hash, frame, map.get(), host);
        director->mainLoop(setup.dt);
    }
    out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    out.frameLookups = engine::FileUtils::getInstance()->getLookupCount() - lookups;
    out.frames = frame;
    out.fixedSteps = map->getFixedStepCount();
    out.ran = true;
    out.won = host.stopped && host.won;
    out.coins = host.reward;
    out.record = host.stopped ? host.record : "{}";
    out.hash = hash;
    if (!host.stopped) out.error = "the battle was not decided within " + std::to_string(setup.maxFrames) + " frames";
    scene->removeAllChildren();
    director->mainLoop(0);
    return out;
}

// --- [files] ---

bool BattleRunner::readCommands(const Obj* list, std::vector<Command>& out, std::string& error) {
    if (!list || !list->is(Obj::Array)) {
        error = "\"commands\" is not a list";
        return false;
    }
    for (int i = 0; i < list->size(); ++i) {
        const Obj* c = list->at(i);
        const std::string where = "command " + std::to_string(i);
        if (!c || !c->is(Obj::Map)) {
            error = where + " is not a map";
            return false;
        }
        Command cmd;
        cmd.frame = c->getInt("frame", -1);
        if (cmd.frame < 0) {
            error = where + " has no \"frame\" of 0 or more";
            return false;
        }
        if (c->contain("build")) {
            cmd.kind = "build";
            cmd.index = c->getInt("build", -1);
            cmd.tower = c->getString("tower", autodefence::kDefaultTower);
            if (!UnitCatalogue::getInfo(cmd.tower)) {
                error = where + " builds \"" + cmd.tower + "\", which the game does not have";
                return false;
            }
        } else if (c->contain("call")) {
            cmd.kind = "call";
            cmd.index = c->getInt("call", -1);
        } else {
            error = where + " names no command the battle knows (\"build\" or \"call\")";
            return false;
        }
        if (cmd.index < 0) {
            error = where + " names a negative spot or pointer";
            return false;
        }
        if (!out.empty() && cmd.frame < out.back().frame) {
            error = where + " comes before the one above it";
            return false;
        }
        out.push_back(cmd);
    }
    return true;
}

namespace {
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

bool isNumber(const Obj* o) { return o && (o->is(Obj::Int) || o->is(Obj::Int64) || o->is(Obj::Double)); }

// A replay's number field: present, a JSON number (not a text), whole when asked, in range.
bool numberField(const Obj& r, const char* key, double lo, double hi, bool whole, double& out, std::string& error) {
    const Obj* v = r.at(key);
    const double d = isNumber(v) ? v->getDouble() : 0;
    if (!isNumber(v) || !std::isfinite(d) || d < lo || d > hi || (whole && d != std::floor(d))) {
        char range[96];
        std::snprintf(range, sizeof range, "%s from %g to %g", whole ? "a whole number" : "a number", lo, hi);
        char number[48];
        std::snprintf(number, sizeof number, ", not %g", d);
        const std::string was = !v                      ? " and is missing"
                                : v->is(Obj::String) ? ", not the text \"" + v->getString() + "\""
                                : isNumber(v)        ? std::string(number)
                                                     : ", not " + v->toString();
        error = std::string("\"") + key + "\" wants " + range + was;
        return false;
    }
    out = d;
    return true;
}
}  // namespace

bool BattleRunner::readPlanFile(const std::string& path, std::vector<Command>& out, std::string& error) {
    engine::RefPtr<Obj> plan = readJsonFile(path, error);
    if (!plan) return false;
    if (!prepareGame(error)) return false;
    if (readCommands(plan->at("commands"), out, error)) return true;
    error = path + ": " + error;
    return false;
}

std::string BattleRunner::replayJson(const Setup& s, const Outcome& o) {
    Obj replay(Obj::Map);
    replay.add("level", s.level);
    replay.add("difficulty", s.difficulty);
    replay.add("speed", static_cast<double>(s.speed));
    replay.add("seed", std::to_string(s.seed));
    replay.add("dt", static_cast<double>(s.dt));
    replay.add("content", contentVersion());
    Obj* squad = new Obj(Obj::Array);
    RunnerHost host;
    for (const std::string& name : host.getSquad(0)) squad->add(name);
    replay.add("squad", squad);
    squad->release();
    Obj* commands = new Obj(Obj::Array);
    for (const Command& c : o.commands) {
        Obj* entry = new Obj(Obj::Map);
        entry->add("frame", c.frame);
        entry->add(c.kind, c.index);
        if (c.kind == "build") entry->add("tower", c.tower);
        commands->add(entry);
        entry->release();
    }
    replay.add("commands", commands);
    commands->release();
    replay.add("hash", hex(o.hash));
    return replay.toString();
}

bool BattleRunner::readReplay(const std::string& path, Setup& s, std::string& expectedHash, std::string& error) {
    engine::RefPtr<Obj> r = readJsonFile(path, error);
    if (!r) return false;
    if (!prepareGame(error)) return false;
    auto fail = [&](const std::string& why) {
        error = path + ": " + why;
        return false;
    };
    const int levels = levelCount();
    double level = 0, difficulty = 0, speed = 0, dt = 0;
    if (!numberField(*r, "level", 1, std::max(1, levels), true, level, error) ||
        !numberField(*r, "difficulty", 1, 3, true, difficulty, error) ||
        !numberField(*r, "speed", kMinSpeed, kMaxSpeed, false, speed, error) ||
        !numberField(*r, "dt", kMinFrameTime, kMaxFrameTime, false, dt, error))
        return fail(error);
    const Obj* seed = r->at("seed");
    const std::string seedText = seed && seed->is(Obj::String) ? seed->getString() : "";
    char* end = nullptr;
    errno = 0;
    s.seed = std::strtoull(seedText.c_str(), &end, 10);
    if (seedText.empty() || seedText.find_first_not_of("0123456789") != std::string::npos || errno == ERANGE)
        return fail("\"seed\" wants a text of digits (a whole number below 2^64)");
    const Obj* content = r->at("content");
    if (!content || !content->is(Obj::String) || content->getStringRef().empty())
        return fail("\"content\" wants the game data's version as a text");
    const Obj* hash = r->at("hash");
    if (hash && !hash->is(Obj::String)) return fail("\"hash\" wants a text");
    s.level = static_cast<int>(level);
    s.difficulty = static_cast<int>(difficulty);
    s.speed = static_cast<float>(speed);
    s.dt = static_cast<float>(dt);
    s.content = content->getString();
    s.builtInPlan = false;
    expectedHash = hash ? hash->getString() : "";
    s.commands.clear();
    if (!readCommands(r->at("commands"), s.commands, error)) return fail(error);
    return true;
}

// --- [print] ---

void BattleRunner::print(const Setup& s, const Outcome& o) {
    std::printf("level: %d, difficulty %d, speed %g, seed %llu, paths %s\n", s.level, s.difficulty, s.speed,
                static_cast<unsigned long long>(s.seed), s.threadedPaths ? "threaded" : "inline");
    std::printf("result: %s\n", o.won ? "won" : "lost");
    std::printf("coins: %.2f\n", o.coins);
    std::printf("record: %s\n", o.record.c_str());
    std::printf("commands: %zu\n", o.commands.size());
    std::printf("frames: %d\n", o.frames);
    std::printf("fixed steps: %lld\n", o.fixedSteps);
    const double played = o.frames * s.dt * s.speed;
    std::printf("wall time: %.3f s (%.0fx real time)\n", o.wallSeconds, o.wallSeconds > 0 ? played / o.wallSeconds : 0.0);
    if (!o.error.empty()) std::printf("note: %s\n", o.error.c_str());
    std::printf("hash: %s\n", hex(o.hash).c_str());
}

int BattleRunner::levelCount() {
    Obj list(Obj::Array);
    if (!entry::openAndDecrypt(&list, kLevelList) || !list.is(Obj::Array)) return 0;
    return list.size();
}
