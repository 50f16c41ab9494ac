// The defences a balance sweep compares, by name.
#include "app/BalancePlan.h"

#include <algorithm>
#include <limits>

#include "battle/map/BattleHost.h"
#include "battle/map/GameMap.h"
#include "battle/map/GameWavePointer.h"
#include "battle/map/TowerHolder.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"

namespace balanceplan {
namespace {
// Maps plan names to functions that look at the battle map and return the commands to give at that
// moment. The plans keep no state between calls: each decision comes from the map's phase, coins,
// spots and towers, and nothing is changed here directly. Both "none" and "greedy" first call the
// waiting wave through callAnnounced, which gets its command from the helper below.
BattleCommand command(BattleCommand::Kind kind, int index = 0, const std::string& name = "") {
    BattleCommand c;
    c.kind = kind;
    c.index = index;
    c.name = name;
    return c;
}

// The offline first wave waits for the player: without this call no battle would start.
void callAnnounced(GameMap* map, std::vector<BattleCommand>& out) {
    // In other phases nothing is added, so a plan can ask on each call without calling waves
    // early.
    if (map->getPhase() != GameWaveManager::WAITING_FOR_PLAYER) return;
    const auto& pointers = map->getPointers();
    for (size_t i = 0; i < pointers.size(); ++i)
        if (pointers[i]->isVisible()) {
            // The index is the pointer's place in getPointers(), hidden ones included. Returning
            // here limits it to one call command at a time.
            out.push_back(command(BattleCommand::kCall, static_cast<int>(i)));
            return;
        }
}

std::vector<BattleCommand> none(GameMap* map) {
    std::vector<BattleCommand> out;
    if (map && !map->isFinished()) callAnnounced(map, out);
    return out;
}

std::vector<BattleCommand> greedy(GameMap* map) {
    std::vector<BattleCommand> out;
    if (!map || map->isFinished()) return out;
    callAnnounced(map, out);
    BattleHost& host = map->getHost();
    const int coins = host.getCoin();
    Info* cheapest = nullptr;
    for (const std::string& name : host.getSquad(0)) {
        // Squad names unknown to the catalogue are skipped, and at equal cost the earlier name in
        // the squad stays.
        Info* tower = UnitCatalogue::getInfo(name);
        if (tower && (!cheapest || tower->getCost() < cheapest->getCost())) cheapest = tower;
    }
    // Used when the squad offers no known tower. The lookup may find nothing either, which is why
    // the build below tests the pointer again.
    if (!cheapest) cheapest = UnitCatalogue::getInfo("Archer Tower");
    const engine::Vec2 home = host.getHomeLocation();
    const auto& spots = map->getSpots();
    int freeSpot = -1;
    float nearest = std::numeric_limits<float>::max();
    for (size_t i = 0; i < spots.size(); ++i) {
        const float d = spots[i]->getPosition().distance(home);
        // Taken spots are left out; of two equally near free spots the lower index wins.
        if (!GameMap::towerOn(spots[i]) && d < nearest) {
            nearest = d;
            freeSpot = static_cast<int>(i);
        }
    }
    // While a spot is free this branch returns even if the coins are short, so upgrades wait until
    // each spot holds a tower.
    if (freeSpot >= 0) {
        if (cheapest && coins >= cheapest->getCost()) out.push_back(command(BattleCommand::kBuild, freeSpot, cheapest->getName()));
        return out;  // saving for the next spot
    }
    for (size_t i = 0; i < spots.size(); ++i) {
        GameObject* t = GameMap::towerOn(spots[i]);
        if (t && t->canUpgrade() && t->getUpgradeCost() > 0 && coins >= t->getUpgradeCost()) {
            out.push_back(command(BattleCommand::kUpgrade, static_cast<int>(i)));
            // One upgrade a call: coins was read once and is not reduced, so with 200 coins two
            // upgrades of 150 would both seem affordable.
            break;
        }
    }
    return out;
}
}  // namespace

const std::vector<std::string>& names() {
    static const std::vector<std::string> all{"scripted", "none", "greedy"};
    return all;
}

bool known(const std::string& name) {
    const auto& all = names();
    return std::find(all.begin(), all.end(), name) != all.end();
}

Defence make(const std::string& name) {
    if (name == "none") return none;
    if (name == "greedy") return greedy;
    return {};
}
}  // namespace balanceplan
