#pragma once
#include <map>
#include <string>

class Obj;

// What the battle needs of a level record (one element of "map.dat") and of the wave and road
// records inside it. Shared by the level compiler and the "map.dat" validator.
namespace content {

class Report;

// Unit names of the unit configuration with their "type" (home, tower, monster, boss, ...).
struct UnitCatalogue {
    std::map<std::string, std::string> types;
    bool has(const std::string& name) const { return types.count(name) != 0; }
    bool isMonster(const std::string& name) const;
    bool isHome(const std::string& name) const;
};

// Reads the names and types of a "config.dat" source; errors go to `report`.
bool loadUnitCatalogue(const std::string& configSource, UnitCatalogue& out, Report& report);

// Reports every rule the record breaks, keys prefixed with `key` ("" for a record of its own
// file, "[3]" inside a whole level list): exactly one Town Center, objects and spawn groups
// naming known units, road groups of two lanes or more with two points or more each, road
// "point" and spawn "path" numbers inside the level's lists, "count" of 1 or more.
void checkLevelRecord(const Obj& record, const std::string& key, const UnitCatalogue& units, Report& report);

}  // namespace content
