// link: platform
// PNG and JPEG decoding on arbitrary bytes: a clear failure, or a picture within the size limit
// whose every pixel can be read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto* image = new engine::Image();
    if (image->initWithImageData(data, size)) {
        if (!image->isValid() || image->getWidth() > engine::Image::kMaxDimension ||
            image->getHeight() > engine::Image::kMaxDimension ||
            image->getDataLen() != size_t(image->getWidth()) * size_t(image->getHeight()) * 4)
            __builtin_trap();
        image->pixel(image->getWidth() - 1, image->getHeight() - 1);
    } else if (image->getError().empty()) {
        __builtin_trap();
    }
    image->release();
    return 0;
}
