/*
 * Compresses tightly packed RGBA rows into a JPEG held in memory and returns a copy of the bytes.
 */
#pragma once
#include <cstdlib>
#include <vector>

#include <cstdio>
#include <jpeglib.h>

// Encodes RGBA pixels (alpha ignored) as a JPEG, for tests and benchmarks that need one.
inline std::vector<unsigned char> encodeJpeg(const unsigned char* rgba, int w, int h, int quality) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The standard handler exits the process on a fatal error, so an unusable size ends the test
    // program.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long len = 0;
    jpeg_mem_dest(&c, &mem, &len);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 4;
    c.in_color_space = JCS_EXT_RGBA;
    // Picks defaults from the input colour space, so that must be set before; the quality comes
    // after, or it would be overwritten.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgba) + size_t(c.next_scanline) * size_t(w) * 4;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    // mem and len are final only once compression has finished.
    std::vector<unsigned char> out(mem, mem + len);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}
