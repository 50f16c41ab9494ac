/*
 * Declares a node that collects shapes in its own space and keeps them until they are cleared, so
 * they are given once and not again for each frame. Later shapes follow earlier ones in the
 * triangle list.
 */
#pragma once
#include <vector>

#include "platform/engine/scene/Node.h"
#include "platform/engine/render/Renderer.h"

namespace engine {

// Shapes kept as coloured triangles in node space, drawn in one command.
class DrawNode : public Node {
public:
    static DrawNode* create();
    void drawLine(const Vec2& from, const Vec2& to, const Color4B& color, float width = 1);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4B& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4B& color);
    void drawPolygon(const std::vector<Vec2>& points, const Color4B& fill, float borderWidth, const Color4B& border);
    // A border width of 0 skips the outline, so the last argument has no effect here.
    void drawSolidPoly(const std::vector<Vec2>& points, const Color4B& fill) { drawPolygon(points, fill, 0, fill); }
    void drawCircle(const Vec2& center, float radius, int segments, const Color4B& color);
    void drawSolidCircle(const Vec2& center, float radius, int segments, const Color4B& color);
    void drawDot(const Vec2& pos, float radius, const Color4B& color) { drawSolidCircle(pos, radius, 16, color); }
    // Both arrays must be emptied together, because the indices are positions in vertices_. This
    // also frees the room that the 16-bit limit in triangle() counts.
    void clear() { vertices_.clear(); indices_.clear(); }
    size_t getVertexCount() const { return vertices_.size(); }
    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

private:
    void triangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
};

}  // namespace engine
