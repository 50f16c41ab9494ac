#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Obj.h"

class Info;

// The unit catalogue: every unit and skill definition of the unit configuration, built once at
// launch. The battle unit's static look-ups (getInfo, getHeroInfo, getSkill, getMax) read it.
class UnitCatalogue {
public:
    // Hero types are the heroes' rarities.
    enum HeroType { kCommon = 0, kRare = 1, kEpic = 2, kLegendary = 3 };

    // Builds the catalogue from a unit configuration map (copied). Definitions whose skeleton
    // file (key + ".json") is not installed are left out. A second call replaces the catalogue.
    static void loadConfig(Obj* config);
    // Start-up: reads the scrambled container `path` ("config.dat") and builds the catalogue.
    // False, with an empty catalogue, when the file is missing or unreadable.
    static bool loadFile(const std::string& path = "config.dat");
    // Destroys every record (tests, and before a reload).
    static void clear();

    static Obj* getConfig();
    static const std::vector<Info*>& getInfos();
    static const std::vector<Info*>& getSkills();
    static Info* getInfo(const std::string& name);
    static Info* getHeroInfo(const std::string& nameID);
    static Info* getSkill(const std::string& name);
    static const std::unordered_map<std::string, Info*>& getHeros();
    // "heroMax"[type]: the highest hero level of a rarity; 1 when the table has no such entry.
    static int getMax(int type);
};
