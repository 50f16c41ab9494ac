// Renders SVG text into a canvas of the given size with librsvg.
#include "tools/art/SvgRender.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace content {

namespace {

// librsvg, and cairo and glib under it, are opened on first use: the game itself renders SVG
// only for the balance lab's chart, and loading them with the program cost every run of the
// game some 6 MiB of resident memory.
struct Svg {
    // Naming a function inside decltype does not call or link it, so the signatures come from the
    // library headers without tying the program to the libraries.
    decltype(&rsvg_handle_new_from_data) newFromData = nullptr;
    decltype(&rsvg_handle_render_document) renderDocument = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&cairo_image_surface_create) surfaceCreate = nullptr;
    decltype(&cairo_create) create = nullptr;
    decltype(&cairo_destroy) destroy = nullptr;
    decltype(&cairo_surface_flush) surfaceFlush = nullptr;
    decltype(&cairo_image_surface_get_data) surfaceData = nullptr;
    decltype(&cairo_image_surface_get_stride) surfaceStride = nullptr;
    decltype(&cairo_surface_destroy) surfaceDestroy = nullptr;
    // Empty means every pointer above is set. Otherwise none of them may be called.
    std::string error;
};

// The local static is filled once, on the first call, and C++ makes that safe for several threads.
// A failed load is kept too and not tried again.
const Svg& svg() {
    static const Svg lib = [] {
        Svg s;
        // RTLD_NOW resolves symbols here rather than in the middle of a render, and RTLD_LOCAL
        // keeps them out of the program's global lookup. The handle stays open because the
        // pointers are used until exit.
        void* handle = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            s.error = std::string("librsvg cannot be loaded: ") + (why ? why : "not found");
            return s;
        }
        bool all = true;
        // The library's own dependencies answer for cairo and glib.
        auto find = [&](auto& fn, const char* name) {
            // fn is a reference to one of the pointers, so the reference must be stripped to get
            // the pointer type for the cast.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
            if (!fn) all = false;
        };
        find(s.newFromData, "rsvg_handle_new_from_data");
        find(s.renderDocument, "rsvg_handle_render_document");
        find(s.errorFree, "g_error_free");
        find(s.objectUnref, "g_object_unref");
        find(s.surfaceCreate, "cairo_image_surface_create");
        find(s.create, "cairo_create");
        find(s.destroy, "cairo_destroy");
        find(s.surfaceFlush, "cairo_surface_flush");
        find(s.surfaceData, "cairo_image_surface_get_data");
        find(s.surfaceStride, "cairo_image_surface_get_stride");
        find(s.surfaceDestroy, "cairo_surface_destroy");
        if (!all) s.error = "librsvg lacks a function this renderer needs";
        return s;
    }();
    return lib;
}

}  // namespace

// Draws into a cairo surface of the canvas's size, then converts it pixel by pixel. When this
// returns false, `error` is set and the canvas has not been written.
bool renderSvg(const std::string& text, Canvas& canvas, std::string& error) {
    const Svg& lib = svg();
    if (!lib.error.empty()) {
        error = lib.error;
        return false;
    }
    // GLib wants this null on entry and sets it only on failure. The message belongs to the
    // GError, so it is copied before the error is freed.
    GError* gerror = nullptr;
    RsvgHandle* handle = lib.newFromData(reinterpret_cast<const guint8*>(text.data()), text.size(), &gerror);
    if (!handle) {
        error = gerror ? gerror->message : "not an SVG document";
        if (gerror) lib.errorFree(gerror);
        return false;
    }
    const int w = canvas.width(), h = canvas.height();
    cairo_surface_t* surface = lib.surfaceCreate(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = lib.create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    bool ok = lib.renderDocument(handle, cr, &viewport, &gerror);
    if (!ok) {
        error = gerror ? gerror->message : "does not render";
        if (gerror) lib.errorFree(gerror);
    }
    lib.destroy(cr);
    // Cairo may hold drawing back, so the surface is flushed before its bytes are read.
    lib.surfaceFlush(surface);
    if (ok) {
        // Cairo keeps premultiplied native-endian ARGB; the canvas holds straight RGBA.
        const unsigned char* data = lib.surfaceData(surface);
        // Stride counts bytes and may be more than 4 * w, so rows are stepped on the byte pointer
        // and only then read as 32-bit pixels.
        const int stride = lib.surfaceStride(surface);
        for (int y = 0; y < h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < w; ++x) {
                uint32_t p = row[x];
                int a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                // A clear pixel has no colour to recover, and the division by alpha below would
                // fail on zero.
                if (a == 0) {
                    canvas.set(x, y, Colour(0, 0, 0, 0));
                    continue;
                }
                // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
                // A premultiplied channel is no larger than its alpha, so the result stays within
                // 255.
                auto straight = [a](int c) { return (c * 255 + a / 2) / a; };
                canvas.set(x, y, Colour(straight(r), straight(g), straight(b), a));
            }
        }
    }
    // Reached after success and failure alike, so both objects are released on either path.
    lib.surfaceDestroy(surface);
    lib.objectUnref(handle);
    return ok;
}

}  // namespace content
