#pragma once
#include <string>

#include "core/Obj.h"

// Local settings kept on the device: a Map saved as "localconfig.json" in the writable
// directory, scrambled with the chained XOR under the host's key. It only keeps casual eyes off
// the file; it must hold no secrets.
class SmConfig : public Obj {
public:
    static constexpr const char* kFileName = "localconfig.json";
    // A file that cannot be read back is kept under this name (never overwritten by save).
    static constexpr const char* kBadFileName = "localconfig.json.bad";

    // Created and loaded on first use.
    static SmConfig* getInstance();
    // Tests: forget the instance; the next getInstance loads the file again.
    static void destroyInstance();

    // Writes the Map back (temporary file, then rename); false when the write failed.
    bool save();
    // When obj is not empty: empties the configuration and merges obj into it (not saved).
    void update(const Obj* obj);

    // Load result: the file was present but could not be read back (wrong key, cut off, not a
    // Map). The configuration then starts empty and the bad file is set aside.
    bool wasCorrupt() const { return corrupt; }
    bool wasLoaded() const { return loaded; }

    // Loads from the writable directory under `key` (what getInstance does with the host's key).
    void load(const std::string& key);

    std::string key;
    bool loaded = false;
    bool corrupt = false;

private:
    SmConfig() = default;
    static SmConfig* instance_;
};
