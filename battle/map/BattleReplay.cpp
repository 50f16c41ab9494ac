// A replayable battle and its JSON form.
#include "battle/map/BattleReplay.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "battle/map/BattleHost.h"
#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"
#include "platform/engine/io/Codec.h"
#include "platform/engine/io/FileUtils.h"

namespace {
// False for null too, so a field that is absent can be passed straight from at().
bool isNumber(const Obj* o) { return o && (o->is(Obj::Int) || o->is(Obj::Int64) || o->is(Obj::Double)); }

// A number field: present, a JSON number (not a text), whole when asked, in range.
bool numberField(const Obj& r, const char* key, double lo, double hi, bool whole, double& out, std::string& error) {
    const Obj* v = r.at(key);
    // The 0 stands in for a value that is no number; the isNumber test on the next line keeps it
    // from passing as a real 0.
    const double d = isNumber(v) ? v->getDouble() : 0;
    // A whole field may still arrive as a double: 3.0 passes since it equals its floor, 2.5 does
    // not.
    if (isNumber(v) && std::isfinite(d) && d >= lo && d <= hi && (!whole || d == std::floor(d))) {
        out = d;
        return true;
    }
    char range[96];
    std::snprintf(range, sizeof range, "%s from %g to %g", whole ? "a whole number" : "a number", lo, hi);
    char number[48];
    std::snprintf(number, sizeof number, ", not %g", d);
    // The missing case must come first, as the later ones read through v. A level of 2.5 with 40
    // levels ends up as: "level" wants a whole number from 1 to 40, not 2.5.
    const std::string was = !v                   ? " and is missing"
                            : v->is(Obj::String) ? ", not the text \"" + v->getString() + "\""
                            : isNumber(v)        ? std::string(number)
                                                 : ", not " + v->toString();
    // `out` keeps its old value on failure.
    error = std::string("\"") + key + "\" wants " + range + was;
    return false;
}

// Towers and heroes (0 and 1) share one look-up, so a hero's name under kind 0 is found as well;
// skills have their own. Callers take null as an unknown name.
Info* definition(int kind, const std::string& name) {
    return kind == 2 ? UnitCatalogue::getSkill(name) : UnitCatalogue::getInfo(name);
}
}  // namespace

std::string BattleReplay::hex(uint64_t value) {
    // Sixteen digits and the terminator. Leading zeros stay, so 255 gives 00000000000000ff and
    // texts of equal values compare equal.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string BattleReplay::contentVersion() {
    auto* files = engine::FileUtils::getInstance();
    std::string bytes;
    // The digest runs over both files joined in this order; another order would give another
    // version for the same data.
    for (const char* name : {"config.dat", "map.dat"}) {
        const auto data = files->getDataFromFile(files->fullPathForFilename(name));
        bytes.append(data.begin(), data.end());
    }
    return engine::md5Hex(bytes);
}

std::vector<BattleReplay::SquadEntry> BattleReplay::squadOf(BattleHost& host) {
    std::vector<SquadEntry> out;
    for (int kind = 0; kind < 3; ++kind)
        for (const std::string& name : host.getSquad(kind)) {
            SquadEntry e;
            e.kind = kind;
            e.name = name;
            // A name the catalogue lacks still gets an entry, with research, uses and cost left at
            // 0.
            if (Info* info = definition(kind, name)) {
                e.research = info->getUpgradeLevel();
                e.remain = info->getRemain();
                e.cost = kind == 1 ? host.getItemCost(info) : 0;
            }
            out.push_back(e);
        }
    return out;
}

std::vector<BattleReplay::SquadEntry> BattleReplay::applySquad(const std::vector<SquadEntry>& squad) {
    std::vector<SquadEntry> was;
    for (const SquadEntry& e : squad) {
        Info* info = definition(e.kind, e.name);
        if (!info) continue;
        // The old values are read before the setters overwrite them, so passing the returned list
        // back to applySquad restores them. The cost is carried along unchanged, since it is not
        // set in the catalogue.
        was.push_back({e.kind, e.name, info->getUpgradeLevel(), info->getRemain(), e.cost});
        info->setUpgradeLevel(e.research);
        info->setRemain(e.remain);
    }
    return was;
}

Obj* BattleReplay::toObj() const {
    Obj* r = new Obj(Obj::Map);
    r->add("format", kFormat);
    r->add("level", level);
    r->add("difficulty", difficulty);
    r->add("speed", static_cast<double>(speed));
    // Written as text because a JSON number read as a double is exact only up to 2^53, while the
    // seed uses all 64 bits.
    r->add("seed", std::to_string(seed));
    r->add("dt", static_cast<double>(dt));
    r->add("content", content);
    Obj* list = new Obj(Obj::Array);
    for (const SquadEntry& e : squad) {
        Obj* entry = new Obj(Obj::Map);
        entry->add("kind", e.kind);
        entry->add("name", e.name);
        entry->add("research", e.research);
        entry->add("remain", e.remain);
        // Left out when 0; fromObj reads a missing cost as 0, so the entry comes back equal.
        if (e.cost != 0) entry->add("cost", e.cost);
        list->add(entry);
        entry->release();
    }
    r->add("squad", list);
    list->release();
    Obj* commandList = BattleCommand::listToObj(commands);
    r->add("commands", commandList);
    commandList->release();
    r->add("frames", static_cast<long long>(frames));
    r->add("hash", hash);
    return r;
}

