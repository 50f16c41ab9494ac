#pragma once
#include <map>
#include <string>

#include "platform/engine/image/Texture2D.h"

namespace engine {

// Textures by resolved path. Main thread only; loader threads decode an Image themselves and
// hand it over with addImage(image, key).
class TextureCache {
public:
    static TextureCache* getInstance();

    // The cached texture, or the file decoded and cached; null (with a warning) when the file
    // is missing or does not decode.
    Texture2D* addImage(const std::string& path);
    // Caches an already decoded picture under `key` (replacing an older one).
    Texture2D* addImage(Image* image, const std::string& key);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    // Drops textures nobody else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }

private:
    TextureCache() = default;
    ~TextureCache() { removeAllTextures(); }
    std::string keyFor(const std::string& path) const;
    std::map<std::string, Texture2D*> textures_;
};

}  // namespace engine
