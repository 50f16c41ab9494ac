// The level tool: ASCII grids and level sources -> "map.dat" records and collision pictures;
// what it refuses; that a build is reproducible.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/EntryCrypto.h"
#include "core/Obj.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/io/FileUtils.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runTool;
using testsupport::ToolRun;

const std::string kTools = testsupport::toolsDir();
// Test levels are checked against the game's real unit list, so names such as Goblin, Footman and
// Knight in the cases below depend on that file.
const std::string kUnits = std::string(BV_SOURCE_DIR) + "/content/containers/config.dat.json";
const std::string kPack = std::string(BV_ASSETS_DIR) + "/../testpack";

std::string dir(const std::string& name) { return engine::FileUtils::getInstance()->getWritablePath() + name; }

// A fatal check needs a function that returns void. It leaves only this helper, so the calling
// test goes on after a failed write.
void write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(text, path)) << path;
}

std::string readFile(const std::string& path) { return engine::FileUtils::getInstance()->getStringFromFile(path); }

// The extra text goes last on the command line, which is how the build test adds its seed.
ToolRun compile(const std::string& src, const std::string& out, const std::string& extra = "") {
    return runTool(kTools + "content_compiler --quiet --src " + src + " --out " + out + " --units " + kUnits + " " + extra);
}

// Uses a non-fatal check because the function returns a value. On failure the caller still gets a
// list, so callers check its size before reading records.
Obj levelList(const std::string& file) {
    Obj list(Obj::Array);
    std::string bytes = readFile(file);
    EXPECT_TRUE(entry::decryptContainer(bytes.data(), static_cast<int>(bytes.size()), &list)) << file;
    return list;
}

// Returns the rows from top to bottom without blank lines and lines that begin with "//". Header
// lines of a benchmark map are neither, so they stay in the result.
std::vector<std::string> gridRows(const std::string& txt) {
    std::vector<std::string> rows;
    size_t start = 0;
    std::string text = readFile(txt);
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text and is still kept.
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(start, end - start);
        start = end + 1;
        if (!row.empty() && row.rfind("//", 0) != 0) rows.push_back(row);
    }
    return rows;
}

// Ten columns by five rows. Counting from zero, 'a' is at column 0 of row 2, on the left border
// where a road may begin, 'b' is at column 6 and the Town Center at column 8.
const char* kGrid =
    "..........\n"
    ".+........\n"
    "a=====b=@.\n"
    "..........\n"
    "....#.....\n";
// The smallest level that compiles on this grid: one road from 'a' through 'b' to the Town Center,
// and one wave sending a single Goblin along road 0.
const char* kLevel =
    R"({"pointers": ["a"], "roads": [{"via": "ab@"}],
        "wave": [{"group": [{"name": "Goblin", "count": 1, "path": 0}]}]})";

// Changes the first match only, so replacing "{" edits the outermost brace of the level. If the
// text is not found the test fails, which keeps a case from running on an unbroken source after
// kLevel or kGrid has been edited.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

