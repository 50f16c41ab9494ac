// The player's commands as a battle records them, and their JSON form.
#include "battle/map/BattleCommand.h"

#include <cmath>

#include "core/Obj.h"

namespace {
// Converts commands to and from maps in which one key both names the kind and holds its main
// value, as in {"frame": 120, "build": 3, "tower": "Archer Tower"}. The takes functions say which
// fields a kind uses, and both toObj and fromObj follow them, so the two directions agree. The
// keys must stay in the order of BattleCommand::Kind, because the enum value is the index here.
// The list functions apply the same conversion to each command, and reading also checks the frame
// order.
constexpr const char* kKeys[] = {"build", "upgrade", "sell", "repair", "rally", "hero", "heroMove", "skill", "call", "speed", "pause"};
constexpr int kKinds = sizeof kKeys / sizeof kKeys[0];
// Low enough for a double to hold each whole frame exactly, so the later cast to long long loses
// nothing.
constexpr double kMaxFrame = 1e12;

bool isNumber(const Obj* o) { return o && (o->is(Obj::Int) || o->is(Obj::Int64) || o->is(Obj::Double)); }
// Refuses NaN and infinity as well as other types, and leaves out untouched when it fails.
bool finiteNumber(const Obj* o, double& out) {
    if (!isNumber(o) || !std::isfinite(o->getDouble())) return false;
    out = o->getDouble();
    return true;
}
// Which kinds take what.
bool takesSpot(BattleCommand::Kind k) {
    return k == BattleCommand::kBuild || k == BattleCommand::kUpgrade || k == BattleCommand::kSell ||
           k == BattleCommand::kRepair || k == BattleCommand::kRally;
}
bool takesName(BattleCommand::Kind k) {
    return k == BattleCommand::kHero || k == BattleCommand::kHeroMove || k == BattleCommand::kSkill;
}
bool takesPoint(BattleCommand::Kind k) { return k == BattleCommand::kRally || takesName(k); }
}  // namespace

const char* BattleCommand::keyOf(Kind kind) { return kind >= 0 && kind < kKinds ? kKeys[kind] : "?"; }

// Compares the floats exactly, with no tolerance.
bool BattleCommand::operator==(const BattleCommand& o) const {
    return kind == o.kind && frame == o.frame && index == o.index && name == o.name && point.x == o.point.x &&
           point.y == o.point.y && value == o.value;
}

// The caller owns the new object and must release it, as listToObj does.
Obj* BattleCommand::toObj() const {
    Obj* o = new Obj(Obj::Map);
    o->add("frame", static_cast<long long>(frame));
    const char* key = keyOf(kind);
    if (takesSpot(kind) || kind == kCall) o->add(key, index);
    else if (takesName(kind)) o->add(key, name);
    else o->add(key, static_cast<double>(value));
    // The name is optional for a build; left out, it reads back as an empty string.
    if (kind == kBuild && !name.empty()) o->add("tower", name);
    if (takesPoint(kind)) {
        o->add("x", static_cast<double>(point.x));
        o->add("y", static_cast<double>(point.y));
    }
    return o;
}

bool BattleCommand::fromObj(const Obj* c, BattleCommand& out, std::string& error) {
    if (!c || !c->is(Obj::Map)) {
        error = "is not a map";
        return false;
    }
    double frame = -1;
    if (!finiteNumber(c->at("frame"), frame) || frame < 0 || frame > kMaxFrame || frame != std::floor(frame)) {
        error = "has no \"frame\" of 0 or more";
        return false;
    }
    int kind = -1;
    // Goes on after a match so that a map with both "build" and "sell" is refused instead of read
    // as the first.
    for (int k = 0; k < kKinds; ++k)
        if (c->contain(kKeys[k])) {
            if (kind >= 0) {
                error = std::string("names two commands (\"") + kKeys[kind] + "\" and \"" + kKeys[k] + "\")";
                return false;
            }
            kind = k;
        }
    if (kind < 0) {
        error = "names no command the battle knows (build, upgrade, sell, repair, rally, hero, heroMove, skill, call, speed, pause)";
        return false;
    }
    // Filled in apart from out, which is assigned only at the end, so a refused command leaves the
    // caller's value unchanged.
    BattleCommand cmd;
    cmd.kind = static_cast<Kind>(kind);
    cmd.frame = static_cast<long long>(frame);
    const Obj* v = c->at(kKeys[kind]);
    const std::string what = std::string("\"") + kKeys[kind] + "\"";
    if (takesSpot(cmd.kind) || cmd.kind == kCall) {
        double index = -1;
        // 2.5 fails because its floor is 2; the upper limit keeps the cast to int in range.
        if (!finiteNumber(v, index) || index < 0 || index > 1e6 || index != std::floor(index)) {
            error = what + " wants a spot or wave pointer number of 0 or more";
            return false;
        }
        cmd.index = static_cast<int>(index);
    } else if (takesName(cmd.kind)) {
        if (!v || !v->is(Obj::String) || v->getStringRef().empty()) {
            error = what + " wants a name";
            return false;
        }
        cmd.name = v->getString();
    } else {
        double value = 0;
        // The range is tested only after finiteNumber has set value. A pause takes exactly 0 or 1,
        // while a speed of 2.5 passes and 10.5 does not.
        const bool ok = finiteNumber(v, value) && (cmd.kind == kPause ? (value == 0 || value == 1) : (value >= 0 && value <= 10));
        if (!ok) {
            error = what + (cmd.kind == kPause ? " wants 1 (paused) or 0" : " wants a speed factor from 0 to 10");
            return false;
        }
        cmd.value = static_cast<float>(value);
    }
    if (cmd.kind == kBuild) {
        const Obj* tower = c->at("tower");
        if (tower && (!tower->is(Obj::String) || tower->getStringRef().empty())) {
            error = "\"tower\" wants a name";
            return false;
        }
        cmd.name = tower ? tower->getString() : "";
    }
    if (takesPoint(cmd.kind)) {
        double x = 0, y = 0;
        if (!finiteNumber(c->at("x"), x) || !finiteNumber(c->at("y"), y) || std::fabs(x) > 1e7 || std::fabs(y) > 1e7) {
            error = what + " wants a point: \"x\" and \"y\" numbers";
            return false;
        }
        cmd.point = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
    }
    out = cmd;
    return true;
}

bool BattleCommand::listFromObj(const Obj* list, std::vector<BattleCommand>& out, std::string& error) {
    if (!list || !list->is(Obj::Array)) {
        error = "\"commands\" is not a list";
        return false;
    }
    // Commands are appended as they pass, so after a failure out still holds those before the bad
    // one.
    for (int i = 0; i < list->size(); ++i) {
        BattleCommand cmd;
        const std::string where = "command " + std::to_string(i);
        if (!fromObj(list->at(i), cmd, error)) {
            error = where + " " + error;
            return false;
        }
        // Equal frames are allowed, since several commands can fall in one frame. Entries already
        // in out on entry count in this check too.
        if (!out.empty() && cmd.frame < out.back().frame) {
            error = where + " comes before the one above it";
            return false;
        }
        out.push_back(cmd);
    }
    return true;
}

Obj* BattleCommand::listToObj(const std::vector<BattleCommand>& list) {
    Obj* out = new Obj(Obj::Array);
    for (const BattleCommand& c : list) {
        Obj* o = c.toObj();
        out->add(o);
        // Gives up the reference from toObj once the list has the object, leaving the caller just
        // the list to release.
        o->release();
    }
    return out;
}