bool BattleReplay::fromObj(const Obj* r, BattleReplay& out, int levelCount, std::string& error) {
    if (!r || !r->is(Obj::Map)) {
        error = "the replay is not a JSON object";
        return false;
    }
    double format = 0, level = 0, difficulty = 0, speed = 0, dt = 0, frames = 0;
    if (!numberField(*r, "format", 1, 1e6, true, format, error)) return false;
    // Checked before the other fields, so a replay of another format is refused for its format and
    // not for some field it lacks.
    if (format != kFormat) {
        error = "the replay has format " + std::to_string(static_cast<int>(format)) + "; this game plays format " +
                std::to_string(kFormat);
        return false;
    }
    // The first bad field ends the chain, and its message is the one returned. A levelCount of 0
    // leaves the bound at 1e6, which still fits an int. "frames" may be absent and then stays 0.
    if (!numberField(*r, "level", 1, levelCount > 0 ? levelCount : 1e6, true, level, error) ||
        !numberField(*r, "difficulty", 1, 3, true, difficulty, error) ||
        !numberField(*r, "speed", 0.1, 10, false, speed, error) ||
        !numberField(*r, "dt", 0.001, 0.1, false, dt, error) ||
        (r->contain("frames") && !numberField(*r, "frames", 0, 1e12, true, frames, error)))
        return false;
    BattleReplay b;
    const Obj* seed = r->at("seed");
    const std::string seedText = seed && seed->is(Obj::String) ? seed->getString() : "";
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older ERANGE would
    // refuse a good seed.
    errno = 0;
    b.seed = std::strtoull(seedText.c_str(), &end, 10);
    // strtoull alone would accept leading spaces and signs, turning "-1" into 2^64 - 1; the digit
    // test refuses them. 18446744073709551616, which is 2^64, fails through ERANGE.
    if (seedText.empty() || seedText.find_first_not_of("0123456789") != std::string::npos || errno == ERANGE) {
        error = "\"seed\" wants a text of digits (a whole number below 2^64)";
        return false;
    }
    // Required, but not compared with contentVersion() here.
    const Obj* content = r->at("content");
    if (!content || !content->is(Obj::String) || content->getStringRef().empty()) {
        error = "\"content\" wants the game data's version as a text";
        return false;
    }
    const Obj* hash = r->at("hash");
    if (hash && !hash->is(Obj::String)) {
        error = "\"hash\" wants a text";
        return false;
    }
    const Obj* squad = r->at("squad");
    if (squad && !squad->is(Obj::Array)) {
        error = "\"squad\" is not a list";
        return false;
    }
    // A replay without a squad list passes with an empty squad.
    for (int i = 0; squad && i < squad->size(); ++i) {
        const Obj* e = squad->at(i);
        const std::string where = "squad entry " + std::to_string(i);
        double kind = 0, research = 0, remain = 0, cost = 0;
        if (!e || !e->is(Obj::Map)) {
            error = where + " is not a map";
            return false;
        }
        if (!numberField(*e, "kind", 0, 2, true, kind, error) || !numberField(*e, "research", 0, 1000, true, research, error) ||
            !numberField(*e, "remain", 0, 1e6, true, remain, error) ||
            (e->contain("cost") && !numberField(*e, "cost", 0, 1e9, true, cost, error))) {
            // Puts the entry in front of numberField's message, which names just the key.
            error = where + ": " + error;
            return false;
        }
        const std::string name = e->at("name") && e->at("name")->is(Obj::String) ? e->at("name")->getString() : "";
        if (!definition(static_cast<int>(kind), name)) {
            error = where + " names \"" + name + "\", which the game does not have";
            return false;
        }
        b.squad.push_back({static_cast<int>(kind), name, static_cast<int>(research), static_cast<int>(remain), static_cast<int>(cost)});
    }
    if (!BattleCommand::listFromObj(r->at("commands"), b.commands, error)) return false;
    // Names are looked up here because this needs the catalogue; an empty name is passed over, as
    // commands such as a sale or a wave call carry none.
    for (size_t i = 0; i < b.commands.size(); ++i) {
        const BattleCommand& c = b.commands[i];
        // 0 serves for heroes as well as towers, since definition() looks both up the same way.
        const int kind = c.kind == BattleCommand::kSkill ? 2 : 0;
        if (!c.name.empty() && !definition(kind, c.name)) {
            error = "command " + std::to_string(i) + " names \"" + c.name + "\", which the game does not have";
            return false;
        }
    }
    // The range checks above make these casts safe: the values kept as int stay at or below 1e6,
    // and frames, up to 1e12, goes to a 64-bit type.
    b.level = static_cast<int>(level);
    b.difficulty = static_cast<int>(difficulty);
    b.speed = static_cast<float>(speed);
    b.dt = static_cast<float>(dt);
    b.content = content->getString();
    b.frames = static_cast<long long>(frames);
    b.hash = hash ? hash->getString() : "";
    // Assigned only once everything has passed, so a refused replay leaves the caller's `out` as
    // it was.
    out = b;
    return true;
}
