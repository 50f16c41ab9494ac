// link: platform
// The ".fnt" bitmap font reader on arbitrary text: it refuses or reads, and a font it reads
// measures any text without undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/text/BitmapFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (auto font = engine::BitmapFont::parse(text)) {
        font->measureWidth(text.substr(0, 256));
        font->measureWidth("Brennvale \xc3\xa9\xe2\x82\xac");
        font->getLineHeight();
    }
    engine::utf8ToCodePoints(text);
    return 0;
}
