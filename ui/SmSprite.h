#pragma once
#include <string>

#include "platform/engine/image/Image.h"
#include "platform/engine/scene/Sprite.h"
#include "ui/SmImpl.h"

// A picture named by a string: a sprite frame of that name, else a file of that name, else
// nothing (an empty sprite, a warning, no error).
class SmSprite : public engine::Sprite, public SmImpl {
public:
    enum FitType { NONE = 0, WIDTH = 1, HEIGHT = 2, INSIDE = 3, COVER = 4 };

    static SmSprite* create(const std::string& name);
    static SmSprite* create(engine::SpriteFrame* frame);
    static SmSprite* create();

    // A frame replaces the frame, a file the texture; otherwise the picture is cleared. Then
    // the fit is applied again.
    void setImage(const std::string& name);
    // For pictures that arrive later (downloads, the image loader): the whole texture becomes
    // the picture, or null clears it; then the fit is applied again.
    void setPicture(engine::Texture2D* texture);
    // The same from a decoded picture, cached in the texture cache under `key`.
    void setPicture(engine::Image* image, const std::string& key);
    // Scales the picture into `size` (nothing for a picture of no size).
    void setFit(FitType type, const engine::Size& size);
    FitType getFitType() const { return fitType; }

    virtual long long getResourceID() { return resourceID; }
    virtual void setResourceID(long long id) { resourceID = id; }
    engine::Size layout() override { return getContentSize(); }

    long long resourceID = 0;
    FitType fitType = NONE;
    engine::Size fitSize;

    // The image rule, for anything that takes a picture by name: the frame, or the file's
    // texture, or neither.
    static engine::SpriteFrame* findFrame(const std::string& name);
    static bool fileExists(const std::string& name);

private:
    void applyFit();
};
