#pragma once
#include <string>
#include <vector>

class GameMap;

// A player command as headless play and replays give it: "build" the named tower on a spot,
// or "call" the wave of a pointer (a tap on it), spots and pointers counted in level order.
struct DefenceCommand {
    std::string kind;
    int index = 0;
    std::string tower;
};

// The scripted defence of headless play: the default tower on the free spot nearest the Town
// Center whenever the coins allow, and the announced wave called at once (only the first one,
// which waits for the player, unless every wave is to be called early). Main thread.
namespace autodefence {
extern const char* const kDefaultTower;
// What the defence does now.
std::vector<DefenceCommand> next(GameMap* map, bool callEveryWave);
// Runs one command; false when the battle refused it (nothing changed then).
bool execute(GameMap* map, const DefenceCommand& command);
}  // namespace autodefence
