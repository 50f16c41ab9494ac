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
        // What is written must read back; from then on the shape is stable (the first write
        // may drop numbers JSON cannot hold).
        std::string text = value->toString();
        Obj* again = new Obj();
        if (!again->loadFrom(text.data(), static_cast<int>(text.size()))) __builtin_trap();
        std::string text2 = again->toString();
        Obj* third = new Obj();
        if (!third->loadFrom(text2.data(), static_cast<int>(text2.size())) || third->size() != again->size() ||
            third->type != again->type)
            __builtin_trap();
        third->release();
        again->release();
        value->getDescription("", "");
    }
    value->release();
    return 0;
}
