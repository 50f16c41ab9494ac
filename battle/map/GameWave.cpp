// One wave of a level: its spawn groups, its countdown and the reward for calling it early.
#include "battle/map/GameWave.h"

#include <algorithm>
#include <cmath>

#include "battle/map/MapHole.h"
#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"

namespace {
// Wave times are battle seconds from the level file: anything not finite counts as 0.
float seconds(const Obj* record, const char* key) {
    if (!record || !record->is(Obj::Map)) return 0;
    const double v = record->getDouble(key, 0);
    return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}
}  // namespace

// --- GameWaveInfo ---

GameWaveInfo::GameWaveInfo(GameWave* p, const Obj* record) : parent(p) {
    // Without a usable record the defaults stay, and a total of 0 makes the group complete at
    // once.
    if (record && record->is(Obj::Map)) {
        delay = seconds(record, "delay");
        info = UnitCatalogue::getInfo(record->getString("name", ""));
        duration = seconds(record, "duration");
        total = record->getInt("count", 0);
        path = record->getInt("path", 0);
    }
    // A group of no monsters is complete from the start (never divided by, never spawning).
    remaining = std::max(total, 0);
}

GameWaveInfo::~GameWaveInfo() {
    setData(nullptr);
    setMapHole(nullptr);
}

// The new value is retained before the old one is released, so setting the same object again can't
// free it. setMapHole follows the same order.
void GameWaveInfo::setData(Obj* value) {
    if (value) value->retain();
    if (data) data->release();
    data = value;
}

void GameWaveInfo::setMapHole(MapHole* hole) {
    if (hole) hole->retain();
    if (mapHole) mapHole->release();
    mapHole = hole;
}

// The delay runs first, counted from the start of the wave, then the timer spaces the monsters.
// With delay 2, duration 6 and total 3 they come at about 2, 4 and 6 seconds. One call releases at
// most one monster, however large dt is.
void GameWaveInfo::check(float dt) {
    if (isCompleted()) return;
    delay -= dt;
    if (delay > 0) return;
    timer -= dt;
    if (timer > 0) return;
    // total is at least 1 here, because an empty group has already returned as completed.
    timer = duration / static_cast<float>(total);
    --remaining;
    // Keeps the group alive through the hooks below. onStarted goes before onDeploy, since it
    // leads to onPathStart, which gives the group its hole.
    engine::RefPtr<GameWaveInfo> keep(this);
    if (!started) {
        started = true;
        parent->onStarted(this);
    }
    parent->getEvents()->onDeploy(this);
}

// --- GameWave ---

GameWave::GameWave(const Obj* record, GameWaveEvents* e) : data(record), events(e) {
    if (!record || !record->is(Obj::Map)) return;
    delay = seconds(record, "delay");
    fast = seconds(record, "fast");
    // A window of 0 would divide by zero in check and getReward.
    fastDivisor = fast == 0 ? 1 : fast;
    reward = record->getInt("reward", 0);
    const Obj* groups = record->at("group");
    if (!groups || !groups->is(Obj::Array)) return;
    // Each group is born with one reference, held by this list; whoever erases a group must
    // release it.
    for (int i = 0; i < groups->size(); ++i) infos.push_back(new GameWaveInfo(this, groups->at(i)));
    objects = listMonster();
}

GameWave::~GameWave() {
    for (GameWaveInfo* group : infos) group->release();
}

void GameWave::check(float dt) {
    delay -= dt;
    // With a window of 10 seconds and 4 left the listener gets 0.4.
    if (listener) listener->onTick(delay / fastDivisor);
}

void GameWave::doDeploy(float dt) {
    engine::RefPtr<GameWave> keep(this);
    // Walks backwards so that erasing a finished group doesn't shift those still to be visited.
    // The range test and the new search below cover hooks that change the list meanwhile.
    for (size_t i = infos.size(); i-- > 0;) {
        if (i >= infos.size()) continue;
        GameWaveInfo* group = infos[i];
        engine::RefPtr<GameWaveInfo> hold(group);
        group->check(dt);
        if (group->isCompleted()) {
            auto it = std::find(infos.begin(), infos.end(), group);
            if (it == infos.end()) continue;
            infos.erase(it);
            events->onPathEnd(group);
            group->release();
        }
    }
}

// With reward 30, a window of 10 and 5 seconds left this gives 15.
int GameWave::getReward() const { return static_cast<int>(std::lround(delay * reward / fastDivisor)); }

// Returns 0 when there are no groups, which reads the same as road 0.
int GameWave::getNearestWay() const {
    GameWaveInfo* best = nullptr;  // the first of equal delays
    for (GameWaveInfo* group : infos)
        if (!best || group->getDelay() < best->getDelay()) best = group;
    return best ? best->getPath() : 0;
}

std::vector<Info*> GameWave::listMonster() const {
    std::vector<Info*> kinds;
    for (GameWaveInfo* group : infos) {
        Info* kind = group->getInfo();
        if (kind && std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    }
    return kinds;
}

// Adds up the full size of each group, so monsters already released still count until their group
// is gone.
std::map<Info*, int> GameWave::listMonster(GameWavePointer* pointer) const {
    std::map<Info*, int> counts;
    for (GameWaveInfo* group : infos)
        if (group->getPointer() == pointer && group->getInfo()) counts[group->getInfo()] += group->getTotal();
    return counts;
}

// onPathStart runs for every starting group, but a kind no longer in objects isn't announced.
void GameWave::onStarted(GameWaveInfo* group) {
    events->onPathStart(group);
    auto it = std::find(objects.begin(), objects.end(), group->getInfo());
    if (it == objects.end()) return;
    events->onAnnounce(group);
    // Each kind walking in is announced once per wave; holes make their sound every time.
    if (!group->isInside()) objects.erase(it);
}
