// A short text with inline mark-up (font colour/size/face, b, i, u, del, small, big, a, img, br).
#include "ui/SmLabelHtml.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/io/FileUtils.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

// --- spans ---

SpanElementText* SpanElementText::create(int tag, const engine::Color3B& colour, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize, int flags, const std::string& link) {
    // The span is autoreleased; pushBackElement() and insertElement() take the reference that
    // keeps it.
    auto* e = new SpanElementText();
    e->tag = tag;
    e->colour = colour;
    e->opacity = opacity;
    e->text = text;
    e->fontName = fontName;
    e->fontSize = fontSize;
    e->flags = flags;
    e->link = link;
    e->autorelease();
    return e;
}

SpanElementImage* SpanElementImage::create(int tag, const engine::Color3B& colour, uint8_t opacity,
                                           const std::string& image, int width, int height) {
    auto* e = new SpanElementImage();
    e->tag = tag;
    e->colour = colour;
    e->opacity = opacity;
    e->image = image;
    // A negative width or height means not given; the layout then uses the picture's own measure.
    e->width = width;
    e->height = height;
    e->autorelease();
    return e;
}

SpanElementCustomNode* SpanElementCustomNode::create(int tag, const engine::Color3B& colour, uint8_t opacity,
                                                     engine::Node* node) {
    auto* e = new SpanElementCustomNode();
    e->tag = tag;
    e->colour = colour;
    e->opacity = opacity;
    // This very node, not a copy, is placed in the text at each layout.
    e->node = node;
    e->autorelease();
    return e;
}

SpanElementNewLine* SpanElementNewLine::create(int tag, const engine::Color3B& colour, uint8_t opacity) {
    auto* e = new SpanElementNewLine();
    e->tag = tag;
    e->colour = colour;
    e->opacity = opacity;
    e->autorelease();
    return e;
}

// --- mark-up ---

namespace {
constexpr const char* kDefaultFace = "fonts/Marker Felt.ttf";
constexpr float kDefaultSize = 12;
// The mark-up is wrapped in an element no rule knows, so that a fragment with several top-level
// parts (or text around them) is one document.
constexpr const char* kRoot = "_html";

// What one mark-up element adds. A value it does not set is marked by an empty string, a size of
// -1 or colourSet false, so that lookups go on to the enclosing style.
struct Style {
    std::string face, link;
    float size = -1;
    engine::Color3B colour;
    bool colourSet = false, bold = false, italic = false, underline = false, strike = false;
};

// Walks the parsed mark-up with a stack of styles and appends one span per text, picture and
// line break.
class SpanBuilder : public tinyxml2::XMLVisitor {
public:
    // The label is not retained: the builder lives only within setText().
    explicit SpanBuilder(SmLabelHtml* label) : label(label) { stack.reserve(20); }

    // Pushes one style for each styling element and emits pictures and line breaks directly. Names
    // are compared exactly, so "<B>" is not bold.
    bool VisitEnter(const tinyxml2::XMLElement& e, const tinyxml2::XMLAttribute*) override {
        const std::string name = e.Name();
        Style s;
        if (name == "font") {
            if (const char* size = e.Attribute("size")) s.size = static_cast<float>(std::atof(size));
            if (const char* colour = e.Attribute("color")) {
                s.colour = SmLabelHtml::parseColour(colour);
                s.colourSet = true;
            }
            if (const char* face = e.Attribute("face")) s.face = face;
        } else if (name == "b") {
            s.bold = true;
        } else if (name == "i") {
            s.italic = true;
        } else if (name == "u") {
            s.underline = true;
        } else if (name == "del") {
            s.strike = true;
        } else if (name == "small") {
            // Relative to the size in force: within a size of 20 it gives 16, and a second "small"
            // inside gives 12.8.
            s.size = currentSize() * 0.8f;
        } else if (name == "big") {
            s.size = currentSize() * 1.25f;
        } else if (name == "a") {
            // Blue is only a default for the link's text: a font colour inside the element lies
            // deeper in the stack and wins.
            s.colour = engine::Color3B(0, 0, 255);
            s.colourSet = true;
            s.underline = true;
            if (const char* href = e.Attribute("href")) s.link = href;
        } else {
            if (name == "img") {
                // A picture without a source adds no span.
                if (const char* src = e.Attribute("src"))
                    label->pushBackElement(SpanElementImage::create(0, currentColour(), 255, src,
                                                                    e.IntAttribute("width", -1), e.IntAttribute("height", -1)));
            } else if (name == "br") {
                label->pushBackElement(SpanElementNewLine::create(0, currentColour(), 255));
            }
            // Text inside an unknown element, the added root included, is still visited and takes
            // the enclosing style.
            return true;  // no style of its own
        }
        stack.push_back(s);
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement& e) override {
        // Must name exactly the elements for which VisitEnter() pushes a style. One missing here
        // would leave its style on the text that follows; one too many would pop the style of an
        // enclosing element.
        static const char* const pushing[] = {"font", "b", "i", "u", "del", "small", "big", "a"};
        for (const char* p : pushing)
            if (std::string(e.Name()) == p) {
                if (!stack.empty()) stack.pop_back();
                break;
            }
        return true;
    }

