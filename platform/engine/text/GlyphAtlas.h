#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/base/Ref.h"
#include "platform/engine/image/Texture2D.h"

namespace engine {

class FreeTypeMetrics;

// Glyphs rasterised with FreeType into atlas pages, cached by font file, pixel size and code
// point. A page is an engine texture over an RGBA image (white, coverage as alpha, so the
// vertex colour tints it) whose revision grows with every glyph added, so a drawing back end
// knows to upload it again. Glyphs are placed with the same unscaled advances and kerning the
// text layout measures with, so drawn text matches the measured width. One atlas serves every
// label (`shared`). Main thread only; callers: Label's draw, tests.
class GlyphAtlas {
public:
    // A page costs its picture and its upload (2 MiB at 512): a screen's text fits one or
    // two, so pages are added as text needs them rather than made large up front.
    static constexpr int kPageSize = 512;
    // Pages at most; a full atlas is emptied at the next frame (see layoutLine) and refilled.
    static constexpr size_t kMaxPages = 16;

    static GlyphAtlas& shared();
    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    struct Glyph {
        const Texture2D* page = nullptr;  // null: nothing to draw (a space, or no room)
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        int width = 0, height = 0;  // bitmap pixels
        int left = 0, top = 0;      // bitmap offset from the pen, pixels, y up
    };
    // One laid-out glyph: the bitmap's bottom-left corner in points from the line's pen origin
    // at the baseline, and its size in points.
    struct Placed {
        const Glyph* glyph;
        float x, y, w, h;
    };
    struct LineMetrics {
        float ascender = 0, lineHeight = 0;  // points
    };

    // `font` as the layout names it; `pointSize` the label's size; `pixelsPerPoint` how many
    // output pixels one point covers (glyphs are rasterised at that resolution). Returns the
    // pen advance of the whole text in points; `out` receives the drawable glyphs, valid until
    // the next call. A call in a later frame than the one that found the atlas full empties it
    // first, when no drawing refers to a page any more.
    float layoutLine(std::string_view font, float pointSize, float pixelsPerPoint, const std::u32string& text,
                     std::vector<Placed>& out);
    LineMetrics lineMetrics(std::string_view font, float pointSize);

    size_t pageCount() const { return pages_.size(); }
    // Glyph bitmaps rasterised since the atlas was made.
    uint64_t rasterised() const { return rasterised_; }
    bool isReady() const { return library_ != nullptr; }

private:
    struct Face;
    struct Page {
        RefPtr<Texture2D> texture;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };
    Face* faceFor(std::string_view font);
    const Glyph* glyph(Face& face, int pixelSize, char32_t cp);
    bool place(int w, int h, Page*& page, int& x, int& y);
    void reset();

    void* library_ = nullptr;  // FT_Library
    std::unique_ptr<FreeTypeMetrics> ownMetrics_;
    std::map<std::string, std::unique_ptr<Face>, std::less<>> faces_;  // by font name as the layout gives it
    std::vector<Page> pages_;
    uint64_t rasterised_ = 0;
    bool full_ = false;
    uint64_t fullInFrame_ = 0;  // Renderer::framesBegun() when a glyph found no room
};

}  // namespace engine
