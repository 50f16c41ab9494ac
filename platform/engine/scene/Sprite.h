#pragma once
#include <string>

#include "platform/engine/scene/Node.h"
#include "platform/engine/image/SpriteFrame.h"
#include "platform/engine/image/Texture2D.h"

namespace engine {

// A picture: a texture, or a sprite-sheet frame. A sprite whose picture could not be found is
// empty: no texture, a zero rectangle, nothing drawn.
class Sprite : public Node {
public:
    static Sprite* create();
    // A missing or broken file gives an empty sprite and a warning.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A missing frame gives an empty sprite and a warning.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    Sprite();
    ~Sprite() override;

    // Null clears the picture; the rectangle becomes the whole texture unless `keepRect`.
    void setTexture(Texture2D* texture, bool keepRect = false);
    bool setTexture(const std::string& file);
    Texture2D* getTexture() const { return texture_; }
    // Also the content size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    void setSpriteFrame(SpriteFrame* frame);
    bool setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    bool isTextureRectRotated() const { return rotated_; }
    bool isEmpty() const { return !texture_ || rect_.isEmpty(); }

    void setFlippedX(bool f) { flippedX_ = f; }
    void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    // The name it was made from (file or frame), for what the renderer records.
    const std::string& getResourceName() const { return resourceName_; }
    void setResourceName(const std::string& n) { resourceName_ = n; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    Texture2D* texture_ = nullptr;
    SpriteFrame* frame_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    bool flippedX_ = false, flippedY_ = false;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    std::string resourceName_;
};

}  // namespace engine
