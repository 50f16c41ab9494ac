#pragma once
#include <functional>
#include <string>
#include <vector>

#include "battle/map/BattleCommand.h"

class GameMap;

// The defences a balance sweep compares, by name. "scripted": the scripted defence of headless
// play (every command kind). "none": the announced first wave called and nothing else, the
// floor every level must beat. "greedy": towers only, the cheapest tower of the squad on the
// free spot nearest the Town Center whenever the coins allow, then upgrades; no hero, skills,
// selling or rally points. Main thread.
namespace balanceplan {
using Defence = std::function<std::vector<BattleCommand>(GameMap*)>;
// In the order a sweep plays them by default.
const std::vector<std::string>& names();
bool known(const std::string& name);
// What BattleRunner::Setup::defence takes for the plan; empty for "scripted" and unknown names.
Defence make(const std::string& name);
}  // namespace balanceplan
