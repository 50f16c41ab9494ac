// link: core
// The scrambled container reader on arbitrary bytes: a clear failure that leaves the target as
// it was, or a value that writes back to a container reading to the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/EntryCrypto.h"
#include "core/Obj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // An exact-size copy so any overread lands outside the allocation.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Obj* target = new Obj(Obj::Map);
    target->add("kept", 1);
    if (entry::decryptContainer(bytes.data(), static_cast<int>(bytes.size()), target)) {
        std::string again;
        if (entry::encryptContainer(target, "fuzz", again)) {
            Obj* copy = new Obj(Obj::Map);
            if (!entry::decryptContainer(again.data(), static_cast<int>(again.size()), copy) ||
                copy->toString() != target->toString())
                __builtin_trap();
            copy->release();
        }
    } else if (target->toString() != "{\"kept\":1}") {
        __builtin_trap();
    }
    target->release();
    return 0;
}
