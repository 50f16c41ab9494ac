// The scripted defence: one rule per command kind, each read from the battle's state and its
// own command record.
#include "battle/map/AutoDefence.h"

#include <algorithm>
#include <limits>
#include <string>

#include "battle/map/BattleHost.h"
#include "battle/map/GameMap.h"
#include "battle/map/GameWavePointer.h"
#include "battle/map/TowerHolder.h"
#include "battle/units/GameObject.h"
#include "battle/units/HPBar.h"
#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"

namespace autodefence {

// Chooses the defence's commands for the current frame from the battle alone. next reads the map,
// the host's coins and squads, and the commands already recorded, so it keeps no state between
// calls and can be called each frame. It works through pause, speed, wave, hero, skill and towers
// in that order; an early return in one step holds back the later ones. execute then hands a
// chosen command to the map.
const char* const kDefaultTower = "Archer Tower";
const char* const kBarracks = "Barracks";

namespace {
// These are counted in battle frames: at 60 a second, 30 is half a second, 300 is 5 s and 600 is
// 10 s.
constexpr long long kPauseFrames = 30;
constexpr long long kSpeedAfter = 600;
constexpr long long kHeroEvery = 300;
constexpr long long kSkillEvery = 600;
constexpr int kSkillCrowd = 4;

// The record is the defence's memory: a count of 0 is how next tells that a one-time command is
// still to be given.
int count(GameMap* map, BattleCommand::Kind kind) {
    const auto& record = map->getCommands();
    return static_cast<int>(std::count_if(record.begin(), record.end(), [kind](const BattleCommand& c) { return c.kind == kind; }));
}
// Searches from the newest command back. The result points into the battle's record, so use it at
// once and do not keep it past the next command.
const BattleCommand* last(GameMap* map, BattleCommand::Kind kind) {
    const auto& record = map->getCommands();
    for (auto it = record.rbegin(); it != record.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}
BattleCommand make(BattleCommand::Kind kind, int index = 0, const std::string& name = "", engine::Vec2 point = {}, float value = 0) {
    BattleCommand c;
    c.kind = kind;
    c.index = index;
    c.name = name;
    c.point = point;
    c.value = value;
    return c;
}
bool inSquad(GameMap* map, int kind, const std::string& name) {
    const auto squad = map->getHost().getSquad(kind);
    return std::find(squad.begin(), squad.end(), name) != squad.end();
}
// Counts the living enemies in monsters while finding the one nearest home. Equal distances keep
// the first one visited; with no living enemy the result is null and the count 0.
GameObject* monsterNearest(GameMap* map, const engine::Vec2& home, int& monsters) {
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    monsters = 0;
    map->forEach(Info::kEnemy, [&](GameObject* m) {
        if (!m->isLiving()) return;
        ++monsters;
        const float d = m->getPosition().distance(home);
        if (d < bestDistance) {
            bestDistance = d;
            best = m;
        }
    });
    return best;
}
// A unit with no bar, or a bar with a maximum of 0, counts as unhurt, which avoids the division
// and means it is not repaired.
float hpShare(GameObject* unit) {
    HPBar* bar = unit->getHPBar();
    return bar && bar->getMaxValue() > 0 ? bar->getValue() / bar->getMaxValue() : 1;
}

// Towers on spots, by distance from the Town Center (nearest first), with their spot numbers.
struct Placed {
    GameObject* tower;
    int spot;
    float distance;
};
// Also finds the nearest empty spot, or -1 when each one is taken.
std::vector<Placed> towers(GameMap* map, const engine::Vec2& home, int& freeSpot) {
    std::vector<Placed> out;
    freeSpot = -1;
    float freeDistance = std::numeric_limits<float>::max();
    const auto& spots = map->getSpots();
    for (size_t i = 0; i < spots.size(); ++i) {
        const float d = spots[i]->getPosition().distance(home);
        if (GameObject* t = GameMap::towerOn(spots[i])) {
            out.push_back({t, static_cast<int>(i), d});
        } else if (d < freeDistance) {
            freeDistance = d;
            freeSpot = static_cast<int>(i);
        }
    }
    // Stable, so towers equally far away stay in spot order and the choice repeats from run to
    // run.
    std::stable_sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.distance < b.distance; });
    return out;
}
}  // namespace

