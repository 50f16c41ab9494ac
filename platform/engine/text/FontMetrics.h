#pragma once
#include <memory>
#include <string>

namespace engine {

// Text measurement behind one interface: the real provider reads TrueType fonts, tests use
// a fixed advance so widths are exact numbers.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // Width in points of a UTF-8 text set in `font` (a font file or family name) at `size`.
    virtual float measureWidth(const std::string& text, const std::string& font, float size) = 0;
    // Line height in points for `font` at `size`.
    virtual float lineHeight(const std::string& font, float size) = 0;

    // The process-wide provider; a FixedAdvanceMetrics until one is installed.
    static FontMetrics* get();
    static void install(std::shared_ptr<FontMetrics> provider);
};

// Every code point advances by size * advanceRatio; lines are size * lineRatio high.
class FixedAdvanceMetrics : public FontMetrics {
public:
    explicit FixedAdvanceMetrics(float advanceRatio = 0.5f, float lineRatio = 1.2f)
        : advance_(advanceRatio), line_(lineRatio) {}
    float measureWidth(const std::string& text, const std::string& font, float size) override;
    float lineHeight(const std::string& font, float size) override { return size * line_; }

private:
    float advance_, line_;
};

}  // namespace engine
