// link: platform
// Property lists on arbitrary bytes: the reader refuses or reads without undefined behaviour,
// and a sprite sheet read through it gives frames that draw.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/engine/base/Director.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "platform/engine/image/TextureCache.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/Plist.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/Sprite.h"

namespace {

// Reads every value the way callers do.
size_t walk(const engine::PlistValue& v) {
    size_t n = 1 + v.asString().size() + static_cast<size_t>(v.asInt() & 1) + (v.asBool() ? 1 : 0);
    (void)v.asDouble();
    for (const auto& e : v.array) n += walk(e);
    for (const auto& kv : v.dict) n += walk(kv.second) + (v.has(kv.first) ? 1 : 0);
    return n;
}

engine::Texture2D* sheetTexture() {
    static engine::Texture2D* texture = [] {
        std::vector<unsigned char> rgba(16 * 16 * 4, 255);
        auto* img = new engine::Image();
        img->initWithRawData(rgba.data(), 16, 16);
        engine::Texture2D* t = engine::TextureCache::getInstance()->addImage(img, "fuzz-sheet");
        img->release();
        return t;
    }();
    return texture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    engine::PlistValue value;
    std::string error;
    if (!engine::parsePlist(bytes, value, &error)) {
        if (error.empty() || value.type != engine::PlistValue::Type::None) __builtin_trap();
        return 0;
    }
    walk(value);

    // The same bytes as a sprite sheet: only sheets with frames are worth the file.
    if (!value.isDict() || !value["frames"].isDict()) return 0;
    static const std::string path = "/tmp/fuzz-plist-" + std::to_string(getpid()) + ".plist";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    auto* frames = engine::SpriteFrameCache::getInstance();
    engine::FileUtils::getInstance()->setPopupNotify(false);
    if (frames->addSpriteFramesWithFile(path, sheetTexture())) {
        engine::Renderer renderer;
        for (const auto& kv : value["frames"].dict) {
            engine::SpriteFrame* frame = frames->getSpriteFrameByName(kv.first);
            if (!frame) __builtin_trap();
            engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(frame);
            sprite->visit(renderer, engine::AffineTransform::IDENTITY, 0);
        }
    }
    frames->removeSpriteFramesFromFile(path);
    engine::Director::getInstance()->mainLoop(0);  // frees the autoreleased sprites
    return 0;
}
