// A skeleton's atlas: page pictures and their named rectangles.
#include "platform/skeleton/Atlas.h"

#include <rapidjson/document.h>

#include "platform/engine/io/FileUtils.h"

namespace skeleton {

namespace {
// Turns atlas JSON into an Atlas: a list of pages and one flat list of regions, each holding the
// index of its page. createFromFile loads the text and works out the folder, then createFromText
// parses and checks it. On bad input the optional error string is filled here and the caller
// returns null, so a half-read atlas is not handed out. findRegion later searches the flat list by
// name.
bool fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

// A value that is not a number reads as 0 instead of failing the load.
float num(const rapidjson::Value& v) { return v.IsNumber() ? float(v.GetDouble()) : 0.f; }
}  // namespace

Atlas* Atlas::createFromFile(const std::string& file, std::string* error) {
    std::string text;
    if (!engine::FileUtils::getInstance()->getContents(file, text)) {
        fail(error, "atlas not found: " + file);
        return nullptr;
    }
    size_t slash = file.rfind('/');
    // The slash is kept, so "ui/hero.atlas" gives "ui/" and a page's file name can be appended
    // directly.
    return createFromText(text, slash == std::string::npos ? "" : file.substr(0, slash + 1), error);
}

Atlas* Atlas::createFromText(const std::string& text, const std::string& dir, std::string* error) {
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        fail(error, "atlas is not a JSON object");
        return nullptr;
    }
    auto pages = doc.FindMember("pages");
    if (pages == doc.MemberEnd() || !pages->value.IsArray()) {
        fail(error, "atlas has no \"pages\" array");
        return nullptr;
    }
    Atlas* atlas = new Atlas();
    atlas->dir_ = dir;
    for (const auto& p : pages->value.GetArray()) {
        if (!p.IsObject() || !p.HasMember("file") || !p["file"].IsString()) {
            atlas->release();
            fail(error, "atlas page without a \"file\"");
            return nullptr;
        }
        AtlasPage page;
        page.file = p["file"].GetString();
        if (p.HasMember("width")) page.width = num(p["width"]);
        if (p.HasMember("height")) page.height = num(p["height"]);
        // Taken before the push, so it is the position this page is about to get: 0 for the first
        // page.
        int index = static_cast<int>(atlas->pages_.size());
        atlas->pages_.push_back(page);
        auto regions = p.FindMember("regions");
        // The page stays in the list even without regions, so the indexes of later pages do not
        // shift.
        if (regions == p.MemberEnd()) continue;
        if (!regions->value.IsObject()) {
            atlas->release();
            fail(error, "atlas \"regions\" must be an object");
            return nullptr;
        }
        for (auto r = regions->value.MemberBegin(); r != regions->value.MemberEnd(); ++r) {
            const auto& v = r->value;
            if (!v.IsArray() || v.Size() != 4) {
                atlas->release();
                fail(error, std::string("atlas region must be [x, y, width, height]: ") + r->name.GetString());
                return nullptr;
            }
            AtlasRegion region;
            region.name = r->name.GetString();
            region.page = index;
            region.x = num(v[0]);
            region.y = num(v[1]);
            region.width = num(v[2]);
            region.height = num(v[3]);
            atlas->regions_.push_back(region);
        }
    }
    return atlas;
}

// Exact match over the regions of all pages; if two share a name, the first one read wins. The
// result points into regions_, so it must not be used after the atlas is gone.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    for (const AtlasRegion& r : regions_)
        if (r.name == name) return &r;
    return nullptr;
}

}  // namespace skeleton
