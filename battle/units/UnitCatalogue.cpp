// The unit catalogue: every definition of the unit configuration.
#include "battle/units/UnitCatalogue.h"

#include "battle/units/Info.h"
#include "core/EntryCrypto.h"

namespace {

// Turns a configuration map into look-up tables of unit and skill records held in one process-wide
// instance. loadFile decrypts and hands over to loadConfig, which empties the tables, keeps its
// own copy of the map and builds records from that copy. The two vectors own the records, while
// the name maps only borrow them. Pointers from the getters therefore last until the next clear or
// load.
struct Catalogue {
    Obj config{Obj::Map};
    std::unordered_map<std::string, Info*> objects;
    std::unordered_map<std::string, Info*> heros;
    std::vector<Info*> infos;
    std::vector<Info*> skills;
    Obj* heroMax = nullptr;  // part of config
};

Catalogue& catalogue() {
    static Catalogue* c = new Catalogue();  // lives for the whole run
    return *c;
}

// A missing key and a value of another type both give null, so callers treat either as an absent
// section.
Obj* arrayAt(Obj& map, const char* key) {
    Obj* v = map.at(key);
    return v && v->is(Obj::Array) ? v : nullptr;
}

// The record of a definition, numbered next; null for a malformed definition or one whose
// skeleton is not installed (such units do not exist in this run).
Info* installedRecord(Obj* def, int& counter) {
    if (!def || !def->is(Obj::Map)) return nullptr;
    Info* info = new Info(def);
    if (!info->hasFile) {
        delete info;
        return nullptr;
    }
    // Only kept records use up a number: with the second of three objects not installed, the
    // others get 0 and 1, and the first kept skill gets 2.
    info->index = counter++;
    return info;
}

}  // namespace

void UnitCatalogue::clear() {
    Catalogue& c = catalogue();
    for (Info* info : c.infos) delete info;
    for (Info* info : c.skills) delete info;
    c.infos.clear();
    c.skills.clear();
    c.objects.clear();
    c.heros.clear();
    // Points into config, so it is dropped before the map is emptied.
    c.heroMax = nullptr;
    c.config.clear();
    c.config.setObjType(Obj::Map);
}

void UnitCatalogue::loadConfig(Obj* config) {
    // Copy first: the caller may hand back the catalogue's own configuration.
    Obj copy(Obj::Map);
    bool usable = config && config->is(Obj::Map);
    if (usable) config->copyTo(copy);
    clear();
    Catalogue& c = catalogue();
    if (!usable) return;
    // Sections are looked up in this lasting copy, because the local one dies on return while
    // heroMax stays in use.
    copy.copyTo(c.config);

    Obj* objects = arrayAt(c.config, "objects");
    Obj* heroUpgrade = arrayAt(c.config, "heroUpgrade");
    c.heroMax = arrayAt(c.config, "heroMax");

    int counter = 0;
    if (objects) {
        for (Obj* def : objects->getArray()) {
            Info* info = installedRecord(def, counter);
            if (!info) continue;
            // On a repeated name the later definition wins here, yet both records stay in infos,
            // so clear still frees each once.
            c.objects[info->name] = info;
            c.infos.push_back(info);
            if (info->specialType == Info::kHero) {
                c.heros[info->nameID] = info;
                info->setSteps(heroUpgrade);
            }
        }
    }
    if (Obj* skills = arrayAt(c.config, "skill")) {
        for (Obj* def : skills->getArray())
            if (Info* info = installedRecord(def, counter)) c.skills.push_back(info);
    }
}

bool UnitCatalogue::loadFile(const std::string& path) {
    Obj config(Obj::Map);
    bool ok = entry::openAndDecrypt(&config, path) && config.is(Obj::Map);
    // A failed read passes null, which still empties the previous catalogue.
    loadConfig(ok ? &config : nullptr);
    return ok;
}

Obj* UnitCatalogue::getConfig() { return &catalogue().config; }
const std::vector<Info*>& UnitCatalogue::getInfos() { return catalogue().infos; }
const std::vector<Info*>& UnitCatalogue::getSkills() { return catalogue().skills; }
const std::unordered_map<std::string, Info*>& UnitCatalogue::getHeros() { return catalogue().heros; }

Info* UnitCatalogue::getInfo(const std::string& name) {
    auto& m = catalogue().objects;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

Info* UnitCatalogue::getHeroInfo(const std::string& nameID) {
    auto& m = catalogue().heros;
    auto it = m.find(nameID);
    return it == m.end() ? nullptr : it->second;
}

// Linear scan; on duplicate names the first skill wins, unlike getInfo.
Info* UnitCatalogue::getSkill(const std::string& name) {
    for (Info* info : catalogue().skills)
        if (info->name == name) return info;
    return nullptr;
}

int UnitCatalogue::getMax(int type) {
    Obj* table = catalogue().heroMax;
    Obj* v = table ? table->at(type) : nullptr;
    return v ? v->getInt() : 1;
}
