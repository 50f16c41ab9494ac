#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Obj.h"

class Info;
namespace engine {
class Rand48;
}

// Battle sounds of one frame: requests are gathered during the frame (pushSound), repeats and
// recently played sounds of the same unit type and kind are dropped, and at the end of the
// frame (popSound) the highest ranked are played while a few voices stay free for the rest of
// the game.
class SmartSound {
public:
    struct Pending {
        std::string name;
        int priority = 0;
        int key = 0;
        float previous = 0;  // the key's blockedUntil before this request
    };

    static constexpr int kReservedVoices = 5;
    static constexpr float kRequestBlock = 0.25f;  // seconds a request blocks its key
    static constexpr float kMinDuration = 0.25f;
    static constexpr int kSpecialBonus = 10;

    // Loads the sound lengths from "audio.dat".
    SmartSound();
    virtual ~SmartSound() = default;

    // One sound of the definition's list for `kind` at in-battle level `variant`.
    void pushSound(Info* definition, int kind, int variant);
    void popSound();
    // Seconds: the catalogued length, at least 0.25.
    float getDuration(const std::string& name) const;
    float lastTime(int key) const;
    static int soundKey(const Info* definition, int kind);
    size_t pendingCount() const { return pending.size(); }

    // --- seams (by default the audio manager, the game clock and the cosmetic sound generator) ---
    struct Voices {
        std::function<int()> remain;                                   // free voices
        std::function<int(const std::string& name, bool loop)> play;  // id or -1
    };
    void setVoices(Voices v) { voices = std::move(v); }
    void setClock(std::function<float()> c) { clock = std::move(c); }
    void setRandom(engine::Rand48* r) { random = r; }
    // Replaces the length table (name -> milliseconds).
    void setDurations(const Obj& table);

    std::unordered_map<int, int> priorities;
    std::unordered_map<int, float> blockedUntil;
    std::vector<int> pendingKeys;
    std::vector<Pending> pending;
    Obj durations{Obj::Map};

private:
    float now() const;
    Voices voices;
    std::function<float()> clock;
    engine::Rand48* random = nullptr;
};
