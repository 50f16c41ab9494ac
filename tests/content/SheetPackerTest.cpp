// The sprite sheet packer: frames inside the page, apart, holding their pictures; little empty
// space; large pictures left to their own files; the same pictures in any order give the same
// sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tools/art/SheetPacker.h"

namespace {

using content::Canvas;
using content::Colour;

struct Box {
    int x, y, w, h;
};

std::map<std::string, Box> framesOf(const std::string& plist) {
    std::map<std::string, Box> out;
    static const std::regex frame(R"(<key>([^<]+)</key><dict><key>frame</key><string>\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\})");
    for (auto it = std::sregex_iterator(plist.begin(), plist.end(), frame); it != std::sregex_iterator(); ++it)
        out[(*it)[1]] = Box{std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]), std::stoi((*it)[5])};
    return out;
}

// Pictures of distinct colours: a tall one, a row of tiles (the shape a shelf packer wastes
// space under), bars, and two at the size limit: a quarter screen is left out, one pixel less is packed.
struct Pictures {
    std::map<std::string, Canvas> byName;
    Pictures() {
        auto add = [&](const std::string& name, int w, int h) {
            int i = int(byName.size());
            byName.emplace(name, Canvas(w, h, Colour(40 + 9 * i, 200 - 7 * i, 30 + 5 * i)));
        };
        add("tall.png", 100, 400);
        for (int i = 0; i < 30; ++i) add("tile" + std::to_string(i) + ".png", 96, 96);
        add("bar.png", 600, 60);
        add("bar2.png", 360, 36);
        add("background.png", 1920, 1080);
        add("quarter.png", 960, 540);
        add("under-quarter.png", 959, 540);
    }
    std::vector<content::SheetFrame> frames(bool reversed) const {
        std::vector<content::SheetFrame> out;
        for (const auto& kv : byName) out.push_back({kv.first, &kv.second});
        if (reversed) std::reverse(out.begin(), out.end());
        return out;
    }
};

TEST(SheetPacker, FramesFitApartHoldTheirPicturesAndLeaveLittleSpace) {
    Pictures pictures;
    content::PackedSheet sheet = content::packSheet(pictures.frames(false), "page.png");
    EXPECT_EQ(sheet.leftOut, (std::vector<std::string>{"background.png", "quarter.png"}));
    std::map<std::string, Box> frames = framesOf(sheet.plist);
    ASSERT_EQ(frames.size(), pictures.byName.size() - 2);
    EXPECT_LE(sheet.page.width(), 2048);
    EXPECT_LE(sheet.page.height(), 2048);
    long used = 0;
    for (const auto& [name, box] : frames) {
        const Canvas& picture = pictures.byName.at(name);
        EXPECT_EQ(box.w, picture.width()) << name;
        EXPECT_EQ(box.h, picture.height()) << name;
        EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.x + box.w <= sheet.page.width() && box.y + box.h <= sheet.page.height()) << name;
        const Colour want = picture.get(0, 0);
        for (auto [px, py] : {std::pair{box.x, box.y}, {box.x + box.w - 1, box.y + box.h - 1}}) {
            const Colour got = sheet.page.get(px, py);
            EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a) << name;
        }
        used += long(box.w + 2) * (box.h + 2);
        // Two pixels between neighbours, so filtering never bleeds one into another.
        for (const auto& [other, o] : frames) {
            if (other == name) continue;
            EXPECT_TRUE(box.x + box.w + 2 <= o.x || o.x + o.w + 2 <= box.x || box.y + box.h + 2 <= o.y || o.y + o.h + 2 <= box.y)
                << name << " touches " << other;
        }
    }
    EXPECT_LE(long(sheet.page.width()) * sheet.page.height(), used * 5 / 4);
}

TEST(SheetPacker, TheSamePicturesInAnyOrderGiveTheSameSheet) {
    Pictures pictures;
    content::PackedSheet a = content::packSheet(pictures.frames(false), "page.png");
    content::PackedSheet b = content::packSheet(pictures.frames(true), "page.png");
    EXPECT_EQ(a.plist, b.plist);
    EXPECT_EQ(a.page.pixels(), b.page.pixels());
    content::PackedSheet empty = content::packSheet({}, "page.png");
    EXPECT_EQ(empty.page.width(), 1);
    EXPECT_TRUE(framesOf(empty.plist).empty());
}

}  // namespace
