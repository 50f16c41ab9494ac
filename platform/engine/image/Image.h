#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/base/Ref.h"

namespace engine {

// A decoded picture: RGBA8, straight alpha, rows top to bottom. Decoding uses no shared
// state, so loader threads may decode while the main thread draws.
// May live on the stack or be shared through RefPtr (it starts with one reference).
class Image : public Ref {
public:
    enum class Format { Unknown, Png, Jpeg, Raw };

    Image() = default;
    ~Image() override = default;
    Image(const Image&) = default;
    Image& operator=(const Image&) = default;

    // PNG or JPEG, told apart by the leading bytes. False, with the image left empty and
    // getError() saying why, when the bytes do not decode.
    bool initWithImageData(const unsigned char* data, size_t size);
    bool initWithImageData(const std::vector<unsigned char>& data) { return initWithImageData(data.data(), data.size()); }
    bool initWithImageData(const std::string& data) {
        return initWithImageData(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    }
    // Looked up along the search paths like any asset.
    bool initWithImageFile(const std::string& path);
    // Takes `width*height*4` bytes of RGBA8.
    bool initWithRawData(const unsigned char* rgba, int width, int height);
    // Copies a `w` x `h` block of RGBA8 (rows top to bottom) into the picture with its top-left
    // corner at (`x`, `y`); false, with nothing copied, when the block does not fit.
    bool writeBlock(int x, int y, int w, int h, const unsigned char* rgba);

    bool isValid() const { return width_ > 0 && height_ > 0; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    Format getFormat() const { return format_; }
    const std::string& getError() const { return error_; }

    // RGBA8 bytes, width*height*4 of them.
    const unsigned char* getData() const { return pixels_.data(); }
    size_t getDataLen() const { return pixels_.size(); }

    struct Pixel {
        uint8_t r, g, b, a;
        bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    };
    // Transparent black outside the picture.
    Pixel pixel(int x, int y) const;

    // PNG bytes of this image (empty when the image is empty). For saving and for fixtures.
    std::vector<unsigned char> encodePng() const;

    // Larger pictures are refused rather than allocated: a hostile header must not take all memory.
    static constexpr int kMaxDimension = 8192;

private:
    bool fail(const std::string& why);
    bool decodePng(const unsigned char* data, size_t size);
    bool decodeJpeg(const unsigned char* data, size_t size);

    int width_ = 0;
    int height_ = 0;
    Format format_ = Format::Unknown;
    std::vector<unsigned char> pixels_;
    std::string error_;
};

}  // namespace engine
