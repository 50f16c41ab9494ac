#pragma once
#include <string>
#include <vector>

#include "platform/engine/base/Ref.h"

namespace skeleton {

// One rectangle of a page picture, in pixels.
struct AtlasRegion {
    std::string name;
    int page = 0;
    float x = 0, y = 0, width = 0, height = 0;
};

struct AtlasPage {
    std::string file;  // the picture, as named in the atlas (relative to the atlas's folder)
    float width = 0, height = 0;
};

// A texture atlas read from our ".atlas" file (JSON, see FORMAT.md). Reference counted: every
// skeleton data set made on it keeps it alive.
class Atlas : public engine::Ref {
public:
    // Reads the file through FileUtils. Null (with `error` filled) when it is missing or malformed.
    static Atlas* createFromFile(const std::string& file, std::string* error = nullptr);
    static Atlas* createFromText(const std::string& text, const std::string& dir, std::string* error = nullptr);

    const AtlasRegion* findRegion(const std::string& name) const;
    const std::vector<AtlasPage>& getPages() const { return pages_; }
    const std::vector<AtlasRegion>& getRegions() const { return regions_; }
    // The folder the atlas was read from ("" or ending with "/"); page files are relative to it.
    const std::string& getDirectory() const { return dir_; }

private:
    Atlas() = default;
    std::vector<AtlasPage> pages_;
    std::vector<AtlasRegion> regions_;
    std::string dir_;
};

}  // namespace skeleton
