// The definition of one unit type or skill, built once from the unit configuration.
#include "battle/units/Info.h"

#include <algorithm>
#include <climits>
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>

#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/base/Rand48.h"
#include "platform/engine/base/Saturate.h"
#include "platform/skeleton/Skeleton.h"

namespace {

// Turns one configuration map into a record that answers parameter, sound, price and research
// queries. For numbers, an in-battle level entry replaces the base value and the research steps in
// force then modify it; objects and sounds are taken whole from the first source that has them.
// Changing the research level empties the sound cache, which getSound() refills per level.
// Research is a stored finish time compared with now(), applied when getUpgradeLevel() is asked.
// Skeleton measurements are taken once and kept.
const char* const kKindNames[] = {"attack", "die", "unit", "bulletfly", "bulletexp", "move", "upgrade", "dieEffect", "effect"};
const char* const kRarities[] = {"common", "rare", "epic", "legendary"};

Info::Notifier& notifier() {
    static Info::Notifier n;
    return n;
}

Info::Clock& infoClock() {
    static Info::Clock c;
    return c;
}

// Design units to map points: one map cell is scaled(24).
float scaled(float x) { return x / SuperManager::getScale(); }

// The entry of `list` where a level's search starts: level - 2, or the last entry when the level
// is beyond the list. -1 when nothing is to be searched.
int startEntry(const Obj* list, int level) {
    int n = list ? list->size() : 0;
    // Level 1 gives -1, so the callers' loops do not run and the base definition answers. Level 3
    // starts at entry 1, or at entry 0 if the list has just one.
    int start = level - 2;
    if (start >= n) start = n - 1;
    return start;
}

}  // namespace

const char* Info::soundKindName(int kind) {
    if (kind < kFirstSoundKind || kind > kLastSoundKind) return nullptr;
    return kKindNames[kind - kFirstSoundKind];
}

Obj* Info::emptyList() {
    // The static pointer keeps its own reference, so records can retain and release the list in
    // balance without destroying it.
    static Obj* list = new Obj(Obj::Array);
    return list;
}

void Info::setNotifier(Notifier n) { notifier() = std::move(n); }
void Info::setClock(Clock c) { infoClock() = std::move(c); }

