// link: bv_all
// A level record on arbitrary JSON, as the battle reads it: its pointers ("point"), roads
// ("path") and waves ("wave") go onto a small battlefield, which then plays a few seconds with
// the first wave called early, without undefined behaviour or runaway growth.
#include <cstddef>
#include <cstdint>
#include <string>

#include "battle/map/GameMap.h"
#include "battle/map/GameWavePointer.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "fuzz/FuzzDir.h"
#include "platform/engine/base/Ref.h"
#include "tests/support/FakeBattleHost.h"

namespace {
// One root bone and four named animations with their lengths, written out for each unit in the
// config below, so all three share the same skeleton.
const char* kSkeleton = R"({"bones": [{"name": "root"}], "animations": {"idle": {"duration": 1},
  "walk": {"duration": 0.8}, "attack": {"duration": 0.5}, "die": {"duration": 0.5}}})";
const char* kConfig = R"({"objects": [
  {"type": "home", "name": "Town Center", "hp": 2000, "size": 8},
  {"type": "monster", "name": "Grunt", "hp": 100, "actionType": "melee", "range": 1, "damageMin": 10,
   "damageMax": 10, "attackDelay": 1, "size": 2, "drop": 7},
  {"type": "monster", "name": "Bat", "hp": 40, "fly": 1, "actionType": "archer", "range": 4, "size": 2}]})";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    // The static initialiser runs on the first input only; the files and the catalogue it sets up
    // serve every later one.
    static bool ready = [] {
        SuperManager::setScale(1);
        for (const char* k : {"towncenter", "grunt", "bat"}) {
            fuzzWrite(std::string(k) + ".json", kSkeleton);
            fuzzWrite(std::string(k) + ".atlas", R"({"pages": []})");
        }
        Obj* config = new Obj(Obj::Map);
        config->loadFrom(kConfig, static_cast<int>(std::char_traits<char>::length(kConfig)));
        UnitCatalogue::loadConfig(config);
        config->release();
        return true;
    }();
    (void)ready;
    // adopt takes over the reference that new created, so the early return below frees the value
    // too.
    engine::RefPtr<Obj> level = engine::RefPtr<Obj>::adopt(new Obj());
    if (!level->loadFrom(reinterpret_cast<const char*>(data), static_cast<int>(size)) || !level->is(Obj::Map)) return 0;

    FakeBattleHost host;
    GameMap* map = new GameMap();
    map->setHost(&host);
    // The pixel size matches the 40 by 30 grid at 24 a cell: 960 by 720.
    map->setMapSize(engine::Size(40 * 24, 30 * 24));
    map->setSize(40, 30, 0);
    map->setDeterministic(true);
    // A flat list of x, y pairs: five numbers give two pointers and the odd last one is dropped.
    // The bound of 64 numbers caps the map at 32 pointers.
    if (const Obj* points = level->at("point"))
        for (int i = 0; i + 1 < points->size() && i < 64; i += 2)
            map->addPointer(engine::Vec2(float(points->getDouble(i)), float(points->getDouble(i + 1))));
    map->addRoads(level->at("path"));
    map->resetWaves(false);
    map->createWave(level->at("wave"));
    // Counted after createWave, which fills the waiting list.
    map->setTotal(static_cast<int>(map->getWaiting().size()));
    // 240 steps of 1/30 make 8 seconds. The clicks come after 30 updates, one second in, and leave
    // 7 seconds to play; a record without pointers skips them.
    for (int i = 0; i < 240; ++i) {
        if (i == 30)
            if (GameWavePointer* first = map->getPointer(0)) {
                map->onPointerClick(first);
                map->onPointerClick(first);
            }
        map->update(1.0f / 30, 1);
        // ~0 sets every mask bit. Checking after each step stops a runaway record early.
        if (map->countObjects(~0) > 4096) __builtin_trap();
    }
    // The map goes while the host on the stack it points to still exists.
    map->release();
    engine::AutoreleasePool::getInstance()->clear();
    SkeletonLoader::destroyInstance();
    return 0;
}
