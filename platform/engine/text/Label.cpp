// A text node.
#include "platform/engine/text/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/image/Texture2D.h"
#include "platform/engine/render/DrawUtils.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/text/BitmapFont.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/text/GlyphAtlas.h"

namespace engine {

// Lays out a string as lines and draws them as textured quads from the shared glyph atlas. Setters
// that change the text, font, size, outline or wrapping end in updateContent, which breaks the
// text into lines_ and sets the content size. draw works out the colour, box and resolution and
// hands a command to submitGlyphs, which reads those lines and that size back. Layout and
// placement share measure and getLineHeight, so alignment agrees with the box. Colours and
// alignment are read at draw time and need no new layout.
Label::Label() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
    cascadeColor_ = true;
    cascadeOpacity_ = true;
}

Label* Label::create() {
    auto* l = new Label();
    l->autorelease();
    return l;
}

void Label::initWithSystemFont(const std::string& text, const std::string& font, float size) {
    kind_ = Kind::SystemFont;
    font_ = font;
    fontSize_ = size;
    // Comes last because it runs the layout, which needs the kind, font and size. It is virtual,
    // so a subclass override is called from here too.
    setString(text);
}

void Label::initWithTTF(const TTFConfig& config, const std::string& text) {
    kind_ = Kind::TTF;
    ttf_ = config;
    font_ = config.fontFilePath;
    fontSize_ = config.fontSize;
    outline_ = config.outlineSize;
    outlineColor_ = Color4B(0, 0, 0, 255);
    bold_ = config.bold;
    italics_ = config.italics;
    setString(text);
}

void Label::initWithBMFont(const std::string& fnt, const std::string& text) {
    kind_ = Kind::BMFont;
    font_ = fnt;
    auto font = BitmapFont::load(fnt);
    fontSize_ = font ? font->getSize() : 24;
    setString(text);
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size, const Size& dim,
                                   TextHAlignment h, TextVAlignment v) {
    auto* l = create();
    // The box has to be set before the init call, which already lays the text out; set afterwards,
    // it would not wrap until the next layout.
    l->dimensions_ = dim;
    l->hAlign_ = h;
    l->vAlign_ = v;
    l->initWithSystemFont(text, font, size);
    return l;
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment h, float maxLineWidth) {
    auto* l = create();
    l->hAlign_ = h;
    l->maxLineWidth_ = maxLineWidth;
    l->initWithTTF(config, text);
    return l;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float size) {
    return createWithTTF(TTFConfig(fontFile, size), text);
}

Label* Label::createWithBMFont(const std::string& fnt, const std::string& text, TextHAlignment h, float maxLineWidth,
                               const Vec2&) {
    auto* l = create();
    l->hAlign_ = h;
    l->maxLineWidth_ = maxLineWidth;
    l->initWithBMFont(fnt, text);
    return l;
}

void Label::setString(const std::string& text) {
    text_ = text;
    updateContent();
}

void Label::setSystemFontName(const std::string& font) {
    font_ = font;
    updateContent();
}

void Label::setSystemFontSize(float size) {
    fontSize_ = size;
    updateContent();
}

void Label::setTTFConfig(const TTFConfig& config) {
    ttf_ = config;
    font_ = config.fontFilePath;
    fontSize_ = config.fontSize;
    outline_ = config.outlineSize;
    updateContent();
}

void Label::setBMFontSize(float size) {
    auto font = BitmapFont::load(font_);
    float native = font ? font->getSize() : 0;
    // Size 48 on a font made at 32 gives a scale of 1.5, which measure and getLineHeight apply. A
    // size of zero or less returns the scale to 1, and so does a font that does not load; that one
    // is measured through FontMetrics at fontSize_ instead.
    bmScale_ = native > 0 && size > 0 ? size / native : 1;
    fontSize_ = size > 0 ? size : fontSize_;
    updateContent();
}

