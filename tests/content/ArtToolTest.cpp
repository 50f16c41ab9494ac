// Placeholder art: every picture the configuration and the skeleton atlases name exists and
// decodes, and the whole content build writes the same bytes twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <rapidjson/document.h>

#include "core/EntryCrypto.h"
#include "core/Obj.h"
#include "platform/engine/audio/AudioEngine.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/image/SpriteFrame.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "platform/engine/io/FileUtils.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;
const std::string kAssets = BV_ASSETS_DIR;

std::string readFile(const std::string& path) { return engine::FileUtils::getInstance()->getStringFromFile(path); }

bool decodes(const std::string& path, engine::Image& image) { return image.initWithImageData(readFile(path)); }

TEST(PlaceholderArt, EveryImageOfTheConfigurationResolves) {
    // The container is read as raw bytes, so its length is passed to the decryption explicitly
    // instead of being taken from a terminating zero.
    std::string bytes = readFile(kAssets + "/BRENNVALE");
    Obj config(Obj::Map);
    ASSERT_TRUE(entry::decryptContainer(bytes.data(), static_cast<int>(bytes.size()), &config));
    const Obj* img = config.at("img");
    // Everything below dereferences img, so a missing or wrongly typed entry has to end the test
    // here.
    ASSERT_TRUE(img && img->is(Obj::Array));
    // The screens name images up to 530 (the world map's buttons).
    EXPECT_GE(img->size(), 531);
    // A failed expectation does not stop the loop, so one run reports every picture that is
    // missing or unreadable. The index is printed because it is the number an image is asked for
    // by.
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
    // The decoder gets only bytes and no file name, so the format check below proves that the
    // content itself is JPEG and not another format stored under a .jpg name.
    ASSERT_TRUE(decodes(kAssets + "/world_map_bg_01_thumb.jpg", thumb));
    EXPECT_EQ(thumb.getFormat(), engine::Image::Format::Jpeg);
    EXPECT_EQ(thumb.getWidth(), 1280);
    EXPECT_EQ(thumb.getHeight(), 720);
}

TEST(PlaceholderArt, EveryAtlasPageExistsAndHoldsItsRegions) {
    // Counts the pages that were checked. Without the final check on it, a folder holding no atlas
    // would run none of the loops and still pass.
    int pages = 0;
    for (const auto& e : fs::directory_iterator(std::string(BV_SOURCE_DIR) + "/content/raw")) {
        if (e.path().extension() != ".atlas") continue;
        rapidjson::Document atlas;
        atlas.Parse(readFile(e.path().string()).c_str());
        // RapidJSON requires an object and an existing member for the lookup that follows, so a
        // file that does not parse stops the test at this point.
        ASSERT_TRUE(atlas.IsObject() && atlas.HasMember("pages")) << e.path();
        for (const auto& page : atlas["pages"].GetArray()) {
            engine::Image image;
            std::string file = page["file"].GetString();
            // The size and pixel checks below need a decoded picture, so this one is an assertion
            // that ends the test.
            ASSERT_TRUE(decodes(kAssets + "/" + file, image)) << file;
            EXPECT_EQ(image.getWidth(), page["width"].GetInt()) << file;
            EXPECT_EQ(image.getHeight(), page["height"].GetInt()) << file;
            for (const auto& r : page["regions"].GetObject()) {
                // The four numbers are x, y, width and height. A region of 10, 20, 30, 40 covers
                // columns 10 to 39 and rows 20 to 59, so it needs a page at least 40 wide and 60
                // high. Binding the returned array to a const reference keeps it alive for the
                // loop body.
                const auto& v = r.value.GetArray();
                EXPECT_LE(v[0].GetInt() + v[2].GetInt(), image.getWidth()) << file << " " << r.name.GetString();
                EXPECT_LE(v[1].GetInt() + v[3].GetInt(), image.getHeight()) << file << " " << r.name.GetString();
                // A drawn region is not left blank.
                bool drawn = false;
                // Both loops also test the flag, so the scan ends at the first pixel with any
                // opacity. A region of zero width or height visits no pixel and therefore fails
                // the check after the loops.
                for (int y = v[1].GetInt(); y < v[1].GetInt() + v[3].GetInt() && !drawn; ++y)
                    for (int x = v[0].GetInt(); x < v[0].GetInt() + v[2].GetInt() && !drawn; ++x) drawn = image.pixel(x, y).a > 0;
                EXPECT_TRUE(drawn) << file << " " << r.name.GetString();
            }
            ++pages;
        }
    }
    EXPECT_GT(pages, 30);
}

