// link: core
// Obj::loadFrom on arbitrary bytes: JSON that parses must write back to JSON that parses
// to the same shape (doubles may move by the parser's rounding); anything else fails cleanly.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Obj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Obj* value = new Obj();
    if (value->loadFrom(bytes.data(), static_cast<int>(bytes.size()))) {
        std::string text = value->toString();
        Obj* again = new Obj();
        if (!again->loadFrom(text.data(), static_cast<int>(text.size())) || again->size() != value->size() ||
            again->type != value->type)
            __builtin_trap();
        again->release();
        value->getDescription("", "");
    }
    value->release();
    return 0;
}
