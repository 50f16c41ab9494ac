// The 48-bit linear congruential generator with the C library's constants.
#include "platform/engine/base/Rand48.h"

namespace engine {

Rand48& Rand48::global() {
    static Rand48 generator;
    return generator;
}

}  // namespace engine
