// link: bv_all
// The content compiler's source reader on arbitrary text, and what it accepts as a unit
// configuration through the game's own readers: packed into a container, read back, loaded
// into the unit catalogue and looked up at every level, without undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryCrypto.h"
#include "core/Obj.h"
#include "fuzz/FuzzDir.h"
#include "tools/ContentCompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    static bool installed = [] {
        // Units whose skeleton is "installed", so their definitions are loaded.
        for (const char* key : {"a", "b", "h", "t", "m", "tower", "hero"}) fuzzWrite(std::string(key) + ".json", "{}");
        return true;
    }();
    (void)installed;
    std::string text(reinterpret_cast<const char*>(data), size);
    Obj source(Obj::Map);
    content::Report report(fuzzDir() + "containers/config.dat.json");
    if (!content::parseSource(text, source, report)) return 0;
    content::validate("config.dat", source, report);
    std::string packed;
    if (!entry::encryptContainer(&source, "k", packed)) return 0;
    Obj* read = new Obj(Obj::Map);
    if (!entry::decryptContainer(packed.data(), static_cast<int>(packed.size()), read)) __builtin_trap();
    UnitCatalogue::loadConfig(read);
    read->release();
    for (Info* info : UnitCatalogue::getInfos()) {
        for (int level = 0; level < 5; ++level) {
            info->setUpgradeLevel(level);
            for (const char* k : {"hp", "damageMin", "damageMax", "range", "speed", "gold", "armor"}) {
                info->getInt(k, 0, level);
                info->getFloat(k, 0, level);
                info->getInt(k, level);
            }
        }
        info->getMaxLevel();
    }
    for (int type = -1; type < 8; ++type) UnitCatalogue::getMax(type);
    UnitCatalogue::clear();
    return 0;
}
