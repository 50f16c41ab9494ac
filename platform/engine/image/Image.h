#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/base/Ref.h"

namespace engine {

// A decoded picture: RGBA8, straight alpha, rows top to bottom. Decoding uses no shared
// state, so loader threads may decode while the main thread draws. A picture read from PNG or
// JPEG bytes keeps them and may let its pixels go (releasePixels) until they are asked for.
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
    // The same, keeping the buffer itself (no copy); false, leaving `rgba` as it was, when its
    // size is not `width*height*4`.
    bool initWithRawData(std::vector<unsigned char>&& rgba, int width, int height);
    // Copies a `w` x `h` block of RGBA8 (rows top to bottom) into the picture with its top-left
    // corner at (`x`, `y`); false, with nothing copied, when the block does not fit. A picture
    // written to keeps its pixels from then on.
    bool writeBlock(int x, int y, int w, int h, const unsigned char* rgba);

    bool isValid() const { return width_ > 0 && height_ > 0; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    Format getFormat() const { return format_; }
    const std::string& getError() const { return error_; }

    // RGBA8 bytes, width*height*4 of them (decoded again first when they were released).
    const unsigned char* getData() const {
        ensurePixels();
        return pixels_.data();
    }
    size_t getDataLen() const {
        ensurePixels();
        return pixels_.size();
    }
    // Frees the decoded pixels of a picture made from PNG or JPEG bytes; the bytes are kept (a
    // small fraction of the size) and decoded again when the pixels are next asked for. A
    // picture uploaded to a drawing back end, or kept headless only for its size, need not
    // hold its pixels too. False (nothing freed) for raw pictures. Main thread, like textures.
    bool releasePixels() const;
    bool hasPixels() const { return !released_; }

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

    void ensurePixels() const;

    int width_ = 0;
    int height_ = 0;
    Format format_ = Format::Unknown;
    mutable std::vector<unsigned char> pixels_;
    std::vector<unsigned char> encoded_;  // the PNG or JPEG bytes, for decoding again
    mutable bool released_ = false;
    std::string error_;
};

}  // namespace engine
