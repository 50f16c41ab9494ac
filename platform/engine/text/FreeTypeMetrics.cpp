// Real text measurement from TrueType files.
#include "platform/engine/text/FreeTypeMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cctype>
#include <unordered_map>

#include "platform/engine/text/BitmapFont.h"
#include "platform/engine/io/FileUtils.h"

namespace engine {

// Measures text by adding up glyph advances and kerning in the font's own units, then scaling the
// sum once to the wanted size. The public calls that need a face take the mutex, and faceFor turns
// the font name into a path and the path into an open face, keeping both answers in maps. Loading
// a glyph overwrites the face's one glyph slot, so the lock covers the whole measurement and not
// just the map lookups. Faces stay open until the destructor.
struct FreeTypeMetrics::Face {
    FT_Face face = nullptr;
    std::string path;  // the file actually opened (the fallback when the named one failed)
    // Advances in font units, so any size is a multiplication away.
    std::unordered_map<char32_t, long> advance;
};

FreeTypeMetrics::FreeTypeMetrics() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

FreeTypeMetrics::~FreeTypeMetrics() {
    // Faces go before the library: FT_Done_FreeType destroys those still open in it, so closing
    // one afterwards would touch freed memory.
    for (auto& kv : faces_) {
        if (kv.second && kv.second->face) FT_Done_Face(kv.second->face);
        delete kv.second;
    }
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// Only outline fonts measure at any size: a bitmap face has no units per em to scale by.
void* FreeTypeMetrics::openFace(const std::string& path) {
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

// Callers hold mutex_ already; it is not recursive, so locking it here again would deadlock.
FreeTypeMetrics::Face* FreeTypeMetrics::faceFor(const std::string& font) {
    if (!library_) return nullptr;
    auto r = resolved_.find(font);
    if (r == resolved_.end()) {
        std::string path;
        std::string lower = font;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bool isFile = lower.size() > 4 &&
                      (lower.compare(lower.size() - 4, 4, ".ttf") == 0 || lower.compare(lower.size() - 4, 4, ".otf") == 0);
        if (isFile) {
            // A font the game names but does not ship falls back quietly.
            path = FileUtils::getInstance()->findFullPath(font);
        }
        // The weight survives a missing file: "Arial-Bold.ttf", not found, still contains "bold"
        // once lowered and gets the bold fallback.
        if (path.empty()) path = lower.find("bold") != std::string::npos ? kFallbackBold : kFallbackRegular;
        r = resolved_.emplace(font, std::move(path)).first;
    }
    // A reference: every measurement passes here, and a copy of the path is an allocation.
    const std::string& path = r->second;
    auto it = faces_.find(path);
    if (it != faces_.end()) return it->second;
    std::string opened = path;
    auto face = static_cast<FT_Face>(openFace(path));
    if (!face && path != kFallbackRegular) {
        face = static_cast<FT_Face>(openFace(kFallbackRegular));
        opened = kFallbackRegular;
    }
    Face* f = nullptr;
    if (face) {
        f = new Face();
        f->face = face;
        f->path = opened;
    }
    // Stored under the path asked for, not the one opened, and stored even when null, so a file
    // that failed is not tried again on each measurement.
    faces_[path] = f;
    return f;
}

std::string FreeTypeMetrics::fontPath(const std::string& font) {
    std::lock_guard<std::mutex> lock(mutex_);
    Face* f = faceFor(font);
    return f ? f->path : std::string();
}

float FreeTypeMetrics::measureWidth(const std::string& text, const std::string& font, float size) {
    std::lock_guard<std::mutex> lock(mutex_);
    Face* f = faceFor(font);
    if (!f || size <= 0 || text.empty()) return 0;
    FT_Face face = f->face;
    long units = 0;
    FT_UInt prev = 0;
    bool kerning = FT_HAS_KERNING(face);
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = nextCodePoint(text, i);
        FT_UInt glyph = FT_Get_Char_Index(face, cp);
        auto a = f->advance.find(cp);
        if (a == f->advance.end()) {
            long adv = 0;
            if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) adv = face->glyph->advance.x;
            a = f->advance.emplace(cp, adv).first;
        }
        units += a->second;
        // Index 0 is the missing-glyph box, which takes part in no kerning pair; prev is also 0
        // before the first glyph.
        if (kerning && prev && glyph) {
            FT_Vector k;
            if (FT_Get_Kerning(face, prev, glyph, FT_KERNING_UNSCALED, &k) == 0) units += k.x;
        }
        prev = glyph;
    }
    // With 2048 units per em, 3072 units at size 20 give 3072 * 20 / 2048 = 30.
    return static_cast<float>(units) * size / static_cast<float>(face->units_per_EM);
}

float FreeTypeMetrics::lineHeight(const std::string& font, float size) {
    std::lock_guard<std::mutex> lock(mutex_);
    Face* f = faceFor(font);
    if (!f || size <= 0) return 0;
    return static_cast<float>(f->face->height) * size / static_cast<float>(f->face->units_per_EM);
}

}  // namespace engine
