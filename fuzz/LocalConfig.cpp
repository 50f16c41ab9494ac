// link: core
// "localconfig.json" on arbitrary bytes: a Map read back, or a corrupt file set aside and an
// empty Map; either way it saves and loads again to the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/SmConfig.h"
#include "fuzz/FuzzDir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    fuzzDir();
    fuzzWrite(SmConfig::kFileName, std::string(reinterpret_cast<const char*>(data), size));
    SmConfig* config = SmConfig::getInstance();
    config->load("fuzzkey");
    if (!config->is(Obj::Map) || (config->wasCorrupt() && !config->empty())) __builtin_trap();
    std::string before = config->toString();
    if (!config->save()) __builtin_trap();
    config->load("fuzzkey");
    if (!config->wasLoaded() || config->toString() != before) __builtin_trap();
    return 0;
}