TEST(LevelTool, RefusesLevelsTheBattleCannotPlay) {
    const std::string level = kLevel, grid = kGrid;
    struct Case {
        const char* what;
        // The json and grid texts are full sources for one case; message is only a fragment, so
        // the tool may print more around it.
        std::string json, grid, message;
    } cases[] = {
        {"second Town Center", level, replaced(grid, ".+.", ".@."), "grid[2]\": '@' names a second cell"},
        {"no Town Center", level, replaced(grid, "@", "="), "key \"grid\": has no Town Center"},
        {"Town Center of no home unit", replaced(level, "{", R"({"home": "Archer Tower", )"), grid,
         "key \"objects\": needs exactly one Town Center (a unit of type \"home\"), found 0"},
        {"unknown unit as Town Center", replaced(level, "{", R"({"home": "Castle", )"), grid,
         "key \"objects[0].name\": \"Castle\" is no unit"},
        {"one lane", replaced(level, R"("via": "ab@")", R"("via": "ab@", "lanes": 1)"), grid, "key \"roads[0].lanes\""},
        {"road of one cell", replaced(level, R"("via": "ab@")", R"("via": "a")"), grid, "key \"roads[0].via\": needs two"},
        {"road starting inside the map", replaced(level, R"("via": "ab@")", R"("via": "b@")"), grid,
         "key \"roads[0].via\": 'b' is neither on the map's border nor a hole"},
        {"hole at the edge", replaced(level, R"("via": "ab@")", R"("via": "1b@")"), replaced(grid, "....#.....", "1...#....."),
         "hole '1' is too close to the map's edge"},
        {"unknown road cell", replaced(level, R"("via": "ab@")", R"("via": "az@")"), grid, "'z' names no cell"},
        {"road through an obstacle", level, replaced(grid, "a=====b", "a==#==b"),
         "key \"roads[0].via\": the stretch from 'a' to 'b' crosses an obstacle at column 3, row 2"},
        {"spawn count 0", replaced(level, R"("count": 1)", R"("count": 0)"), grid, "key \"wave[0].group[0].count\": must be a whole number of 1 or more"},
        {"spawn on a missing road", replaced(level, R"("path": 0)", R"("path": 1)"), grid,
         "key \"wave[0].group[0].path\": road group 1 is not in the level's \"path\" list (1 roads)"},
        {"spawn of an unknown monster", replaced(level, "Goblin", "Dragon"), grid, "key \"wave[0].group[0].name\": \"Dragon\" is no monster"},
        {"spawn of a soldier", replaced(level, "Goblin", "Footman"), grid, "\"Footman\" is no monster"},
        {"misspelt spawn key", replaced(level, R"("path": 0)", R"("path": 0, "dealy": 3)"), grid,
         "key \"wave[0].group[0].dealy\": is not a key the battle reads"},
        {"announced kind that is no monster", replaced(level, "{\"group\"", R"({"new": ["Knight"], "group")"), grid,
         "key \"wave[0].new[0]\": \"Knight\" is no monster"},
        {"wave without groups", replaced(level, R"([{"name": "Goblin", "count": 1, "path": 0}])", "[]"), grid,
         "key \"wave[0].group\": a wave needs at least one spawn group"},
        {"road pointer out of range", replaced(level, R"("via": "ab@")", R"("via": "ab@", "point": 1)"), grid,
         "key \"roads[0].point\": wave pointer 1 is not in \"pointers\""},
        {"pointer at no cell", replaced(level, R"(["a"])", R"(["q"])"), grid, "key \"pointers[0]\": \"q\" names no cell"},
        {"mistyped key", replaced(level, "\"wave\"", "\"waves\""), grid, "key \"waves\": is not a key of a level source"},
        {"rows of two lengths", level, replaced(grid, "....#.....", "....#...."), "grid[4]\": has 9 cells, the first row 10"},
        {"unknown grid character", level, replaced(grid, "....#", "....?"), "'?' (line 5) is not a grid character"},
        {"text over the format limit", replaced(level, "{\"group\"", "{\"new\": \"" + std::string(70000, 'x') + "\", \"group\""), grid,
         "key \"wave[0].new\": text of 70000 bytes is over the 65535-byte limit"},
    };
    for (const auto& c : cases) {
        // Both folders are cleared for each case, as all cases share the same file names. A
        // map.dat left from an earlier build would also make the last check of the loop fail.
        engine::FileUtils::getInstance()->removeDirectory(dir("lv"));
        engine::FileUtils::getInstance()->removeDirectory(dir("lvout"));
        write(dir("lv/levels/one.json"), c.json);
        write(dir("lv/levels/one.txt"), c.grid);
        ToolRun r = compile(dir("lv"), dir("lvout"));
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << "\n" << r.output;
        // Matches either one.json or one.txt, since the mistake may lie in either source.
        EXPECT_NE(r.output.find("one."), std::string::npos) << c.what << ": the message names the file\n" << r.output;
        // A refused level must not leave a level list behind that the game could load.
        EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(dir("lvout/map.dat"))) << c.what;
    }
    // The unbroken source compiles.
    engine::FileUtils::getInstance()->removeDirectory(dir("lv"));
    write(dir("lv/levels/one.json"), level);
    write(dir("lv/levels/one.txt"), grid);
    // Guards the cases above: if the plain source were refused too, their failures would say
    // nothing about the single change. The refused cases left no map.dat, so the one read next
    // comes from this build.
    ToolRun ok = compile(dir("lv"), dir("lvout"));
    ASSERT_EQ(ok.status, 0) << ok.output;
    // Without a "new" list the wave announces the kinds it sends.
    Obj list = levelList(dir("lvout/map.dat"));
    ASSERT_EQ(list.size(), 1);
    // kLevel has no "new" key, so this list can only have been added by the tool from the wave's
    // groups.
    const Obj* announced = list.at(0)->at("wave")->at(0)->at("new");
    ASSERT_TRUE(announced && announced->size() == 1);
    EXPECT_EQ(announced->getString(0), "Goblin");
}

