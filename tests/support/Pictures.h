#pragma once
#include <string>
#include <vector>

#include "platform/engine/io/FileUtils.h"
#include "platform/engine/image/Image.h"

// PNG bytes of a w x h picture. With noise the file is large (it does not compress); without,
// a small picture stays well under 512 bytes.
inline std::string pngBytes(int w, int h, unsigned char r, unsigned char g, unsigned char b, bool noise = false) {
    std::vector<unsigned char> px(size_t(w) * h * 4);
    unsigned seed = 12345;
    for (size_t i = 0; i < px.size(); i += 4) {
        seed = seed * 1103515245u + 12345u;
        px[i] = noise ? (unsigned char)(seed >> 16) : r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    engine::Image img;
    img.initWithRawData(px.data(), w, h);
    std::vector<unsigned char> png = img.encodePng();
    return std::string(png.begin(), png.end());
}

// Writes bytes under the writable directory; returns the full path.
inline std::string writeFile(const std::string& name, const std::string& bytes) {
    auto* fu = engine::FileUtils::getInstance();
    fu->writeStringToFile(bytes, name);
    return fu->getWritablePath() + name;
}

// A w x h PNG of one colour (white unless told) in the writable folder; its absolute path.
inline std::string writePicture(const std::string& name, int w, int h,
                                engine::Image::Pixel colour = {255, 255, 255, 255}) {
    std::vector<unsigned char> rgba;
    rgba.reserve(size_t(w) * size_t(h) * 4);
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
    engine::Image img;
    img.initWithRawData(rgba.data(), w, h);
    const std::vector<unsigned char> png = img.encodePng();
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + name;
    engine::FileUtils::getInstance()->writeDataToFile(png.data(), png.size(), path);
    return path;
}
