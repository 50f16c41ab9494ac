#pragma once
#include "platform/engine/scene/Node.h"

namespace engine {

// A plain coloured rectangle of its content size, placed by its corner.
class LayerColor : public Node {
public:
    // The visible size when no size is given.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    LayerColor();
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

private:
    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

// Children are drawn only inside a rectangle of this node's space (a scissor).
class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create();
    static ClippingRectangleNode* create(const Rect& region);
    void setClippingRegion(const Rect& r) { region_ = r; }
    const Rect& getClippingRegion() const { return region_; }
    void setClippingEnabled(bool on) { enabled_ = on; }
    bool isClippingEnabled() const { return enabled_; }
    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t flags) override;

private:
    Rect region_;
    bool enabled_ = true;
};

}  // namespace engine
