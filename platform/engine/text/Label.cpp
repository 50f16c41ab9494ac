// A text node.
#include "platform/engine/text/Label.h"

#include <algorithm>

#include "platform/engine/text/BitmapFont.h"
#include "platform/engine/render/DrawUtils.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/render/Renderer.h"

namespace engine {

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
    float wrap = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    size_t start = 0;
    for (;;) {
        size_t nl = text_.find('\n', start);
        std::string para = text_.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (wrap <= 0 || measure(para) <= wrap) {
            lines_.push_back(para);
        } else {
            // Greedy: whole words while they fit, a word wider than the line by code points.
            std::string line;
            std::vector<std::string> cps = codePointsOf(para);
            size_t i = 0;
            while (i < cps.size()) {
                size_t j = i;
                std::string word;
                while (j < cps.size() && cps[j] != " ") word += cps[j++];
                std::string candidate = line.empty() ? word : line + " " + word;
                if (measure(candidate) <= wrap || (line.empty() && word.empty())) {
                    line = candidate;
                } else if (line.empty()) {
                    for (size_t k = i; k < j; ++k) {
                        if (!line.empty() && measure(line + cps[k]) > wrap) {
                            lines_.push_back(line);
                            line.clear();
                        }
                        line += cps[k];
                    }
                } else {
                    lines_.push_back(line);
                    line.clear();
                    continue;  // the same word again, on a fresh line
                }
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
    if (dimensions_.width > 0) w = dimensions_.width;
    if (dimensions_.height > 0) h = dimensions_.height;
    float pad = text_.empty() ? 0 : 2.0f * static_cast<float>(outline_);
    setContentSize(Size(w + pad, h + pad));
}

void Label::draw(Renderer& renderer, const AffineTransform& transform, uint32_t) {
    if (text_.empty()) return;
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Text;
    cmd.node = this;
    cmd.what = text_;
    cmd.font = font_;
    cmd.fontSize = fontSize_;
    cmd.look = look_;
    Color3B c = displayedColor_;
    Color4B tc = kind_ == Kind::BMFont ? Color4B::WHITE : textColor_;
    cmd.color = Color4B(uint8_t(c.r * tc.r / 255), uint8_t(c.g * tc.g / 255), uint8_t(c.b * tc.b / 255),
                        uint8_t(displayedOpacity_ * tc.a / 255));
    Rect local(0, 0, contentSize_.width, contentSize_.height);
    if (hasVisibleRect_) local = Rect(textOffsetX_, 0, visibleRect_.size.width, contentSize_.height);
    cmd.bounds = transform.apply(local);
    cmd.transform = transform;
    renderer.submit(cmd);
}

}  // namespace engine
