// A decoded picture.
#include "platform/engine/image/Image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "platform/engine/io/FileUtils.h"

namespace engine {

// Decodes PNG or JPEG bytes into RGBA8 pixels, accepts raw pixels, and writes pictures back out as
// PNG. An init call either sets size, format and pixels together or ends in fail(), which empties
// the picture and records the reason. After a successful decode the compressed bytes stay in
// encoded_, so releasePixels() can drop the pixels and ensurePixels() can bring them back. Code
// that touches pixels_ after loading therefore has to go through ensurePixels() first.
bool Image::fail(const std::string& why) {
    width_ = height_ = 0;
    format_ = Format::Unknown;
    pixels_.clear();
    pixels_.shrink_to_fit();
    encoded_.clear();
    encoded_.shrink_to_fit();
    released_ = false;
    error_ = why;
    return false;
}

bool Image::releasePixels() const {
    // An empty encoded_ marks a raw picture or one changed by writeBlock(), whose pixels could not
    // be rebuilt once freed.
    if (released_ || encoded_.empty()) return false;
    pixels_.clear();
    pixels_.shrink_to_fit();
    released_ = true;
    return true;
}

// Const readers such as getData() and pixel() can change the mutable members through this call, so
// one Image must not be read from two threads at once.
void Image::ensurePixels() const {
    if (!released_) return;
    released_ = false;
    // The bytes decoded before, so they decode again; pixels and size are all that change.
    Image again;
    // Decoding into a second Image leaves this one's size, format and encoded_ alone; only the
    // finished pixel buffer is moved across.
    if (again.initWithImageData(encoded_.data(), encoded_.size())) pixels_ = std::move(again.pixels_);
}

bool Image::initWithImageData(const unsigned char* data, size_t size) {
    error_.clear();
    if (!data || size == 0) return fail("no image data");
    static const unsigned char kPngSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    released_ = false;
    bool ok;
    // The length is tested before the bytes, so a buffer shorter than a signature is refused
    // without reading past its end.
    if (size >= 8 && std::memcmp(data, kPngSig, 8) == 0)
        ok = decodePng(data, size);
    else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        ok = decodeJpeg(data, size);
    else
        return fail("not a PNG or JPEG picture");
    // Copied only after success; on failure fail() has already emptied encoded_.
    if (ok) encoded_.assign(data, data + size);
    return ok;
}

bool Image::initWithImageFile(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    std::string bytes;
    if (full.empty() || !FileUtils::getInstance()->getContents(full, bytes)) return fail("cannot read " + path);
    return initWithImageData(bytes);
}

bool Image::initWithRawData(const unsigned char* rgba, int width, int height) {
    error_.clear();
    if (!rgba || width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension)
        return fail("bad raw image size");
    width_ = width;
    height_ = height;
    format_ = Format::Raw;
    pixels_.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    encoded_.clear();
    released_ = false;
    return true;
}

bool Image::initWithRawData(std::vector<unsigned char>&& rgba, int width, int height) {
    error_.clear();
    // The range check comes before the product, so a negative size is never cast to size_t. A 2 x
    // 3 picture needs exactly 24 bytes.
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension ||
        rgba.size() != size_t(width) * size_t(height) * 4)
        return fail("bad raw image size");
    width_ = width;
    height_ = height;
    format_ = Format::Raw;
    pixels_ = std::move(rgba);
    encoded_.clear();
    released_ = false;
    return true;
}

bool Image::writeBlock(int x, int y, int w, int h, const unsigned char* rgba) {
    // Comparing x with width_ - w avoids the overflow that x + w could have. With width_ 100 and w
    // 30, x may be 0 to 70. An empty picture refuses every block, because width_ - w is then
    // negative.
    if (!rgba || x < 0 || y < 0 || w <= 0 || h <= 0 || x > width_ - w || y > height_ - h) return false;
    ensurePixels();
    // The picture no longer matches its encoded bytes: its pixels stay.
    encoded_.clear();
    // Rows are copied one by one because the block's rows are packed at w pixels and the picture's
    // at width_. In a picture 100 wide, pixel (2, 3) starts at byte (300 + 2) * 4 = 1208.
    for (int r = 0; r < h; ++r)
        std::memcpy(&pixels_[(size_t(y + r) * size_t(width_) + size_t(x)) * 4], rgba + size_t(r) * size_t(w) * 4,
                    size_t(w) * 4);
    return true;
}

