// Glyphs rasterised with FreeType into atlas pages that every label draws from.
#include "platform/engine/text/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/engine/image/Image.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/text/FreeTypeMetrics.h"

namespace engine {

namespace {
constexpr int kPadding = 1;  // empty pixels around each glyph, so linear filtering never bleeds
constexpr int kMaxPixelSize = 256;
}  // namespace

struct GlyphAtlas::Face {
    FT_Face face = nullptr;
    std::unordered_map<char32_t, long> advance;  // font units
    std::unordered_map<uint64_t, Glyph> glyphs;  // by pixel size and code point
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

GlyphAtlas& GlyphAtlas::shared() {
    static GlyphAtlas* atlas = new GlyphAtlas();  // never freed: labels may draw while statics go
    return *atlas;
}

GlyphAtlas::GlyphAtlas() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

GlyphAtlas::~GlyphAtlas() {
    pages_.clear();
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// The pages go with their textures; a back end that still holds a drawing of one draws it first.
void GlyphAtlas::reset() {
    full_ = false;
    pages_.clear();
    for (auto& kv : faces_)
        if (kv.second) kv.second->glyphs.clear();
}

// The same file the layout measured with: the installed FreeType metrics resolve the name.
GlyphAtlas::Face* GlyphAtlas::faceFor(std::string_view font) {
    auto it = faces_.find(font);
    if (it != faces_.end()) return it->second.get();
    auto* metrics = dynamic_cast<FreeTypeMetrics*>(FontMetrics::get());
    if (!metrics) {
        if (!ownMetrics_) ownMetrics_ = std::make_unique<FreeTypeMetrics>();
        metrics = ownMetrics_.get();
    }
    std::unique_ptr<Face> f;
    std::string name(font);
    std::string path = library_ ? metrics->fontPath(name) : std::string();
    FT_Face face = nullptr;
    if (!path.empty() && FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &face) == 0) {
        f = std::make_unique<Face>();
        f->face = face;
    } else {
        std::fprintf(stderr, "warning: no font face for '%s'; its text is not drawn\n", name.c_str());
    }
    Face* raw = f.get();
    faces_[name] = std::move(f);
    return raw;
}

GlyphAtlas::LineMetrics GlyphAtlas::lineMetrics(std::string_view font, float pointSize) {
    LineMetrics m;
    Face* f = faceFor(font);
    if (!f || f->face->units_per_EM == 0) return m;
    float k = pointSize / float(f->face->units_per_EM);
    m.ascender = float(f->face->ascender) * k;
    m.lineHeight = float(f->face->height) * k;
    return m;
}

// Shelf packing: glyphs fill a row left to right; a row as tall as its tallest glyph.
bool GlyphAtlas::place(int w, int h, Page*& page, int& x, int& y) {
    if (w > kPageSize || h > kPageSize) return false;
    if (!pages_.empty()) {
        Page& p = pages_.back();
        if (p.shelfX + w > kPageSize) {
            p.shelfY += p.shelfHeight;
            p.shelfX = 0;
            p.shelfHeight = 0;
        }
        if (p.shelfY + h <= kPageSize) {
            page = &p;
            x = p.shelfX;
            y = p.shelfY;
            p.shelfX += w;
            p.shelfHeight = std::max(p.shelfHeight, h);
            return true;
        }
    }
    if (pages_.size() >= kMaxPages) {
        if (!full_) fullInFrame_ = Renderer::framesBegun();
        full_ = true;
        return false;
    }
    RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
    std::vector<unsigned char> clear(size_t(kPageSize) * kPageSize * 4, 0);
    if (!image->initWithRawData(std::move(clear), kPageSize, kPageSize)) return false;
    RefPtr<Texture2D> texture = RefPtr<Texture2D>::adopt(new Texture2D(image.get(), "glyph page"));
    // Glyphs are rasterised at the output's resolution: sampled texel for pixel.
    texture->setAliasTexParameters();
    pages_.push_back(Page{texture, w, 0, h});
    page = &pages_.back();
    x = 0;
    y = 0;
    return true;
}

const GlyphAtlas::Glyph* GlyphAtlas::glyph(Face& f, int pixelSize, char32_t cp) {
    uint64_t key = (uint64_t(pixelSize) << 32) | uint64_t(cp);
    auto it = f.glyphs.find(key);
    if (it != f.glyphs.end()) return &it->second;
    Glyph g;
    FT_Face face = f.face;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) == 0 && FT_Load_Char(face, cp, FT_LOAD_RENDER) == 0) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        g.width = int(bm.width);
        g.height = int(bm.rows);
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        Page* page = nullptr;
        int x = 0, y = 0;
        bool grey = bm.pixel_mode == FT_PIXEL_MODE_GRAY;
        if (g.width > 0 && g.height > 0 && grey && place(g.width + 2 * kPadding, g.height + 2 * kPadding, page, x, y)) {
            // White, with the coverage as alpha: the vertex colour tints it.
            std::vector<unsigned char> rgba(size_t(g.width) * size_t(g.height) * 4);
            for (int r = 0; r < g.height; ++r)
                for (int c = 0; c < g.width; ++c) {
                    unsigned char* px = &rgba[(size_t(r) * size_t(g.width) + size_t(c)) * 4];
                    px[0] = px[1] = px[2] = 255;
                    px[3] = bm.buffer[r * bm.pitch + c];
                }
            const int left = x + kPadding, top = y + kPadding;
            Texture2D* texture = page->texture.get();
            texture->getImage()->writeBlock(left, top, g.width, g.height, rgba.data());
            texture->pictureChanged();
            ++rasterised_;
            g.page = texture;
            g.u0 = float(left) / kPageSize;
            g.v0 = float(top) / kPageSize;
            g.u1 = float(left + g.width) / kPageSize;
            g.v1 = float(top + g.height) / kPageSize;
        }
    }
    return &f.glyphs.emplace(key, g).first->second;
}