// One record carries three mistakes and all three messages are expected from one run, so the tool
// must go on checking after the first. Lanes are flat lists of x and y: [0, 0, 10, 10] has two
// points and passes, while [0, 0] has one and is refused.
TEST(LevelTool, HandWrittenLevelListsAreCheckedToo) {
    engine::FileUtils::getInstance()->removeDirectory(dir("hand"));
    // The unit list is copied into the source folder itself, so this run needs no --units option.
    write(dir("hand/containers/config.dat.json"), readFile(kUnits));
    write(dir("hand/containers/map.dat.json"), R"([{"objects": [{"name": "Town Center", "x": 1, "y": 1}],
        "path": [{"point": 0, "path": [[0, 0, 10, 10], [0, 0]]}],
        "wave": [{"group": [{"name": "Goblin", "count": 3, "path": -1}]}]}])");
    ToolRun r = runTool(kTools + "content_compiler --src " + dir("hand") + " --out " + dir("handout"));
    EXPECT_EQ(r.status, 1);
    for (const char* m : {"key \"[0].path[0].path[1]\": a lane needs 2 points or more",
                          "key \"[0].path[0].point\": wave pointer 0 is not in the level's \"point\" list",
                          "key \"[0].wave[0].group[0].path\": road group -1"})
        EXPECT_NE(r.output.find(m), std::string::npos) << m << "\n" << r.output;
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(dir("handout/map.dat")));
}

// Every built level: its collision picture has the grid's size, the Town Center and the spots
// stand on open cells where the grid puts them (row 0 of the picture is the top of the map),
// and every road starts at a named cell.
void checkBuiltLevels(const std::string& assets, const std::string& sources, size_t expected) {
    Obj list = levelList(assets + "/map.dat");
    // Fatal checks here end only this helper, so a caller that checks two packs still checks the
    // second.
    ASSERT_EQ(static_cast<size_t>(list.size()), expected) << assets;
    for (int i = 0; i < list.size(); ++i) {
        const Obj* rec = list.at(i);
        // The picture path leads to the other files: "maps/lose.png" gives the name "lose", hence
        // lose.txt among the sources and maps/lose_collision.png among the assets. The cut of four
        // characters relies on a three-letter extension.
        std::string bgr = rec->getString("bgr", "");
        std::string name = fs::path(bgr).stem().string();
        std::vector<std::string> rows = gridRows(sources + "/" + name + ".txt");
        // Must come before the sizes are taken, because the width is read from the first row.
        ASSERT_FALSE(rows.empty()) << name;
        const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
        engine::Image collision, background;
        ASSERT_TRUE(collision.initWithImageData(readFile(assets + "/" + bgr.substr(0, bgr.size() - 4) + "_collision.png"))) << name;
        ASSERT_TRUE(background.initWithImageData(readFile(assets + "/" + bgr))) << name;
        EXPECT_EQ(collision.getWidth(), w) << name;
        EXPECT_EQ(collision.getHeight(), h) << name;
        // The background has 24 pixels per cell each way, so a grid of 10 by 5 cells needs a
        // picture of 240 by 120.
        EXPECT_EQ(background.getWidth(), w * 24) << name;
        EXPECT_EQ(background.getHeight(), h * 24) << name;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                char c = rows[row][col];
                engine::Image::Pixel p = collision.pixel(col, row);
                // Three results are possible: '~' is fully transparent, '#' is opaque black, and
                // everything else, including roads, spots and named cells, is opaque white.
                engine::Image::Pixel want = c == '~' ? engine::Image::Pixel{0, 0, 0, 0}
                                          : c == '#' ? engine::Image::Pixel{0, 0, 0, 255}
                                                     : engine::Image::Pixel{255, 255, 255, 255};
                ASSERT_EQ(p, want) << name << " cell " << col << "," << row << " '" << c << "'";
            }
        const Obj* objects = rec->at("objects");
        ASSERT_TRUE(objects);
        for (int k = 0; k < objects->size(); ++k) {
            const Obj* o = objects->at(k);
            // Object positions are in cells and may have fractions. Rounding down, not toward
            // zero, turns -0.5 into -1, so the range check catches it; a missing coordinate also
            // becomes -1.
            int col = static_cast<int>(std::floor(o->getDouble("x", -1))), node = static_cast<int>(std::floor(o->getDouble("y", -1)));
            ASSERT_TRUE(col >= 0 && col < w && node >= 0 && node < h) << name;
            // Object rows count from the bottom of the map, text rows from the top. With five
            // rows, node 0 is text row 4 and node 3 is text row 1.
            char c = rows[h - 1 - node][col];
            // An object without "safe" must be the Town Center. With it, a value other than zero
            // belongs to a '+' spot and zero to a '!' spot.
            if (o->getInt("safe", -1) == -1) EXPECT_EQ(c, '@') << name;
            else EXPECT_EQ(c, o->getInt("safe", -1) ? '+' : '!') << name;
        }
        const Obj* roads = rec->at("path");
        ASSERT_TRUE(roads && roads->size() >= 1) << name;
        for (int k = 0; k < roads->size(); ++k) {
            // Road positions are in pixels, unlike object positions, so they are divided by the
            // cell size: x 60 lies in column 2.
            int col = roads->at(k)->getInt("x", -1) / 24, node = roads->at(k)->getInt("y", -1) / 24;
            ASSERT_TRUE(col >= 0 && col < w && node >= 0 && node < h) << name;
            // Letters and digits both pass, as a road may start at a named cell or at a numbered
            // hole. The cast is needed because isalnum is undefined for negative char values.
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(rows[h - 1 - node][col]))) << name << " road " << k;
        }
    }
}

