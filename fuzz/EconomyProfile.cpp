// link: bv_all
// The player profile sent by the server at login, applied to the economy: any JSON reply sets
// stars, heroes, skills, research and totals without undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "battle/units/UnitCatalogue.h"
#include "fuzz/FuzzDir.h"
#include "net/GameManager.h"

// Applies one input as the login profile to a manager and unit catalogue that are set up once and
// shared by all runs. A body that parses goes through setData, then the star count, level, energy
// and each unit's figures are read while it is in force.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    // Runs on the first input only. The skeleton files are written before loadConfig, because a
    // unit's definition is loaded only when its skeleton is installed.
    static Manager* m = [] {
        for (const char* key : {"archertower", "towncenter", "knight", "mage", "meteor"}) fuzzWrite(std::string(key) + ".json", "{}");
        const std::string config = R"({"heroUpgrade": [{"card": 2}, {"card": 4}], "objects": [
          {"type": "tower", "name": "Archer Tower", "baseUpgrade": [{"level": 3}, {"level": 4}]},
          {"type": "home", "name": "Town Center"}, {"type": "hero", "name": "Knight"}, {"type": "hero", "name": "Mage"}],
          "skill": [{"name": "Meteor"}]})";
        Obj* c = new Obj(Obj::Map);
        c->loadFrom(config.data(), static_cast<int>(config.size()));
        UnitCatalogue::loadConfig(c);
        c->release();
        Info::setNotifier([](const std::string&, int64_t, int, int) {});
        return Manager::getInstance();
    }();
    Obj* profile = new Obj(Obj::Map);
    if (profile->loadFrom(reinterpret_cast<const char*>(data), static_cast<int>(size))) {
        m->setData(profile);
        starCount(8);
        m->getLevel();
        m->getEnergy();
        for (Info* info : UnitCatalogue::getInfos()) {
            info->getRemainTime();
            info->getMaxLevel();
            info->getNeed();
        }
        // Detaches the profile from the manager, which outlives this run, before the reference
        // made here is given up.
        m->setData(nullptr);
    }
    profile->release();
    // Also reached when parsing fails; events left queued in the singleton would carry over into
    // the next input.
    GameManager::getInstance()->clearEvents();
    return 0;
}
