// Loading a level: the collision picture's name and grid, the scene built from the record once
// every load has reported, the background kept between battles, and loads that go wrong.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "battle/map/MapBridge.h"
#include "battle/map/TowerHolder.h"
#include "core/SmLoading.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/image/TextureCache.h"
#include "tests/battle/BattleFixture.h"

using battlefixture::Battle;
using battlefixture::parse;
using engine::Vec2;

// Checks how a battlefield gets from a level record to a playable map. Most tests write small
// pictures, build a record, pass it to init and preloadData, then step engine frames until the
// completion callback has filled in an error text and a call count. The grid, spots and home tower
// are read only after that. Image loaders, the load timeout and the sound floor are set through
// static calls, so tests replace them to force late or missing answers, and tear-down puts the
// loaders and timeout back.
TEST(LevelFiles, ACollisionPictureIsNamedAfterTheMapWithoutItsExtension) {
    // Only a dot inside the last path part, and not at its start, begins an extension:
    // "art.v2/map" and ".png" both keep their full text. An empty name stays empty, meaning there
    // is no picture to look for.
    const std::pair<const char*, const char*> cases[] = {
        {"map1.png", "map1_collision.png"},    {"", ""},
        {"map", "map_collision.png"},          {"art.v2/map", "art.v2/map_collision.png"},
        {"a.jpeg", "a_collision.png"},         {".png", ".png_collision.png"},
    };
    for (auto& c : cases) EXPECT_EQ(GameMap::collisionName(c.first), c.second) << c.first;
}