int64_t Info::now() {
    if (infoClock()) return infoClock()();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

engine::Rand48& Info::soundRandom() {
    static engine::Rand48 random(static_cast<uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    return random;
}

Info::Info(Obj* definition) {
    finishTime = now();
    maxLevel = 1;
    data = definition ? definition : new Obj(Obj::Map);
    // A map created here already carries the reference the destructor releases; a passed-in one
    // needs its own.
    if (definition) data->retain();

    Obj* upgrade = data->at("upgrade");
    levels = upgrade && upgrade->is(Obj::Array) ? upgrade : emptyList();
    levels->retain();
    Obj* base = data->at("baseUpgrade");
    steps = base && base->is(Obj::Array) ? base : emptyList();
    steps->retain();

    fly = data->getInt("fly", 0) != 0;
    hidden = data->getInt("hidden", 0) != 0;
    name = data->getString("name", "");
    nameID = data->getString("nameID", name);
    bullet = data->getString("bullet", "");
    enemyCount = data->getInt("enemyCount", 3);
    // The key is nameID in lower case without spaces, so "Big Tower" becomes "bigtower"; it also
    // names the skeleton file looked up at the end.
    for (char c : nameID)
        if (c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    std::string type = data->getString("type", "");
    if (type == "tower") {
        group = kBuilding;
    } else if (type == "home") {
        group = kBuilding;
        specialType = kHome;
    } else if (type == "monster") {
        group = kEnemy;
    } else if (type == "boss") {
        group = kEnemy;
        specialType = kBoss;
    } else if (type == "hero") {
        group = kFriend;
        specialType = kHero;
    } else if (type == "soldier") {
        group = kFriend;
    }
    if (specialType == kHero) {
        std::string r = data->getString("rarity", "");
        // A missing or unknown rarity stays 0, the same as "common".
        for (int i = 0; i < 4; ++i)
            if (r == kRarities[i]) rarity = i;
    }

    size = static_cast<float>(data->getDouble("size", 0));
    float minimum = group == kBuilding ? 4.0f : 1.5f;
    if (size < minimum) size = minimum;
    float w = 4, h = 6;
    if (Obj* hit = data->at("hitSize"); hit && hit->is(Obj::Array) && hit->size() >= 2) {
        w = static_cast<float>(hit->getDouble(0));
        h = static_cast<float>(hit->getDouble(1));
    }
    float cell = scaled(24);
    // Centred on the foot and rising from it: the default 4 by 6 cells span -2 to 2 across and 0
    // to 6 up. A "hit" box on the skeleton replaces this later.
    hitRect = Rect(-w * cell / 2, 0, w * cell, h * cell);

    upgrading = false;
    // Takes effect because upgradeLevel starts at -1, and needs steps to be set already.
    setUpgradeLevel(0);
    // The returned name is dropped; the call fills the level 1 lists of every sound kind ahead of
    // battle.
    getSound(kAttack, 1);
    bought = true;
    remain = 10;
    hasFile = !key.empty() && engine::FileUtils::getInstance()->isFileExist(key + ".json");
}

Info::~Info() {
    if (levels) levels->release();
    if (steps) steps->release();
    if (data) data->release();
}

void Info::setData(Obj* d) {
    if (!d) return;
    // Retaining first keeps the map alive when d is the current one. levels, steps and the fields
    // read by the constructor still come from the earlier map.
    d->retain();
    if (data) data->release();
    data = d;
}

void Info::setSteps(Obj* list) {
    if (!list || !list->is(Obj::Array)) list = emptyList();
    list->retain();
    steps->release();
    steps = list;
    // The level cap and the sound lists depend on the steps.
    int n = upgradeLevel;
    // Without this, setUpgradeLevel() would see an unchanged level and return early.
    upgradeLevel = -1;
    setUpgradeLevel(n);
}

// --- parameters ---

int Info::stepsInForce() const { return std::max(0, std::min(upgradeLevel, steps->size())); }

Obj* Info::findDown(const std::string& k, int level, Obj* fallback) const {
    for (int i = startEntry(levels, level); i >= 0; --i) {
        Obj* entry = levels->at(i);
        if (entry && entry->contain(k)) return entry->at(k);
    }
    return fallback;
}

double Info::applySteps(const std::string& k, double x, int count) const {
    int n = std::max(0, std::min(count, steps->size()));
    // Steps apply in order, each on the result so far: 100 with steps 0.1, 5 and 0.1 goes to 110,
    // 115, then 126.5.
    for (int i = 0; i < n; ++i) {
        Obj* step = steps->at(i);
        double b = step ? step->getDouble(k, 0) : 0;
        if (b == 0) continue;
        // A fraction only inside (-1, 1): a flat step of -1 or less must not zero or flip the stat.
        if (b < 1 && b > -1)
            x = x * (1 + b);
        else
            x = x + b;
    }
    return x;
}

float Info::modifyNumber(const std::string& k, double x) const {
    return engine::saturatingFloat(applySteps(k, x, upgradeLevel));
}

int Info::getInt(const std::string& k, int def, int level) const {
    Obj* v = findDown(k, level, data->at(k));
    double x = v ? v->getInt() : def;
    // Rounds up only after modifyNumber() has narrowed to float. 100 with a 0.1 step is
    // 110.00000000000001 as a double, which would round up to 111 instead of 110.
    return engine::saturatingInt(std::ceil(static_cast<double>(modifyNumber(k, x))));
}

float Info::getFloat(const std::string& k, float def, int level) const {
    Obj* v = findDown(k, level, data->at(k));
    double x = v ? v->getDouble() : def;
    return modifyNumber(k, x);
}

int Info::getInt(const std::string& k, int count) const {
    // Starts from the base map and the given count, ignoring both level entries and the current
    // research level.
    float x = engine::saturatingFloat(applySteps(k, data->getDouble(k, 0), count));
    return engine::saturatingInt(std::ceil(static_cast<double>(x)));
}

Obj* Info::getObj(const std::string& k, int level) const {
    if (Obj* v = findDown(k, level, nullptr)) return v;
    // Objects cannot be summed, so the latest step in force that holds the key wins outright over
    // the base.
    for (int i = stepsInForce() - 1; i >= 0; --i) {
        Obj* step = steps->at(i);
        if (step && step->contain(k)) return step->at(k);
    }
    return data->at(k);
}

std::string Info::getString(const std::string& k, const std::string& def, int level) const {
    Obj* v = getObj(k, level);
    return v ? v->getString() : def;
}

// --- sounds ---

Obj* Info::findSound(const char* kindName, int level) const {
    for (int i = startEntry(levels, level); i >= 0; --i) {
        Obj* entry = levels->at(i);
        Obj* sound = entry ? entry->at("sound") : nullptr;
        if (sound && sound->contain(kindName)) return sound->at(kindName);
    }
    int n = stepsInForce();
    for (int i = 0; i < n; ++i) {
        Obj* step = steps->at(i);
        Obj* sound = step ? step->at("sound") : nullptr;
        if (sound && sound->contain(kindName)) return sound->at(kindName);
    }
    Obj* sound = data->at("sound");
    return sound ? sound->at(kindName) : nullptr;
}

void Info::loadSound(int kind, int level, const char* kindName) {
    std::vector<std::string> list;
    if (Obj* v = findSound(kindName, level)) {
        if (v->is(Obj::String)) {
            list.push_back(v->string);
        } else if (v->is(Obj::Array)) {
            for (Obj* e : v->getArray())
                if (e) list.push_back(e->getString());
        }
    }
    // Kind and level share one int key: kind 2 at level 3 is 131075. Levels must stay below 65536
    // to keep kinds apart. An empty list is stored too, so a silent kind is not searched again.
    sounds[kind * 65536 + level] = std::move(list);
}

std::string Info::getSound(int kind, int level) {
    auto it = sounds.find(kind * 65536 + level);
    if (it == sounds.end()) {
        for (int k = kFirstSoundKind; k <= kLastSoundKind; ++k) loadSound(k, level, soundKindName(k));
        it = sounds.find(kind * 65536 + level);
        if (it == sounds.end()) return "";  // not a sound kind
    }
    const auto& list = it->second;
    if (list.empty()) return "";
    // The unsigned cast keeps the remainder inside the list whatever the sign of the draw.
    return list[static_cast<size_t>(soundRandom().nextLong()) % list.size()];
}

// --- research and prices ---

int Info::getStepCount() const { return steps->size(); }

int Info::clampLevel(int n) const { return std::clamp(n, 0, steps->size() > 0 ? steps->size() : INT_MAX); }

void Info::setUpgradeLevel(int n) {
    if (n == upgradeLevel) return;
    // findSound() also looks in the steps in force, so lists cached for the old level may no
    // longer hold.
    sounds.clear();
    upgradeLevel = n;
    maxLevel = 1;
    // Clamped before the subtraction: any level may come from outside.
    for (int i = std::clamp(n, 0, steps->size()) - 1; i >= 0; --i) {
        Obj* step = steps->at(i);
        // The newest step in force that names a "level" sets the cap; with none, it stays 1.
        if (step && step->contain("level")) {
            maxLevel = step->getInt("level", 1);
            break;
        }
    }
}

int Info::getUpgradeLevel() {
    // Nothing fires when the time runs out: the level rises on the first call after it. Clearing
    // the flag makes that happen once per research, while code reading upgradeLevel directly sees
    // the old level until then.
    if (upgrading && getRemainTime() <= 0) {
        setUpgradeLevel(upgradeLevel + 1);
        upgrading = false;
    }
    return upgradeLevel;
}

int64_t Info::getRemainTime() const { return engine::saturatingAdd(finishTime, -now()); }

void Info::setRemainTime(int64_t seconds) {
    // Read before finishTime changes, to tell below whether research started or ended.
    int64_t before = getRemainTime();
    finishTime = engine::saturatingAdd(now(), seconds);  // the server's time may be any size
    upgrading = seconds > 0;
    int64_t after = getRemainTime();
    // Only buildings notify, and only on a switch between running and not running; going from 60
    // to 30 seconds schedules nothing new.
    if (group != kBuilding || (before > 0) == (after > 0) || !notifier()) return;
    std::string text = name + " has been finished upgrading. Keep fighting and win the battle!";
    // Seconds become milliseconds, 90 giving 90000, with a cap where the product would overflow.
    // No time left gives -1, which cancels.
    int64_t delayMs = after <= 0 ? -1 : after > INT64_MAX / 1000 ? INT64_MAX : after * 1000;
    notifier()(text, delayMs, 0, index + 99);
}

Info* Info::findBestUpgrade() {
    Info* best = nullptr;
    int64_t bestTime = 0;
    for (Info* info : UnitCatalogue::getInfos()) {
        int64_t t = info->getRemainTime();
        // Group is not checked here: a record of any kind with time left counts, and a tie keeps
        // the earlier one.
        if (t > 0 && (!best || t < bestTime)) {
            best = info;
            bestTime = t;
        }
    }
    return best;
}

int Info::getLevelCount() const { return levels->size() + 1; }

int Info::getUpgradeCost(int level) const {
    // Research may allow more levels than the data describes: those do not exist.
    int top = std::min(maxLevel, getLevelCount());
    if (level < 1 || level >= top) return 0;
    // Entry 0 describes level 2, so the price of leaving level 1 is found there. With maxLevel 5
    // and two entries, top is 3 and only levels 1 and 2 have a price.
    Obj* entry = levels->at(level - 1);
    return entry ? entry->getInt("gold", 0) : 0;
}

int Info::getCost() const { return data->getInt("cost", 0); }

int Info::getNeed() const {
    // upgradeLevel indexes the first step not yet applied. Past the end the last step's count is
    // repeated.
    int i = std::min(upgradeLevel, steps->size() - 1);
    Obj* step = steps->at(i);  // null outside the list
    return step ? step->getInt("card", 0) : 0;
}

// --- measurements ---

float Info::getHpHeight(const Rect& bounds) {
    // Zero means not measured yet; later calls return the first result whatever bounds they pass.
    if (hpHeight == 0) {
        boxSize = bounds.size;
        float top = bounds.getMaxY();
        // The gap above the head shrinks for small units: a top at 100 design units or more gets
        // 10, a top at 50 gets 5.
        float f = std::min(top / scaled(100), 1.0f);
        hpHeight = top + scaled(10) * f;
    }
    return hpHeight;
}

void Info::loadRect(const std::vector<BoundingBox>& boxes) {
    if (rectLoaded) return;
    rectLoaded = true;
    for (const BoundingBox& box : boxes) {
        // Without one full x, y pair the limits below would stay at their extremes and give a
        // nonsensical rectangle.
        if (box.name != "hit" || box.vertices.size() < 2) continue;
        float minX = std::numeric_limits<float>::max(), minY = minX;
        float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
        for (size_t i = 0; i + 1 < box.vertices.size(); i += 2) {
            minX = std::min(minX, box.vertices[i]);
            maxX = std::max(maxX, box.vertices[i]);
            minY = std::min(minY, box.vertices[i + 1]);
            maxY = std::max(maxY, box.vertices[i + 1]);
        }
        hitRect = Rect(minX, minY, maxX - minX, maxY - minY);
    }
}

float Info::getHpHeight(const skeleton::Skeleton& s) {
    // Checked here as well to spare computing the skeleton's bounds on every call.
    if (hpHeight != 0) return hpHeight;
    skeleton::Rect b = s.getBounds();
    return getHpHeight(Rect(b.x, b.y, b.width, b.height));
}

void Info::loadRect(const skeleton::Skeleton& s) {
    // Tested before the boxes are copied, as only the first load counts.
    if (rectLoaded) return;
    std::vector<BoundingBox> boxes;
    for (const skeleton::BoundingBox& box : s.getBoundingBoxes()) boxes.push_back({box.getName(), box.vertices});
    loadRect(boxes);
}