Image::Pixel Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Pixel{0, 0, 0, 0};
    const unsigned char* p = getData() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
    return Pixel{p[0], p[1], p[2], p[3]};
}

// The simplified libpng API keeps all state in the png_image, so concurrent decodes are safe.
bool Image::decodePng(const unsigned char* data, size_t size) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) {
        std::string why = std::string("PNG header: ") + img.message;
        png_image_free(&img);
        return fail(why);
    }
    // The header alone gives the size, so this check runs before the output buffer is allocated.
    // At 8192 x 8192 that buffer takes 256 MiB.
    if (img.width == 0 || img.height == 0 || img.width > unsigned(kMaxDimension) || img.height > unsigned(kMaxDimension)) {
        png_image_free(&img);
        return fail("PNG size out of range");
    }
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer length from it. libpng
    // converts palette, grey and 16-bit pictures to this format.
    img.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> out(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) {
        std::string why = std::string("PNG data: ") + img.message;
        png_image_free(&img);
        return fail(why);
    }
    width_ = int(img.width);
    height_ = int(img.height);
    format_ = Format::Png;
    pixels_ = std::move(out);
    png_image_free(&img);
    return true;
}

namespace {
// mgr has to stay the first member: libjpeg hands the callbacks a pointer to it, and they cast
// that back to JpegError.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

// libjpeg requires that error_exit does not return, so it formats the message and jumps back to
// the setjmp in decodeJpeg().
void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// A picture cut short decodes as grey rows; treat it as broken so a partial download is never kept.
void jpegWarning(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    // Negative levels are warnings. The in-memory source reports this one when the data runs out,
    // then supplies an end marker, so decoding finishes normally and only the flag tells.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) err->truncated = true;
}
}  // namespace

bool Image::decodeJpeg(const unsigned char* data, size_t size) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegWarning;
    err.message[0] = 0;
    err.truncated = false;
    // Only plain data lives across the jump: the output buffer is allocated before setjmp.
    std::vector<unsigned char>* out = new std::vector<unsigned char>();
    // Errors from the libjpeg calls below arrive here, so this branch frees both the decompressor
    // and the buffer.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete out;
        return fail(std::string("JPEG: ") + err.message);
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, (unsigned long)size);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > unsigned(kMaxDimension) ||
        cinfo.image_height > unsigned(kMaxDimension)) {
        jpeg_destroy_decompress(&cinfo);
        delete out;
        return fail("JPEG size out of range");
    }
    // A libjpeg-turbo colour space that writes four bytes per pixel with opaque alpha, matching
    // the layout of the PNG path.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const size_t w = cinfo.output_width, h = cinfo.output_height;
    out->resize(w * h * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->data() + size_t(cinfo.output_scanline) * w * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Tested after the decompressor is destroyed and before any member is set, so a cut picture
    // leaves only the error.
    if (err.truncated) {
        delete out;
        return fail("JPEG: data cut short");
    }
    width_ = int(w);
    height_ = int(h);
    format_ = Format::Jpeg;
    pixels_ = std::move(*out);
    delete out;
    return true;
}

std::vector<unsigned char> Image::encodePng() const {
    std::vector<unsigned char> bytes;
    if (!isValid()) return bytes;
    ensurePixels();
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(width_);
    img.height = png_uint_32(height_);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t len = 0;
    // Given no buffer, libpng compresses the picture just to measure it, so encoding does the
    // compression twice.
    if (!png_image_write_get_memory_size(img, len, 0, pixels_.data(), 0, nullptr)) return bytes;
    bytes.resize(len);
    if (!png_image_write_to_memory(&img, bytes.data(), &len, 0, pixels_.data(), 0, nullptr)) {
        bytes.clear();
        return bytes;
    }
    bytes.resize(len);
    return bytes;
}

}  // namespace engine
