// The player's economy between battles.
#include "battle/units/Manager.h"

#include <algorithm>
#include <cmath>

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EventCodes.h"
#include "core/Obj.h"
#include "net/GameManager.h"
#include "platform/engine/base/Saturate.h"
#include "platform/engine/io/UserDefault.h"

namespace {

Manager* g_instance = nullptr;

Manager::Clock& economyClock() {
    static Manager::Clock c;
    return c;
}

std::function<void(const std::string&)>& energyPrompt() {
    static std::function<void(const std::string&)> p;
    return p;
}

void post(int code) { GameManager::getInstance()->pushEvent(code, ""); }

// A missing entry and one of the wrong type both give null, so the profile setters need only one
// check.
Obj* mapAt(Obj* profile, const char* key) {
    Obj* v = profile ? profile->at(key) : nullptr;
    return v && v->is(Obj::Map) ? v : nullptr;
}

}  // namespace

Manager* Manager::getInstance() {
    if (!g_instance) g_instance = new Manager();
    return g_instance;
}

void Manager::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void Manager::setClock(Clock c) { economyClock() = std::move(c); }

int64_t Manager::now() {
    if (economyClock()) return economyClock()();
    // A real time of 0 has not been read yet; used as it is, it would make the stored energy time
    // look like the future.
    if (SuperManager::getRealTime() == 0) SuperManager::getInstance()->refreshTime();
    return SuperManager::getRealTime();
}

Manager::Manager() {
    auto* settings = engine::UserDefault::getInstance();
    // Nothing ever stores more than the cap; a larger value is a damaged settings file.
    energy = std::min(settings->getIntegerForKey("energy", kEnergyMax), kEnergyMax);
    // Without a stored time the count starts now, so a first run earns nothing for the past.
    double stored = settings->getDoubleForKey("energyTime", static_cast<double>(now()));
    // A damaged value beyond what a double holds exactly cannot become a time: count from now.
    const double exact = 9007199254740992.0;  // 2^53
    energyTime = std::isfinite(stored) && std::fabs(stored) <= exact ? static_cast<int64_t>(stored) : now();
}

Manager::~Manager() {
    if (data) data->release();
}

void Manager::setGold(int64_t n) {
    if (n < 0 || n == gold) return;
    gold = n;
    post(EventCode::kGoldChanged);
}

void Manager::setGem(int64_t n) {
    if (n < 0 || n == gem) return;
    gem = n;
    post(EventCode::kGemsChanged);
}

void Manager::saveEnergy() {
    auto* settings = engine::UserDefault::getInstance();
    settings->setDoubleForKey("energyTime", static_cast<double>(energyTime));
    settings->setIntegerForKey("energy", energy);
}

int Manager::getEnergy() {
    int64_t t = now();
    int64_t elapsed = t - energyTime;
    if (elapsed < 0) {
        // The wall clock went back: count from now instead of stalling until it catches up.
        energyTime = t;
        saveEnergy();
        return energy;
    }
    if (elapsed < kEnergyInterval) return energy;
    int64_t n = elapsed / kEnergyInterval;
    // Only whole intervals are consumed, so the rest counts towards the next point. At energy 10
    // with 750000 ms elapsed, n is 2, the time moves by 600000, energy becomes 12 and 150000 ms
    // remain. At full energy the time moves on too, so a full bar saves up no extra points.
    energyTime += n * kEnergyInterval;
    // Added in 64 bits and capped before narrowing, so a very long absence cannot overflow int.
    energy = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(energy) + n, kEnergyMax));
    saveEnergy();
    return energy;
}

// energyTime is left alone, so progress towards the next point survives.
void Manager::setEnergy(int n) {
    energy = std::min(n, kEnergyMax);
    engine::UserDefault::getInstance()->setIntegerForKey("energy", energy);
    post(EventCode::kEnergyChanged);
}

bool Manager::useEnergy(int n) {
    if (n < 0 || getEnergy() < n) return false;
    // Energy that cannot be recorded as spent would be whole again at the next launch: refuse
    // the spending instead of giving the battle away.
    auto* settings = engine::UserDefault::getInstance();
    if (!settings->setIntegerForKey("energy", energy - n)) {
        settings->setIntegerForKey("energy", energy);
        return false;
    }
    energy -= n;
    post(EventCode::kEnergyChanged);
    return true;
}

int Manager::getStar(int level) const {
    auto it = stars.find(level);
    return it == stars.end() ? 0 : it->second;
}

