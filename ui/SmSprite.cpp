// A picture named by a string.
#include "ui/SmSprite.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/io/FileUtils.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "platform/engine/image/TextureCache.h"

// Turns a name, a texture or a decoded image into the sprite's picture and scales it to a wanted
// box. A name is tried as a sprite frame first, then as a file, and an empty name matches neither.
// Each setter ends in applyFit, because a new picture may have another size and the old scale
// would no longer suit it.
engine::SpriteFrame* SmSprite::findFrame(const std::string& name) {
    return name.empty() ? nullptr : engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

bool SmSprite::fileExists(const std::string& name) {
    // Remembered: a battle makes the same health bars and icons over and over.
    return !name.empty() && engine::FileUtils::getInstance()->isFileRemembered(name);
}

SmSprite* SmSprite::create() {
    auto* s = new SmSprite();
    s->autorelease();
    return s;
}

SmSprite* SmSprite::create(const std::string& name) {
    auto* s = create();
    s->setImage(name);
    if (s->isEmpty() && !name.empty()) std::fprintf(stderr, "warning: image '%s' not found\n", name.c_str());
    return s;
}

SmSprite* SmSprite::create(engine::SpriteFrame* frame) {
    auto* s = create();
    s->setSpriteFrame(frame);
    return s;
}

void SmSprite::setImage(const std::string& name) {
    if (engine::SpriteFrame* f = findFrame(name)) {
        setSpriteFrame(f);
        setResourceName(name);
    } else if (fileExists(name) && setTexture(name)) {
        // the texture and its whole rectangle
    } else {
        // The name is kept even when nothing was found, so the sprite still tells what was asked
        // of it.
        setTexture(nullptr);
        setTextureRect(engine::Rect::ZERO);
        setResourceName(name);
    }
    applyFit();
}

void SmSprite::setPicture(engine::Texture2D* texture) {
    setTexture(texture);
    if (texture) setResourceName(texture->getPath());
    applyFit();
}

void SmSprite::setPicture(engine::Image* image, const std::string& key) {
    // A null image goes on as a null texture, which clears the picture.
    setPicture(image ? engine::TextureCache::getInstance()->addImage(image, key) : nullptr);
}

void SmSprite::setFit(FitType type, const engine::Size& size) {
    fitType = type;
    fitSize = size;
    applyFit();
}

// The scale is set outright, not multiplied, so fitting again does not add up. For a 200 x 100
// picture in a 100 x 100 box, sx is 0.5 and sy is 1: INSIDE takes 0.5 and shows it whole, COVER
// takes 1 and fills the box.
void SmSprite::applyFit() {
    if (fitType == NONE) return;
    float w = contentSize_.width, h = contentSize_.height;
    // Keeps the divisions below from dividing by zero; the scale stays as it was.
    if (w * h == 0) return;
    float sx = fitSize.width / w, sy = fitSize.height / h;
    switch (fitType) {
        case WIDTH: setScale(sx); break;
        case HEIGHT: setScale(sy); break;
        case INSIDE: setScale(std::min(sx, sy)); break;
        case COVER: setScale(std::max(sx, sy)); break;
        default: break;
    }
}