float GlyphAtlas::layoutLine(std::string_view font, float pointSize, float pixelsPerPoint, const std::u32string& text,
                             std::vector<Placed>& out) {
    out.clear();
    if (full_ && Renderer::framesBegun() != fullInFrame_) reset();
    Face* f = faceFor(font);
    if (!f || pointSize <= 0 || f->face->units_per_EM == 0) return 0;
    FT_Face face = f->face;
    int pixelSize = std::clamp(int(std::lround(pointSize * pixelsPerPoint)), 1, kMaxPixelSize);
    // Sizes in steps of about a tenth: a label that scales smoothly reuses its glyphs instead
    // of rasterising a new size every frame (the quads still get the exact size).
    int step = std::max(1, pixelSize / 10);
    pixelSize = std::clamp((pixelSize + step / 2) / step * step, 1, kMaxPixelSize);
    float pointsPerPixel = pointSize / float(pixelSize);
    float unitsToPoints = pointSize / float(face->units_per_EM);
    bool kerning = FT_HAS_KERNING(face);
    long pen = 0;  // font units, as the layout measures
    FT_UInt prev = 0;
    for (char32_t cp : text) {
        FT_UInt index = FT_Get_Char_Index(face, cp);
        if (kerning && prev && index) {
            FT_Vector k;
            if (FT_Get_Kerning(face, prev, index, FT_KERNING_UNSCALED, &k) == 0) pen += k.x;
        }
        const Glyph* g = glyph(*f, pixelSize, cp);
        if (g->page) {
            float x = float(pen) * unitsToPoints + float(g->left) * pointsPerPixel;
            float y = float(g->top - g->height) * pointsPerPixel;
            out.push_back(Placed{g, x, y, float(g->width) * pointsPerPixel, float(g->height) * pointsPerPixel});
        }
        auto a = f->advance.find(cp);
        if (a == f->advance.end()) {
            long adv = 0;
            if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) adv = face->glyph->advance.x;
            a = f->advance.emplace(cp, adv).first;
        }
        pen += a->second;
        prev = index;
    }
    return float(pen) * unitsToPoints;
}

}  // namespace engine