    // Turns one piece of text into one span by walking the stack from the innermost style
    // outwards. Flags add up over all levels, so bold within italic is both, while face and link
    // come from the innermost style that sets them.
    bool Visit(const tinyxml2::XMLText& t) override {
        const char* value = t.Value();
        if (!value || !*value) return true;
        int flags = 0;
        std::string face = kDefaultFace, link;
        bool faceFound = false, linkFound = false;
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (it->italic) flags |= SpanElementText::ITALIC;
            if (it->bold) flags |= SpanElementText::BOLD;
            if (it->underline) flags |= SpanElementText::UNDERLINE;
            if (it->strike) flags |= SpanElementText::STRIKE;
            if (!faceFound && !it->face.empty()) face = it->face, faceFound = true;
            if (!linkFound && !it->link.empty()) link = it->link, linkFound = true;
        }
        // Only an "a" with a non-empty href makes a link; without one its text is just blue and
        // underlined.
        if (linkFound) flags |= SpanElementText::LINK;
        label->pushBackElement(SpanElementText::create(0, currentColour(), 255, value, face, currentSize(), flags, link));
        return true;
    }

private:
    // The innermost size wins. Zero counts as set, a negative size does not.
    float currentSize() const {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if (it->size >= 0) return it->size;
        return kDefaultSize;
    }
    engine::Color3B currentColour() const {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if (it->colourSet) return it->colour;
        return engine::Color3B::WHITE;
    }

    SmLabelHtml* label;
    std::vector<Style> stack;
};

// ASCII letters and digits only. An accented letter is not a word character, so splitWord() may
// break before it.
bool isWordChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Byte offsets of the code points of a UTF-8 text, with the end as the last entry.
std::vector<size_t> codePointStarts(const std::string& text) {
    // For "aéb", whose é takes two bytes, the result is 0, 1, 3, 4. With the end included, entry n
    // is the length in bytes of the first n characters.
    std::vector<size_t> out;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) out.push_back(i);
    out.push_back(text.size());
    return out;
}

// Bytes of the first character: its lead byte and what continues it (stray continuation bytes
// at the start count as one character, so even broken UTF-8 moves on).
size_t firstCharacterEnd(const std::string& text) {
    // Starts after the first byte, whatever it is, and the result is capped, so an empty text
    // gives 0.
    size_t i = 1;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    return std::min(i, text.size());
}

engine::Size scaledSize(const engine::Node* n) {
    // The space a node takes in a line: scale counts, rotation does not.
    const engine::Size& s = n->getContentSize();
    return engine::Size(s.width * n->getScaleX(), s.height * n->getScaleY());
}
}  // namespace

engine::Color3B SmLabelHtml::parseColour(const std::string& text) {
    // Accepts only "#" with six digits; names and the short three-digit form give white.
    if (text.size() != 7 || text[0] != '#') return engine::Color3B::WHITE;
    char* end = nullptr;
    const long v = std::strtol(text.c_str() + 1, &end, 16);
    // The number must use up all six places: "#12345g" stops one short and gives white.
    if (end != text.c_str() + 7) return engine::Color3B::WHITE;
    return engine::Color3B::fromRGB(static_cast<int>(v));
}

// --- the label ---