void Label::enableOutline(const Color4B& color, int size) {
    outlineColor_ = color;
    outline_ = size > 0 ? size : 0;
    updateContent();
}

void Label::disableEffect() {
    outline_ = 0;
    shadow_ = bold_ = italics_ = underline_ = strike_ = false;
    // The outline is the one effect here that takes room in the content size, so dropping it needs
    // a new layout.
    updateContent();
}

void Label::setMaxLineWidth(float w) {
    maxLineWidth_ = w > 0 ? w : 0;
    updateContent();
}

void Label::setDimensions(float w, float h) {
    dimensions_ = Size(w, h);
    updateContent();
}

float Label::measure(const std::string& text) const {
    if (kind_ == Kind::BMFont) {
        if (auto font = BitmapFont::load(font_)) return font->measureWidth(text) * bmScale_;
    }
    return FontMetrics::get()->measureWidth(text, font_, fontSize_);
}

float Label::getLineHeight() const {
    if (kind_ == Kind::BMFont) {
        if (auto font = BitmapFont::load(font_)) return font->getLineHeight() * bmScale_;
    }
    return FontMetrics::get()->lineHeight(font_, fontSize_);
}

namespace {
// Splits at code-point boundaries only.
std::vector<std::string> codePointsOf(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and stay with the byte before
        // them. Starting at i + 1 takes at least one byte each time, so malformed text cannot
        // stall the loop.
        size_t j = i + 1;
        while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}
}  // namespace

