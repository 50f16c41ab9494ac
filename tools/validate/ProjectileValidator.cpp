// Rules of the shooters in the unit configuration "config.dat": every unit that shoots has its
// projectile skeleton ("<file>bullet", or per tower level "<file>bullet<n>") with "flying" and
// "explosion"; "bullet" is "" or "ice", and an ice shooter has its shard bones and pictures;
// "bulletParticle" trails sit on bones of that skeleton and name particle files that read.
#include <filesystem>
#include <string>

#include "core/Obj.h"
#include "platform/engine/io/Plist.h"
#include "platform/engine/scene/ParticleSystem.h"
#include "tools/ContentCompiler.h"
#include "tools/validate/UnitFiles.h"

namespace fs = std::filesystem;

namespace {

using content::childKey;
using content::Report;
using content::Skeletons;

// Decides which units need a projectile. Melee units and units without an "actionType" are left
// out.
bool shoots(const Obj* def) {
    std::string a = def->getString("actionType", "");
    return a == "archer" || a == "bomb" || a == "magic";
}

// Follows one particle name down to its picture: the file exists, loads as a plist, gives valid
// settings and names a picture that can be found. It stops at the first step that fails, since the
// next one needs its result.
void checkParticleFile(const fs::path& raw, const std::string& name, const std::string& key, Report& report) {
    // The configuration gives the name without its extension.
    fs::path file = raw / (name + ".plist");
    if (!fs::exists(file)) {
        report.error(key, "particle file \"" + name + ".plist\" is not in " + raw.generic_string());
        return;
    }
    engine::PlistValue dict;
    engine::ParticleSystem::Settings settings;
    std::string why;
    if (!engine::loadPlistFile(file.string(), dict, &why) ||
        !engine::ParticleSystem::readSettings(dict, raw.string() + "/", settings, &why)) {
        report.error(key, "particle file \"" + name + ".plist\": " + why);
        return;
    }
    // The picture is looked for under the path as the settings give it and again inside the raw
    // folder; either will do. Settings without a picture name are accepted.
    if (!settings.texture.empty() && !fs::exists(settings.texture) && !fs::exists(raw / settings.texture))
        report.error(key, "particle file \"" + name + ".plist\" names the missing picture \"" + settings.texture + "\"");
}

// Checks one shooting unit: its optional bullet values, its projectile skeleton, the ice shards if
// it has them and its particle trails. A missing skeleton ends the check early, because the later
// parts look things up in it.
void checkShooter(const Obj* def, const std::string& key, const fs::path& raw, Skeletons& skeletons, Report& report) {
    std::string name = def->getString("name", "");
    // An explicit "file" wins; otherwise the file name is derived from "nameID", and from "name"
    // if that is absent too.
    std::string file = def->getString("file", content::unitKey(def->getString("nameID", name)));
    std::string bulletKind = def->getString("bullet", "");
    if (!bulletKind.empty() && bulletKind != "ice")
        report.error(childKey(key, "bullet"), "must be \"\" (an arrow) or \"ice\"");
    for (const char* k : {"bulletSpeed", "bulletHeight"}) {
        const Obj* v = def->at(k);
        // Both values are optional. Only the speed has a lower limit: 0 is refused for
        // "bulletSpeed" but accepted for "bulletHeight".
        if (v && (!(v->is(Obj::Int) || v->is(Obj::Double)) || (std::string(k) == "bulletSpeed" && v->getDouble() <= 0)))
            report.error(childKey(key, k), std::string(k) == "bulletSpeed" ? "must be a number above 0" : "must be a number");
    }

    // The projectile skeleton: towers may have one per level, every unit has the plain one
    // unless a level-1 one stands in for it.
    std::string why, level1Why;
    // Only towers may fall back to the level-1 skeleton. Its failure goes into a separate text, so
    // the error below still gives the reason for the plain file.
    skeleton::SkeletonData* data = skeletons.get(file + "bullet", why);
    if (!data && def->getString("type", "") == "tower") data = skeletons.get(file + "bullet1", level1Why);
    if (!data) {
        report.error(key, "shoots, but its projectile skeleton is missing: " + why);
        return;
    }
    for (const char* anim : {"flying", "explosion"})
        if (!data->findAnimation(anim))
            report.error(key, "projectile skeleton \"" + file + "bullet\" has no animation \"" + anim + "\"");

    if (bulletKind == "ice") {
        std::string bodyWhy;
        // The shards are bones of the shooter's own skeleton, not of the projectile's.
        skeleton::SkeletonData* body = skeletons.get(file, bodyWhy);
        int shards = 0;
        for (int i = 1; i <= 9; ++i) {
            std::string shard = "ice" + std::to_string(i);
            // Shard numbers may have gaps: with the bones "ice1" and "ice3" just those two
            // pictures are needed. If the body did not load, no bone can rule a number out and all
            // nine pictures are looked for.
            if (body && body->findBoneIndex(shard) < 0) continue;
            ++shards;
            if (!fs::exists(raw / (shard + ".png")))
                report.error(key, "ice shard picture \"" + shard + ".png\" is not in " + raw.generic_string());
        }
        // Reported only when the body was loaded, since otherwise nothing is known about its
        // bones.
        if (body && shards == 0) report.error(key, "an ice shooter's skeleton \"" + file + "\" has no \"ice1\"..\"ice9\" bone");
    }

    const Obj* trails = def->at("bulletParticle");
    if (!trails) return;
    std::string tk = childKey(key, "bulletParticle");
    if (!trails->is(Obj::Map)) {
        report.error(tk, "must be a map of bone name to {\"name\", \"order\", \"scale\"}");
        return;
    }
    // The map's key is the bone the trail sits on, its value the settings of that trail.
    for (const auto& kv : trails->getMap()) {
        std::string k = childKey(tk, kv.first);
        const Obj* t = kv.second;
        if (!t->is(Obj::Map) || t->getString("name", "").empty()) {
            report.error(k, "needs a particle file \"name\"");
            continue;
        }
        if (const Obj* scale = t->at("scale"); scale && !(scale->is(Obj::Int) || scale->is(Obj::Double)) )
            report.error(childKey(k, "scale"), "must be a number");
        // A missing bone does not end the entry, so a bad particle file shows up in the same run.
        if (data->findBoneIndex(kv.first) < 0)
            report.error(k, "projectile skeleton \"" + file + "bullet\" has no bone \"" + kv.first + "\"");
        checkParticleFile(raw, t->getString("name", ""), childKey(k, "name"), report);
    }
}

// Picks the shooters out of the "objects" list and checks each under its own position, with one
// skeleton lookup shared by all of them.
void validateProjectiles(const Obj& root, Report& report) {
    fs::path raw = content::rawFolder(report);
    const Obj* objects = root.is(Obj::Map) ? root.at("objects") : nullptr;
    if (raw.empty() || !objects || !objects->is(Obj::Array)) return;  // the unit rules report these
    Skeletons skeletons(raw);
    for (int i = 0; i < objects->size(); ++i) {
        const Obj* def = objects->at(i);
        if (def->is(Obj::Map) && shoots(def)) checkShooter(def, childKey("objects", i), raw, skeletons, report);
    }
}

const bool registered = content::registerValidator("config.dat", validateProjectiles);

}  // namespace
