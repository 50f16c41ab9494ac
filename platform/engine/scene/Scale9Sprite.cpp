// A picture cut into nine parts.
#include "platform/engine/scene/Scale9Sprite.h"

#include <cstdio>

#include "platform/engine/render/DrawUtils.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "platform/engine/image/TextureCache.h"

namespace engine {

// Draws one picture frame as a grid of up to nine quads, keeping the corners at their own size and
// stretching the rest to the content size. Files and frame names are resolved to a SpriteFrame and
// end in setSpriteFrame, which swaps the retained frame and takes over its size only when none is
// set yet. Insets, content size and colour are read at draw time, so they can change between
// draws. The resource name is kept after a failed load, and draw uses it to show a placeholder.
Scale9Sprite::Scale9Sprite() { anchorPoint_ = Vec2(0.5f, 0.5f); }

Scale9Sprite::~Scale9Sprite() {
    if (frame_) frame_->release();
}

Scale9Sprite* Scale9Sprite::create() {
    auto* s = new Scale9Sprite();
    s->autorelease();
    return s;
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    auto* s = create();
    s->setTextureFile(file);
    return s;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = create();
    s->setSpriteFrame(frame);
    return s;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* s = create();
    s->resourceName_ = name;
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) std::fprintf(stderr, "warning: sprite frame '%s' not found\n", name.c_str());
    s->setSpriteFrame(f);
    return s;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    // Retaining before releasing keeps the frame alive when the same one is set again.
    if (frame) frame->retain();
    if (frame_) frame_->release();
    frame_ = frame;
    // One non-zero dimension already counts as a size, so a later picture does not resize the
    // node.
    bool sized = contentSize_.width > 0 || contentSize_.height > 0;
    if (!sized) setContentSize(frame ? frame->getOriginalSize() : Size());
}

bool Scale9Sprite::setTextureFile(const std::string& file) {
    resourceName_ = file;
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) {
        setSpriteFrame(nullptr);
        return false;
    }
    setSpriteFrame(SpriteFrame::create(t, Rect(Vec2(), t->getContentSize())));
    return true;
}

Rect Scale9Sprite::getCapInsets() const {
    // A 30 by 60 picture without insets gives (10, 20, 10, 20); with no frame there is nothing to
    // divide, so the stored value is returned.
    if (!capInsets_.isEmpty() || !frame_) return capInsets_;
    Size s = frame_->getRect().size;
    return Rect(s.width / 3, s.height / 3, s.width / 3, s.height / 3);
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint32_t) {
    if (isEmpty() && !resourceName_.empty()) {
        submitMissingPicture(renderer, this, transform, contentSize_, resourceName_, displayedOpacity_);
        return;
    }
    if (isEmpty() || contentSize_.width <= 0 || contentSize_.height <= 0) return;
    Texture2D* tex = frame_->getTexture();
    DrawCommand cmd;
    cmd.node = this;
    cmd.texture = tex;
    cmd.what = resourceName_;
    cmd.look = look_;
    cmd.color = Color4B(displayedColor_, displayedOpacity_);
    const Rect& fr = frame_->getRect();
    Rect caps = getCapInsets();
    float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
    // Column and row edges, in picture pixels and in node points.
    float px[4] = {0, caps.getMinX(), caps.getMaxX(), fr.size.width};
    float py[4] = {0, caps.getMinY(), caps.getMaxY(), fr.size.height};
    // Insets count from the picture's top row, so the top border is py[1] and the bottom border is
    // what remains below py[2].
    float left = px[1], right = fr.size.width - px[2], bottom = fr.size.height - py[2], top = py[1];
    Geometry& g = renderer.geometry();
    float W = contentSize_.width, H = contentSize_.height;
    // Corners shrink together when the content is smaller than they are.
    float sx = left + right > W && left + right > 0 ? W / (left + right) : 1;
    float sy = top + bottom > H && top + bottom > 0 ? H / (top + bottom) : 1;
    // With left and right borders of 10 and a width of 12, sx is 0.6 and the edges are 0, 6, 6,
    // 12.
    float nx[4] = {0, left * sx, W - right * sx, W};
    float ny[4] = {0, bottom * sy, H - top * sy, H};  // node y grows upwards, picture rows downwards
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            Rect local(nx[c], ny[r], nx[c + 1] - nx[c], ny[r + 1] - ny[r]);
            // Shrunk corners leave the middle column or row without extent, and a zero border does
            // the same to an outer one.
            if (local.isEmpty()) continue;
            float u0 = (fr.getMinX() + px[c]) / tw, u1 = (fr.getMinX() + px[c + 1]) / tw;
            // Row r counted from the bottom = picture rows counted from the bottom edge.
            float vb = (fr.getMinY() + fr.size.height - (r == 0 ? 0 : (r == 1 ? bottom : fr.size.height - top))) / th;
            // For a 30 pixel picture filling its texture with a bottom border of 10, row 0 runs
            // from vb = 1 up to vt = 20/30, so the height passed to appendQuad is negative.
            float vt = (fr.getMinY() + fr.size.height - (r == 0 ? bottom : (r == 1 ? fr.size.height - top : fr.size.height))) / th;
            if (flippedX_) std::swap(u0, u1);
            if (flippedY_) std::swap(vb, vt);
            appendQuad(g, transform, local, cmd.color, Rect(u0, vb, u1 - u0, vt - vb));
        }
    cmd.setGeometry(g);
    renderer.submit(cmd);
}

}  // namespace engine
