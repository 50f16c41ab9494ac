#pragma once
#include <string>
#include <vector>

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"
#include "platform/engine/io/FileUtils.h"

// A unit configuration written as JSON in the test, with stand-in skeleton files for the keys
// that should count as installed.
namespace unitfixture {

inline Obj* parse(const std::string& json) {
    Obj* o = new Obj(Obj::Map);
    if (!o->loadFrom(json.data(), static_cast<int>(json.size()))) {
        o->release();
        return nullptr;
    }
    return o;
}

// Makes key + ".json" exist on the search path (the writable directory of the test).
inline void installSkeletons(const std::vector<std::string>& keys) {
    auto* files = engine::FileUtils::getInstance();
    std::string dir = files->getWritablePath();
    bool found = false;
    for (const auto& p : files->getSearchPaths()) found = found || p == dir;
    if (!found) files->addSearchPath(dir, true);
    for (const auto& k : keys) files->writeStringToFile("{}", dir + k + ".json");
}

// The loaded definition (unit or skill) with that key, or null.
inline Info* byKey(const std::string& key) {
    for (Info* i : UnitCatalogue::getInfos())
        if (i->getKey() == key) return i;
    for (Info* i : UnitCatalogue::getSkills())
        if (i->getKey() == key) return i;
    return nullptr;
}

}  // namespace unitfixture