std::vector<BattleCommand> next(GameMap* map, const Options& options) {
    std::vector<BattleCommand> out;
    if (!map || map->isFinished()) return out;
    const long long frame = map->getFrame();
    BattleHost& host = map->getHost();
    const int coins = host.getCoin();
    const engine::Vec2 home = host.getHomeLocation();

    // Pause and speed: the pause menu glanced at once the first wave is on, the speed button later.
    const bool waveOn = map->getPhase() != GameWaveManager::WAITING_FOR_PLAYER && count(map, BattleCommand::kCall) > 0;
    if (map->isPaused()) {
        const BattleCommand* paused = last(map, BattleCommand::kPause);
        // Paused at frame 100, the battle is resumed from frame 130. A pause with no command in
        // the record is lifted at once. Until then nothing else is ordered.
        if (!paused || frame - paused->frame >= kPauseFrames) out.push_back(make(BattleCommand::kPause, 0, "", {}, 0));
        return out;
    }
    if (waveOn && count(map, BattleCommand::kPause) == 0) {
        out.push_back(make(BattleCommand::kPause, 0, "", {}, 1));
        return out;
    }
    // The first pause command stops the battle and the second resumes it, so with two or more the
    // last one marks the resume.
    const BattleCommand* resumed = count(map, BattleCommand::kPause) >= 2 ? last(map, BattleCommand::kPause) : nullptr;
    if (resumed && frame - resumed->frame >= kSpeedAfter) {
        const auto& record = map->getCommands();
        // Only a press after the resume counts, so the button is pressed once: resumed at 130, it
        // is due from 730.
        const bool pressed = std::any_of(record.begin(), record.end(), [resumed](const BattleCommand& c) {
            return c.kind == BattleCommand::kSpeed && c.frame > resumed->frame;
        });
        if (!pressed) out.push_back(make(BattleCommand::kSpeed, 0, "", {}, map->getSpeedFactor() == 1 ? 3.0f : 1.0f));
    }

    // The wave: the announced one called at once.
    if (options.callEveryWave || map->getPhase() == GameWaveManager::WAITING_FOR_PLAYER) {
        const auto& pointers = map->getPointers();
        for (size_t i = 0; i < pointers.size(); ++i)
            if (pointers[i]->isVisible()) {
                // Only the first visible pointer is called in a frame. There is no return here, so
                // a hero, skill or tower command can join it.
                out.push_back(make(BattleCommand::kCall, static_cast<int>(i)));
                break;
            }
    }

    int monsters = 0;
    GameObject* target = monsterNearest(map, home, monsters);

    // The hero: deployed by the Town Center, then sent to the monster nearest it.
    for (const std::string& name : host.getSquad(1)) {
        Info* hero = UnitCatalogue::getInfo(name);
        if (!hero) continue;
        if (map->heroNamed(name)) {
            const BattleCommand* moved = last(map, BattleCommand::kHeroMove);
            // The wait runs from the last move, or from the deployment when there was none:
            // deployed at 900, the hero first moves from 1200.
            const long long since = moved ? moved->frame : last(map, BattleCommand::kHero) ? last(map, BattleCommand::kHero)->frame : 0;
            if (target && frame - since >= kHeroEvery) out.push_back(make(BattleCommand::kHeroMove, 0, name, target->getPosition()));
        } else if (count(map, BattleCommand::kHero) == 0 && waveOn && coins >= host.getItemCost(hero)) {
            engine::Vec2 at = home + engine::Vec2(0, -GameMap::cellSize() * 3);
            if (map->findBestPoint(at)) out.push_back(make(BattleCommand::kHero, 0, name, at));
        }
        // Names without a catalogue entry were skipped above, so this stops at the first known
        // hero.
        break;  // one hero
    }

    // Skills: on the crowd's front.
    const BattleCommand* cast = last(map, BattleCommand::kSkill);
    // The first cast needs no wait, only a target and the crowd; later ones keep the distance in
    // frames.
    if (target && monsters >= kSkillCrowd && (!cast || frame - cast->frame >= kSkillEvery)) {
        for (const std::string& name : host.getSquad(2)) {
            Info* skill = UnitCatalogue::getSkill(name);
            if (skill && skill->getRemain() >= 1) {
                out.push_back(make(BattleCommand::kSkill, 0, name, target->getPosition()));
                break;
            }
        }
    }

    // Towers.
    int freeSpot = -1;
    const std::vector<Placed> placed = towers(map, home, freeSpot);
    // The list is sorted, so the nearest badly hurt tower that the coins cover is repaired first,
    // ahead of any building.
    for (const Placed& p : placed)
        if (hpShare(p.tower) < 0.5f && p.tower->getRepairCost() > 0 && coins >= p.tower->getRepairCost()) {
            out.push_back(make(BattleCommand::kRepair, p.spot));
            return out;  // one payment a frame
        }
    // Returns even when the coins are short, so they are saved for the empty spot. Rally, sale and
    // upgrade therefore wait until all spots are taken.
    if (freeSpot >= 0) {
        // The sale test matters on a map with two spots: selling leaves one tower again, and
        // without it the freed spot could get another barracks.
        const bool barracks = placed.size() == 1 && inSquad(map, 0, kBarracks) && count(map, BattleCommand::kSell) == 0;
        Info* tower = UnitCatalogue::getInfo(barracks ? kBarracks : kDefaultTower);
        if (tower && coins >= tower->getCost()) out.push_back(make(BattleCommand::kBuild, freeSpot, tower->getName()));
        return out;
    }
    for (const Placed& p : placed)
        if (p.tower->getInfo() && p.tower->getInfo()->getName() == kBarracks && count(map, BattleCommand::kRally) == 0) {
            // The rally point a little toward the Town Center's side of the road.
            const engine::Vec2 d = home - p.tower->getPosition();
            // A tower exactly at home has length 0; using 1 avoids dividing by zero and leaves the
            // point on the tower.
            const float length = d.length() > 0 ? d.length() : 1;
            // For a tower at (0, 0), home at (300, 400) and a range of 200, the length is 500 and
            // the reach 100, which puts the point at (60, 80).
            const float reach = p.tower->getRange() * 0.5f;
            out.push_back(make(BattleCommand::kRally, p.spot, "", p.tower->getPosition() + engine::Vec2(d.x / length * reach, d.y / length * reach)));
            return out;
        }
    // The last entry is the farthest tower. Needing more than one keeps the only tower from being
    // sold.
    if (count(map, BattleCommand::kSell) == 0 && placed.size() > 1) {
        out.push_back(make(BattleCommand::kSell, placed.back().spot));
        return out;
    }
    // A nearer tower whose upgrade costs too much is passed over, so a farther, cheaper one can be
    // taken.
    for (const Placed& p : placed)
        if (p.tower->canUpgrade() && p.tower->getUpgradeCost() > 0 && coins >= p.tower->getUpgradeCost()) {
            out.push_back(make(BattleCommand::kUpgrade, p.spot));
            break;
        }
    return out;
}

bool execute(GameMap* map, const BattleCommand& c) { return map && map->runCommand(c); }

}  // namespace autodefence
