#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/engine/text/FontMetrics.h"

namespace engine {

// Real text measurement from TrueType files. A font name that is a file along the search
// paths (or an absolute path) is used as it is; any other name falls back to the system's
// DejaVu faces (bold when the name says so).
class FreeTypeMetrics : public FontMetrics {
public:
    FreeTypeMetrics();
    ~FreeTypeMetrics() override;
    // False when FreeType or every fallback face failed to load; measurements are then 0.
    bool isReady() const { return library_ != nullptr; }
    float measureWidth(const std::string& text, const std::string& font, float size) override;
    float lineHeight(const std::string& font, float size) override;
    // The TrueType file that measures `font` (the drawing side opens the same face), or
    // empty when none loads.
    std::string fontPath(const std::string& font);

    static constexpr const char* kFallbackRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kFallbackBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

private:
    struct Face;
    Face* faceFor(const std::string& font);
    void* openFace(const std::string& path);  // an FT_Face, or null when it cannot measure

    void* library_ = nullptr;
    std::map<std::string, Face*> faces_;  // by resolved path
    std::map<std::string, std::string> resolved_;
    std::mutex mutex_;
};

}  // namespace engine
