/*
 * Plays the battle by script: next() reads the map and returns commands without changing anything,
 * and execute() applies one of them. Commands name pointers and spots by index, so they hold only
 * while those lists keep their order.
 */
#include "battle/map/AutoDefence.h"

#include <limits>

#include "battle/map/BattleHost.h"
#include "battle/map/GameMap.h"
#include "battle/map/GameWavePointer.h"
#include "battle/map/TowerHolder.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"

namespace autodefence {

const char* const kDefaultTower = "Archer Tower";

// Returns at most three commands, the two taps of a call and then a build; empty when there is no
// map or the battle is over.
std::vector<DefenceCommand> next(GameMap* map, bool callEveryWave) {
    std::vector<DefenceCommand> out;
    if (!map || map->isFinished()) return out;
    if (callEveryWave || map->getPhase() == GameWaveManager::WAITING_FOR_PLAYER) {
        const auto& pointers = map->getPointers();
        for (size_t i = 0; i < pointers.size(); ++i)
            if (pointers[i]->isVisible()) {
                // The first tap focuses, the second calls.
                out.push_back({"call", static_cast<int>(i), ""});
                out.push_back({"call", static_cast<int>(i), ""});
                break;
            }
    }
    Info* tower = UnitCatalogue::getInfo(kDefaultTower);
    // Calls already queued are still returned when the tower is unknown or too dear. Coins equal
    // to the cost are enough.
    if (!tower || map->getHost().getCoin() < tower->getCost()) return out;
    const engine::Vec2 home = map->getHost().getHomeLocation();
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    const auto& spots = map->getSpots();
    for (size_t i = 0; i < spots.size(); ++i) {
        // A spot whose object is no longer living counts as free.
        if (spots[i]->getObject() && spots[i]->getObject()->isLiving()) continue;
        const float d = spots[i]->getPosition().distance(home);
        // On a tie the lower index wins: distances 300, 200, 200 pick spot 1.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0) out.push_back({"build", best, kDefaultTower});
    return out;
}

bool execute(GameMap* map, const DefenceCommand& c) {
    if (!map) return false;
    if (c.kind == "call") {
        GameWavePointer* p = map->getPointer(c.index);
        // A pointer can be gone or hidden by the time the command runs; the call is then refused.
        if (!p || !p->isVisible()) return false;
        map->onPointerClick(p);
        return true;
    }
    if (c.kind == "build") {
        const auto& spots = map->getSpots();
        // Checked before the cast to size_t, which would turn a negative index into a huge one.
        if (c.index < 0 || c.index >= static_cast<int>(spots.size())) return false;
        return map->buildTower(spots[static_cast<size_t>(c.index)], UnitCatalogue::getInfo(c.tower)) != nullptr;
    }
    return false;
}

}  // namespace autodefence
