#pragma once
#include <functional>
#include <map>
#include <string>

#include "platform/engine/base/Ref.h"
#include "platform/engine/image/SpriteFrame.h"

// Sprite frames of the engine's cache kept by integer key and by name.
class SmFrameCache : public engine::Ref {
public:
    // `fill` runs once, here, to add the keyed frames.
    explicit SmFrameCache(const std::function<void(SmFrameCache*)>& fill = nullptr);
    ~SmFrameCache() override;
    // A missing frame is ignored; an older one under the key is replaced.
    void add(int key, const std::string& name);
    engine::SpriteFrame* getFrame(int key) const;
    // Looked up in the engine's cache on first use.
    engine::SpriteFrame* getFrame(const std::string& name);
    void reset();

private:
    std::map<int, engine::SpriteFrame*> byKey_;
    std::map<std::string, engine::SpriteFrame*> byName_;
};