TEST(PlaceholderArt, TheWholeContentBuildIsByteIdentical) {
    const std::string tmp = engine::FileUtils::getInstance()->getWritablePath();
    // Both runs share the sources and the seed. The output folder is appended last, which makes it
    // the only difference between the two commands.
    const std::string cmd = testsupport::toolsDir() + "content_compiler --quiet --src " + BV_SOURCE_DIR + "/content --seed 3 --out ";
    ASSERT_EQ(testsupport::runTool(cmd + tmp + "full1").status, 0);
    ASSERT_EQ(testsupport::runTool(cmd + tmp + "full2").status, 0);
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(tmp + "full1")) {
        if (!e.is_regular_file()) continue;
        // The path relative to the first output folder finds the counterpart in the second one, so
        // files in subfolders are compared as well.
        std::string rel = fs::relative(e.path(), tmp + "full1").string();
        EXPECT_EQ(readFile(e.path().string()), readFile(tmp + "full2/" + rel)) << rel;
        ++files;
    }
    // Guards against an empty or nearly empty build, which would have little to compare and pass.
    EXPECT_GT(files, 600);
}

// A content holding a picture under another case than the one asked for, and a sheet that does
// not read: the build fails and names both, the case difference included.
TEST(ContentCheck, AMissingOrMiscasedNameOrAnUnreadableSheetFailsTheBuild) {
    const std::string dir = engine::FileUtils::getInstance()->getWritablePath() + "check/";
    // Clears what an earlier run left, including its output, which lies under the same folder. A
    // folder that does not exist is no error here.
    fs::remove_all(dir);
    // Creates the parent folders first, so a test file can be placed at any depth by its relative
    // path alone.
    auto write = [&](const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(dir + rel).parent_path());
        engine::FileUtils::getInstance()->writeStringToFile(text, dir + rel);
    };
    // The picture is asked for with a capital G, while the file written next starts with a small
    // one. The sheet and the sound named here also get files below, one broken and one good.
    write("containers/BRENNVALE.json", R"({"order": ["en"], "en": [], "name": [], "lower": {"$base64": ""}, "upper": {"$base64": ""},
              "text": ["t", "v", "http://127.0.0.1:1/", "http://127.0.0.1:1", "salt"],
              "img": ["Goblin_icon.png"], "plist": ["sheets/bad.plist"], "sound": ["pop"]})");
    // These are the bytes of a real picture, so the case of the name is the only thing wrong with
    // it.
    write("raw/goblin_icon.png", readFile(kAssets + "/goblin_icon.png"));
    // The text breaks off after the frames key with its elements still open, so the file exists
    // but cannot be read as a sheet.
    write("raw/sheets/bad.plist", "<plist><dict><key>frames</key>");
    write("sounds.json", R"({"sounds": {"pop": {"layers": [{"wave": "sine", "from": 600, "length": 0.1}]}}})");
    // This name has no recipe in sounds.json and no file, unlike "pop", so it has to be reported,
    // with .ogg added to it.
    write("required.json", R"({"sounds": ["boom"]})");
    const std::string cmd = testsupport::toolsDir() + "content_compiler --quiet --src " + dir + " --out " + dir + "out";
    testsupport::ToolRun run = testsupport::runTool(cmd);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("\"Goblin_icon.png\": asked for by BRENNVALE img[0], but the content holds \"goblin_icon.png\" (case differs)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\"boom.ogg\": asked for by the code, but the content does not hold it"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"sheets/bad.plist\": the sprite sheet does not read"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("pop.ogg"), std::string::npos) << run.output;  // synthesised from its recipe
}

// The demo's sheets read with their frames named like the pictures' files, and the synthesised
// sounds are short Ogg Vorbis files whose length the audio engine reads.
TEST(ContentCheck, SheetsHoldTheirPicturesAndSoundsAreShortVorbis) {
    auto* frames = engine::SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kAssets + "/sheets/sheet_09.plist"));
    engine::SpriteFrame* logo = frames->getSpriteFrameByName("images/img_101.png");
    // The frame is looked up by the picture's path, folder included, and is dereferenced below, so
    // a null result must stop the test.
    ASSERT_NE(logo, nullptr);
    engine::Image file;
    ASSERT_TRUE(decodes(kAssets + "/images/img_101.png", file));
    EXPECT_EQ(logo->getOriginalSize().width, file.getWidth());
    for (const char* name : {"arrow_1.ogg", "meteor_fall.ogg", "gold_add.ogg", "burnning_01.ogg"}) {
        float seconds = engine::AudioEngine::durationFromBytes(readFile(kAssets + "/" + name));
        // A length of zero fails this lower bound, so a file that yields no duration cannot pass
        // as a short sound.
        EXPECT_GT(seconds, 0.02f) << name;
        EXPECT_LT(seconds, 2.5f) << name;
    }
    EXPECT_GT(engine::AudioEngine::durationFromBytes(readFile(kAssets + "/background1.mp3")), 5.0f);
}

}  // namespace
