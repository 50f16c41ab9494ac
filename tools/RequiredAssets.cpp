// The content check.
#include "tools/RequiredAssets.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include "core/Obj.h"
#include "platform/engine/io/Plist.h"
#include "tools/ContentCompiler.h"

namespace fs = std::filesystem;

namespace content {

namespace {

// Checks that the files written by this run cover every name the sources say the game will load.
// Names are first gathered into one map with who asks for them, taken from the container sources,
// required.json and the skeleton atlases. That map is then compared with the output folder, and
// sprite sheets that were written are opened to check their page pictures. It must run after the
// steps that write and note assets, because files that were not noted are ignored. The result is
// false if any problem was reported.
constexpr const char* kSoundExt = ".ogg";

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The two failures differ: a file that cannot be read returns false without a message, so its
// names are simply not asked for, while a file that does not parse leaves an error in the report
// and fails the check.
bool readSource(const fs::path& p, Obj& out, Report& report) {
    std::string text;
    if (!readSourceFile(p.string(), text)) return false;
    return parseSource(text, out, report);
}

// Who asks for a name, for the message.
using Wanted = std::map<std::string, std::string>;

// emplace keeps the first entry, so a name wanted by several sources is checked once and its
// message names the first one that asked. Empty names are dropped here, which spares callers the
// test.
void want(Wanted& w, const std::string& name, const std::string& by) {
    if (!name.empty()) w.emplace(name, by);
}

// Every text under a "sound" key of the unit configuration (lists, maps of kinds, per level).
void soundsOf(const Obj* o, bool inSound, Wanted& w, const std::string& by) {
    // Once a "sound" key has been passed, inSound stays true for everything beneath it: {"sound":
    // {"hit": ["a", "b"]}} asks for a.ogg and b.ogg, while text elsewhere is ignored.
    if (!o) return;
    if (o->is(Obj::String)) {
        if (inSound) want(w, o->getString() + kSoundExt, by);
    } else if (o->is(Obj::Array)) {
        for (int i = 0; i < o->size(); ++i) soundsOf(o->at(i), inSound, w, by);
    } else if (o->is(Obj::Map)) {
        for (const auto& kv : o->getMap()) soundsOf(kv.second, inSound || kv.first == "sound", w, by);
    }
}

// Replaces the first occurrence only and assumes a directive of two characters. "%s_icon.png" with
// "archertower" gives "archertower_icon.png"; a pattern without the directive comes back
// unchanged.
std::string formatted(const std::string& pattern, const std::string& value, const char* directive) {
    std::string s = pattern;
    if (size_t at = s.find(directive); at != std::string::npos) s.replace(at, 2, value);
    return s;
}

}  // namespace

bool checkRequiredAssets(const Options& o, std::vector<std::string>& log) {
    const fs::path src(o.sourceDir), out(o.outputDir);
    Report report((src / "required.json").string());
    Wanted wanted;

    Obj config(Obj::Map);
    if (readSource(src / "containers" / "BRENNVALE.json", config, report)) {
        for (const char* table : {"img", "music", "sound", "plist"})
            if (const Obj* t = config.at(table); t && t->is(Obj::Array))
                for (int i = 0; i < t->size(); ++i) {
                    std::string name = t->getString(i);
                    if (std::string(table) == "sound") name += kSoundExt;
                    want(wanted, name, std::string("BRENNVALE ") + table + "[" + std::to_string(i) + "]");
                }
    }
    // Filled from the unit configuration and used by the "perUnit" patterns further down, so that
    // block has to come first. If the configuration cannot be read, those patterns ask for
    // nothing.
    std::vector<std::string> keys;
    Obj units(Obj::Map);
    if (readSource(o.unitsSource.empty() ? src / "containers" / "config.dat.json" : fs::path(o.unitsSource), units, report)) {
        soundsOf(&units, false, wanted, "config.dat");
        for (const char* list : {"objects", "skill"})
            if (const Obj* defs = units.at(list); defs && defs->is(Obj::Array))
                for (int i = 0; i < defs->size(); ++i)
                    if (const Obj* def = defs->at(i); def->is(Obj::Map)) {
                        keys.push_back(unitKey(def->getString("nameID", def->getString("name", ""))));
                        // The skeletons a unit preloads: its shots (or blows) and its effects.
                        const std::string action = def->getString("actionType", "");
                        // These four kinds need a skeleton named after the unit: "archertower"
                        // asks for archertowerbullet.json and archertowerbullet.atlas.
                        if (action == "melee" || action == "archer" || action == "bomb" || action == "magic")
                            for (const char* ext : {".json", ".atlas"}) want(wanted, keys.back() + "bullet" + ext, "config.dat");
                        // An entry without a name gets no extension either, so want drops it as
                        // empty instead of asking for a file called ".json".
                        for (const char* effects : {"deadEffect", "skeleton"})
                            if (const Obj* m = def->at(effects); m && m->is(Obj::Map))
                                for (const auto& kv : m->getMap())
                                    for (const char* ext : {".json", ".atlas"})
                                        want(wanted, kv.second->getString("name", "") + (kv.second->getString("name", "").empty() ? "" : ext),
                                             "config.dat");
                    }
    }
    Obj catalogue(Obj::Map);
    if (readSource(src / "containers" / "audio.dat.json", catalogue, report) && catalogue.is(Obj::Map))
        for (const auto& kv : catalogue.getMap()) want(wanted, kv.first + kSoundExt, "audio.dat");

    Obj required(Obj::Map);
    if (readSource(src / "required.json", required, report)) {
        if (const Obj* files = required.at("files"); files && files->is(Obj::Array))
            for (int i = 0; i < files->size(); ++i) want(wanted, files->getString(i), "the code");
        if (const Obj* sounds = required.at("sounds"); sounds && sounds->is(Obj::Array))
            for (int i = 0; i < sounds->size(); ++i) want(wanted, sounds->getString(i) + kSoundExt, "the code");
        if (const Obj* perUnit = required.at("perUnit"); perUnit && perUnit->is(Obj::Array))
            for (int i = 0; i < perUnit->size(); ++i)
                for (const std::string& key : keys) want(wanted, formatted(perUnit->getString(i), key, "%s"), "the code");
        if (const Obj* numbered = required.at("numbered"); numbered && numbered->is(Obj::Array))
            for (int i = 0; i < numbered->size(); ++i) {
                const Obj* n = numbered->at(i);
                // Both ends are included: "coin%d.png" from 1 to 3 asks for three files. The
                // defaults of 0 and -1 make an entry without "to" ask for nothing unless "from" is
                // negative.
                for (int k = n->getInt("from", 0); k <= n->getInt("to", -1); ++k)
                    want(wanted, formatted(n->getString("name", ""), std::to_string(k), "%d"), "the code");
            }
    }
    // Page pictures of every skeleton atlas the build copies.
    std::error_code ec;
    const fs::path raw = src / "raw";
    for (auto it = fs::recursive_directory_iterator(raw, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().extension() != ".atlas") continue;
        Obj atlas(Obj::Map);
        Report atlasReport(it->path().string());
        // An atlas that does not parse as JSON, or has no pages, is passed over. Its messages stay
        // in atlasReport, so they do not fail the check.
        if (!readSource(it->path(), atlas, atlasReport) || !atlas.at("pages")) continue;
        const fs::path dir = fs::relative(it->path().parent_path(), raw);
        // Page names are relative to the atlas's folder. Normalising turns "./a.png" or
        // "skeletons/../a.png" into "a.png", the form in which written files are listed; otherwise
        // an existing page would count as missing.
        for (int i = 0; i < atlas.at("pages")->size(); ++i)
            want(wanted, (dir / atlas.at("pages")->at(i)->getString("file", "")).lexically_normal().generic_string(),
                 fs::relative(it->path(), raw).generic_string());
    }

    // What this build wrote, by exact name and folded to lower case.
    std::set<std::string> written;
    std::map<std::string, std::string> folded;
    // The constructor resets ec, so a missing raw folder above does not stop this walk. Files left
    // from earlier runs are still in the folder, and the isGenerated test keeps them from hiding a
    // missing source.
    for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) {
            std::string rel = fs::relative(it->path(), out).generic_string();
            if (!isGenerated(rel)) continue;
            written.insert(rel);
            folded.emplace(lower(rel), rel);
        }
    int missing = 0;
    for (const auto& [name, by] : wanted) {
        if (written.count(name)) continue;
        ++missing;
        // A match in lower case only is still an error, because the name would fail to load on a
        // case-sensitive file system; the message gives the spelling found.
        auto f = folded.find(lower(name));
        report.error(name, f != folded.end() ? "asked for by " + by + ", but the content holds \"" + f->second + "\" (case differs)"
                                             : "asked for by " + by + ", but the content does not hold it");
    }
    for (const auto& [name, by] : wanted) {
        // Sheets that were not written have been reported by the loop above, so they are not
        // reported twice.
        if (fs::path(name).extension() != ".plist" || !written.count(name)) continue;
        engine::PlistValue root;
        std::string error;
        if (!engine::loadPlistFile((out / name).string(), root, &error) || !root.isDict() ||
            (!root["frames"].isDict() && !root.has("maxParticles"))) {
            report.error(name, "the sprite sheet does not read: " + (error.empty() ? "no frames" : error));
            continue;
        }
        // The table holds particle files too: their picture is named at the top.
        const bool particles = !root["frames"].isDict();
        std::string texture = particles ? root["textureFileName"].asString() : root["metadata"]["textureFileName"].asString();
        // The page is looked up beside its sheet: "img/a.plist" with texture "a.png" needs
        // "img/a.png".
        std::string page = (fs::path(name).parent_path() / texture).generic_string();
        if (texture.empty() || !written.count(page)) report.error(name, "the sprite sheet's page \"" + page + "\" is missing");
    }
    // The tally is logged on success too. It counts missing names only, so sheet errors can fail
    // the check with 0 missing.
    log.push_back("check " + std::to_string(wanted.size()) + " names the game asks for, " + std::to_string(missing) + " missing");
    for (const auto& e : report.errors()) log.push_back(e);
    return report.ok();
}

}  // namespace content
