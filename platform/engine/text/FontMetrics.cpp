// Text measurement behind one interface.
#include "platform/engine/text/FontMetrics.h"

namespace engine {

namespace {
// Holds the process-wide text measurer, a fixed-advance one until install replaces it; install
// ignores null, and get returns a pointer that the caller does not own.
std::shared_ptr<FontMetrics>& provider() {
    static std::shared_ptr<FontMetrics> p = std::make_shared<FixedAdvanceMetrics>();
    return p;
}
}  // namespace

FontMetrics* FontMetrics::get() { return provider().get(); }

void FontMetrics::install(std::shared_ptr<FontMetrics> p) {
    if (p) provider() = std::move(p);
}

float FixedAdvanceMetrics::measureWidth(const std::string& text, const std::string&, float size) {
    size_t codePoints = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++codePoints;  // count lead bytes only
    // Four code points at size 10 and ratio 0.5 measure 20.
    return static_cast<float>(codePoints) * size * advance_;
}

}  // namespace engine