namespace {
// A w x h picture: white, with black cells where `blocked` says (x, row from the top).
void writePicture(const std::string& name, int w, int h, std::vector<std::pair<int, int>> blocked = {}) {
    // All bytes start at 255, opaque white. The loop below clears only the three colour bytes, so
    // blocked cells stay opaque. For (5, 29) in a picture 40 wide, the bytes start at (29 * 40 +
    // 5) * 4 = 4660.
    std::vector<unsigned char> rgba(size_t(w) * h * 4, 255);
    for (auto [x, row] : blocked)
        for (int k = 0; k < 3; ++k) rgba[(size_t(row) * w + x) * 4 + k] = 0;
    engine::Image img;
    img.initWithRawData(rgba.data(), w, h);
    auto png = img.encodePng();
    // Built from both iterators because PNG data contains zero bytes, which would cut short a
    // string made from a plain pointer.
    battlefixture::write(name, std::string(png.begin(), png.end()));
}

struct Loading : Battle {
    // Success is reported as an empty string, so the starting text must be something else to show
    // that the callback ran.
    std::string error = "never called";
    int calls = 0;
    void SetUp() override {
        Battle::SetUp();
        GameMap::setSoundLoadingFloor(0);
        // Makes the Town Center the home building, which the first test expects to find as
        // host.homeTower.
        UnitCatalogue::getInfo("Town Center")->specialType = 1;
        // The stand-in skeletons have no page pictures.
        SkeletonLoader::getInstance()->setTextureLoader(
            [](const std::string&, std::function<void(bool)> done) { done(false); });
    }
    void TearDown() override {
        // These settings are static and outlive the test, and some loaders capture a test's local
        // variables by reference, so they must be reset here.
        GameMap::setLoadTimeout(30);
        SmLoading::setImageLoader(nullptr, nullptr);
        Battle::TearDown();
    }
    // The name is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
    // The caller releases the returned record. Of the objects, just the two with "safe" are
    // expected to become spots.
    Obj* level(const std::string& bgr) {
        return parse(R"({"bgr": ")" + bgr + R"(", "gold": 250, "point": [10, 300],
          "objects": [{"name": "Town Center", "x": 30, "y": 10}, {"safe": 0, "x": 10, "y": 12},
                      {"safe": 1, "x": 14, "y": 12}, {"name": "Nobody", "x": 1, "y": 1}],
          "path": [{"x": 0, "y": 300, "point": 0, "path": [[0, 300, 700, 300], [0, 320, 700, 320]]}],
          "wave": [{"delay": 5, "fast": 5, "group": [{"name": "Grunt", "count": 2, "path": 0}]}]})");
    }
    // `previous` stands for the background of the battle before; empty means there was none.
    void load(Obj* record, const std::string& previous = "") {
        map->init(record, 3);
        map->preloadData([this](const std::string& e) {
            error = e;
            ++calls;
        }, previous);
    }
    // Frames of 1/60 s; loads finish on worker threads, so each frame also gives them a moment.
    void pump(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Game time advances by a fixed step whatever the real time, so timeouts in the tests
            // can be counted in frames.
            engine::Director::getInstance()->stepFrames(1, 1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};
}  // namespace

TEST_F(Loading, TheSceneIsBuiltFromTheRecordOnceEveryLoadReported) {
    writePicture("field.png", 4, 4);
    // Sized differently from the 4 x 4 background, so a 40 x 30 grid can only have come from this
    // picture.
    writePicture("field_collision.png", 40, 30, {{0, 0}, {5, 29}});
    Obj* record = level("field.png");
    load(record);
    // Stops at the first report, or after 600 frames, 10 s of game time, so a stuck load fails the
    // test instead of hanging it.
    for (int i = 0; i < 600 && calls == 0; ++i) pump(1);
    ASSERT_EQ(calls, 1) << map->getPendingLoads();
    EXPECT_EQ(error, "");
    EXPECT_EQ(map->getWidth(), 40);
    EXPECT_EQ(map->getHeight(), 30);
    // Picture row 0 is the top of the map.
    EXPECT_NE(map->getNode(0, 29)->flag, 0);
    // Rows count down while y counts up: row 29 of 30 becomes y = 30 - 1 - 29 = 0.
    EXPECT_NE(map->getNode(5, 0)->flag, 0);
    EXPECT_EQ(map->getNode(5, 5)->flag, 0);
    EXPECT_EQ(map->getBackground(), "field.png");
    ASSERT_EQ(map->getSpots().size(), 2u);
    EXPECT_FALSE(map->getSpots()[0]->isSafe());
    EXPECT_TRUE(map->getSpots()[1]->isSafe());
    // A cell is 24 points wide, so cell (14, 12) lies at (336, 288).
    EXPECT_EQ(map->getSpots()[1]->getPosition(), Vec2(14 * 24, 12 * 24));
    ASSERT_NE(host.homeTower, nullptr);
    EXPECT_EQ(host.homeTower->getPosition(), Vec2(30 * 24, 10 * 24));
    EXPECT_EQ(host.coins, 250);
    EXPECT_EQ(host.waveTotal, 1);
    EXPECT_EQ(map->getPointers().size(), 1u);
    EXPECT_EQ(map->getPendingLoads(), 0);
    EXPECT_FALSE(map->isLoading());
    EXPECT_TRUE(map->isLevelLoaded());
    record->release();
}

TEST_F(Loading, WithoutACollisionPictureTheGridIsEightyByFortyFiveAndOpen) {
    Obj* record = level("");
    load(record);
    for (int i = 0; i < 600 && calls == 0; ++i) pump(1);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(map->getWidth(), 80);
    EXPECT_EQ(map->getHeight(), 45);
    EXPECT_EQ(map->getMapSize().width, 80 * 24);
    EXPECT_EQ(map->getBackground(), "") << "no background, no picture";
    record->release();
}

TEST_F(Loading, TheSameBackgroundAsLastTimeIsNeitherReloadedNorDropped) {
    writePicture("field.png", 4, 4);
    // Puts the picture in the cache as an earlier battle would have left it; the load must then
    // neither ask for it nor remove it.
    engine::TextureCache::getInstance()->addImage("field.png");
    int asked = 0;
    SmLoading::setImageLoader([&asked](engine::Ref*, const std::string&, SmLoading::TextureFn) { ++asked; },
                              nullptr);
    Obj* record = level("field.png");
    load(record, "field.png");
    for (int i = 0; i < 600 && calls == 0; ++i) pump(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(asked, 0);
    EXPECT_NE(engine::TextureCache::getInstance()->getTextureForKey("field.png"), nullptr);
    record->release();
}

TEST_F(Loading, ALoadThatNeverReportsEndsInAnError) {
    writePicture("field.png", 4, 4);
    // Drops the completion function, so only the timeout can end this load.
    SmLoading::setImageLoader([](engine::Ref*, const std::string&, SmLoading::TextureFn) {}, nullptr);
    GameMap::setLoadTimeout(0.05f);
    Obj* record = level("field.png");
    load(record);
    // The timeout of 0.05 s is 3 frames; running 90 also shows that the error is reported no more
    // than once.
    pump(90);
    ASSERT_EQ(calls, 1);
    EXPECT_NE(error.find("background"), std::string::npos) << error;
    EXPECT_FALSE(map->isLevelLoaded());
    record->release();
}

TEST_F(Loading, ABattlefieldDestroyedWhileLoadingIsNeverCalled) {
    writePicture("field.png", 4, 4);
    // Answers late, holding its owner as the real loader does.
    SmLoading::TextureFn late;
    engine::RefPtr<engine::Ref> owner;
    SmLoading::setImageLoader(
        [&](engine::Ref* o, const std::string&, SmLoading::TextureFn done) {
            owner = engine::RefPtr<engine::Ref>(o);
            late = done;
        },
        nullptr);
    GameMap::setLoadTimeout(0.05f);
    Obj* record = level("field.png");
    load(record);
    pump(2);
    map->release();
    // A new battlefield takes the old one's place at once, so the fixture's pointer stays valid
    // for the frames that follow and for tear-down.
    map = new GameMap();
    // Runs well past the 3-frame timeout, so neither the timeout nor the late answer below may
    // reach the callback.
    pump(90);
    if (late) late("field.png", nullptr);
    pump(2);
    EXPECT_EQ(calls, 0);
    owner = engine::RefPtr<engine::Ref>();
    record->release();
}

TEST_F(Loading, LevelThirtySixChangesItsGroundTenSecondsAfterTheFirstIceWitchOnce) {
    battlefixture::installSkeleton("icewitch", battlefixture::kWalker);
    battlefixture::installSkeleton("grunt", battlefixture::kWalker);
    battlefixture::installSkeleton("towncenter", battlefixture::kWalker);
    loadConfig(R"({"objects": [{"type": "home", "name": "Town Center", "hp": 2000, "size": 8},
                               {"type": "monster", "name": "Ice Witch", "hp": 50, "size": 2},
                               {"type": "monster", "name": "Grunt", "hp": 50, "size": 2}]})");
    // Row 44 of 45 is y = 0, so the obstacle lands on node (3, 0), the one watched below.
    writePicture("map36_collision2.png", 80, 45, {{3, 44}});  // one obstacle at the bottom row
    Obj* record = parse(R"({"path": [{"path": [[0, 300, 700, 300], [0, 320, 700, 320]]}],
      "wave": [{"group": [{"name": "Grunt", "count": 1}, {"name": "Ice Witch", "count": 2, "duration": 4}]}]})");
    map->init(record, MapBridge::kLevel);
    map->preloadData([this](const std::string& e) { error = e, ++calls; }, "");
    for (int i = 0; i < 600 && calls == 0; ++i) pump(1);
    ASSERT_EQ(calls, 1);
    ASSERT_NE(map->getBridge(), nullptr);
    map->resetWaves(true);
    map->createWave(record->at("wave"));
    EXPECT_EQ(map->getNode(3, 0)->getFlag(), 0);
    // By 9 s the first witch has triggered the bridge but the ground is still open; the next 2 s
    // take the clock past the 10 s delay.
    frames(60 * 9);
    EXPECT_TRUE(map->getBridge()->isTriggered());
    EXPECT_EQ(map->getNode(3, 0)->getFlag(), 0) << "not before 10 s";
    frames(60 * 2);
    EXPECT_NE(map->getNode(3, 0)->getFlag(), 0);
    // Cleared by hand so that a second change of ground, if one happened, would show up as the
    // flag returning.
    map->setFlag(3, 0, 0);
    frames(60 * 12);  // the second witch changes nothing more
    EXPECT_EQ(map->getNode(3, 0)->getFlag(), 0);
    record->release();
}
