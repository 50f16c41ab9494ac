// A nine-slice picture by the image rule.
#include "ui/SmScale9Sprite.h"

#include <cstdio>

#include "ui/SmSprite.h"

// Builds nine-slice pictures by name, and plain sized nodes. A name is tried as a sprite frame,
// then as a file, and otherwise the picture is emptied.
SmScale9Sprite* SmScale9Sprite::create(const std::string& name, const engine::Size& size) {
    auto* s = new SmScale9Sprite();
    s->autorelease();
    s->setImage(name);
    if (s->isEmpty() && !name.empty()) std::fprintf(stderr, "warning: image '%s' not found\n", name.c_str());
    s->setContentSize(size);
    return s;
}

void SmScale9Sprite::setImage(const std::string& name) {
    engine::Size keep = getContentSize();
    if (engine::SpriteFrame* f = SmSprite::findFrame(name)) setSpriteFrame(f);
    else if (SmSprite::fileExists(name)) setTextureFile(name);
    else setSpriteFrame(nullptr);
    setResourceName(name);
    // Puts back the size held before the picture changed; a sprite that had none yet is left as it
    // is.
    if (keep.width > 0 || keep.height > 0) setContentSize(keep);
}

SmNode* SmNode::create() {
    auto* n = new SmNode();
    n->autorelease();
    return n;
}

SmNode* SmNode::create(const engine::Size& size) {
    auto* n = create();
    n->setContentSize(size);
    return n;
}
