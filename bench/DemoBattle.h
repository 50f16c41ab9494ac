#pragma once
// What the battle benchmarks stand on: the demo assets' unit catalogue and an empty, reproducible
// battlefield. Header only, as every bench/<Name>.cpp is a program of its own. Main thread.
#include <string>

#include "battle/map/GameMap.h"
#include "battle/units/UnitCatalogue.h"
#include "core/SuperManager.h"
#include "platform/engine/io/FileUtils.h"

namespace demo {

// Loads the demo unit catalogue once (scale 1); false when the assets do not have it.
inline bool catalogue() {
    static bool ok = [] {
        SuperManager::setScale(1);
        engine::FileUtils::getInstance()->addSearchPath(BV_ASSETS_DIR);
        return UnitCatalogue::loadFile("config.dat");
    }();
    return ok;
}

// A new battlefield of cols x rows path cells of `cell` points, deterministic from seed 7; sound
// requests are scheduled as in a battle, but nothing is played. The caller releases it.
inline GameMap* newField(int cols, int rows, float cell) {
    auto* map = new GameMap();
    map->setMapSize(engine::Size(cols * cell, rows * cell));
    map->setSize(cols, rows, 0);
    map->setDeterministic(true);
    map->setSeed(7);
    map->setVoices({[] { return 32; }, [](const std::string&, bool) { return -1; }});
    return map;
}

}  // namespace demo
