// link: screens
// The world map's lists on arbitrary bytes, read as the page list (JSON) and as the level
// list (a container): each refuses or reads, the page list always gives at least one page of
// maps, and every record's flag place and the level states come out finite and in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Obj.h"
#include "fuzz/FuzzDir.h"
#include "screens/GameWorldLevels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzzWrite("world.json", bytes);
    fuzzWrite("map.dat", bytes);
    std::string error;
    Obj pages, levels;
    GameWorldLevels::readPages(fuzzDir() + "world.json", pages, error);
    if (pages.empty()) __builtin_trap();
    for (const Obj* p : pages.getArray())
        if (!p || !p->is(Obj::Map)) __builtin_trap();
    GameWorldLevels::readLevels(fuzzDir() + "map.dat", levels, error);
    if (!levels.is(Obj::Array)) __builtin_trap();
    for (const Obj* r : levels.getArray()) {
        engine::Vec2 at = GameWorldLevels::flagPosition(r, 1080);
        if (!std::isfinite(at.x) || !std::isfinite(at.y)) __builtin_trap();
    }
    int current = 0;
    auto states = GameWorldLevels::states(levels.size(), [&](int n) { return int(bytes.size()) % (n + 3) - 1; }, &current);
    if (int(states.size()) != levels.size() || current >= levels.size()) __builtin_trap();
    return 0;
}
