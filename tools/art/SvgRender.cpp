// Renders SVG text into a canvas of the given size with librsvg.
#include "tools/art/SvgRender.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace content {

bool renderSvg(const std::string& svg, Canvas& canvas, std::string& error) {
    GError* gerror = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror);
    if (!handle) {
        error = gerror ? gerror->message : "not an SVG document";
        if (gerror) g_error_free(gerror);
        return false;
    }
    const int w = canvas.width(), h = canvas.height();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    if (!ok) {
        error = gerror ? gerror->message : "does not render";
        if (gerror) g_error_free(gerror);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (ok) {
        // Cairo keeps premultiplied native-endian ARGB; the canvas holds straight RGBA.
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < w; ++x) {
                uint32_t p = row[x];
                int a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                if (a == 0) {
                    canvas.set(x, y, Colour(0, 0, 0, 0));
                    continue;
                }
                auto straight = [a](int c) { return (c * 255 + a / 2) / a; };
                canvas.set(x, y, Colour(straight(r), straight(g), straight(b), a));
            }
        }
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

}  // namespace content
