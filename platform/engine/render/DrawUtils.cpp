// Quads put into world space for the nodes that draw pictures.
#include "platform/engine/render/DrawUtils.h"

#include "platform/engine/image/Texture2D.h"

#include <algorithm>

namespace engine {

void appendQuad(Geometry& g, const AffineTransform& world, const Rect& r, const Color4B& color, const Rect& uv) {
    size_t base = g.vertices.size();
    float x0 = r.getMinX(), y0 = r.getMinY(), x1 = r.getMaxX(), y1 = r.getMaxY();
    // uv.origin is the texture coordinate of the bottom-left corner, uv.size the step to top-right.
    float u0 = uv.origin.x, v0 = uv.origin.y, u1 = uv.origin.x + uv.size.width, v1 = uv.origin.y + uv.size.height;
    g.vertices.resize(base + 4);
    Vertex* v = g.vertices.data() + base;
    v[0] = Vertex{world.apply(Vec2(x0, y0)), color, Vec2(u0, v0)};
    v[1] = Vertex{world.apply(Vec2(x0, y1)), color, Vec2(u0, v1)};
    v[2] = Vertex{world.apply(Vec2(x1, y1)), color, Vec2(u1, v1)};
    v[3] = Vertex{world.apply(Vec2(x1, y0)), color, Vec2(u1, v0)};
    // Indices are 16-bit, so one Geometry can address 65536 vertices, or 16384 quads. A second
    // quad has base 4 and gets 4, 5, 6 and 4, 6, 7.
    const uint16_t b = static_cast<uint16_t>(base);
    const uint16_t idx[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
    g.indices.insert(g.indices.end(), idx, idx + 6);
    // A rotated or mirrored transform can make any corner the extreme one, so all four are
    // compared.
    float minX = std::min(std::min(v[0].position.x, v[1].position.x), std::min(v[2].position.x, v[3].position.x));
    float maxX = std::max(std::max(v[0].position.x, v[1].position.x), std::max(v[2].position.x, v[3].position.x));
    float minY = std::min(std::min(v[0].position.y, v[1].position.y), std::min(v[2].position.y, v[3].position.y));
    float maxY = std::max(std::max(v[0].position.y, v[1].position.y), std::max(v[2].position.y, v[3].position.y));
    Rect box(minX, minY, maxX - minX, maxY - minY);
    // The first quad replaces the bounds; a union would take in the cleared rectangle as well.
    g.bounds = base == 0 ? box : g.bounds.unionWithRect(box);
}

uint8_t luminance(uint8_t r, uint8_t g, uint8_t b) {
    // The weights add up to 1000 and the 500 rounds to nearest: white stays 255, pure red gives
    // 76745 / 1000 = 76.
    return uint8_t((299 * r + 587 * g + 114 * b + 500) / 1000);
}

Color4B greyOf(const Color4B& c) {
    uint8_t l = luminance(c.r, c.g, c.b);
    return Color4B(l, l, l, c.a);
}

void submitMissingPicture(Renderer& renderer, const Node* node, const AffineTransform& world, const Size& size,
                          std::string_view name, uint8_t opacity) {
    if (size.width <= 0 || size.height <= 0) return;
    DrawCommand cmd;
    cmd.node = node;
    cmd.texture = Texture2D::missing();
    cmd.what = name;
    cmd.color = Color4B(255, 255, 255, opacity);
    Geometry& g = renderer.geometry();
    appendQuad(g, world, Rect(0, 0, size.width, size.height), cmd.color);
    // Taken after the quad is appended, because growing the vectors can move their storage and the
    // command keeps plain pointers into it.
    cmd.setGeometry(g);
    renderer.submit(cmd);
}

}  // namespace engine