SmLabelHtml* SmLabelHtml::create(const std::string& text, const std::string& fontName, float fontSize,
                                 const std::string& fontColor, const engine::Size& bounds, const engine::Vec2& anchor,
                                 bool autoCrop) {
    auto* l = new SmLabelHtml();
    l->autorelease();
    // Font, size and colour are set before setText(), which writes them into the mark-up it
    // parses.
    l->fontName = fontName;
    l->fontSize = fontSize;
    l->fontColor = fontColor;
    l->autoCrop = autoCrop;
    l->setAnchorPoint(anchor);
    l->setBounds(bounds);
    l->setText(text);
    return l;
}

SmLabelHtml::SmLabelHtml() = default;
SmLabelHtml::~SmLabelHtml() = default;

// Parses the text into spans; no label is made until the next layout. A text without its own font
// element is wrapped in one built from the label's font, size and colour, then everything goes
// into the root element and SpanBuilder adds the spans.
void SmLabelHtml::setText(const std::string& t) {
    // The same text is not parsed again, so spans added or removed by hand since then stay as they
    // are.
    if (t == text) return;
    text = t;
    elements.clear();
    // These pointers own nothing. The nodes themselves stay children until the next layout removes
    // them.
    lines.clear();
    markDirty();
    if (t.empty()) return;
    std::string markup = t;
    // Only the first two characters are looked at. "Hi" in face X, size 20 and colour #ff0000
    // becomes "<font face='X' size='20.0' color='#ff0000'>Hi</font>".
    if (markup.compare(0, 2, "<f") != 0) {
        char head[64];
        std::snprintf(head, sizeof head, "' size='%.1f' color='", fontSize);
        markup = "<font face='" + fontName + head + fontColor + "'>" + markup + "</font>";
    }
    markup = std::string("<") + kRoot + ">" + markup + "</" + kRoot + ">";
    tinyxml2::XMLDocument doc;
    if (doc.Parse(markup.data(), markup.size()) != tinyxml2::XML_SUCCESS) return;  // shows nothing
    SpanBuilder builder(this);
    doc.Accept(&builder);
}

void SmLabelHtml::setBounds(const engine::Size& size) {
    // No width given means practically no wrapping; lines then end only at explicit breaks.
    boundsWidth = size.width <= 0 ? 9999 : size.width;
    boundsHeight = size.height;
    markDirty();
}

void SmLabelHtml::setVerticalSpace(float space) {
    verticalSpace = space;
    markDirty();
}

void SmLabelHtml::setWrapMode(WrapMode mode) {
    if (mode == wrapMode) return;
    wrapMode = mode;
    markDirty();
}

void SmLabelHtml::pushBackElement(SpanElement* element) {
    if (!element) return;
    elements.emplace_back(element);
    markDirty();
}

void SmLabelHtml::insertElement(SpanElement* element, int index) {
    if (!element) return;
    // Out-of-range positions are clamped: a negative index inserts at the front, one past the end
    // appends.
    const size_t at = std::min(elements.size(), static_cast<size_t>(std::max(0, index)));
    elements.insert(elements.begin() + static_cast<long>(at), engine::RefPtr<SpanElement>(element));
    markDirty();
}

void SmLabelHtml::removeElement(int index) {
    if (index < 0 || static_cast<size_t>(index) >= elements.size()) return;
    elements.erase(elements.begin() + index);
    markDirty();
}

void SmLabelHtml::removeElement(SpanElement* element) {
    // Removes every occurrence, as the same span may have been added more than once.
    elements.erase(std::remove(elements.begin(), elements.end(), element), elements.end());
    markDirty();
}

void SmLabelHtml::setFontName(const std::string& name) {
    // makeLabel() reads the name at the next layout, so the text need not be parsed again.
    fontName = name;
    markDirty();
}
void SmLabelHtml::setFontColor(const std::string& colour) {
    fontColor = colour;
    markDirty();
}
void SmLabelHtml::setSystemFont(bool on) {
    systemFont = on;
    markDirty();
}
void SmLabelHtml::setFontSize(float size) {
    fontSize = size;
    markDirty();
}
void SmLabelHtml::setTextCreator(TextCreator creator) {
    textCreator = std::move(creator);
    markDirty();
}
void SmLabelHtml::setAlign(const engine::Vec2& a) {
    align = a;
    markDirty();
}
void SmLabelHtml::setAutoCrop(bool on) {
    autoCrop = on;
    markDirty();
}

