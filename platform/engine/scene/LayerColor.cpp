// A plain coloured rectangle of its content size, placed by its corner.
#include "platform/engine/scene/LayerColor.h"

#include "platform/engine/base/Director.h"
#include "platform/engine/render/DrawUtils.h"
#include "platform/engine/render/Renderer.h"

namespace engine {

// Draws a flat rectangle, and limits the drawing of a subtree to one. A layer starts at the
// Director's visible size, and each longer create() builds on the shorter one before it sets
// colour or size. The clipping node draws nothing itself: it wraps the usual Node::visit in a
// scissor.
LayerColor::LayerColor() { setContentSize(Director::getInstance()->getVisibleSize()); }

LayerColor* LayerColor::create() {
    auto* l = new LayerColor();
    l->autorelease();
    return l;
}

LayerColor* LayerColor::create(const Color4B& c) {
    auto* l = create();
    l->setColor(Color3B(c.r, c.g, c.b));
    // The alpha becomes the node's opacity, so later fades replace it rather than multiply with
    // it.
    l->setOpacity(c.a);
    return l;
}

LayerColor* LayerColor::create(const Color4B& c, float w, float h) {
    auto* l = create(c);
    l->setContentSize(Size(w, h));
    return l;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform, uint32_t) {
    if (contentSize_.width <= 0 || contentSize_.height <= 0) return;
    DrawCommand cmd;
    cmd.node = this;
    cmd.what = "layer";
    cmd.blend = blend_;
    cmd.color = Color4B(displayedColor_, displayedOpacity_);
    Geometry& g = renderer.geometry();
    appendQuad(g, transform, Rect(0, 0, contentSize_.width, contentSize_.height), cmd.color, Rect(0, 0, 0, 0));
    cmd.setGeometry(g);
    renderer.submit(cmd);
}

ClippingRectangleNode* ClippingRectangleNode::create() {
    auto* n = new ClippingRectangleNode();
    n->autorelease();
    return n;
}

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& region) {
    auto* n = create();
    n->region_ = region;
    return n;
}

void ClippingRectangleNode::visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t flags) {
    if (!visible_) return;
    if (!enabled_) {
        Node::visit(renderer, parentTransform, flags);
        return;
    }
    // Needed only for the scissor. Node::visit gets parentTransform and works out the same product
    // itself; handing it `world` would apply this node's transform twice.
    AffineTransform world = getNodeToParentTransform().then(parentTransform);
    renderer.pushScissor(world.apply(region_));
    Node::visit(renderer, parentTransform, flags);
    // Must match the push above, or the clip would stay on for nodes drawn later.
    renderer.popScissor();
}

}  // namespace engine
