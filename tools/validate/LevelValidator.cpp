// Rules of the level list "map.dat": every level record can be loaded and played to its end.
#include <filesystem>
#include <initializer_list>
#include <string>

#include "core/Obj.h"
#include "core/SmBuffer.h"
#include "tools/ContentCompiler.h"
#include "tools/LevelRecord.h"

namespace fs = std::filesystem;

namespace content {

// Bosses count as monsters, so waves may name them. A name that is not in the catalogue gives
// false.
bool UnitCatalogue::isMonster(const std::string& name) const {
    auto it = types.find(name);
    return it != types.end() && (it->second == "monster" || it->second == "boss");
}

bool UnitCatalogue::isHome(const std::string& name) const {
    auto it = types.find(name);
    return it != types.end() && it->second == "home";
}

// Fills the catalogue with unit name to type from the configuration's JSON source. On false the
// caller's report already holds the reason and the catalogue should not be used for name checks.
bool loadUnitCatalogue(const std::string& configSource, UnitCatalogue& out, Report& report) {
    std::string text;
    if (!readSourceFile(configSource, text)) {
        report.error("", "the unit configuration " + configSource + " cannot be read (unit names are checked against it)");
        return false;
    }
    // Parse errors are collected in a report of their own, which is not passed on; the caller's
    // report gets one line about the configuration as a whole.
    Report configReport(configSource);
    Obj root(Obj::Map);
    if (!parseSource(text, root, configReport) || !root.at("objects") || !root.at("objects")->is(Obj::Array)) {
        report.error("", "the unit configuration " + configSource + " has no readable \"objects\" list");
        return false;
    }
    const Obj* objects = root.at("objects");
    for (int i = 0; i < objects->size(); ++i) {
        const Obj* def = objects->at(i);
        // Entries without a text name are skipped. If a name occurs twice the later type wins, and
        // a missing type is stored as "", which is neither monster nor home.
        if (def && def->is(Obj::Map) && def->at("name") && def->at("name")->is(Obj::String))
            out.types[def->getString("name", "")] = def->getString("type", "");
    }
    return true;
}

namespace {

// Accepts both integer widths and takes null, so a missing value simply counts as no integer.
bool isInt(const Obj* v) { return v && (v->is(Obj::Int) || v->is(Obj::Int64)); }
bool isNumber(const Obj* v) { return v && (isInt(v) || v->is(Obj::Double)); }

// An optional number of 0 or more.
void notNegative(const Obj& m, const char* name, bool integer, const std::string& key, Report& report) {
    const Obj* v = m.at(name);
    if (!v) return;
    // The type is tested first, so the sign is looked at only for real numbers and one value gives
    // one error at most.
    if (integer ? !isInt(v) : !isNumber(v)) report.error(childKey(key, name), integer ? "must be a whole number" : "must be a number");
    else if (v->getDouble() < 0) report.error(childKey(key, name), "must not be negative");
}

// Null stands for an absent list as well as for one of the wrong type, but only the second is
// reported here. Whether a list is required is left to the caller.
const Obj* arrayAt(const Obj& m, const char* name, const std::string& key, Report& report) {
    const Obj* v = m.at(name);
    if (v && !v->is(Obj::Array)) {
        report.error(childKey(key, name), "must be an array");
        return nullptr;
    }
    return v;
}

// Keys the battle does not read are most likely misspelt ones, whose values would be replaced
// by defaults without a word.
void knownKeys(const Obj& m, std::initializer_list<const char*> known, const std::string& key, Report& report) {
    // Walks the keys that are present, not the known ones, so a missing key is not noticed here.
    for (const auto& kv : m.getMap()) {
        bool found = false;
        for (const char* k : known) found = found || kv.first == k;
        if (!found) report.error(childKey(key, kv.first), "is not a key the battle reads");
    }
}

// Expects an array, not null. Goes through the whole list before it returns, so one run shows
// every bad entry; the result lets a caller hold back follow-up errors.
bool flatIntegers(const Obj* v, const std::string& key, Report& report) {
    bool ok = true;
    for (int i = 0; i < v->size(); ++i)
        if (!isInt(v->at(i))) {
            report.error(childKey(key, i), "must be a whole number");
            ok = false;
        }
    // Five numbers, for instance, would be two points and an x without its y.
    if (v->size() % 2) {
        report.error(key, "must hold x, y pairs (an even count)");
        ok = false;
    }
    return ok;
}

// Takes null for a level without objects. The loop is then skipped, the count of homes stays 0 and
// the missing Town Center is still reported.
void checkObjects(const Obj* objects, const std::string& key, const UnitCatalogue& units, Report& report) {
    int homes = 0;
    for (int i = 0; objects && i < objects->size(); ++i) {
        const Obj* o = objects->at(i);
        std::string k = childKey(key, i);
        if (!o->is(Obj::Map)) {
            report.error(k, "must be a map");
            continue;
        }
        knownKeys(*o, {"safe", "x", "y", "name"}, k, report);
        const Obj* safe = o->at("safe");
        if (safe && (!isInt(safe) || safe->getInt() < -1)) report.error(childKey(k, "safe"), "must be -1 (a unit), 0 or 1 (a building spot)");
        for (const char* c : {"x", "y"})
            if (!isNumber(o->at(c))) report.error(childKey(k, c), "must be a position in grid cells");
        // Without "safe" an entry counts as a unit. Building spots stop here: they need a position
        // but no name.
        if (o->getInt("safe", -1) != -1) continue;
        std::string name = o->getString("name", "");
        if (!units.has(name)) report.error(childKey(k, "name"), "\"" + name + "\" is no unit of the unit configuration");
        else if (units.isHome(name)) ++homes;
    }
    // Two Town Centers are refused just like none. Only entries that are units and whose name the
    // catalogue knows as a home are counted.
    if (homes != 1)
        report.error(key, "needs exactly one Town Center (a unit of type \"home\"), found " + std::to_string(homes));
}

// Checks each road group and returns how many there are, which checkWaves needs as the limit for
// its "path" numbers. The pointer count comes from the level's "point" list.
int checkRoads(const Obj* roads, int pointers, const std::string& key, Report& report) {
    if (!roads) return 0;
    for (int i = 0; i < roads->size(); ++i) {
        const Obj* r = roads->at(i);
        std::string k = childKey(key, i);
        if (!r->is(Obj::Map)) {
            report.error(k, "must be a map");
            continue;
        }
        knownKeys(*r, {"x", "y", "point", "flyOnly", "path"}, k, report);
        for (const char* c : {"x", "y", "flyOnly"})
            if (r->at(c) && !isInt(r->at(c))) report.error(childKey(k, c), "must be a whole number");
        const Obj* point = r->at("point");
        // A missing "point" means pointer 0 and must pass the same range check. In a level with no
        // pointers 0 >= 0 holds, so each road there has to say -1 explicitly.
        int p = point ? point->getInt() : 0;
        if (point && !isInt(point)) report.error(childKey(k, "point"), "must be a whole number");
        else if (p < -1 || p >= pointers)
            report.error(childKey(k, "point"), "wave pointer " + std::to_string(p) + " is not in the level's \"point\" list (" +
                                                   std::to_string(pointers) + " pointers; -1 for none)");
        const Obj* lanes = arrayAt(*r, "path", k, report);
        std::string lk = childKey(k, "path");
        // Covers a missing list, one of the wrong type and one with a single lane.
        if (!lanes || lanes->size() < 2) {
            report.error(lk, "a road group needs 2 lanes or more (lane 1 is its reference lane)");
            continue;
        }
        for (int j = 0; j < lanes->size(); ++j) {
            const Obj* lane = lanes->at(j);
            std::string jk = childKey(lk, j);
            // The length is judged only when the list itself is well formed. A lane [3, 4] is a
            // valid pair but just one point, and 2 < 4 reports it.
            if (!lane->is(Obj::Array)) report.error(jk, "must be a flat list x0, y0, x1, y1, ...");
            else if (flatIntegers(lane, jk, report) && lane->size() < 4) report.error(jk, "a lane needs 2 points or more");
        }
    }
    // Broken groups are counted too, so that a wave's road number keeps its meaning and one bad
    // road causes no further errors in the waves.
    return roads->size();
}

// Checks the waves and their spawn groups against the catalogue and the number of roads. A null
// list passes without an error, so a level is not required to have waves here.
void checkWaves(const Obj* waves, int roads, const std::string& key, const UnitCatalogue& units, Report& report) {
    for (int i = 0; waves && i < waves->size(); ++i) {
        const Obj* w = waves->at(i);
        std::string k = childKey(key, i);
        if (!w->is(Obj::Map)) {
            report.error(k, "must be a map");
            continue;
        }
        knownKeys(*w, {"delay", "fast", "reward", "group", "new"}, k, report);
        // The two times may be fractions, while the reward below must be whole. All three may be
        // left out.
        notNegative(*w, "delay", false, k, report);
        notNegative(*w, "fast", false, k, report);
        if (const Obj* seen = w->at("new")) {
            // The monster monitor's list of the wave's kinds.
            if (!seen->is(Obj::Array)) report.error(childKey(k, "new"), "must be a list of monster names");
            // The wrong type was reported just above without leaving the wave, so the loop has to
            // test for an array again.
            for (int j = 0; seen->is(Obj::Array) && j < seen->size(); ++j)
                if (!units.isMonster(seen->getString(j)))
                    report.error(childKey(childKey(k, "new"), j), "\"" + seen->getString(j) + "\" is no monster of the unit configuration");
        }
        notNegative(*w, "reward", true, k, report);
        const Obj* groups = arrayAt(*w, "group", k, report);
        std::string gk = childKey(k, "group");
        if (!groups || groups->empty()) {
            report.error(gk, "a wave needs at least one spawn group");
            continue;
        }
        for (int j = 0; j < groups->size(); ++j) {
            const Obj* g = groups->at(j);
            std::string jk = childKey(gk, j);
            if (!g->is(Obj::Map)) {
                report.error(jk, "must be a map");
                continue;
            }
            knownKeys(*g, {"delay", "name", "duration", "count", "path"}, jk, report);
            notNegative(*g, "delay", false, jk, report);
            notNegative(*g, "duration", false, jk, report);
            // Unlike the times, the count has no default: a missing one is null, fails isInt and
            // is reported.
            const Obj* count = g->at("count");
            // A group of no monsters never completes in the battle, so the level could not be won.
            if (!isInt(count) || count->getInt64() < 1) report.error(childKey(jk, "count"), "must be a whole number of 1 or more");
            const Obj* path = g->at("path");
            // A missing "path" means road 0, which is an error in a level without roads. With 2
            // roads only 0 and 1 pass; 1.5 becomes -1 and is refused by the range check.
            long long p = isInt(path) ? path->getInt64() : (path ? -1 : 0);  // -1: not a whole number
            if (p < 0 || p >= roads)
                report.error(childKey(jk, "path"), "road group " + std::to_string(p) +
                                                       " is not in the level's \"path\" list (" + std::to_string(roads) + " roads)");
            std::string name = g->getString("name", "");
            if (!units.isMonster(name))
                report.error(childKey(jk, "name"), "\"" + name + "\" is no monster of the unit configuration");
        }
    }
}

}  // namespace

// Checks one level record and adds what it finds to the report under the given key. The parts run
// in a fixed order, because roads need the number of pointers and waves the number of roads.
void checkLevelRecord(const Obj& record, const std::string& key, const UnitCatalogue& units, Report& report) {
    if (!record.is(Obj::Map)) {
        report.error(key, "a level record must be a map");
        return;
    }
    // Lists the tool builds (spots, lanes) must still fit the binary format.
    for (const char* list : {"objects", "point", "path", "wave"})
        if (const Obj* v = record.at(list); v && v->size() > SmBuffer::kMaxCount)
            report.error(childKey(key, list), "has " + std::to_string(v->size()) + " entries, over the " +
                                                  std::to_string(SmBuffer::kMaxCount) + "-entry limit");
    if (const Obj* bgr = record.at("bgr"); bgr && !bgr->is(Obj::String)) report.error(childKey(key, "bgr"), "must be a picture name");
    for (const char* c : {"x", "y"})
        if (record.at(c) && !isInt(record.at(c))) report.error(childKey(key, c), "must be a whole number");
    notNegative(record, "gold", true, key, report);
    checkObjects(arrayAt(record, "objects", key, report), childKey(key, "objects"), units, report);
    int pointers = 0;
    // The list is flat, two numbers to a pointer, so 6 entries give pointers 0 to 2. An odd entry
    // at the end is reported and then dropped by the division.
    if (const Obj* point = arrayAt(record, "point", key, report)) {
        flatIntegers(point, childKey(key, "point"), report);
        pointers = point->size() / 2;
    }
    // This has to come before the waves, which take the road count as their limit. A missing
    // "path" list gives 0, and then every spawn group is reported.
    int roads = checkRoads(arrayAt(record, "path", key, report), pointers, childKey(key, "path"), report);
    checkWaves(arrayAt(record, "wave", key, report), roads, childKey(key, "wave"), units, report);
}

namespace {

// A level list written by hand as containers/map.dat.json: names are checked against the unit
// configuration beside it.
void validateLevelList(const Obj& root, Report& report) {
    if (!root.is(Obj::Array)) {
        report.error("", "the level list must be an array of level records");
        return;
    }
    UnitCatalogue units;
    // The configuration is looked for in the folder of the level list itself, so the two sources
    // have to stay together.
    fs::path config = fs::path(report.file()).parent_path() / "config.dat.json";
    // Without the catalogue every unit name would be reported as unknown, so the check ends with
    // the one error already given.
    if (!loadUnitCatalogue(config.string(), units, report)) return;
    // The key is the record's position, such as "[0]" for the first level, and the keys of all
    // nested errors are built on it.
    for (int i = 0; i < root.size(); ++i) checkLevelRecord(*root.at(i), "[" + std::to_string(i) + "]", units, report);
}

const bool registered = registerValidator("map.dat", validateLevelList);

}  // namespace
}  // namespace content
