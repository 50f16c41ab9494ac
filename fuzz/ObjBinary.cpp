// link: core
// The binary Obj reader on arbitrary bytes: it must fail cleanly, never read past the end.
#include <cstddef>
#include <cstdint>

#include "core/Obj.h"
#include "core/SmBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // An exact-size copy so any overread lands outside the allocation.
    SmBuffer buffer(reinterpret_cast<const char*>(data), static_cast<int>(size), true);
    Obj* value = new Obj(Obj::Null);
    if (buffer.readObj(value)) {
        // What was read must encode again and read back to the same JSON.
        SmBuffer again(16);
        if (again.writeObj(value)) {
            SmBuffer reread(again.getData(), again.getPosition(), true);
            Obj* copy = new Obj(Obj::Null);
            if (!reread.readObj(copy) || copy->toString() != value->toString()) __builtin_trap();
            copy->release();
        }
    }
    value->release();
    return 0;
}
