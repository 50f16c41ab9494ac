// Rules of the buildings in the unit configuration "config.dat": what towers, barracks and the
// Town Center play besides their "lv1idle"/"lv1attack" (checked with every unit's animations).
// Every building but the Town Center has its damage overlay "<key>damage" with "60per" and
// "30per"; every "lv<n>attack" a level can fall back to fires "attack" (a tower idles without
// it, and a barracks spawns only from it); a tower either shoots (archer, bomb, magic, melee)
// or spawns: a barracks names a soldier and spawns at least one; the markers every battle
// shows exist ("upgrade_nc", "scout", "holylight").
#include <cstdio>
#include <map>
#include <string>

#include "core/Obj.h"
#include "platform/skeleton/SkeletonData.h"
#include "tools/ContentCompiler.h"
#include "tools/validate/UnitFiles.h"

namespace {

using content::childKey;
using content::hasEvent;
using content::needLook;
using content::rawFolder;
using content::Report;
using content::Skeletons;
using content::unitKey;

// Every attack animation of the skeleton a level may play fires the event.
void checkAttackLevels(Skeletons& skeletons, const std::string& file, int levels, const std::string& key,
                       Report& report) {
    std::string why;
    skeleton::SkeletonData* data = skeletons.get(file, why);
    if (!data) return;  // reported with the unit's own animations
    for (int n = 1; n <= levels; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "lv%dattack", n);
        const skeleton::Animation* a = data->findAnimation(name);
        if (a && !hasEvent(data, a, "attack"))
            report.error(key, "animation \"" + std::string(name) + "\" of \"" + file + ".json\" fires no \"attack\" event");
    }
}

void validateBuildings(const Obj& root, Report& report) {
    if (!root.is(Obj::Map) || rawFolder(report).empty()) return;
    const Obj* objects = root.at("objects");
    if (!objects || !objects->is(Obj::Array)) return;
    Skeletons skeletons(rawFolder(report));
    std::map<std::string, std::string> typeOf;
    for (int i = 0; i < objects->size(); ++i)
        if (const Obj* def = objects->at(i); def->is(Obj::Map))
            typeOf[def->getString("name", "")] = def->getString("type", "");

    bool anyTower = false;
    for (int i = 0; i < objects->size(); ++i) {
        const Obj* def = objects->at(i);
        if (!def->is(Obj::Map)) continue;
        const std::string type = def->getString("type", "");
        if (type != "tower" && type != "home") continue;
        const std::string key = childKey("objects", i);
        const std::string file = unitKey(def->getString("nameID", def->getString("name", "")));
        if (file.empty()) continue;
        const Obj* upgrade = def->at("upgrade");
        const int levels = 1 + (upgrade && upgrade->is(Obj::Array) ? upgrade->size() : 0);

        checkAttackLevels(skeletons, file, levels, key, report);
        if (upgrade && upgrade->is(Obj::Array))
            for (int l = 0; l < upgrade->size(); ++l)
                if (const Obj* e = upgrade->at(l); e->is(Obj::Map) && e->at("file") && e->at("file")->is(Obj::String))
                    checkAttackLevels(skeletons, e->getString("file", ""), levels, childKey(childKey(childKey(key, "upgrade"), l), "file"),
                                      report);
        if (type == "home") continue;
        anyTower = true;
        std::string why;
        if (!skeletons.get(file + "damage", why))
            report.error(key, why);
        else
            for (const char* look : {"60per", "30per"}) needLook(skeletons, file + "damage", look, key, report);

        const std::string action = def->getString("actionType", "");
        const bool shoots = action == "archer" || action == "bomb" || action == "magic" || action == "melee";
        const std::string spawn = def->getString("spawnName", "");
        if (shoots) continue;
        if (spawn.empty()) {
            report.error(childKey(key, "actionType"), "a tower that neither shoots (archer, bomb, magic, melee) nor spawns (\"spawnName\") does nothing");
            continue;
        }
        auto t = typeOf.find(spawn);
        if (t != typeOf.end() && t->second != "soldier")
            report.error(childKey(key, "spawnName"), "a barracks spawns soldiers; \"" + spawn + "\" is a " + t->second);
        if (def->getInt("spawnCount", 0) < 1)
            report.error(childKey(key, "spawnCount"), "a barracks with no \"spawnCount\" spawns nothing");
    }
    if (anyTower) {
        needLook(skeletons, "upgrade_nc", "animation", "objects", report);
        needLook(skeletons, "scout", "attack", "objects", report);
        needLook(skeletons, "holylight", "animation", "objects", report);
    }
}

const bool registered = content::registerValidator("config.dat", validateBuildings);

}  // namespace
