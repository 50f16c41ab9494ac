// The drawing interface, its scissor stack and the recording renderer of tests.
#include "platform/engine/render/Renderer.h"

#include <cstdio>

namespace engine {

// Maintains the nested clip rectangles and records a frame's commands for inspection. A rectangle
// is stored already intersected with the one beneath it, so the top of the stack is the whole
// effective clip and popping restores the outer one. The recorder drops the previous entries when
// a frame begins, then copies each submitted command together with the clip in force.
void Renderer::pushScissor(const Rect& world) {
    scissors_.push_back(scissors_.empty() ? world : scissors_.back().intersection(world));
}

void Renderer::popScissor() {
    if (!scissors_.empty()) scissors_.pop_back();
}

void RecordingRenderer::beginFrame() {
    // The base call empties the scissor stack and advances the process-wide frame count.
    Renderer::beginFrame();
    entries_.clear();
    ++frames_;
}

// Text, vertices and indices are copied element by element, since the command's views expire once
// submit returns.
RecordedCommand::RecordedCommand(const DrawCommand& c)
    : kind(c.kind),
      node(c.node),
      texture(c.texture),
      what(c.what),
      bounds(c.bounds),
      color(c.color),
      vertices(c.vertices.begin(), c.vertices.end()),
      indices(c.indices.begin(), c.indices.end()),
      blend(c.blend),
      look(c.look) {}

void RecordingRenderer::submit(const DrawCommand& command) {
    Entry e;
    e.command = RecordedCommand(command);
    e.scissored = hasScissor();
    e.scissor = currentScissor();
    entries_.push_back(std::move(e));
}

std::string RecordingRenderer::describe() const {
    std::string out;
    char line[512];
    for (const auto& e : entries_) {
        const RecordedCommand& c = e.command;
        const Rect& b = c.bounds;
        // Output beyond 511 characters is cut, so a very long text can push out its own bounds and
        // colour.
        std::snprintf(line, sizeof line, "%s '%s' at (%.1f, %.1f) size %.1f x %.1f rgba(%d,%d,%d,%d)%s",
                      c.kind == DrawCommand::Kind::Text ? "text" : (c.texture ? "image" : "colour"), c.what.c_str(),
                      b.origin.x, b.origin.y, b.size.width, b.size.height, c.color.r, c.color.g, c.color.b, c.color.a,
                      c.look == ShaderLook::Greyscale ? " grey" : "");
        out += line;
        if (e.scissored) {
            std::snprintf(line, sizeof line, " clip (%.1f, %.1f, %.1f x %.1f)", e.scissor.origin.x, e.scissor.origin.y,
                          e.scissor.size.width, e.scissor.size.height);
            out += line;
        }
        out += '\n';
    }
    return out;
}

}  // namespace engine