void Label::updateContent() {
    lines_.clear();
    // A fixed box width wins over the maximum line width; with neither set, lines break at
    // newlines alone.
    float wrap = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    size_t start = 0;
    // One pass per paragraph. Empty text gives one empty line, and a trailing newline gives an
    // empty last line that counts towards the height.
    for (;;) {
        size_t nl = text_.find('\n', start);
        std::string para = text_.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (wrap <= 0 || measure(para) <= wrap) {
            lines_.push_back(para);
        } else {
            // Greedy: whole words while they fit, a word wider than the line by code points.
            std::string line;
            // At 10 points a character and a wrap of 50, "ab cdefgh" first takes "ab". Adding the
            // next word would make 90, so "ab" is stored and the word is tried again alone. At 60
            // it is still too wide and is cut into "cdefg" and "h", giving three lines.
            std::vector<std::string> cps = codePointsOf(para);
            size_t i = 0;
            while (i < cps.size()) {
                size_t j = i;
                std::string word;
                while (j < cps.size() && cps[j] != " ") word += cps[j++];
                std::string candidate = line.empty() ? word : line + " " + word;
                // An empty word comes from a leading or doubled space. On an empty line it is
                // accepted as it is, so a wrapped line does not start with that space.
                if (measure(candidate) <= wrap || (line.empty() && word.empty())) {
                    line = candidate;
                } else if (line.empty()) {
                    for (size_t k = i; k < j; ++k) {
                        // The check for an empty line lets a single code point wider than the wrap
                        // have a line of its own, without an empty line stored before it.
                        if (!line.empty() && measure(line + cps[k]) > wrap) {
                            lines_.push_back(line);
                            line.clear();
                        }
                        line += cps[k];
                    }
                } else {
                    lines_.push_back(line);
                    line.clear();
                    // i has not moved but line is now empty, so the next pass must take one of the
                    // two branches above and the loop goes on.
                    continue;  // the same word again, on a fresh line
                }
                // Steps over the space that ended the word; it is put back only when another word
                // joins the same line.
                i = j + (j < cps.size() ? 1 : 0);
            }
            lines_.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    float w = 0;
    for (const auto& l : lines_) w = std::max(w, measure(l));
    float h = text_.empty() ? 0 : getLineHeight() * static_cast<float>(lines_.size());
    if (text_.empty()) w = 0;
    // Each fixed dimension replaces the measured one on its own axis, so a label can have a set
    // width and a height that follows its lines.
    if (dimensions_.width > 0) w = dimensions_.width;
    if (dimensions_.height > 0) h = dimensions_.height;
    // The outline needs room on both sides: a 100 by 20 text with outline 2 becomes 104 by 24. A
    // fixed box grows by the same amount.
    float pad = text_.empty() ? 0 : 2.0f * static_cast<float>(outline_);
    setContentSize(Size(w + pad, h + pad));
}

void Label::draw(Renderer& renderer, const AffineTransform& transform, uint32_t) {
    if (text_.empty()) return;
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Text;
    cmd.node = this;
    cmd.what = text_;
    cmd.look = look_;
    Color3B c = displayedColor_;
    Color4B tc = kind_ == Kind::BMFont ? Color4B::WHITE : textColor_;
    // Channels multiply as fractions of 255: 200 tinted by 128 gives 200 * 128 / 255 = 100, and
    // 255 leaves the other value unchanged. The products are ints, so they do not overflow a byte.
    cmd.color = Color4B(uint8_t(c.r * tc.r / 255), uint8_t(c.g * tc.g / 255), uint8_t(c.b * tc.b / 255),
                        uint8_t(displayedOpacity_ * tc.a / 255));
    Rect local(0, 0, contentSize_.width, contentSize_.height);
    if (hasVisibleRect_) local = Rect(textOffsetX_, 0, visibleRect_.size.width, contentSize_.height);
    cmd.bounds = transform.apply(local);
    // A window of the text shows through the renderer's scissor.
    if (hasVisibleRect_) renderer.pushScissor(cmd.bounds);
    // The square root of the determinant is the mean scale of the two axes and ignores rotation: a
    // scale of 2 on both axes at 1.5 pixels per point asks for glyphs at 3.
    const float pixelsPerPoint =
        renderer.pixelsPerPoint() * std::sqrt(std::fabs(transform.a * transform.d - transform.b * transform.c));
    // A transform that flattens the label to no area gives 0, and the command then goes out
    // without glyph geometry.
    if (pixelsPerPoint > 0) submitGlyphs(renderer, transform, pixelsPerPoint, cmd);
    else renderer.submit(cmd);
    if (hasVisibleRect_) renderer.popScissor();
}

// Lines stacked from the top (or centred, or from the bottom, in a box of fixed height), each
// aligned in the box; the atlas places the glyphs along a line. A command per run of glyphs
// on one atlas page, in drawing order, so what overlaps keeps its order.
void Label::submitGlyphs(Renderer& renderer, const AffineTransform& t, float pixelsPerPoint, DrawCommand& cmd) {
    GlyphAtlas& atlas = GlyphAtlas::shared();
    const Rect labelBox = cmd.bounds;
    const Size& box = contentSize_;
    const float outline = float(outline_);
    float size = fontSize_ > 0 ? fontSize_ : 12;
    // Bitmap fonts draw with the system face, sized to the line their layout gives.
    if (kind_ == Kind::BMFont) size = getLineHeight() / 1.2f;
    // m describes the face that draws and lineHeight the layout's line; for bitmap fonts they come
    // from different fonts. The baseline below reconciles them: a layout line of 24, a face line
    // of 20 and an ascender of 15 put it 2 + 15 = 17 under the line's top.
    const GlyphAtlas::LineMetrics m = atlas.lineMetrics(font_, size);
    const float lineHeight = getLineHeight();
    const float total = lineHeight * float(lines_.size());
    // y grows upwards, so this is the upper edge of the first line. Without a fixed height the box
    // is the lines plus the outline, and all three alignments would give this same value. In a box
    // of 100, centred lines totalling 40 start at 70 and end at 30.
    float top = box.height - outline;
    if (dimensions_.height > 0) {
        if (vAlign_ == TextVAlignment::Center) top = (box.height + total) / 2;
        else if (vAlign_ == TextVAlignment::Bottom) top = total + outline;
    }
    // Moves the text so that the window's left edge lands at textOffsetX_: a window starting at 30
    // with offset 5 shifts by -25, which brings text x 30 to 5.
    const float shift = hasVisibleRect_ ? textOffsetX_ - visibleRect_.getMinX() : 0;
    // The pages are white: the grey look is the colours greyed, and no grey copy of a page.
    const bool grey = look_ == ShaderLook::Greyscale;
    const Color4B color = grey ? greyOf(cmd.color) : cmd.color;
    Color4B outlineColor = outlineColor_;
    // The outline fades with the label, since cmd.color already carries the displayed opacity.
    outlineColor.a = uint8_t(outlineColor.a * cmd.color.a / 255);
    if (grey) outlineColor = greyOf(outlineColor);
    cmd.look = ShaderLook::Default;

    Geometry* geometry = nullptr;
    const Texture2D* page = nullptr;
    auto send = [&] {
        if (geometry && !geometry->indices.empty()) {
            // cmd is reused for each run, so its texture, geometry and box are set again before
            // every submit.
            cmd.texture = page;
            cmd.setGeometry(*geometry);
            cmd.bounds = labelBox;
            renderer.submit(cmd);
        }
        geometry = nullptr;
    };
    static std::vector<GlyphAtlas::Placed> placed;  // one line's glyphs, reused: main thread only
    static std::u32string codePoints;                // one line's code points, likewise
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string& line = lines_[i];
        utf8ToCodePoints(line, codePoints);
        // The entries point into the atlas's cache and last until the next layoutLine call, so
        // this line's quads are built before the loop moves on.
        atlas.layoutLine(font_, size, pixelsPerPoint, codePoints, placed);
        // Alignment uses the layout's width, the same one the content size came from, not the
        // advance layoutLine returns.
        const float measured = measure(line);
        float x = outline + shift;
        if (hAlign_ == TextHAlignment::Center) x = (box.width - measured) / 2 + shift;
        else if (hAlign_ == TextHAlignment::Right) x = box.width - outline - measured + shift;
        // The face's line sits in the middle of the layout's line when the two differ.
        const float baseline = top - lineHeight * float(i) - (lineHeight - m.lineHeight) / 2 - m.ascender;
        // The outline is the glyph drawn around itself in eight directions, under the glyph.
        const int rings = outline_ > 0 ? 9 : 1;
        // The last pass is the glyph itself, unshifted and in the text colour. Without an outline
        // it is the only pass.
        for (int ring = 0; ring < rings; ++ring) {
            float ox = 0, oy = 0;
            Color4B c = color;
            if (ring < rings - 1) {
                const int dirs[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
                ox = float(dirs[ring][0]) * outline;
                oy = float(dirs[ring][1]) * outline;
                c = outlineColor;
            }
            for (const GlyphAtlas::Placed& g : placed) {
                const GlyphAtlas::Glyph& gl = *g.glyph;
                // Indices are 16 bits: a text too long for one command goes on in the next.
                if (gl.page != page || (geometry && geometry->vertices.size() + 4 > 0xFFFF)) {
                    // The first glyph comes through here because page starts null and a placed
                    // glyph has a page, so geometry is set before appendQuad uses it. The finished
                    // run must go out before geometry is pointed at the next one.
                    send();
                    page = gl.page;
                    geometry = &renderer.geometry();
                }
                // Texture rows run downwards while y runs up, so the rectangle starts at v1, the
                // bitmap's bottom edge, and has a negative height. Otherwise the glyphs would
                // appear upside down.
                appendQuad(*geometry, t, Rect(x + g.x + ox, baseline + g.y + oy, g.w, g.h), c,
                           Rect(gl.u0, gl.v1, gl.u1 - gl.u0, gl.v0 - gl.v1));
            }
        }
    }
    // The loop submits a run only when another begins, so the last one is still waiting here.
    send();
}

}  // namespace engine
