// Rules of the unit configuration "config.dat" and the battle sound lengths "audio.dat": the
// names the battle looks up exist, every unit's skeleton is installed and has the animations and
// events the battle plays, and levels and research steps stay inside the data.
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/Obj.h"
#include "platform/skeleton/SkeletonData.h"
#include "tools/ContentCompiler.h"
#include "tools/validate/UnitFiles.h"

namespace fs = std::filesystem;

namespace {

using content::childKey;
using content::hasEvent;
using content::needLook;
using content::rawFolder;
using content::Report;
using content::Skeletons;
using content::unitKey;

// The accepted values of a unit's "type"; `checkDefinition` does not hold skills to this set.
// `checkAnimations` and `checkWalker` compare the same strings on their own, so a type added here
// alone would be asked for no more than one animation of any name and would skip the walker rules.
const std::set<std::string> kTypes = {"tower", "home", "monster", "boss", "hero", "soldier"};
// The order is the ranking: `validateUnits` uses the index as the rank of a hero's rarity and as a
// position in "heroMax". With common and epic heroes the highest rank is 2, so "heroMax" needs at
// least 3 entries. Reordering the names changes which entry belongs to which rarity.
const std::vector<std::string> kRarities = {"common", "rare", "epic", "legendary"};
const std::set<std::string> kSoundKinds = {"attack", "die", "unit", "bulletfly", "bulletexp",
                                           "move", "upgrade", "dieEffect", "effect"};

// The animations a unit of this type is played with.
void checkAnimations(const std::string& type, const std::string& file, skeleton::SkeletonData* data,
                     const std::string& key, Report& report) {
    // The event is looked for only once the animation is found, so a missing "attack" gives one
    // message and not two.
    auto need = [&](const std::string& anim, bool attackEvent) {
        const skeleton::Animation* a = data->findAnimation(anim);
        if (!a)
            report.error(key, "skeleton \"" + file + "\" has no animation \"" + anim + "\"");
        else if (attackEvent && !hasEvent(data, a, "attack"))
            report.error(key, "animation \"" + anim + "\" of \"" + file + "\" fires no \"attack\" event");
    };
    // These names are fixed by type, and each one missing is reported separately, so one run lists
    // them all.
    if (type == "monster" || type == "boss" || type == "soldier" || type == "hero") {
        need("idle", false);
        need("walk", false);
        need("attack", true);
        need("die", false);
    } else if (type == "tower") {
        need("lv1idle", false);
        need("lv1attack", true);
    } else if (type == "home") {
        need("lv1idle", false);
        for (const char* look : {"100per", "80per", "60per", "40per"}) need(look, false);
    } else if (data->getAnimations().empty()) {
        // A skill's own skeleton arrives here under the type "skill", and so does a unit whose
        // type is unknown and already reported. No names are fixed for them, so one animation of
        // any name is enough.
        report.error(key, "skeleton \"" + file + "\" has no animation");
    }
}

// Null answers false here and in `isNumber`, so `!isInt(v)` catches a missing value and a wrong
// type together. Where a key is optional the caller tests `v` first. A value stored as a double
// fails `isInt` even when it is whole.
bool isInt(const Obj* v) { return v && (v->is(Obj::Int) || v->is(Obj::Int64)); }
bool isNumber(const Obj* v) { return v && (v->is(Obj::Int) || v->is(Obj::Int64) || v->is(Obj::Double)); }

// A missing map is accepted. An unknown kind is reported, yet its value is still checked, so one
// entry can give two messages.
void checkSoundMap(const Obj* sound, const std::string& key, Report& report) {
    if (!sound) return;
    if (!sound->is(Obj::Map)) {
        report.error(key, "must be a map of sound kinds");
        return;
    }
    for (const auto& kv : sound->getMap()) {
        std::string k = childKey(key, kv.first);
        if (!kSoundKinds.count(kv.first)) report.error(k, "is not a sound kind");
        const Obj* v = kv.second;
        if (v->is(Obj::String)) continue;
        if (!v->is(Obj::Array)) {
            report.error(k, "must be a sound name or a list of them");
            continue;
        }
        for (int i = 0; i < v->size(); ++i)
            if (!v->at(i)->is(Obj::String)) report.error(childKey(k, i), "must be a sound name");
    }
}

// Null stands for both a missing list and one of the wrong type, the second being reported. An
// array is returned even when some entries were reported as not being maps, so callers must test
// each entry before reading keys from it, as `checkSteps` and the "upgrade" loop do.
const Obj* listOfMaps(const Obj* def, const char* name, const std::string& key, Report& report) {
    const Obj* v = def->at(name);
    if (!v) return nullptr;
    if (!v->is(Obj::Array)) {
        report.error(childKey(key, name), "must be an array");
        return nullptr;
    }
    for (int i = 0; i < v->size(); ++i)
        if (!v->at(i)->is(Obj::Map)) report.error(childKey(childKey(key, name), i), "must be a map");
    return v;
}

// Research steps: "level" inside the levels the data describes, counts not negative.
void checkSteps(const Obj* steps, int levelCount, bool heroSteps, const std::string& key, Report& report) {
    if (!steps) return;
    for (int i = 0; i < steps->size(); ++i) {
        const Obj* step = steps->at(i);
        if (!step->is(Obj::Map)) continue;
        std::string k = childKey(key, i);
        // "level" is optional. A definition with two "upgrade" entries has a `levelCount` of 3, so
        // 1 to 3 pass while 0 and 4 are reported.
        if (const Obj* level = step->at("level")) {
            if (!isInt(level) || level->getInt() < 1 || level->getInt() > levelCount)
                report.error(childKey(k, "level"), "must be a level from 1 to " + std::to_string(levelCount) +
                                                       " (the definition and its \"upgrade\" entries)");
        }
        for (const char* n : {"gold", "gem", "time", "card", "ads"}) {
            const Obj* v = step->at(n);
            if (v && (!isInt(v) || v->getInt64() < 0)) report.error(childKey(k, n), "must be a whole number of 0 or more");
        }
        // For hero steps "card" stops being optional: a missing one is null and fails `isInt`, and
        // 0, which the loop above accepts, is too low here.
        if (heroSteps && (!isInt(step->at("card")) || step->getInt("card", 0) < 1))
            report.error(childKey(k, "card"), "every hero step needs 1 card or more");
        checkSoundMap(step->at("sound"), childKey(k, "sound"), report);
    }
}

// Null data also answers false, so a caller that wants to stay silent about a skeleton that failed
// to load has to test the pointer itself.
bool hasAnimation(skeleton::SkeletonData* data, const std::string& name) {
    return data && data->findAnimation(name) != nullptr;
}

const std::set<std::string> kEffectNames = {"critical", "destroy", "stun", "freeze", "replace"};
const std::set<std::string> kEffectStates = {"always", "attack", "die", "hit"};

// Special effects, attachments and one-shot looks: what the battle unit reads from a definition.
void checkEffects(const Obj* def, const std::string& key, skeleton::SkeletonData* body, const std::string& file,
                  fs::path raw, Skeletons& skeletons, Report& report) {
    // "name" may be left out without a message, and a missing "state" reads as "hit", so the rules
    // for "hit" below also cover effects that give no state.
    auto checkEffect = [&](const Obj* e, const std::string& k) {
        if (!e->is(Obj::Map)) {
            report.error(k, "must be a map");
            return;
        }
        std::string name = e->getString("name", ""), state = e->getString("state", "hit");
        if (e->contain("name") && !kEffectNames.count(name))
            report.error(childKey(k, "name"), "must be one of critical, destroy, stun, freeze, replace");
        if (!kEffectStates.count(state)) report.error(childKey(k, "state"), "must be one of always, attack, die, hit");
        for (const char* n : {"value", "percent", "range", "duration", "delay", "random"}) {
            const Obj* v = e->at(n);
            if (v && !isNumber(v)) report.error(childKey(k, n), "must be a number");
        }
        // "value" and "percent" are left out of this list because they may be negative;
        // `checkAura` picks a different look for a percent below 0.
        for (const char* n : {"range", "duration", "delay", "random"})
            if (e->getDouble(n, 0) < 0) report.error(childKey(k, n), "must not be negative");
        // A missing "percent" reads as 0 and is reported too.
        if (state == "attack" && (name == "critical" || name == "stun") && e->getDouble("percent", 0) <= 0)
            report.error(childKey(k, "percent"), "an attack effect with no chance never happens");
        // An effect with an "animation" but neither "state" nor "delay" lands here: the state
        // defaults to "hit" and the delay to 0, so the delay is reported.
        if (state == "hit" && e->contain("animation")) {
            if (e->getDouble("delay", 0) <= 0)
                report.error(childKey(k, "delay"), "a special action needs a delay above 0 between its runs");
            std::string anim = e->getString("animation", "");
            // A null `body` was already reported by `checkDefinition`; testing it first avoids a
            // second, misleading message about the animation.
            if (body && !hasAnimation(body, anim))
                report.error(childKey(k, "animation"), "skeleton \"" + file + "\" has no animation \"" + anim + "\"");
        }
        // The name is looked for on the definition itself, so a "spawnName" given only in an
        // "upgrade" entry does not satisfy this.
        if (state == "die" && name == "replace" && !def->contain("spawnName"))
            report.error(k, "splits into nothing: the definition has no \"spawnName\"");
    };
    // One effect may stand alone or several in an array. The index becomes part of the reported
    // key only for the array.
    if (const Obj* effect = def->at("effect")) {
        std::string k = childKey(key, "effect");
        if (effect->is(Obj::Array))
            for (int i = 0; i < effect->size(); ++i) checkEffect(effect->at(i), childKey(k, i));
        else
            checkEffect(effect, k);
    }
    // The value is a fraction and both ends are allowed: 0.25 passes, 25 is reported.
    if (const Obj* v = def->at("miss"); v && (!isNumber(v) || v->getDouble() < 0 || v->getDouble() > 1))
        report.error(childKey(key, "miss"), "must be a chance from 0 to 1");
    if (const Obj* v = def->at("targetCount"); v && (!isNumber(v) || v->getDouble() < 1))
        report.error(childKey(key, "targetCount"), "must be 1 or more");
    // The "attack" animation is looked up in the skeleton named here, not in the unit's own body.
    if (const Obj* look = def->at("attack_effect")) {
        if (!look->is(Obj::String))
            report.error(childKey(key, "attack_effect"), "must be a skeleton name");
        else
            needLook(skeletons, look->getStringRef(), "attack", childKey(key, "attack_effect"), report);
    }
    if (const Obj* dead = def->at("deadEffect"); dead && dead->is(Obj::Map))
        for (const auto& kv : dead->getMap())
            if (kv.second->is(Obj::Map) && kv.second->contain("name"))
                needLook(skeletons, kv.second->getString("name", ""), "explosion",
                         childKey(childKey(key, "deadEffect"), kv.first), report);
    if (const Obj* attached = def->at("skeleton")) {
        if (!attached->is(Obj::Map)) report.error(childKey(key, "skeleton"), "must map bone names to attachments");
        else
            for (const auto& kv : attached->getMap()) {
                std::string k = childKey(childKey(key, "skeleton"), kv.first);
                if (!kv.second->is(Obj::Map) || kv.second->getString("name", "").empty()) {
                    report.error(k, "needs a skeleton \"name\"");
                    continue;
                }
                // A missing "animation" is passed on as empty text, which `needLook` takes as "any
                // animation will do", though the skeleton must still have one.
                needLook(skeletons, kv.second->getString("name", ""), kv.second->getString("animation", ""), k, report);
            }
    }
    if (const Obj* particles = def->at("particle")) {
        if (!particles->is(Obj::Map)) report.error(childKey(key, "particle"), "must map bone names to emitters");
        else
            for (const auto& kv : particles->getMap()) {
                std::string k = childKey(childKey(key, "particle"), kv.first);
                // An entry that is not a map is given an empty name, so it falls into the same
                // message as a map without one.
                std::string name = kv.second->is(Obj::Map) ? kv.second->getString("name", "") : "";
                if (name.empty())
                    report.error(k, "needs a particle file \"name\"");
                else if (!fs::exists(raw / (name + ".plist")))
                    report.error(k, "particle file \"" + name + ".plist\" is not in " + raw.generic_string());
                // Checked apart from the file, so one entry can report both a missing particle
                // file and a missing bone. A negative index means the bone was not found.
                if (body && body->findBoneIndex(kv.first) < 0)
                    report.error(k, "skeleton \"" + file + "\" has no bone \"" + kv.first + "\"");
            }
    }
}

// What a walker (soldier, hero, monster) reads on top of the unit core: its speed, its burrow,
// its flags, the swallow bone and the aura's look and bone.
void checkWalker(const Obj* def, const std::string& type, const std::string& key, skeleton::SkeletonData* body,
                 const std::string& file, Skeletons& skeletons, Report& report) {
    // Towers, homes and unknown types leave here, so a "speed" or "ground" on them is not looked
    // at.
    if (type != "monster" && type != "boss" && type != "soldier" && type != "hero") return;
    // Read in whole cells per second: below 1 the unit never leaves its spot.
    if (const Obj* v = def->at("speed"); !v || !isNumber(v) || v->getDouble() < 1)
        report.error(childKey(key, "speed"), "a walker needs a \"speed\" of 1 cell per second or more");
    for (const char* flag : {"fly", "hidden", "swallow"})
        if (const Obj* v = def->at(flag); v && (!isInt(v) || v->getInt() < 0 || v->getInt() > 1))
            report.error(childKey(key, flag), "must be 0 or 1");
    if (const Obj* g = def->at("ground")) {
        std::string k = childKey(key, "ground");
        if (!g->is(Obj::Map)) {
            report.error(k, "must be a map with \"duration\" and \"delay\"");
        } else {
            // Once "ground" is present its "duration" is required, since null fails `isNumber`,
            // while "delay" may be left out.
            if (!isNumber(g->at("duration")) || g->getDouble("duration", 0) <= 0)
                report.error(childKey(k, "duration"), "a burrow needs a duration above 0 (the battle ignores it otherwise)");
            if (const Obj* d = g->at("delay"); d && (!isNumber(d) || d->getDouble() < 0))
                report.error(childKey(k, "delay"), "must be a number of seconds, 0 or more");
        }
    }
    if (def->getInt("swallow", 0) != 0 && body) {
        // Cuts the five characters of ".json", which the caller must have appended: "frog.json"
        // gives the bone "frogattackexplosion". A shorter `file` without the suffix would break
        // the length arithmetic.
        std::string bone = file.substr(0, file.size() - 5) + "attackexplosion";
        if (body->findBoneIndex(bone) < 0)
            report.error(childKey(key, "swallow"), "skeleton \"" + file + "\" has no bone \"" + bone + "\" to hold its prey");
    }
    // Passes over everything but a "freeze" effect in the state "always". Wrong types and unknown
    // names are left to `checkEffects`, which goes over the same "effect" entries.
    auto checkAura = [&](const Obj* e, const std::string& k) {
        if (!e->is(Obj::Map) || e->getString("state", "") != "always" || e->getString("name", "") != "freeze") return;
        // The sign of "percent" picks the look: 20 needs "increasespeedskill" and -20 needs
        // "decreasespeedskill". A missing percent counts as 0 and takes the first.
        const char* look = e->getDouble("percent", 0) >= 0 ? "increasespeedskill" : "decreasespeedskill";
        std::string why;
        skeleton::SkeletonData* data = skeletons.get(look, why);
        if (!data)
            report.error(k, why);
        else if (data->getAnimations().empty())
            report.error(k, std::string("skeleton \"") + look + ".json\" has no animation");
        // The bone has this one name for both looks, so a unit whose aura speeds others up needs
        // it as well.
        if (body && body->findBoneIndex("decreasespeedskill") < 0)
            report.error(k, "skeleton \"" + file + "\" has no bone \"decreasespeedskill\" for the aura to follow");
        if (e->getDouble("range", 0) <= 0) report.error(childKey(k, "range"), "an aura needs a range above 0");
    };
    if (const Obj* effect = def->at("effect")) {
        std::string k = childKey(key, "effect");
        if (effect->is(Obj::Array))
            for (int i = 0; i < effect->size(); ++i) checkAura(effect->at(i), childKey(k, i));
        else
            checkAura(effect, k);
    }
}

// Checks one entry of "objects" or, with `skill` set, of "skill"; skills skip the type, effect and
// walker rules. `unitNames` must already hold the names of all units, because a "spawnName" may
// point to a unit further down the list.
void checkDefinition(const Obj* def, const std::string& key, bool skill, const std::set<std::string>& unitNames,
                     Skeletons& skeletons, Report& report) {
    std::string type = def->getString("type", "");
    if (!skill && !kTypes.count(type)) report.error(childKey(key, "type"), "must be one of tower, home, monster, boss, hero, soldier");
    std::string name = def->getString("name", "");
    std::string nameID = def->getString("nameID", name);
    std::string ukey = unitKey(nameID);
    // With an empty key there is no skeleton to look up, and the level, sound and price checks
    // below are skipped as well.
    if (ukey.empty()) return;

    std::string why;
    skeleton::SkeletonData* body = skeletons.get(ukey, why);
    // A skeleton that fails to load does not end the checks: `body` stays null and the functions
    // below leave out what depends on it, so the other mistakes in the definition still show up in
    // the same run.
    if (body)
        checkAnimations(skill ? "skill" : type, ukey + ".json", body, key, report);
    else
        report.error(key, why + " (the unit would not exist in the game)");
    if (!skill) checkEffects(def, key, body, ukey + ".json", rawFolder(report), skeletons, report);
    if (!skill) checkWalker(def, type, key, body, ukey + ".json", skeletons, report);

    if (type == "hero") {
        std::string rarity = def->getString("rarity", "common");
        bool known = false;
        for (const auto& r : kRarities) known = known || r == rarity;
        if (!known) report.error(childKey(key, "rarity"), "must be common, rare, epic or legendary");
    }
    if (const Obj* hit = def->at("hitSize")) {
        // The size is tested before the elements are read, so a shorter array never gets as far as
        // `at(1)`.
        if (!hit->is(Obj::Array) || hit->size() != 2 || !isNumber(hit->at(0)) || !isNumber(hit->at(1)) ||
            hit->getDouble(0) <= 0 || hit->getDouble(1) <= 0)
            report.error(childKey(key, "hitSize"), "must be [width, height] in cells, both above 0");
    }
    // A missing "damageMax" falls back to "damageMin", so a minimum given alone compares equal and
    // passes.
    if (def->getDouble("damageMin", 0) > def->getDouble("damageMax", def->getDouble("damageMin", 0)))
        report.error(childKey(key, "damageMin"), "is above \"damageMax\"");
    checkSoundMap(def->at("sound"), childKey(key, "sound"), report);

    // Names and files looked up at every level.
    auto checkLevel = [&](const Obj* entry, const std::string& k) {
        if (const Obj* spawn = entry->at("spawnName")) {
            if (!spawn->is(Obj::String) || !unitNames.count(spawn->getStringRef()))
                report.error(childKey(k, "spawnName"), "names no unit of \"objects\"");
        }
        if (const Obj* file = entry->at("file")) {
            std::string fileWhy;
            // `fileWhy` is filled by `get` when it returns null, which is the case the last branch
            // reports. The animations are checked against the definition's own type, so a tower's
            // replacement skeleton needs the same names as its first one.
            if (!file->is(Obj::String)) report.error(childKey(k, "file"), "must be a skeleton name");
            else if (skeleton::SkeletonData* data = skeletons.get(file->getStringRef(), fileWhy))
                checkAnimations(type, file->getStringRef() + ".json", data, childKey(k, "file"), report);
            else
                report.error(childKey(k, "file"), fileWhy);
        }
        if (const Obj* drop = entry->at("dropCoin")) {
            // [2, 5] and [3, 3] pass; [5, 2] and [-1, 3] are reported. Type and size come first so
            // that the reads after them find two whole numbers.
            if (!drop->is(Obj::Array) || drop->size() != 2 || !isInt(drop->at(0)) || !isInt(drop->at(1)) ||
                drop->getInt(0) < 0 || drop->getInt(0) > drop->getInt(1))
                report.error(childKey(k, "dropCoin"), "must be [minimum, maximum] with 0 <= minimum <= maximum");
        }
    };
    // The definition itself is level 1; the loop over "upgrade" below runs the same checks on the
    // later levels.
    checkLevel(def, key);
    if (def->getInt("spawnCount", 0) > 0 && !def->contain("spawnName"))
        report.error(childKey(key, "spawnCount"), "spawns units without a \"spawnName\"");
    if (const Obj* dead = def->at("deadEffect"); dead && dead->is(Obj::Map)) {
        for (const auto& kv : dead->getMap()) {
            std::string k = childKey(childKey(key, "deadEffect"), kv.first), effectWhy;
            if (!kv.second->is(Obj::Map) || !skeletons.get(kv.second->getString("name", ""), effectWhy))
                report.error(k, effectWhy.empty() ? "needs a skeleton \"name\"" : effectWhy);
        }
    }

    const Obj* levels = listOfMaps(def, "upgrade", key, report);
    // Three "upgrade" entries make 4 levels. Entries that are not maps still count, so one bad
    // entry does not set off further messages about step levels.
    int levelCount = 1 + (levels ? levels->size() : 0);
    if (levels) {
        for (int i = 0; i < levels->size(); ++i) {
            const Obj* entry = levels->at(i);
            if (!entry->is(Obj::Map)) continue;
            std::string k = childKey(childKey(key, "upgrade"), i);
            // Towers are upgraded for gold in battle: a missing price would read as a free upgrade.
            // Other units follow their owner's level and need none.
            const Obj* gold = entry->at("gold");
            // Null fails `isInt`, so a tower entry without "gold" is reported. For other types the
            // key is optional, but a price that is given must be above 0.
            if ((type == "tower" || gold) && (!isInt(gold) || gold->getInt() <= 0))
                report.error(childKey(k, "gold"), "every upgrade level of a tower needs a price above 0");
            checkLevel(entry, k);
            checkSoundMap(entry->at("sound"), childKey(k, "sound"), report);
        }
    }
    if (type == "hero" && def->contain("baseUpgrade"))
        report.error(childKey(key, "baseUpgrade"), "heroes use the shared \"heroUpgrade\" steps");
    // When "baseUpgrade" is missing or not an array, `checkSteps` receives null and returns at
    // once.
    checkSteps(listOfMaps(def, "baseUpgrade", key, report), levelCount, false, childKey(key, "baseUpgrade"), report);
}

// The game scales unit values in float and reads them back as int: beyond 2^24 a whole number
// is no longer exact, and near 2^31 the conversion overflows.
constexpr double kMaxUnitValue = 16777216;

// Walks the whole tree, extending the key on the way down so that a message names the exact value.
// Texts and other types are passed over.
void checkRanges(const Obj& v, const std::string& key, Report& report) {
    if (v.is(Obj::Int) || v.is(Obj::Int64) || v.is(Obj::Double)) {
        // Written as a negated "within range" so that NaN, for which every such comparison is
        // false, is reported too. 16777216 passes and 16777217 does not, with either sign.
        if (!(std::fabs(v.getDouble()) <= kMaxUnitValue))
            report.error(key, "is beyond +-16777216, the largest value the level scaling holds exactly");
    } else if (v.is(Obj::Array)) {
        for (int i = 0; i < v.size(); ++i) checkRanges(*v.at(i), childKey(key, i), report);
    } else if (v.is(Obj::Map)) {
        for (const auto& kv : v.getMap()) checkRanges(*kv.second, childKey(key, kv.first), report);
    }
}

// Goes over "objects" twice: first to collect names, homes and the highest rarity, then to check
// each definition against them. The skills, the shared hero steps and the win range follow. A root
// of the wrong type, an unknown raw/ folder or a missing "objects" array ends the run early.
void validateUnits(const Obj& root, Report& report) {
    if (!root.is(Obj::Map)) {
        report.error("", "the root must be a map");
        return;
    }
    // Comes before the folder is looked for, so values out of range are reported even when the
    // skeletons cannot be found.
    checkRanges(root, "", report);
    fs::path raw = rawFolder(report);
    if (raw.empty()) {
        report.error("", "the source is not in a containers/ folder, so its skeletons cannot be found");
        return;
    }
    // Owns the loaded skeletons until this function returns, so the pointers it hands out must not
    // be kept longer. A skeleton used by ten units is read once, and a failed read is remembered
    // with its reason.
    Skeletons skeletons(raw);

    const Obj* objects = root.at("objects");
    if (!objects || !objects->is(Obj::Array)) {
        report.error("objects", "must be an array of unit definitions");
        return;
    }
    std::set<std::string> unitNames, heroIDs;
    int homes = 0, maxRarity = -1;
    for (int i = 0; i < objects->size(); ++i) {
        const Obj* def = objects->at(i);
        std::string k = childKey("objects", i);
        if (!def->is(Obj::Map)) {
            report.error(k, "must be a map");
            continue;
        }
        const Obj* name = def->at("name");
        if (!name || !name->is(Obj::String) || name->getStringRef().empty()) {
            report.error(childKey(k, "name"), "must be a non-empty text");
            continue;
        }
        // A repeated name is reported but the entry still counts below, so a second home or hero
        // is not lost.
        if (!unitNames.insert(name->getStringRef()).second) report.error(childKey(k, "name"), "\"" + name->getStringRef() + "\" is used twice");
        std::string type = def->getString("type", "");
        if (type == "home") ++homes;
        if (type == "hero") {
            // Heroes are compared by "nameID", or by "name" when it is missing, so two heroes with
            // different names can still clash. Other types may share a "nameID".
            if (!heroIDs.insert(def->getString("nameID", name->getStringRef())).second)
                report.error(childKey(k, "nameID"), "is used by two heroes");
            std::string rarity = def->getString("rarity", "common");
            for (int r = 0; r < static_cast<int>(kRarities.size()); ++r)
                if (kRarities[r] == rarity && r > maxRarity) maxRarity = r;
            // -1 stands for "no hero at all". A hero whose rarity is unknown raises it to 0, so
            // "heroMax" is still asked for.
            if (maxRarity < 0) maxRarity = 0;
        }
    }
    if (homes == 0) report.error("objects", "needs a Town Center (\"type\": \"home\")");
    // Looks every battle plays: misses, criticals, stuns, destruction, upgrades and freezes.
    const std::pair<const char*, const char*> looks[] = {
        {"block", "animation"},        {"effect_critical", "animation"}, {"effect_stun", "animation"},
        {"towerdestroy", "destroy"},   {"buildingdestroy", "destroy"},   {"towerupgrade", "upgrade"},
        {"buildingupgrade", "upgrade"}, {"frostbite", ""},               {"frosttower", ""}};
    for (const auto& [name, animation] : looks) needLook(skeletons, name, animation, "objects", report);
    // Needs the finished `unitNames` from the loop above: the unit at index 0 may spawn the one at
    // index 5.
    for (int i = 0; i < objects->size(); ++i)
        if (objects->at(i)->is(Obj::Map) && objects->at(i)->contain("name"))
            checkDefinition(objects->at(i), childKey("objects", i), false, unitNames, skeletons, report);

    if (const Obj* skills = root.at("skill")) {
        if (!skills->is(Obj::Array)) {
            report.error("skill", "must be an array of skill definitions");
        } else {
            // Kept apart from `unitNames`: a skill may share its name with a unit, and a
            // "spawnName" cannot refer to a skill.
            std::set<std::string> skillNames;
            for (int i = 0; i < skills->size(); ++i) {
                const Obj* def = skills->at(i);
                std::string k = childKey("skill", i);
                if (!def->is(Obj::Map) || def->getString("name", "").empty()) {
                    report.error(k, "must be a map with a \"name\"");
                    continue;
                }
                if (!skillNames.insert(def->getString("name", "")).second) report.error(childKey(k, "name"), "is used twice");
                checkDefinition(def, k, true, unitNames, skeletons, report);
            }
        }
    }

    const Obj* heroSteps = root.at("heroUpgrade");
    if (heroSteps && !heroSteps->is(Obj::Array)) report.error("heroUpgrade", "must be an array of steps");
    // Stays 0 when the steps are missing or not an array, which leaves 1 as the highest level
    // "heroMax" may give.
    int heroStepCount = heroSteps && heroSteps->is(Obj::Array) ? heroSteps->size() : 0;
    // The steps are shared by all heroes, so no single definition's levels apply: with a count of
    // 1, a "level" in them can be nothing but 1.
    if (heroSteps && heroSteps->is(Obj::Array)) checkSteps(heroSteps, 1, true, "heroUpgrade", report);

    const Obj* heroMax = root.at("heroMax");
    // The rank is used as an index, so the array must be longer than it: a legendary hero has rank
    // 3 and needs 4 entries.
    if (maxRarity >= 0 && (!heroMax || !heroMax->is(Obj::Array) || heroMax->size() <= maxRarity)) {
        report.error("heroMax", "needs the highest hero level of every rarity in use (up to " + kRarities[maxRarity] + ")");
    } else if (heroMax) {
        // Nine steps lead from level 1 to level 10, so each entry may be 1 to 10.
        for (int i = 0; i < heroMax->size(); ++i) {
            const Obj* v = heroMax->at(i);
            // A hero level beyond the shared steps would have no price and no card need.
            if (!isInt(v) || v->getInt() < 1 || v->getInt() > heroStepCount + 1)
                report.error(childKey("heroMax", i), "must be a level from 1 to " + std::to_string(heroStepCount + 1) +
                                                         " (one more than the \"heroUpgrade\" steps)");
        }
    }
    for (const char* k : {"winFrom", "winTo"})
        if (const Obj* v = root.at(k); v && !isInt(v)) report.error(k, "must be a whole number");
    // A missing "winTo" falls back to "winFrom", so a lone "winFrom" passes.
    if (root.getInt("winFrom", 0) > root.getInt("winTo", root.getInt("winFrom", 0)))
        report.error("winFrom", "is above \"winTo\"");
}

// The map is flat, so the sound name itself serves as the key in a message.
void validateSoundLengths(const Obj& root, Report& report) {
    if (!root.is(Obj::Map)) {
        report.error("", "the root must be a map of sound names to milliseconds");
        return;
    }
    for (const auto& kv : root.getMap())
        if (!isInt(kv.second) || kv.second->getInt64() < 0) report.error(kv.first, "must be a length in milliseconds (0 or more)");
}

// The calls run as these constants are initialised, which ties each function to its source file
// name. The constants exist for that side effect and are not read here.
const bool registeredUnits = content::registerValidator("config.dat", validateUnits);
const bool registeredSounds = content::registerValidator("audio.dat", validateSoundLengths);

}  // namespace
