// link: platform
// The settings file on arbitrary bytes: every typed read gives a value or the default, with no
// undefined behaviour, and the file is never rewritten by a read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzDir.h"
#include "platform/engine/io/UserDefault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    fuzzDir();
    auto* settings = engine::UserDefault::getInstance();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    engine::FileUtils::getInstance()->writeStringToFile(bytes, settings->getFilePath());
    settings->reload();
    for (const char* key : {"energy", "energyTime", "language", "mapName", "stats", "a", ""}) {
        settings->getIntegerForKey(key, 1);
        settings->getFloatForKey(key, 1);
        settings->getDoubleForKey(key, 1);
        settings->getBoolForKey(key, true);
        settings->getStringForKey(key, "d");
    }
    if (engine::FileUtils::getInstance()->getStringFromFile(settings->getFilePath()) != bytes) __builtin_trap();
    return 0;
}
