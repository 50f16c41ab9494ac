// Placeholder art: every picture the configuration and the skeleton atlases name exists and
// decodes, and the whole content build writes the same bytes twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <rapidjson/document.h>

#include "core/EntryCrypto.h"
#include "core/Obj.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/io/FileUtils.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;
const std::string kAssets = BV_ASSETS_DIR;

// The string serves as a byte buffer, so callers must use its size and not stop at a zero byte.
std::string readFile(const std::string& path) { return engine::FileUtils::getInstance()->getStringFromFile(path); }

bool decodes(const std::string& path, engine::Image& image) { return image.initWithImageData(readFile(path)); }

TEST(PlaceholderArt, EveryImageOfTheConfigurationResolves) {
    std::string bytes = readFile(kAssets + "/BRENNVALE");
    Obj config(Obj::Map);
    // This and the next check are fatal because the code after them reads through the decoded
    // config and the img pointer.
    ASSERT_TRUE(entry::decryptContainer(bytes.data(), static_cast<int>(bytes.size()), &config));
    const Obj* img = config.at("img");
    ASSERT_TRUE(img && img->is(Obj::Array));
    // The screens name images up to 530 (the world map's buttons).
    EXPECT_GE(img->size(), 531);
    // A picture that fails to decode does not end the loop, so one run reports every broken entry
    // with its index.
    for (int i = 0; i < img->size(); ++i) {
        engine::Image image;
        EXPECT_TRUE(decodes(kAssets + "/" + img->getString(i), image)) << "image " << i << " " << img->getString(i);
    }
    // Pictures the game names directly.
    for (const char* name : {"game_world1.png", "world_1star.png", "world_2star.png", "world_3star.png", "world_avatar2.png",
                             "Layer 4486_01.png", "Layer 4486_06.png", "game_archertower.png", "squad_ic_knight.png"}) {
        engine::Image image;
        EXPECT_TRUE(decodes(kAssets + "/" + name, image)) << name;
    }
    engine::Image thumb;
    ASSERT_TRUE(decodes(kAssets + "/world_map_bg_01_thumb.jpg", thumb));
    EXPECT_EQ(thumb.getFormat(), engine::Image::Format::Jpeg);
    EXPECT_EQ(thumb.getWidth(), 1280);
    EXPECT_EQ(thumb.getHeight(), 720);
}

// Each region's first four numbers are x, y, width and height in page pixels. The page size in the
// atlas must equal that of the decoded picture, since the regions are placed against it.
TEST(PlaceholderArt, EveryAtlasPageExistsAndHoldsItsRegions) {
    int pages = 0;
    for (const auto& e : fs::directory_iterator(std::string(BV_SOURCE_DIR) + "/content/raw")) {
        // Other files in the folder are passed over, and subfolders are not searched.
        if (e.path().extension() != ".atlas") continue;
        rapidjson::Document atlas;
        atlas.Parse(readFile(e.path().string()).c_str());
        ASSERT_TRUE(atlas.IsObject() && atlas.HasMember("pages")) << e.path();
        for (const auto& page : atlas["pages"].GetArray()) {
            engine::Image image;
            std::string file = page["file"].GetString();
            ASSERT_TRUE(decodes(kAssets + "/" + file, image)) << file;
            EXPECT_EQ(image.getWidth(), page["width"].GetInt()) << file;
            EXPECT_EQ(image.getHeight(), page["height"].GetInt()) << file;
            for (const auto& r : page["regions"].GetObject()) {
                const auto& v = r.value.GetArray();
                // Touching the edge is allowed: x 100 with width 28 fits a page 128 wide, while
                // width 29 fails.
                EXPECT_LE(v[0].GetInt() + v[2].GetInt(), image.getWidth()) << file << " " << r.name.GetString();
                EXPECT_LE(v[1].GetInt() + v[3].GetInt(), image.getHeight()) << file << " " << r.name.GetString();
                // A drawn region is not left blank.
                bool drawn = false;
                // Scanning ends at the first pixel with alpha above zero, so one visible pixel is
                // enough. A region with zero width or height is never scanned and counts as blank.
                for (int y = v[1].GetInt(); y < v[1].GetInt() + v[3].GetInt() && !drawn; ++y)
                    for (int x = v[0].GetInt(); x < v[0].GetInt() + v[2].GetInt() && !drawn; ++x) drawn = image.pixel(x, y).a > 0;
                EXPECT_TRUE(drawn) << file << " " << r.name.GetString();
            }
            ++pages;
        }
    }
    // Without a lower limit the test would pass on a folder with no atlases. At least 31 pages
    // must have been checked.
    EXPECT_GT(pages, 30);
}

// Two builds from the same sources and seed go to separate folders, and the files are then
// compared in pairs by relative path.
TEST(PlaceholderArt, TheWholeContentBuildIsByteIdentical) {
    const std::string tmp = engine::FileUtils::getInstance()->getWritablePath();
    // The command ends in "--out " so that each run only has to append its own folder.
    const std::string cmd = testsupport::toolsDir() + "content_compiler --quiet --src " + BV_SOURCE_DIR + "/content --seed 3 --out ";
    ASSERT_EQ(testsupport::runTool(cmd + tmp + "full1").status, 0);
    ASSERT_EQ(testsupport::runTool(cmd + tmp + "full2").status, 0);
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(tmp + "full1")) {
        if (!e.is_regular_file()) continue;
        // The path below full1 is used to find the partner: full1/maps/x.png is compared with
        // full2/maps/x.png.
        std::string rel = fs::relative(e.path(), tmp + "full1").string();
        EXPECT_EQ(readFile(e.path().string()), readFile(tmp + "full2/" + rel)) << rel;
        ++files;
    }
    // Shows that the loop really compared a full build; an empty full1 would otherwise pass.
    EXPECT_GT(files, 600);
}

}  // namespace
