// Sprite frames by name, filled from ".plist" sprite sheets.
#include "platform/engine/image/SpriteFrameCache.h"

#include <cstdio>
#include <cstdlib>

#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/Plist.h"
#include "platform/engine/image/TextureCache.h"

namespace engine {

namespace {

// "{1,2}" and "{{1,2},{3,4}}" as the sheets write them.
std::vector<float> numbersIn(const std::string& s) {
    // Only characters that can start a number matter; braces, commas and spaces are skipped.
    // "{{1,2},{3,4}}" gives 1, 2, 3, 4.
    std::vector<float> out;
    const char* p = s.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.' || *p == '+') {
            char* end = nullptr;
            out.push_back(std::strtof(p, &end));
            // A lone sign or dot parses as nothing and leaves end at p; stepping over it keeps the
            // loop from running forever.
            if (end == p) ++p;
            else p = end;
        } else {
            ++p;
        }
    }
    return out;
}
Vec2 pointFrom(const std::string& s) {
    auto n = numbersIn(s);
    // Too few numbers, as in an empty string or "{5}", give the default value instead of reading
    // past the list. The size and rectangle helpers do likewise.
    return n.size() >= 2 ? Vec2(n[0], n[1]) : Vec2();
}
Size sizeFrom(const std::string& s) {
    auto n = numbersIn(s);
    return n.size() >= 2 ? Size(n[0], n[1]) : Size();
}
Rect rectFrom(const std::string& s) {
    auto n = numbersIn(s);
    return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect();
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // The slash is kept so a file name can be appended directly: "ui/hero.plist" gives "ui/", and
    // "hero.plist" gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return &cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addSpriteFramesWithFile(plist, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    // Sheets are remembered by the exact string passed in. A sheet already loaded succeeds at
    // once, and a texture passed with it is then ignored.
    if (loaded_.count(plist)) return true;
    PlistValue root;
    std::string error;
    if (!loadPlistFile(plist, root, &error) || !root.isDict() || !root["frames"].isDict()) {
        std::fprintf(stderr, "warning: sprite sheet '%s' unreadable: %s\n", plist.c_str(),
                     error.empty() ? "no frames" : error.c_str());
        return false;
    }
    const PlistValue& meta = root["metadata"];
    // A sheet that names no format is read as format 0.
    int format = meta.has("format") ? meta["format"].asInt() : 0;
    if (!texture) {
        std::string name = meta["realTextureFileName"].asString();
        if (name.empty()) name = meta["textureFileName"].asString();
        std::string dir = directoryOf(plist);
        if (name.empty()) {
            std::string base = plist;
            size_t dot = base.find_last_of('.');
            if (dot != std::string::npos) base = base.substr(0, dot);
            name = base + ".png";
            // The fallback name is built from the whole sheet path and already holds the
            // directory. For "ui/hero.plist" it is "ui/hero.png"; keeping dir would make it
            // "ui/ui/hero.png".
            dir.clear();
        }
        std::string path = dir + name;
        // The cache owns this texture; each frame made below takes its own reference in
        // SpriteFrame::create().
        texture = TextureCache::getInstance()->addImage(path);
        if (!texture) {
            std::fprintf(stderr, "warning: sprite sheet '%s': texture '%s' missing\n", plist.c_str(), path.c_str());
            return false;
        }
    }
    // Reuses the set of a sheet that lost only some of its frames, so the names still cached stay
    // listed.
    auto& names = framesOfSheet_[plist];
    for (const auto& kv : root["frames"].dict) {
        const PlistValue& f = kv.second;
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size original;
        if (format == 0) {
            rect = Rect(f["x"].asDouble(), f["y"].asDouble(), f["width"].asDouble(), f["height"].asDouble());
            offset = Vec2(f["offsetX"].asDouble(), f["offsetY"].asDouble());
            // Signs are dropped, so a stored width of -64 counts as 64. A missing or zero size
            // makes SpriteFrame::create() fall back to the rectangle's size.
            original = Size(std::abs(f["originalWidth"].asInt()), std::abs(f["originalHeight"].asInt()));
        } else if (format == 1 || format == 2) {
            // Formats 1 and 2 share their keys, but only format 2 can mark a frame as rotated.
            rect = rectFrom(f["frame"].asString());
            rotated = format == 2 && f["rotated"].asBool();
            offset = pointFrom(f["offset"].asString());
            original = sizeFrom(f["sourceSize"].asString());
        } else {
            Size s = sizeFrom(f["spriteSize"].asString());
            Rect tr = rectFrom(f["textureRect"].asString());
            // Here the origin comes from textureRect and the size from spriteSize, both before the
            // swap for rotated frames.
            rect = Rect(tr.origin, s);
            rotated = f["textureRotated"].asBool();
            offset = pointFrom(f["spriteOffset"].asString());
            original = sizeFrom(f["spriteSourceSize"].asString());
        }
        // A stored rotated frame occupies the swapped rectangle in the texture.
        if (rotated) std::swap(rect.size.width, rect.size.height);
        SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated, offset, original);
        addSpriteFrame(frame, kv.first);
        names.insert(kv.first);
        // Aliases point at the same SpriteFrame, which gains one cache reference per name.
        for (const auto& alias : f["aliases"].array) {
            addSpriteFrame(frame, alias.asString());
            names.insert(alias.asString());
        }
    }
    // Marked last, so a sheet whose file or texture could not be read is tried again on the next
    // call.
    loaded_.insert(plist);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retaining before the release below matters when the same frame is stored again under its own
    // name: its count cannot touch zero in between.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_[name] = frame;
    }
}

// The pointer is borrowed. A caller that keeps it past a removal or replacement must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    it->second->release();
    frames_.erase(it);
}

// Frames go by name, whoever last stored one under it. Forgetting the sheet as well lets the next
// add read it again.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = framesOfSheet_.find(plist);
    if (it != framesOfSheet_.end()) {
        for (const auto& n : it->second) removeSpriteFrameByName(n);
        framesOfSheet_.erase(it);
    }
    loaded_.erase(plist);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    // A frame with aliases is held once per name.
    std::map<const SpriteFrame*, unsigned> names;
    for (const auto& kv : frames_) ++names[kv.second];
    // Names are collected first because each removal lowers a count this test relies on. A frame
    // under three names with a count of 3 is unused and loses all three; with a count of 4 it
    // stays.
    std::set<std::string> removed;
    for (const auto& kv : frames_)
        if (kv.second->getReferenceCount() == names[kv.second]) removed.insert(kv.first);
    if (removed.empty()) return;
    for (const std::string& n : removed) removeSpriteFrameByName(n);
    for (auto it = framesOfSheet_.begin(); it != framesOfSheet_.end();) {
        size_t before = it->second.size();
        for (auto n = it->second.begin(); n != it->second.end();) n = removed.count(*n) ? it->second.erase(n) : std::next(n);
        // Losing even one name makes the sheet count as not loaded. The next add then reads it
        // whole and replaces the frames that had stayed, while outside holders keep their old
        // ones.
        if (it->second.size() != before) loaded_.erase(it->first);
        it = it->second.empty() ? framesOfSheet_.erase(it) : std::next(it);
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& kv : frames_) kv.second->release();
    frames_.clear();
    framesOfSheet_.clear();
    loaded_.clear();
}

}  // namespace engine
