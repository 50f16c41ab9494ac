// Sprite frames of the engine's cache kept by integer key and by name.
#include "ui/SmFrameCache.h"

#include "platform/engine/image/SpriteFrameCache.h"

// Retains each frame it stores, so the frame outlives its removal from the engine's cache. Keyed
// frames stay until replaced or until destruction, named ones until reset().
SmFrameCache::SmFrameCache(const std::function<void(SmFrameCache*)>& fill) {
    if (fill) fill(this);
}

SmFrameCache::~SmFrameCache() {
    // reset() releases only the named frames.
    for (auto& kv : byKey_) kv.second->release();
    reset();
}

void SmFrameCache::add(int key, const std::string& name) {
    engine::SpriteFrame* f = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) return;
    f->retain();
    auto it = byKey_.find(key);
    // Released after the new retain, so adding the same frame again cannot free it.
    if (it != byKey_.end()) it->second->release();
    byKey_[key] = f;
}

engine::SpriteFrame* SmFrameCache::getFrame(int key) const {
    auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : it->second;
}

engine::SpriteFrame* SmFrameCache::getFrame(const std::string& name) {
    auto it = byName_.find(name);
    if (it != byName_.end()) return it->second;
    engine::SpriteFrame* f = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    // A miss is not remembered, so the next call looks again.
    if (f) {
        f->retain();
        byName_[name] = f;
    }
    return f;
}

void SmFrameCache::reset() {
    for (auto& kv : byName_) kv.second->release();
    byName_.clear();
}