const engine::Size& SmLabelHtml::getContentSize() const {
    // The size is known only after a layout, so a pending one is done here, even on a const label.
    // Calls made from within the layout itself are stopped by `layingOut` and get the size as it
    // stands.
    const_cast<SmLabelHtml*>(this)->layoutIfDirty();
    return SmTouchGroup::getContentSize();
}

void SmLabelHtml::visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) {
    layoutIfDirty();
    SmTouchGroup::visit(renderer, parent, flags);
}

// The pointers belong to the current layout; the next one builds new labels and lines, so they
// should not be kept.
const std::vector<std::vector<engine::Node*>>& SmLabelHtml::getAllItem() {
    layoutIfDirty();
    return lines;
}

int SmLabelHtml::getItemCount() {
    layoutIfDirty();
    // Counts lines, not nodes.
    return static_cast<int>(lines.size());
}

// Places the existing nodes again without making new ones, for use after a node's size or scale
// was changed from outside.
void SmLabelHtml::refresh() { placeLines(); }

// Builds the whole content anew from the spans: they are first spread over lines by width, then
// placeLines() gives them positions. Any number of changes between two draws costs one layout.
void SmLabelHtml::layoutIfDirty() {
    if (!dirty || layingOut) return;
    layingOut = true;
    removeAllChildren();
    lines.clear();
    // The handlers use lines.back(), so a line must exist before the first span.
    newLine();
    for (const auto& e : elements) {
        switch (e->type) {
            case SpanElement::TEXT: handleText(static_cast<const SpanElementText*>(e.get())); break;
            case SpanElement::IMAGE: {
                auto* img = static_cast<const SpanElementImage*>(e.get());
                SmSprite* sprite = SmSprite::create(img->image);
                if (!sprite || sprite->isEmpty()) break;  // a name that matches nothing is skipped
                const engine::Size own = sprite->getContentSize();
                // A width scales both directions and the height is then ignored; a height alone
                // stretches only vertically. A 100 by 50 picture becomes 40 by 20 with width 40,
                // but 100 by 25 with only height 25.
                if (img->width >= 0 && own.width > 0) sprite->setScale(img->width / own.width);
                else if (img->height >= 0 && own.height > 0) sprite->setScaleY(img->height / own.height);
                // A picture keeps its own colours; only the run's opacity applies to it.
                sprite->setOpacity(img->opacity);
                handleNode(sprite);
                break;
            }
            case SpanElement::CUSTOM: {
                auto* custom = static_cast<const SpanElementCustomNode*>(e.get());
                // The same node comes back at each layout, after removeAllChildren() has taken it
                // out.
                if (custom->node) handleNode(custom->node.get());
                break;
            }
            // Two breaks in a row leave a line without nodes; its height is 0, so it adds only the
            // vertical space.
            case SpanElement::NEW_LINE: newLine(); break;
        }
    }
    placeLines();
    // Cleared after the placement, so that a change mark set by the layout's own steps does not
    // cause another layout.
    dirty = false;
    layingOut = false;
}

void SmLabelHtml::newLine() {
    lines.emplace_back();
    leftSpace = boundsWidth;
}

void SmLabelHtml::addToLine(engine::Node* node) { lines.back().push_back(node); }

void SmLabelHtml::handleNode(engine::Node* node) {
    const float w = scaledSize(node).width;
    // With 20 left and a width of 30 this gives -10, so the node moves to a new line. On an empty
    // line it stays, and the negative rest sends whatever follows to the next line.
    leftSpace -= w;
    // A picture wider than the bounds takes an empty line whole (it overflows it) instead of
    // leaving a blank line before it.
    if (leftSpace < 0 && !lines.back().empty()) {
        newLine();
        leftSpace -= w;
    }
    addToLine(node);
}

