#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// A read-only run of values that someone else owns.
template <class T>
class Span {
public:
    Span() = default;
    Span(const T* data, size_t size) : data_(data), size_(size) {}
    Span(const std::vector<T>& v) : data_(v.data()), size_(v.size()) {}  // NOLINT: a view of the vector
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    const T& operator[](size_t i) const { return data_[i]; }

private:
    const T* data_ = nullptr;
    size_t size_ = 0;
};

// Vertices and indices being put together for one command: the renderer lends a cleared one
// per command (`Renderer::geometry`), so building a frame allocates nothing once the buffers
// have grown to the largest command.
struct Geometry {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    Rect bounds;  // world box of what was appended
    void clear() {
        vertices.clear();
        indices.clear();
        bounds = Rect();
    }
};

// One thing drawn: a textured or coloured triangle list.
//
// A command is a view, built on the stack by the node's draw and handed to `submit`: its text
// and its vertex and index runs belong to the node or to the renderer's geometry buffer and are
// valid only until `submit` returns (so a node gives it a text that outlives the call: its own
// member or a literal, never a temporary string). A back end reads it inside `submit`:
//   - `vertices` are in world points with their colour (opacity included) and uv (v grows
//     downwards, texture rows top to bottom); every three `indices` are one triangle.
//     `texture` null means untextured colour. Blend with `blend`; `look` Greyscale draws the
//     texture grey (disabled widgets).
//   - The current scissor (`currentScissor`, when `hasScissor`) clips the command.
//   - `kind`, `node`, `what` and `bounds` tell what is drawn, for recorders and warnings; a
//     back end draws every kind alike. Text is a label's glyph quads on the glyph atlas's
//     pages, `what` its text and `bounds` its box; to a renderer that draws no pixels
//     (`pixelsPerPoint` 0) a label sends one text command with no geometry.
// A back end that batches or keeps commands past `submit` copies what it needs
// (`RecordedCommand` is such a copy).
struct DrawCommand {
    enum class Kind { Triangles, Text };
    Kind kind = Kind::Triangles;
    const Node* node = nullptr;
    const Texture2D* texture = nullptr;  // null: untextured colour
    std::string_view what;               // a label's text, or what the node calls itself
    Rect bounds;                         // world box of the drawn content
    Color4B color;                       // shown colour and opacity
    Span<Vertex> vertices;
    Span<uint16_t> indices;              // triangles
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    ShaderLook look = ShaderLook::Default;

    // Vertices, indices and bounds from a built geometry.
    void setGeometry(const Geometry& g) {
        vertices = g.vertices;
        indices = g.indices;
        bounds = g.bounds;
    }
};

// Where the scene graph draws. The base class draws nothing and keeps the scissor stack, so
// it also serves as the null renderer. Main thread only.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame() {
        scissors_.clear();
        ++framesBegun_;
    }
    virtual void endFrame() {}
    virtual void submit(const DrawCommand& command) {}
    // A clip rectangle in world points, intersected with the enclosing one.
    virtual void pushScissor(const Rect& world);
    virtual void popScissor();
    bool hasScissor() const { return !scissors_.empty(); }
    Rect currentScissor() const { return scissors_.empty() ? Rect() : scissors_.back(); }
    // Output pixels one world point covers along each axis (before the node's own scale):
    // labels rasterise their glyphs at that resolution. 0 for a renderer that draws no pixels.
    virtual float pixelsPerPoint() const { return 0; }
    // Frees what the back end keeps for every texture; each is uploaded again when next
    // drawn. Between frames: the Director calls it when the screen changes, so a picture the
    // old screen showed and a hidden layer keeps does not stay uploaded.
    virtual void releaseTextures() {}
    // Frames begun by every renderer of the process: a cache shared by all of them (the
    // glyph atlas) tells a new frame by it.
    static uint64_t framesBegun() { return framesBegun_; }
    // The global z-order the current pass draws: nodes of other depths are walked, not drawn.
    void setDrawDepth(int depth) { drawDepth_ = depth; }
    int drawDepth() const { return drawDepth_; }
    // The buffer for the next command's geometry, cleared; one command at a time.
    Geometry& geometry() {
        geometry_.clear();
        return geometry_;
    }

protected:
    std::vector<Rect> scissors_;
    int drawDepth_ = 0;

private:
    Geometry geometry_;
    static inline uint64_t framesBegun_ = 0;
};

// A command copied out of the frame, owning its texts and geometry.
struct RecordedCommand {
    DrawCommand::Kind kind = DrawCommand::Kind::Triangles;
    const Node* node = nullptr;
    const Texture2D* texture = nullptr;
    std::string what;
    Rect bounds;
    Color4B color;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    ShaderLook look = ShaderLook::Default;

    RecordedCommand() = default;
    explicit RecordedCommand(const DrawCommand& c);
};

// Keeps a copy of every command of the last frame with the scissor that was active for it.
// By default it draws no pixels, so a label is one text command without glyphs; given a
// resolution it receives the glyph quads a back end would.
class RecordingRenderer : public Renderer {
public:
    float pixelsPerPoint() const override { return pixelsPerPoint_; }
    void setPixelsPerPoint(float pixels) { pixelsPerPoint_ = pixels > 0 ? pixels : 0; }
    struct Entry {
        RecordedCommand command;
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
    float pixelsPerPoint_ = 0;
};

}  // namespace engine
