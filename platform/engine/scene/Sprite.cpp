// A picture.
#include "platform/engine/scene/Sprite.h"

#include <cstdio>

#include "platform/engine/render/DrawUtils.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "platform/engine/image/TextureCache.h"

namespace engine {

namespace {
// Shows a whole texture, a part of one, or a sprite-sheet frame as a single quad. The setters keep
// the texture, the optional frame, the rectangle and the content size in step, and the sprite
// holds its own reference to both texture and frame until they are replaced or it is destroyed.
// File and frame names are looked up in the caches and remembered, so that draw can put a
// placeholder where a named picture has no texture. Setting a picture overwrites the content size,
// so a custom size has to be set afterwards.
template <class T>
T* autoreleased(T* n) {
    n->autorelease();
    return n;
}
}  // namespace

Sprite::Sprite() { anchorPoint_ = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() {
    if (frame_) frame_->release();
    if (texture_) texture_->release();
}

Sprite* Sprite::create() { return autoreleased(new Sprite()); }

Sprite* Sprite::create(const std::string& file) {
    auto* s = autoreleased(new Sprite());
    s->setTexture(file);
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = autoreleased(new Sprite());
    s->setTexture(texture);
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* s = autoreleased(new Sprite());
    // The rectangle is kept here because the next call sets it, along with the content size.
    s->setTexture(texture, true);
    s->setTextureRect(rect);
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = autoreleased(new Sprite());
    s->setSpriteFrame(frame);
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* s = autoreleased(new Sprite());
    if (!s->setSpriteFrame(name)) std::fprintf(stderr, "warning: sprite frame '%s' not found\n", name.c_str());
    return s;
}

void Sprite::setTexture(Texture2D* texture, bool keepRect) {
    // The new texture is retained first, so setting the current one again cannot drop its last
    // reference.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    // A frame survives only while it belongs to the new texture; otherwise draw would apply the
    // offset of an unrelated frame.
    if (frame_ && (!texture || frame_->getTexture() != texture)) {
        frame_->release();
        frame_ = nullptr;
    }
    if (!keepRect) {
        rotated_ = false;
        setTextureRect(texture ? Rect(Vec2(), texture->getContentSize()) : Rect());
    }
}

bool Sprite::setTexture(const std::string& file) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    resourceName_ = file;
    setTexture(t);
    return t != nullptr;
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    // A rotated rectangle of 20 by 50 gives a content size of 50 by 20.
    setContentSize(rotated_ ? Size(rect.size.height, rect.size.width) : rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        // Clearing goes through setTexture, which releases both texture and frame and zeroes the
        // rectangle and the content size.
        setTexture(nullptr);
        return;
    }
    frame->retain();
    if (frame_) frame_->release();
    frame_ = frame;
    Texture2D* t = frame->getTexture();
    if (t) t->retain();
    if (texture_) texture_->release();
    texture_ = t;
    rotated_ = frame->isRotated();
    rect_ = frame->getRect();
    // This is the original size, which can be larger than the rectangle; draw places the smaller
    // quad inside it.
    setContentSize(frame->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    resourceName_ = name;
    // The current picture stays when the name is unknown, though the resource name has already
    // changed.
    if (!f) return false;
    setSpriteFrame(f);
    return true;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint32_t) {
    if (!texture_ && !resourceName_.empty()) {
        // A picture that did not load but was given a size: its area shows as a placeholder.
        submitMissingPicture(renderer, this, transform, contentSize_, resourceName_, displayedOpacity_);
        return;
    }
    if (isEmpty()) return;
    DrawCommand cmd;
    cmd.node = this;
    cmd.texture = texture_;
    cmd.what = resourceName_;
    cmd.blend = blend_;
    cmd.look = look_;
    cmd.color = Color4B(displayedColor_, displayedOpacity_);
    float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    Size drawn = rotated_ ? Size(rect_.size.height, rect_.size.width) : rect_.size;
    // A 60 by 40 rectangle in a 100 by 80 content size starts at (20, 20); a frame offset of (5,
    // -10) moves that to (25, 10).
    Vec2 origin((contentSize_.width - drawn.width) / 2, (contentSize_.height - drawn.height) / 2);
    if (frame_) origin += frame_->getOffset();
    // Texture rows run top to bottom: v grows downwards.
    float u0 = tw > 0 ? rect_.getMinX() / tw : 0, u1 = tw > 0 ? rect_.getMaxX() / tw : 0;
    // v0 belongs to the quad's bottom edge: a rectangle at y 20, 30 high, in a texture of 100
    // gives v0 = 0.5 and v1 = 0.2.
    float v0 = th > 0 ? rect_.getMaxY() / th : 0, v1 = th > 0 ? rect_.getMinY() / th : 0;
    if (flippedX_) std::swap(u0, u1);
    if (flippedY_) std::swap(v0, v1);
    Geometry& g = renderer.geometry();
    appendQuad(g, transform, Rect(origin, drawn), cmd.color, Rect(u0, v0, u1 - u0, v1 - v0));
    cmd.setGeometry(g);
    renderer.submit(cmd);
}

}  // namespace engine
