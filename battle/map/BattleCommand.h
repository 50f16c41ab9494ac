#pragma once
#include <string>
#include <vector>

#include "platform/engine/base/Types.h"

class Obj;

// One player command as the battle took it, with the battle frame it took effect before: the
// battlefield records every command it accepts (build, upgrade, sell, repair, rally point, hero
// deploy and move, skill cast, wave call, speed, pause), live and headless alike, so the battle
// can be played again from its seed and these alone. Spots and wave pointers are counted in
// level order, towers, heroes and skills named by their definitions, points in map points.
struct BattleCommand {
    enum Kind { kBuild, kUpgrade, kSell, kRepair, kRally, kHero, kHeroMove, kSkill, kCall, kSpeed, kPause };
    Kind kind = kBuild;
    long long frame = 0;   // battle frames run before it
    int index = 0;         // the spot (build, upgrade, sell, repair, rally) or wave pointer (call)
    std::string name;      // the tower (build), hero (hero, heroMove) or skill (skill)
    engine::Vec2 point;    // the tap (rally, hero, heroMove, skill)
    float value = 0;       // the speed factor (speed), 1 or 0 (pause)

    // The JSON key of each kind ("build", "upgrade", ..., "heroMove", ..., "pause").
    static const char* keyOf(Kind kind);
    bool operator==(const BattleCommand& o) const;
    bool operator!=(const BattleCommand& o) const { return !(*this == o); }

    // {"frame": F, "<kind>": index | name | value, "tower": name, "x": .., "y": ..}; new, owned
    // by the caller.
    Obj* toObj() const;
    // False with the reason when the map is not one command (unknown kind, missing or wrong
    // fields, a frame below 0, a point or value that is not a finite number).
    static bool fromObj(const Obj* map, BattleCommand& out, std::string& error);
    // A list in frame order; false with "command N ..." when an entry is bad or out of order.
    static bool listFromObj(const Obj* list, std::vector<BattleCommand>& out, std::string& error);
    static Obj* listToObj(const std::vector<BattleCommand>& list);
};
