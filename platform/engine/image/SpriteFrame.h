#pragma once
#include "platform/engine/base/Ref.h"
#include "platform/engine/image/Texture2D.h"
#include "platform/engine/base/Types.h"

namespace engine {

// One picture inside a texture (a sprite-sheet entry, or a whole file).
class SpriteFrame : public Ref {
public:
    // `rect` in texture pixels; `originalSize` is the untrimmed size, `offset` the trimmed
    // picture's centre offset from the untrimmed centre.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated = false,
                               const Vec2& offset = Vec2::ZERO, const Size& originalSize = Size());
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

private:
    SpriteFrame() = default;
    Texture2D* texture_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace engine