// Makes the label for one piece of a span. A creator set from outside comes first, then a bitmap
// font by its ".fnt" name, then a font file that exists, and last a system font, which also steps
// in when the creator returns null.
SmLabel* SmLabelHtml::makeLabel(const std::string& run, const SpanElementText* span) {
    SmLabel* l = nullptr;
    if (textCreator) {
        l = textCreator(run, fontName, fontSize, span->colour);
    } else if (fontName.find(".fnt") != std::string::npos) {
        l = SmLabel::createBMF(run, fontName, fontSize);
        l->setColor(span->colour);
        l->setOpacity(span->opacity);
    } else if (!fontName.empty() && !systemFont && engine::FileUtils::getInstance()->isFileExist(fontName)) {
        l = SmLabel::createTTF(run, engine::TTFConfig(fontName, fontSize));
    } else {
        l = SmLabel::createSTF(run, fontName, fontSize);
    }
    if (!l) l = SmLabel::createSTF(run, fontName, fontSize);
    // Bitmap labels got their colour through setColor() above; the other kinds, labels from the
    // creator included, take colour and opacity as text colour.
    if (fontName.find(".fnt") == std::string::npos)
        l->setTextColor(engine::Color4B(span->colour.r, span->colour.g, span->colour.b, span->opacity));
    if (span->flags & SpanElementText::ITALIC) l->enableItalics();
    if (span->flags & SpanElementText::BOLD) l->enableBold();
    if (span->flags & SpanElementText::UNDERLINE) l->enableUnderline();
    if (span->flags & SpanElementText::STRIKE) l->enableStrikethrough();
    if (span->flags & SpanElementText::LINK) {
        // The address is copied, since the label may outlive the span, while onUrl is read when
        // the callback runs and so may be set after the layout.
        const std::string address = span->link;
        l->setOnClick([this, address] {
            if (onUrl) onUrl(address);
        });
    }
    return l;
}

namespace {
// The widths of the heads of one run, measured in the run's label with what the label adds
// around its text (an outline) kept. Heads grow with their length, so the longest that fits is
// found by halving: a long run never costs a measure for every character of every line.
class Heads {
public:
    // The run is held by reference, so a Heads object must not outlive the string it was made
    // from. The extra width is clamped at 0, as a label narrower than its measured text would make
    // heads seem to fit.
    Heads(const SmLabel* label, const std::string& run)
        : label(label), run(run), around(std::max(0.f, label->getContentSize().width - label->measure(run))) {}
    // Cuts at a byte offset, so callers pass only offsets where a character starts or the run
    // ends.
    float width(size_t bytes) const { return label->measure(run.substr(0, bytes)) + around; }
    // The number of leading `ends` (ascending byte offsets) whose heads fit in `free`.
    size_t fitting(const std::vector<size_t>& ends, float free) const {
        // Everything before lo fits and everything from hi on does not. With head widths 10, 20,
        // 30, 40 and 25 free, 30 is tried first and fails, then 20 fits, and the answer is 2.
        size_t lo = 0, hi = ends.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (width(ends[mid]) <= free) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    }

private:
    const SmLabel* label;
    const std::string& run;
    float around;
};
}  // namespace

// Answers how many bytes stay on this line: 0 sends the whole run to the next line, run.size()
// keeps all of it here. In "hello big world" the breaks are 5 and 9; if "hello big" fits, 9 is
// returned and the rest starts with the space.
size_t SmLabelHtml::splitWord(const std::string& run, const SmLabel* label, float free, bool emptyLine) {
    // A single word is not cut: it waits for an empty line and there may run over the width.
    if (std::all_of(run.begin(), run.end(), isWordChar)) return emptyLine ? run.size() : 0;
    // The last break (a non-word character) whose head still fits.
    std::vector<size_t> breaks;
    // Starts at 1, because a break at 0 would leave an empty head.
    for (size_t i = 1; i < run.size(); ++i) {
        const auto c = static_cast<unsigned char>(run[i]);
        // Continuation bytes are no word characters either, but a break there would cut a
        // character in two.
        if (!isWordChar(run[i]) && (c & 0xC0) != 0x80) breaks.push_back(i);
    }
    if (const size_t fit = Heads(label, run).fitting(breaks, free)) return breaks[fit - 1];
    if (!emptyLine) return 0;
    // Nothing fits: the first word alone takes the empty line.
    size_t first = 0;
    while (first < run.size() && isWordChar(run[first])) ++first;
    // This is 0 when the run starts with a non-word character; handleText() then takes that one
    // character.
    return first;
}

