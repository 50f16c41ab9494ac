/*
 * Describes the pieces of a rich text label as small data objects that share a tag, colour and
 * opacity. Each subclass adds its own content and passes a matching type to the base constructor,
 * so code holding a base pointer can tell which subclass it has. Constructors are not public, so
 * outside code obtains objects through the static create functions.
 */
#pragma once
#include <cstdint>
#include <string>

#include "platform/engine/base/Ref.h"
#include "platform/engine/base/Types.h"
#include "platform/engine/scene/Node.h"

// One run of a rich text label (SmLabelHtml): text, a picture, any node, or a line break, with
// the colour and opacity it is drawn in. Reference counted; `create` gives an autoreleased one.
// Main thread only.
class SpanElement : public engine::Ref {
public:
    enum Type { TEXT = 0, IMAGE = 1, CUSTOM = 2, NEW_LINE = 3 };

    int tag = 0;
    engine::Color3B colour;
    uint8_t opacity = 255;
    Type type = TEXT;

protected:
    SpanElement(Type t, int tag_, const engine::Color3B& c, uint8_t o) : tag(tag_), colour(c), opacity(o), type(t) {}
};

class SpanElementText : public SpanElement {
public:
    // Bit values, combined with OR in the flags field: BOLD | UNDERLINE is 2 + 4 = 6. A new flag
    // needs the next free power of two, 32.
    enum Flags { ITALIC = 1, BOLD = 2, UNDERLINE = 4, STRIKE = 8, LINK = 16 };
    static SpanElementText* create(int tag, const engine::Color3B& colour, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize, int flags = 0,
                                   const std::string& link = "");
    std::string text, fontName, link;
    float fontSize = 12;
    int flags = 0;

private:
    SpanElementText() : SpanElement(TEXT, 0, engine::Color3B::WHITE, 255) {}
};

class SpanElementImage : public SpanElement {
public:
    // -1 = not given: the picture's own size.
    static SpanElementImage* create(int tag, const engine::Color3B& colour, uint8_t opacity, const std::string& image,
                                    int width = -1, int height = -1);
    // Only stores the number; nothing here tells a label that is already laid out.
    void setWidth(int w) { width = w; }
    void setHeight(int h) { height = h; }
    std::string image;
    int width = -1, height = -1;

private:
    SpanElementImage() : SpanElement(IMAGE, 0, engine::Color3B::WHITE, 255) {}
};

class SpanElementCustomNode : public SpanElement {
public:
    static SpanElementCustomNode* create(int tag, const engine::Color3B& colour, uint8_t opacity, engine::Node* node);
    // The counted pointer keeps the node alive for as long as this element holds it.
    engine::RefPtr<engine::Node> node;

private:
    SpanElementCustomNode() : SpanElement(CUSTOM, 0, engine::Color3B::WHITE, 255) {}
};

class SpanElementNewLine : public SpanElement {
public:
    static SpanElementNewLine* create(int tag, const engine::Color3B& colour, uint8_t opacity);

private:
    SpanElementNewLine() : SpanElement(NEW_LINE, 0, engine::Color3B::WHITE, 255) {}
};
