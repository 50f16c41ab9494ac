// Textures by resolved path.
#include "platform/engine/image/TextureCache.h"

#include <cstdio>

#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

std::string TextureCache::keyFor(const std::string& path) const {
    // Keys of pictures that never were files must not warn about missing files. (Not by
    // switching the shared warning off: worker threads look files up meanwhile.)
    // Remembered: a cached picture (a health bar on every spawn) costs no file-system call.
    std::string full = FileUtils::getInstance()->rememberedFullPath(path);
    return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    std::string key = keyFor(path);
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    if (!FileUtils::getInstance()->isFileRemembered(path)) {
        std::fprintf(stderr, "warning: texture '%s' not found\n", path.c_str());
        return nullptr;
    }
    RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
    if (!image->initWithImageFile(key)) {
        std::fprintf(stderr, "warning: texture '%s' does not decode: %s\n", path.c_str(), image->getError().c_str());
        return nullptr;
    }
    return addImage(image.get(), key);
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image || !image->isValid()) return nullptr;
    auto old = textures_.find(key);
    if (old != textures_.end()) {
        old->second->release();
        textures_.erase(old);
    }
    auto* t = new Texture2D(image, key);
    textures_[key] = t;
    // Headless nothing draws: the picture is kept for its size, its pixels decoded again if
    // anyone asks for them.
    if (!Director::getInstance()->getRenderer()) image->releasePixels();
    return t;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    // The key as given is tried first, then resolved as a file name, so a short name finds a
    // texture stored under its full path.
    if (it == textures_.end()) it = textures_.find(keyFor(key));
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) it = textures_.find(keyFor(key));
    if (it == textures_.end()) return;
    Texture2D* t = it->second;
    textures_.erase(it);
    t->release();
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
        if (it->second == texture) {
            textures_.erase(it);
            texture->release();
            return;
        }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of one is the cache's own reference, so nobody else holds the texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& kv : textures_) kv.second->release();
    textures_.clear();
}

}  // namespace engine
