// The battle sound scheduler: sounds queued, throttled and played by priority.
#include "battle/map/SmartSound.h"

#include <algorithm>
#include <utility>

#include "battle/units/Info.h"
#include "core/EntryCrypto.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Rand48.h"

// Requests pass through a filter into a pending list, which is then played out against the number
// of free voices. Both steps share blockedUntil, the time before which a key is refused: pushSound
// sets a short block, and popSound replaces it after a successful play or puts the old value back
// when the voices ran out. pendingKeys mirrors pending, so a key is queued at most once between
// two pops.
SmartSound::SmartSound() {
    for (int kind = 0; kind <= 8; ++kind) priorities[kind] = kind;
    voices.remain = [] { return SmAudioManager::getInstance()->remain(); };
    voices.play = [](const std::string& name, bool loop) { return SmAudioManager::getInstance()->playSound(name, loop); };
    Obj table(Obj::Map);
    if (entry::openAndDecrypt(&table, "audio.dat")) setDurations(table);
}

void SmartSound::setDurations(const Obj& table) {
    durations.clear();
    durations.setObjType(Obj::Map);
    if (table.is(Obj::Map)) table.copyTo(durations);
}

float SmartSound::now() const {
    return clock ? clock() : static_cast<float>(SuperManager::getGameTime());
}

// The kind fills the low 16 bits and the unit's index sits above it, so kinds must stay below
// 65536 to keep keys distinct. Index 3 with kind 2 gives 196608 + 2 = 196610.
int SmartSound::soundKey(const Info* definition, int kind) { return kind | (definition->index << 16); }

float SmartSound::getDuration(const std::string& name) const {
    // The table holds milliseconds: 1200 becomes 1.2 s. A name it lacks reads as 0 and is raised
    // to the minimum.
    float seconds = static_cast<float>(durations.getDouble(name, 0) / 1000.0);
    return std::max(seconds, kMinDuration);
}

float SmartSound::lastTime(int key) const {
    auto it = blockedUntil.find(key);
    return it == blockedUntil.end() ? 0.0f : it->second;
}

void SmartSound::pushSound(Info* definition, int kind, int variant) {
    if (!definition) return;
    engine::Rand48& r = random ? *random : Info::soundRandom();
    // Footsteps are many and alike: half of them are enough.
    if (kind == Info::kMove && static_cast<double>(r.nextLong()) / 2147483648.0 < 0.5) return;
    int key = soundKey(definition, kind);
    if (std::find(pendingKeys.begin(), pendingKeys.end(), key) != pendingKeys.end()) return;
    float t = now();
    // Kept with the request so that popSound can undo the block set below. A key never used before
    // reads as 0.
    float previous = lastTime(key);
    if (previous > t) return;
    std::string name = definition->getSound(kind, variant);
    if (name.empty()) return;
    // The default priority is the kind's own number, 0 to 8, so with the special bonus of 10 even
    // kind 0 outranks every ordinary sound.
    int priority = priorities[kind];
    if (definition->getSpecialType() != 0) priority += kSpecialBonus;
    pendingKeys.push_back(key);
    pending.push_back(Pending{std::move(name), priority, key, previous});
    blockedUntil[key] = t + kRequestBlock;
}

void SmartSound::popSound() {
    if (pending.empty()) return;
    // With 7 free voices two sounds may play; with 5 or fewer the budget starts at zero or below
    // and none do.
    int budget = (voices.remain ? voices.remain() : 0) - kReservedVoices;
    // Exchange sort, highest priority first.
    for (size_t i = 0; i + 1 < pending.size(); ++i)
        for (size_t j = i + 1; j < pending.size(); ++j)
            if (pending[j].priority > pending[i].priority) std::swap(pending[i], pending[j]);
    float t = now();
    for (const Pending& p : pending) {
        if (budget <= 0) {
            // Not played: the request must not use up its key.
            blockedUntil[p.key] = p.previous;
        } else {
            int id = voices.play ? voices.play(p.name, false) : -1;
            // The block ends after three quarters of the sound: a 2 s sound frees its key 1.5 s
            // from now, so a repeat may overlap its tail. When the play fails, the shorter block
            // from pushSound stays.
            if (id != -1) blockedUntil[p.key] = t + 0.75f * getDuration(p.name);
        }
        --budget;
    }
    pending.clear();
    pendingKeys.clear();
}
