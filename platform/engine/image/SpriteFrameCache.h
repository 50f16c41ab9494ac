#pragma once
#include <map>
#include <set>
#include <string>

#include "platform/engine/image/SpriteFrame.h"

namespace engine {

// Sprite frames by name, filled from ".plist" sprite sheets.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Reads a sheet (formats 0 to 3) and its texture (named in the sheet's metadata, else the
    // sheet's name with ".png"), next to the sheet. False with a warning when the sheet or its
    // texture cannot be read; a sheet already loaded is not read again.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with the texture given.
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const { return loaded_.count(plist) != 0; }
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when there is no such frame (no warning: callers fall back to files).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    // Drops the frames nothing outside the cache holds; a sheet that loses frames is read
    // again when it is next asked for.
    void removeUnusedSpriteFrames();
    size_t getFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache() { removeSpriteFrames(); }
    std::map<std::string, SpriteFrame*> frames_;
    std::map<std::string, std::set<std::string>> framesOfSheet_;
    std::set<std::string> loaded_;
};

}  // namespace engine
