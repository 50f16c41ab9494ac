#pragma once
#include <unordered_map>

class Info;
class Obj;

// What the player did and what happened in one battle, counted as it runs; toObj makes the
// battle record sent with the result.
class MapRecorder {
public:
    struct BuildingStruct {
        int build = 0;  // towers of this kind built or upgraded into
        int sell = 0;
        int kill = 0;   // monsters killed by towers of this kind and their soldiers
    };

    virtual ~MapRecorder() = default;

    void onCoin(int n) { coins += n; }
    void onWave() { waves += 1; }
    void onWaveEarly() { earlyWaves += 1; }
    void onHeroDeploy() { heroDeployed = true; }
    void onHeroDie() { heroDied = true; }
    void onUseSkill(Info* skill);
    void onBuild(Info* tower);
    void onSell(Info* tower);
    // `killer` is the tower's definition for kills by its soldiers; null when nobody is credited.
    void onKill(Info* killer, Info* victim);

    // A new map: "creep", "skill", "building", "defenseWave", "earlyWave", "coin", "noHeroDie",
    // and "seed", the battle's random seed, so that the battle can be run again.
    Obj* toObj() const;

    std::unordered_map<Info*, int> creeps;
    std::unordered_map<Info*, int> skills;
    std::unordered_map<Info*, BuildingStruct> buildings;
    int waves = 0;
    int earlyWaves = 0;
    int coins = 0;
    bool heroDeployed = false;
    bool heroDied = false;
    unsigned long long seed = 0;
};