// Cuts after any character, even within a word, but not within its UTF-8 bytes.
size_t SmLabelHtml::splitChar(const std::string& run, const SmLabel* label, float free, bool emptyLine) {
    const std::vector<size_t> starts = codePointStarts(run);
    // Heads of one character or more: starts[1..].
    const std::vector<size_t> ends(starts.begin() + 1, starts.end());
    const size_t fit = Heads(label, run).fitting(ends, free);
    if (fit == 0 && !emptyLine) return 0;
    // The number of fitting heads is also the number of characters, so this is where the rest
    // begins. On an empty line where nothing fits it is 0, and handleText() puts in one character.
    return starts[fit];
}

// Tries the whole remaining run on the current line, and if it is too wide, splits it and goes on
// with the rest. Each round either uses up text or moves on to an empty line, where at least one
// character is taken, so the loop ends.
void SmLabelHtml::handleText(const SpanElementText* span) {
    std::string run = span->text;
    while (!run.empty()) {
        SmLabel* label = makeLabel(run, span);
        const float w = scaledSize(label).width;
        leftSpace -= w;
        if (leftSpace >= 0) {
            addToLine(label);
            return;
        }
        // Undoes the subtraction: the room the line had before this label was tried.
        const float free = leftSpace + w;
        const bool emptyLine = lines.back().empty();
        size_t pos = wrapMode == WRAP_WORD ? splitWord(run, label, free, emptyLine) : splitChar(run, label, free, emptyLine);
        // Every line gets at least one character.
        if (pos == 0 && emptyLine) pos = firstCharacterEnd(run);
        if (pos >= run.size()) {
            addToLine(label);  // wider than the line, and alone on it
            return;
        }
        // The label made above holds the whole run and served only for measuring; the head gets
        // one of its own.
        if (pos > 0) addToLine(makeLabel(run.substr(0, pos), span));
        // The space at the break is dropped, so the next line does not start with a gap. Only one
        // goes; further spaces stay.
        if (run[pos] == ' ') ++pos;
        run.erase(0, pos);
        newLine();
    }
}

// First measures each line, then sets the nodes from the top line down. It makes no nodes and
// changes no line breaks, so refresh() can call it at any time.
void SmLabelHtml::placeLines() {
    std::vector<float> heights, widths;
    float total = 0, widest = 0;
    for (const auto& line : lines) {
        float h = 0, w = 0;
        for (engine::Node* n : line) {
            const engine::Size s = scaledSize(n);
            h = std::max(h, s.height);
            w += s.width;
        }
        heights.push_back(h);
        widths.push_back(w);
        total += h;
        widest = std::max(widest, w);
    }
    // The empty case is kept out because size() is unsigned and 0 - 1 would wrap to a huge number.
    if (!lines.empty()) total += (lines.size() - 1) * verticalSpace;
    // Cropped, the label is as wide as its widest line; otherwise it keeps the full width of the
    // bounds, and align.x has room to work in.
    const float W = autoCrop ? widest : boundsWidth;
    const float H = boundsHeight <= 0 ? total : autoCrop ? 0 : std::max(boundsHeight, total);
    // Shares out the spare height by align.y. With H = 100 and total = 40, a value of 1 starts the
    // lines at 100, 0.5 at 70, and 0 at 40, so that they end at the bottom.
    float top = H - (H - total) * (1 - align.y);
    for (size_t i = 0; i < lines.size(); ++i) {
        // An align.x of 0 puts the line at the left, 0.5 in the middle and 1 at the right, each
        // line by its own width.
        float x = (W - widths[i]) * align.x;
        for (engine::Node* n : lines[i]) {
            // With this anchor the position is the lower left corner, so all nodes of a line stand
            // on the same bottom edge, whatever their heights.
            n->setAnchorPoint(engine::Vec2(0, 0));
            n->setPosition(engine::Vec2(x, top - heights[i]));
            // After refresh() the nodes are children already and are only moved.
            if (n->getParent() != this) addChild(n, 1);
            x += scaledSize(n).width;
        }
        top -= heights[i] + verticalSpace;
    }
    SmTouchGroup::setContentSize(engine::Size(W, H));
}