void Manager::onUpdateLevel(int level, int s) {
    // An unknown level counts as 0 stars, so even a result of 0 creates an entry, and getLevel,
    // which counts entries, then moves on.
    if (s < getStar(level)) return;
    stars[level] = s;
    post(EventCode::kStarsChanged);
}

int Manager::getLevel() const { return static_cast<int>(stars.size()) + 1; }

void Manager::setData(Obj* profile) {
    // Hold the new profile before letting go of the old one: they may be the same object.
    if (profile) profile->retain();
    if (data) data->release();
    data = profile;

    GameManager* game = GameManager::getInstance();
    game->add("avatar", profile ? profile->getString("avatar", "") : std::string());
    game->setDailyReward(profile);
    if (!profile) return;

    setHeroBought(mapAt(profile, "hero"), mapAt(profile, "heroCard"));
    setSkillBought(mapAt(profile, "skill"));

    stars.clear();
    if (Obj* levels = profile->at("levelArray"); levels && levels->is(Obj::Array))
        for (int i = 0; i < levels->size(); ++i) stars[i + 1] = levels->getInt(i);

    setUpgrade(mapAt(profile, "objects"));
    // Negative or missing totals are ignored, as the setters ignore them.
    if (int64_t g = profile->getInt64("gold", -1); g >= 0) gold = g;
    if (int64_t g = profile->getInt64("gem", -1); g >= 0) gem = g;
    heroSlot = profile->getInt("heroSlot", 0);
}

void Manager::setHeroBought(Obj* hero, Obj* heroCard) {
    if (!hero) return;
    for (auto& kv : UnitCatalogue::getHeros()) {
        kv.second->setBought(false);
        kv.second->setRemain(0);
    }
    if (heroCard) {
        for (auto& kv : heroCard->getMap()) {
            Info* info = UnitCatalogue::getHeroInfo(kv.first);
            if (!info) continue;
            int count = kv.second->getInt();
            info->setRemain(count);
            info->setBought(count != 0);
        }
    }
    for (auto& kv : hero->getMap()) {
        Info* info = UnitCatalogue::getHeroInfo(kv.first);
        if (!info) continue;
        int level = kv.second->getInt();
        // The server's level within what the definition has (and level - 1 must not overflow).
        info->setUpgradeLevel(level > 1 ? info->clampLevel(level - 1) : 0);
        // A level-1 hero is owned only with a card.
        info->setBought(level > 1 || info->getRemain() != 0);
    }
}

void Manager::setSkillBought(Obj* skill) {
    // Unlike heroes, skills are emptied even when the profile has no skill map.
    for (Info* info : UnitCatalogue::getSkills()) info->setRemain(0);
    if (!skill) return;
    for (auto& kv : skill->getMap())
        if (Info* info = UnitCatalogue::getSkill(kv.first)) info->setRemain(kv.second->getInt());
}

void Manager::setUpgrade(Obj* objects) {
    if (!objects) return;
    for (auto& kv : objects->getMap()) {
        Info* info = UnitCatalogue::getInfo(kv.first);
        if (!info) continue;
        Obj* v = kv.second;
        // The server's level within the definition's steps: any number may arrive.
        info->setUpgradeLevel(info->clampLevel(v->getInt("level", 0)));
        info->setRemainTime(v->getInt64("completeTime", 0));
    }
}

void Manager::clearUpgrade() {
    for (Info* info : UnitCatalogue::getInfos()) {
        if (info->getGroup() != Info::kBuilding) continue;
        info->setUpgradeLevel(0);
        // Also drops the upgrading flag, so an elapsed research cannot raise the level just reset.
        info->setRemainTime(0);
    }
}

void setEnergyPrompt(std::function<void(const std::string&)> prompt) { energyPrompt() = std::move(prompt); }

// Only checks; the energy itself is spent by useEnergy.
bool enoughEnergy(int amount, const std::string& text) {
    if (Manager::getInstance()->getEnergy() >= amount) return true;
    if (energyPrompt()) energyPrompt()(text);
    return false;
}

int starCount(int levelCount) {
    Manager* m = Manager::getInstance();
    // Summed wide and saturated: the server's star counts may be any size.
    long long total = 0;
    // Levels without an entry add 0.
    for (int level = 1; level <= levelCount; ++level) total += m->getStar(level);
    return engine::saturatingInt(total);
}
