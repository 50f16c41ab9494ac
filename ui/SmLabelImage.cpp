// A text drawn with one picture per character, the frame name made from a pattern holding one "%c".
#include "ui/SmLabelImage.h"

#include "ui/SmFrameCache.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmSprite.h"

// Builds a row of child nodes from a string and lets SmLinear measure and place them. Each
// setString swaps the pool out, takes back nodes byte by byte, creates the missing ones, drops the
// rest and lays out at once. The pool holds its own reference to each node besides the parent's.
// The frame cache is consulted as a picture is created, so it has to be set before the text.
SmLabelImage* SmLabelImage::create(const std::string& pattern, float charSpacing, float spaceWidth) {
    auto* l = new SmLabelImage();
    l->autorelease();
    l->init(pattern, charSpacing, spaceWidth);
    return l;
}

SmLabelImage::~SmLabelImage() {
    for (auto& kv : pool)
        for (engine::Node* n : kv.second) n->release();
    if (frameCache) frameCache->release();
}

void SmLabelImage::init(const std::string& p, float spacing, float space) {
    pattern = p;
    charSpacing = spacing;
    spaceWidth = space;
    setSize(engine::Size(SizeParam::kWrapContent, SizeParam::kWrapContent));
    setOrientation(0);
    setContentAlign(engine::Vec2(0.5f, 0));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

// The new cache is retained before the old one is released, so passing the current cache again
// cannot free it.
void SmLabelImage::setFrameCache(SmFrameCache* cache) {
    if (cache) cache->retain();
    if (frameCache) frameCache->release();
    frameCache = cache;
}

std::string SmLabelImage::frameName(char c) const {
    size_t at = pattern.find("%c");
    if (at == std::string::npos) return pattern;
    return pattern.substr(0, at) + std::string(1, c) + pattern.substr(at + 2);
}

void SmLabelImage::clearPool() {
    for (auto& kv : pool)
        for (engine::Node* n : kv.second) {
            n->removeFromParent();
            n->release();
        }
    pool.clear();
}

void SmLabelImage::setPattern(const std::string& p) {
    if (p == pattern) return;
    pattern = p;
    clearPool();
    // Emptied so that setString with the same text is not skipped as unchanged and builds the
    // pictures again.
    text.clear();
}

void SmLabelImage::setString(const std::string& t) {
    if (t == text) return;
    text = t;
    std::map<char, std::vector<engine::Node*>> old;
    old.swap(pool);
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        engine::Node* node = nullptr;
        auto& spare = old[c];
        if (!spare.empty()) {
            node = spare.back();
            spare.pop_back();
        } else if (c == ' ') {
            // A blank of the space width, so a space shows as a gap.
            node = SmNode::create(engine::Size(spaceWidth, 0));
            node->retain();
            addChild(node);
        } else {
            engine::SpriteFrame* f = frameCache ? frameCache->getFrame(frameName(c)) : nullptr;
            node = f ? SmSprite::create(f) : SmSprite::create(frameName(c));
            node->retain();
            addChild(node);
        }
        // The index becomes the z order, which sortAllChildren turns into the left-to-right order
        // that the layout walks.
        if (node->getParent() == this) reorderChild(node, static_cast<int>(i));
        pool[c].push_back(node);
        if (auto* impl = SmImpl::of(node)) {
            // A reused node may carry the margin of its former place. The last character gets
            // none: "12" with spacing 3 has one gap of 3.
            impl->removeParam(Param::Margin);
            if (i + 1 < t.size() && charSpacing != 0) impl->setMarginRight(charSpacing);
        }
    }
    for (auto& kv : old)
        for (engine::Node* n : kv.second) {
            n->removeFromParent();
            n->release();
        }
    sortAllChildren();
    requestLayout();
    layout();
}
