#pragma once
#include "platform/engine/render/Renderer.h"

namespace engine {

// A quad over `local` (node space) put into world space: vertices bottom-left, top-left,
// top-right, bottom-right, two triangles; the geometry's bounds grow to cover it. `uv` gives
// the texture coordinates of the same corners.
void appendQuad(Geometry& g, const AffineTransform& world, const Rect& local, const Color4B& color,
                const Rect& uv = Rect(0, 0, 1, 1));

// The grey look of a colour (disabled widgets): its luminance in each channel, alpha kept.
uint8_t luminance(uint8_t r, uint8_t g, uint8_t b);
Color4B greyOf(const Color4B& c);

// Stands in for a picture named `name` that did not load: the node's `size` (node space)
// covered by the shared missing texture, which back ends show as a placeholder. Nothing when
// the node has no size.
void submitMissingPicture(Renderer& renderer, const Node* node, const AffineTransform& world, const Size& size,
                          std::string_view name, uint8_t opacity);

}  // namespace engine
