#pragma once
#include <string>

#include "platform/engine/scene/Node.h"
#include "platform/engine/image/SpriteFrame.h"

namespace engine {

// A picture cut into nine parts: the corners keep their size, the edges and the middle
// stretch to the content size. Cap insets default to the middle third of the picture.
class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    // Missing pictures give an empty sprite and a warning.
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
    Scale9Sprite();
    ~Scale9Sprite() override;

    // Both keep the current content size when it is set (non-zero).
    void setSpriteFrame(SpriteFrame* frame);
    bool setTextureFile(const std::string& file);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    Texture2D* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
    // In picture pixels; an empty rectangle means the middle third.
    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    Rect getCapInsets() const;
    void setPreferredSize(const Size& s) { setContentSize(s); }
    Size getOriginalSize() const { return frame_ ? frame_->getOriginalSize() : Size(); }
    bool isEmpty() const { return !frame_ || !frame_->getTexture(); }
    void setFlippedX(bool f) { flippedX_ = f; }
    void setFlippedY(bool f) { flippedY_ = f; }
    const std::string& getResourceName() const { return resourceName_; }
    void setResourceName(const std::string& n) { resourceName_ = n; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

private:
    SpriteFrame* frame_ = nullptr;
    Rect capInsets_;
    bool flippedX_ = false, flippedY_ = false;
    std::string resourceName_;
};

}  // namespace engine
