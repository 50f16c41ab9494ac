#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "battle/map/BattleCommand.h"

class BattleHost;
class Obj;

// A battle as it can be played again: the level and difficulty, the game data's version, the
// squad with each entry's research level and uses left, the seed, every command with its battle
// frame, and what came of it (battle frames, trace hash). The level screen sends it with the
// battle's result; the headless runner and the server's verifier play it again. Main thread.
struct BattleReplay {
    static constexpr int kFormat = 2;  // commands stamped with battle frames, every command kind
    struct SquadEntry {
        int kind = 0;  // 0 towers, 1 heroes, 2 skills (the host's getSquad kinds)
        std::string name;
        int research = 0;  // Info::getUpgradeLevel
        int remain = 0;    // Info::getRemain (a skill's uses)
        int cost = 0;      // the host's price of the item (a hero's deployment)
        bool operator==(const SquadEntry& o) const {
            return kind == o.kind && name == o.name && research == o.research && remain == o.remain && cost == o.cost;
        }
    };
    int level = 1;
    int difficulty = 1;
    uint64_t seed = 1;
    float dt = 1.0f / 60;  // the display frame time it was recorded at (the battle does not depend on it)
    float speed = 1;       // the speed factor at the start (the commands hold every change)
    std::string content;
    std::vector<SquadEntry> squad;
    std::vector<BattleCommand> commands;
    long long frames = 0;
    std::string hash;  // hex of the trace hash

    // A new map, owned by the caller.
    Obj* toObj() const;
    // False with the reason ("\"level\" wants ...") when the map is not a replay this game can
    // play; `levelCount` bounds the level (0: unchecked). Names are checked against the catalogue.
    static bool fromObj(const Obj* map, BattleReplay& out, int levelCount, std::string& error);

    // A digest of the unit configuration and the level list a battle reads.
    static std::string contentVersion();
    static std::string hex(uint64_t value);
    // The host's squad now, with the catalogue's research levels and uses and the host's prices.
    static std::vector<SquadEntry> squadOf(BattleHost& host);
    // Sets the entries' research levels and uses in the catalogue; returns what they were.
    static std::vector<SquadEntry> applySquad(const std::vector<SquadEntry>& squad);
};
