#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/base/Types.h"

namespace engine {

class Node;
class Texture2D;

struct Vertex {
    Vec2 position;  // world points
    Color4B color;
    Vec2 uv;
};

// One thing drawn: a textured or coloured triangle list, or a line of text.
struct DrawCommand {
    enum class Kind { Triangles, Text };
    Kind kind = Kind::Triangles;
    const Node* node = nullptr;
    const Texture2D* texture = nullptr;  // null: untextured colour
    std::string what;                    // a label's text, or what the node calls itself
    std::string font;
    float fontSize = 0;
    Rect bounds;                         // world box of the drawn content
    AffineTransform transform;           // text: the label's node-to-world, for laying out glyphs
    Color4B color;                       // shown colour and opacity
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;       // triangles; empty for text
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    ShaderLook look = ShaderLook::Default;
};

// Where the scene graph draws. The base class draws nothing and keeps the scissor stack, so
// it also serves as the null renderer.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame() { scissors_.clear(); }
    virtual void endFrame() {}
    virtual void submit(const DrawCommand& command) {}
    // A clip rectangle in world points, intersected with the enclosing one.
    virtual void pushScissor(const Rect& world);
    virtual void popScissor();
    bool hasScissor() const { return !scissors_.empty(); }
    Rect currentScissor() const { return scissors_.empty() ? Rect() : scissors_.back(); }

protected:
    std::vector<Rect> scissors_;
};

// Keeps every command of the last frame with the scissor that was active for it.
class RecordingRenderer : public Renderer {
public:
    struct Entry {
        DrawCommand command;
        bool scissored = false;
        Rect scissor;
    };
    void beginFrame() override;
    void submit(const DrawCommand& command) override;
    const std::vector<Entry>& entries() const { return entries_; }
    size_t frames() const { return frames_; }
    // One line per command: kind, what, bounds, colour, scissor.
    std::string describe() const;

private:
    std::vector<Entry> entries_;
    size_t frames_ = 0;
};

}  // namespace engine
