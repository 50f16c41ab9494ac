#include "platform/engine/render/DrawUtils.h"

namespace engine {

void appendQuad(DrawCommand& cmd, const AffineTransform& world, const Rect& r, const Color4B& color, const Rect& uv) {
    uint16_t base = static_cast<uint16_t>(cmd.vertices.size());
    // uv.origin is the texture coordinate of the bottom-left corner, uv.size the step to top-right.
    Vec2 corners[4] = {{r.getMinX(), r.getMinY()}, {r.getMinX(), r.getMaxY()}, {r.getMaxX(), r.getMaxY()},
                       {r.getMaxX(), r.getMinY()}};
    Vec2 uvs[4] = {{uv.origin.x, uv.origin.y},
                   {uv.origin.x, uv.origin.y + uv.size.height},
                   {uv.origin.x + uv.size.width, uv.origin.y + uv.size.height},
                   {uv.origin.x + uv.size.width, uv.origin.y}};
    for (int i = 0; i < 4; ++i) cmd.vertices.push_back(Vertex{world.apply(corners[i]), color, uvs[i]});
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    for (uint16_t i : idx) cmd.indices.push_back(static_cast<uint16_t>(base + i));
    Rect box = world.apply(r);
    cmd.bounds = cmd.vertices.size() == 4 ? box : cmd.bounds.unionWithRect(box);
}

}  // namespace engine