TEST(LevelTool, BuiltLevelsMatchTheirGrids) {
    // The expected counts must change when a level is added to or removed from these folders.
    checkBuiltLevels(BV_ASSETS_DIR, std::string(BV_SOURCE_DIR) + "/content/levels", 9);
    checkBuiltLevels(kPack, std::string(BV_SOURCE_DIR) + "/tests/content/pack/levels", 2);
}

TEST(LevelTool, TheTestPackHasAWinnableAndALosableLevel) {
    Obj list = levelList(kPack + "/map.dat");
    // Fatal, since both records are read by index below.
    ASSERT_EQ(list.size(), 2);
    // Sources in name order: "lose" before "win".
    const Obj* lose = list.at(0);
    const Obj* win = list.at(1);
    EXPECT_EQ(lose->getString("bgr", ""), "maps/lose.png");
    EXPECT_EQ(lose->at("objects")->size(), 1);  // the Town Center only: nothing can defend it
    EXPECT_EQ(lose->getInt("gold", -1), 0);
    EXPECT_EQ(win->at("objects")->size(), 4);  // the Town Center and three spots
    EXPECT_GE(win->getInt("gold", 0), 200);
    // A border road's lanes begin off the map, so monsters walk in.
    const Obj* lane = win->at("path")->at(0)->at("path")->at(0);
    // Lane points are offsets from the road's own position, so the two are added: a road at x 12
    // with a first offset of -36 starts at -24, left of the map.
    EXPECT_LT(win->at("path")->at(0)->getInt("x", 0) + lane->getInt(0), 0);
}

TEST(LevelTool, BuildsAreByteIdentical) {
    const std::string src = std::string(BV_SOURCE_DIR) + "/tests/content/pack";
    // The seed is fixed for both runs, so any difference comes from the tool itself and not from
    // its random numbers.
    ASSERT_EQ(compile(src, dir("same1"), "--seed 9").status, 0);
    ASSERT_EQ(compile(src, dir("same2"), "--seed 9").status, 0);
    for (const char* f : {"map.dat", "maps/win.png", "maps/win_collision.png", "maps/lose.png"}) {
        std::string a = readFile(dir("same1/") + f);
        // Two empty results would compare equal, so each file must have content before the
        // comparison means anything.
        EXPECT_FALSE(a.empty()) << f;
        EXPECT_EQ(a, readFile(dir("same2/") + f)) << f;
    }
}

// This mode turns a single map file into a picture without a level source or a unit list. Only '.'
// and 'G' are open and become white; every other character becomes opaque black, with no
// transparent cells as in level grids.
TEST(LevelTool, BenchmarkMapsBecomeCollisionPictures) {
    const std::string map = std::string(BV_TEST_DATA) + "/maps/arena.map";
    ToolRun r = runTool(kTools + "content_compiler --collision " + map + " " + dir("arena.png"));
    ASSERT_EQ(r.status, 0) << r.output;
    engine::Image picture;
    ASSERT_TRUE(picture.initWithImageData(readFile(dir("arena.png"))));
    std::vector<std::string> lines = gridRows(map);
    ASSERT_EQ(lines.size(), 53u);  // four header lines, 49 rows
    ASSERT_EQ(picture.getWidth(), 49);
    ASSERT_EQ(picture.getHeight(), 49);
    for (int row = 0; row < 49; ++row)
        for (int col = 0; col < 49; ++col) {
            char c = lines[4 + row][col];
            uint8_t v = c == '.' || c == 'G' ? 255 : 0;
            ASSERT_EQ(picture.pixel(col, row), (engine::Image::Pixel{v, v, v, 255})) << col << "," << row;
        }
    // The header promises three rows but only two follow, so the missing third is reported as
    // map[2], counted from zero.
    write(dir("short.map"), "type octile\nheight 3\nwidth 2\nmap\n..\n..\n");
    ToolRun bad = runTool(kTools + "content_compiler --collision " + dir("short.map") + " " + dir("short.png"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("short.map: key \"map[2]\": must have 2 cells"), std::string::npos) << bad.output;
}

}  // namespace
