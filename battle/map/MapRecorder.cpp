// What the player did and what happened in one battle, counted as it runs.
#include "battle/map/MapRecorder.h"

#include "battle/units/Info.h"
#include "core/Obj.h"

// Counts battle events per kind, keyed by definition pointer, and turns the counts into a nested
// record on request. A kind's entry starts at zero on its first event, and null kinds are ignored.
// The definitions are not retained and must outlive the recorder's last toObj, which reads their
// names.
void MapRecorder::onUseSkill(Info* skill) {
    if (skill) skills[skill] += 1;
}

void MapRecorder::onBuild(Info* tower) {
    if (tower) buildings[tower].build += 1;
}

void MapRecorder::onSell(Info* tower) {
    if (tower) buildings[tower].sell += 1;
}

void MapRecorder::onKill(Info* killer, Info* victim) {
    if (victim) creeps[victim] += 1;
    // Other killers still count the victim above but get no entry of their own.
    if (killer && killer->getGroup() == Info::kBuilding) buildings[killer].kill += 1;
}

// The caller owns the returned record and must release it.
Obj* MapRecorder::toObj() const {
    Obj* record = new Obj(Obj::Map);
    Obj* creep = new Obj(Obj::Map);
    for (const auto& kv : creeps) creep->add(kv.first->getName(), kv.second);
    record->add("creep", creep);
    // Drops the local reference; the record keeps the child alive.
    creep->release();

    Obj* skill = new Obj(Obj::Map);
    for (const auto& kv : skills) skill->add(kv.first->getName(), kv.second);
    record->add("skill", skill);
    skill->release();

    Obj* building = new Obj(Obj::Map);
    for (const auto& kv : buildings) {
        Obj* entry = new Obj(Obj::Map);
        entry->add("build", kv.second.build);
        // Zeros are left out here, unlike build: 2 built, 0 sold and 5 kills give only build 2 and
        // kill 5.
        if (kv.second.sell != 0) entry->add("sell", kv.second.sell);
        if (kv.second.kill != 0) entry->add("kill", kv.second.kill);
        building->add(kv.first->getName(), entry);
        entry->release();
    }
    record->add("building", building);
    building->release();

    record->add("defenseWave", waves);
    record->add("earlyWave", earlyWaves);
    record->add("coin", coins);
    // A battle in which no hero was deployed gives 0.
    record->add("noHeroDie", heroDeployed && !heroDied ? 1 : 0);
    record->add("seed", static_cast<long long>(seed & 0xffffffffull));
    return record;
}
