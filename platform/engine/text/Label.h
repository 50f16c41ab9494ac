#pragma once
#include <string>
#include <vector>

#include "platform/engine/scene/Node.h"

namespace engine {

struct DrawCommand;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    int outlineSize = 0;
    bool bold = false, italics = false, underline = false, strikethrough = false;
    TTFConfig() = default;
    TTFConfig(const std::string& path, float size, int outline = 0) : fontFilePath(path), fontSize(size), outlineSize(outline) {}
};

// A text node. Its content size is the measured text (through FontMetrics for system and
// TrueType fonts, through the ".fnt" file for bitmap fonts), plus the outline on both sides.
// It lays out its own lines: drawn, its glyphs become textured triangles on the pages of the
// shared glyph atlas, rasterised at the renderer's resolution.
class Label : public Node {
public:
    enum class Kind { SystemFont, TTF, BMFont };

    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                       const Size& dimensions = Size(),
                                       TextHAlignment h = TextHAlignment::Left, TextVAlignment v = TextVAlignment::Top);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment h = TextHAlignment::Left, float maxLineWidth = 0);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float size);
    // A missing ".fnt" measures with the font metrics at `size` 0 -> 24, and warns.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment h = TextHAlignment::Left, float maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    Label();
    // What the creators do, for subclasses that build themselves.
    void initWithSystemFont(const std::string& text, const std::string& font, float size);
    void initWithTTF(const TTFConfig& config, const std::string& text);
    void initWithBMFont(const std::string& fntFile, const std::string& text);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    Kind getKind() const { return kind_; }
    const std::string& getFontName() const { return font_; }
    float getFontSize() const { return fontSize_; }
    void setSystemFontName(const std::string& font);
    void setSystemFontSize(float size);
    const TTFConfig& getTTFConfig() const { return ttf_; }
    void setTTFConfig(const TTFConfig& config);
    // Bitmap fonts are drawn at their own size unless one is set.
    void setBMFontSize(float size);
    const std::string& getBMFontFilePath() const { return font_; }

    void setTextColor(const Color4B& c) { textColor_ = c; }
    const Color4B& getTextColor() const { return textColor_; }
    void enableOutline(const Color4B& color, int size);
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2)) {
        shadow_ = true;
        shadowColor_ = color;
        shadowOffset_ = offset;
    }
    void enableBold() { bold_ = true; }
    void enableItalics() { italics_ = true; }
    void enableUnderline() { underline_ = true; }
    void enableStrikethrough() { strike_ = true; }
    void disableEffect();
    int getOutlineSize() const { return outline_; }
    const Color4B& getOutlineColor() const { return outlineColor_; }
    bool isBold() const { return bold_; }

    // Wraps at word boundaries (or anywhere inside a word longer than a line).
    void setMaxLineWidth(float w);
    float getMaxLineWidth() const { return maxLineWidth_; }
    void setDimensions(float w, float h);
    const Size& getDimensions() const { return dimensions_; }
    void setAlignment(TextHAlignment h) { hAlign_ = h; }
    void setAlignment(TextHAlignment h, TextVAlignment v) { hAlign_ = h; vAlign_ = v; }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    float getLineHeight() const;
    const std::vector<std::string>& getLines() const { return lines_; }
    int getStringNumLines() const { return static_cast<int>(lines_.size()); }
    // Width of `text` in this label's font (no outline, no wrapping).
    float measure(const std::string& text) const;

    // A single-line text drawn as one texture can show a window of itself: `rect` in text
    // pixels, and the text's x inside the node.
    float getTextWidth() const { return measure(text_); }
    void setTextVisibleRect(const Rect& rect) { visibleRect_ = rect; hasVisibleRect_ = true; }
    void clearTextVisibleRect() { hasVisibleRect_ = false; textOffsetX_ = 0; }
    bool hasTextVisibleRect() const { return hasVisibleRect_; }
    const Rect& getTextVisibleRect() const { return visibleRect_; }
    void setTextOffsetX(float x) { textOffsetX_ = x; }
    float getTextOffsetX() const { return textOffsetX_; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    void updateContent();
    // The text as glyph quads through the shared atlas, rasterised at `pixelsPerPoint`; `cmd`
    // carries the label's text, box, colour and look.
    void submitGlyphs(Renderer& renderer, const AffineTransform& transform, float pixelsPerPoint, DrawCommand& cmd);

    Kind kind_ = Kind::SystemFont;
    std::string text_;
    std::string font_;
    float fontSize_ = 12;
    float bmScale_ = 1;
    TTFConfig ttf_;
    Color4B textColor_ = Color4B::WHITE;
    Color4B outlineColor_, shadowColor_;
    Size shadowOffset_;
    int outline_ = 0;
    bool shadow_ = false, bold_ = false, italics_ = false, underline_ = false, strike_ = false;
    float maxLineWidth_ = 0;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    std::vector<std::string> lines_;
    Rect visibleRect_;
    bool hasVisibleRect_ = false;
    float textOffsetX_ = 0;
};

}  // namespace engine
