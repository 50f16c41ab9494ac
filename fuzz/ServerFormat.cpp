// link: core
// Messages and formats sent by the server: any JSON message resolves to a text through the
// language pack with "%s" substitution only, and the client formatter takes any format with
// any argument kinds without reading past its arguments.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/EntryFormat.h"
#include "core/Obj.h"
#include "core/SuperManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    static SuperManager* m = [] {
        SuperManager* sm = SuperManager::getInstance();
        const std::string config = R"({"order": ["en", "fr"], "en": ["a %s"], "fr": ["b"]})";
        sm->config.loadFrom(config.data(), static_cast<int>(config.size()));
        sm->loadLanguage(0);
        Obj pack(Obj::Map);
        const std::string text = R"({"version": "1", "en": {"1": "one %s", "2": "%s%s%s%s", "3": "%d %l %"}})";
        pack.loadFrom(text.data(), static_cast<int>(text.size()));
        sm->onLanguageDownloaded(&pack);
        return sm;
    }();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Obj message(Obj::Null);
    if (message.loadFrom(bytes.data(), static_cast<int>(bytes.size()))) {
        std::string text = m->getServerString(&message);
        if (text.size() > 4 * size + 64) __builtin_trap();  // substitution only copies what was sent
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    entry::formatServer(bytes, {"x", bytes});
    entry::formatString(bytes);
    entry::formatString(bytes, 1, "two", 3.5, -1e300, nan, 9223372036854775807LL, 'c');
    entry::formatString(bytes, bytes, bytes);
    return 0;
}
