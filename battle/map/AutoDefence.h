#pragma once
#include <vector>

#include "battle/map/BattleCommand.h"

class GameMap;

// The scripted defence of headless play, runs and balance work. It plays every kind of player
// command, each from what the battle shows now (so one battle always gets the same commands):
// the announced first wave called at once (every wave, with callEveryWave); the default tower
// on the free spot nearest the Town Center whenever the coins allow, the second one a barracks
// when the squad has one; the barracks' rally point moved once; once every spot is taken, the
// tower farthest from the Town Center sold once (the next build takes its spot) and the nearest
// upgradable tower upgraded as the coins allow; a tower below half its hit points repaired; the
// squad's hero deployed by the Town Center and sent every 5 s of battle to the monster nearest
// it; a skill with uses left cast on that monster when at least four monsters are on the map (at
// most every 10 s); once the first wave is on, the battle paused for half a second and, 10 s
// later, the speed button pressed. Main thread.
namespace autodefence {
extern const char* const kDefaultTower;
extern const char* const kBarracks;
struct Options {
    bool callEveryWave = false;
};
// What the defence does now (at most one command of each kind).
std::vector<BattleCommand> next(GameMap* map, const Options& options = {});
// Runs one command through the battle; false when the battle refused it (nothing changed then).
bool execute(GameMap* map, const BattleCommand& command);
}  // namespace autodefence
