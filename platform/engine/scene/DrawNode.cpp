// Shapes kept as coloured triangles in node space, drawn in one command.
#include "platform/engine/scene/DrawNode.h"

#include <cmath>

namespace engine {

// Each draw call turns its shape into triangles at once: they all end in triangle(), which appends
// three vertices and three indices to lists kept from frame to frame. draw() then passes a
// transformed copy of the vertices to the renderer with the stored indices, as one command. Line
// widths and circle segments are fixed in node space when the shape is added, so scaling the node
// also scales the thickness of its lines.
DrawNode* DrawNode::create() {
    auto* n = new DrawNode();
    n->autorelease();
    return n;
}

void DrawNode::triangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
    // Vertices arrive in threes, so 65532 is the last size let through: it gives indices 65532 to
    // 65534, and the next triangle is dropped silently.
    if (vertices_.size() > 65532) return;  // 16-bit indices
    uint16_t base = static_cast<uint16_t>(vertices_.size());
    vertices_.push_back(Vertex{a, color, Vec2()});
    vertices_.push_back(Vertex{b, color, Vec2()});
    vertices_.push_back(Vertex{c, color, Vec2()});
    for (uint16_t i = 0; i < 3; ++i) indices_.push_back(static_cast<uint16_t>(base + i));
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4B& color, float width) {
    Vec2 d = to - from;
    float len = d.length();
    // Two equal points have no direction, and the division by `len` below would fail.
    if (len <= 0) return;
    // Half the width, at right angles to the line: from (0, 0) to (10, 0) with width 2, n is (0,
    // 1) and the quad spans y from -1 to 1.
    Vec2 n(-d.y / len * width / 2, d.x / len * width / 2);
    triangle(from + n, to + n, to - n, color);
    triangle(from + n, to - n, from - n, color);
}

// `d` is the opposite corner, not a size. The lines are centred on the edges.
void DrawNode::drawRect(const Vec2& o, const Vec2& d, const Color4B& color) {
    drawLine(o, Vec2(d.x, o.y), color);
    drawLine(Vec2(d.x, o.y), d, color);
    drawLine(d, Vec2(o.x, d.y), color);
    drawLine(Vec2(o.x, d.y), o, color);
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4B& color) {
    triangle(o, Vec2(o.x, d.y), d, color);
    triangle(o, d, Vec2(d.x, o.y), color);
}

void DrawNode::drawPolygon(const std::vector<Vec2>& pts, const Color4B& fill, float borderWidth, const Color4B& border) {
    if (pts.size() < 3) return;
    // A fan around pts[0], n - 2 triangles for n points; it matches the outline when the polygon
    // is convex.
    if (fill.a > 0)
        for (size_t i = 1; i + 1 < pts.size(); ++i) triangle(pts[0], pts[i], pts[i + 1], fill);
    // The modulo closes the outline: with four points the last line runs from pts[3] to pts[0].
    if (borderWidth > 0)
        for (size_t i = 0; i < pts.size(); ++i) drawLine(pts[i], pts[(i + 1) % pts.size()], border, borderWidth);
}

void DrawNode::drawCircle(const Vec2& c, float r, int segments, const Color4B& color) {
    if (segments < 3) segments = 3;
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * 3.14159265f * float(i) / float(segments), a1 = 2 * 3.14159265f * float(i + 1) / float(segments);
        drawLine(c + Vec2(std::cos(a0), std::sin(a0)) * r, c + Vec2(std::cos(a1), std::sin(a1)) * r, color);
    }
}

void DrawNode::drawSolidCircle(const Vec2& c, float r, int segments, const Color4B& color) {
    if (segments < 3) segments = 3;
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * 3.14159265f * float(i) / float(segments), a1 = 2 * 3.14159265f * float(i + 1) / float(segments);
        triangle(c, c + Vec2(std::cos(a0), std::sin(a0)) * r, c + Vec2(std::cos(a1), std::sin(a1)) * r, color);
    }
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& transform, uint32_t) {
    if (vertices_.empty()) return;
    DrawCommand cmd;
    cmd.node = this;
    cmd.what = "shapes";
    cmd.color = Color4B(displayedColor_, displayedOpacity_);
    std::vector<Vertex>& out = renderer.geometry().vertices;
    Rect box;
    bool first = true;
    for (const Vertex& v : vertices_) {
        Vertex w = v;
        w.position = transform.apply(v.position);
        // Only the alpha is scaled here: a vertex alpha of 200 at opacity 128 becomes 100.
        w.color.a = uint8_t(v.color.a * displayedOpacity_ / 255);
        // The first point replaces the default box, which would otherwise be counted as covered
        // area.
        Rect p(w.position, Size());
        box = first ? p : box.unionWithRect(p);
        first = false;
        out.push_back(w);
    }
    cmd.vertices = out;
    // These indices count from 0, so the vertices must keep their order and start at the front of
    // the renderer's buffer.
    cmd.indices = indices_;
    cmd.bounds = box;
    renderer.submit(cmd);
}

}  // namespace engine
