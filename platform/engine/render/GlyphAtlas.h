#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class FreeTypeMetrics;

// Glyphs rasterised with FreeType into atlas pages (textures of the SDL renderer that owns
// them), cached by font file, pixel size and code point. Glyphs are placed with the same
// unscaled advances and kerning the text layout measures with, so drawn text matches the
// measured width. Main thread only; owned by one SdlRenderer.
class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;
    // Pages at most; a full atlas is emptied between frames (see resetIfFull) and refilled.
    static constexpr size_t kMaxPages = 4;

    explicit GlyphAtlas(SDL_Renderer* target);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    struct Glyph {
        SDL_Texture* page = nullptr;  // null: nothing to draw (a space, or no room)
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
    // pen advance of the whole text in points; `out` receives the drawable glyphs.
    float layoutLine(std::string_view font, float pointSize, float pixelsPerPoint, const std::u32string& text,
                     std::vector<Placed>& out);
    LineMetrics lineMetrics(std::string_view font, float pointSize);

    // Glyph bitmaps copied into pages since the last call.
    int takeUploads();
    // Empties the atlas when a glyph found no room; call between frames, when no drawing
    // refers to a page. True when it did.
    bool resetIfFull();
    size_t pageCount() const { return pages_.size(); }
    bool isReady() const { return library_ != nullptr; }

private:
    struct Face;
    struct Page {
        SDL_Texture* texture = nullptr;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };
    Face* faceFor(std::string_view font);
    const Glyph* glyph(Face& face, int pixelSize, char32_t cp);
    bool place(int w, int h, Page*& page, int& x, int& y);

    SDL_Renderer* target_;
    void* library_ = nullptr;  // FT_Library
    std::unique_ptr<FreeTypeMetrics> ownMetrics_;
    std::map<std::string, std::unique_ptr<Face>, std::less<>> faces_;  // by font name as the layout gives it
    std::vector<Page> pages_;
    int uploads_ = 0;
    bool full_ = false;
};

}  // namespace engine
