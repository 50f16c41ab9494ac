/*
 * Plays touches and wheel steps into a pannable, zoomable battle map and checks where its camera
 * ends up and which taps come out as clicks. Input moves a target centre and zoom, and the view
 * closes in on them in the map's update(), so a test runs glide() before it reads a settled view.
 * pinch() leaves both fingers down, and the test lifts them itself. One test drives the
 * battlefield class instead, whose update() takes the battle speed beside the time step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/map/RPGMap.h"
#include "tests/ui/TouchProbe.h"
#include "tests/ui/UiFixture.h"
#include "ui/SmPopup.h"

using engine::Size;
using engine::Vec2;
using Phase = engine::EventDispatcher::Phase;

namespace {

bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A 3840 x 2160 map on the 1920 x 1080 screen, zoom range [0.5, 1], shown at `startZoom`.
// Touches go through the engine's dispatcher and the screen; frames move the game clock, and
// the battlefield's part (driving the glide) is played by glide().
struct MapTest : UiTest {
    RPGMap* map = nullptr;
    std::vector<Vec2> clicks;
    float startZoom = 1.0f;

    void SetUp() override {
        UiTest::SetUp();
        screen->setSingleTouch(false);  // the level screen passes several fingers at once
        map = RPGMap::create();
        screen->addChild(map);
        setup(Size(3840, 2160), 0, 0.5f, startZoom - 0.5f);
        map->setOnClick([this](const Vec2& p) { clicks.push_back(p); });
    }
    // The smallest zoom is the one that covers the screen plus extraMin, the largest is `range`
    // above that, and the view starts extraZoom above the smallest. SetUp's 0.5 cover zoom, range
    // 0.5 and extraZoom 0.2 give limits of 0.5 and 1 and a start at 0.7.
    void setup(const Size& size, float extraMin, float range, float extraZoom) {
        map->setupView(size, Vec2(size.width / 2, size.height / 2), extraMin, range, extraZoom);
    }
    // One frame of game time, with the glide step the battlefield would run in it.
    void glide(int n, float speed = 1) {
        // The frame comes first, so timers and input clocks advance even when speed is 0 and the
        // camera stands still.
        for (int i = 0; i < n; ++i) {
            frames(1);
            map->update(kDt * speed);
        }
    }
    // Time passes before each move, which gives the finger a real speed at release. The last move
    // already lands on from + by, so lifting the finger adds no travel of its own.
    void pan(Vec2 from, Vec2 by, int steps = 10, int id = 0) {
        input()->touchBegan(id, from);
        for (int i = 1; i <= steps; ++i) {
            glide(1);
            input()->touchMoved(id, from + by * (float(i) / steps));
        }
        input()->touchEnded(id, from + by);
    }
    // Both fingers go down in one dispatch, so the gesture starts as a pinch and not as a drag
    // joined by a second finger. They stay down at a2 and b2 for the caller to lift.
    void pinch(Vec2 a, Vec2 b, Vec2 a2, Vec2 b2, int steps = 5) {
        input()->dispatchTouches(Phase::Began, {{0, a}, {1, b}});
        for (int i = 1; i <= steps; ++i) {
            glide(1);
            float f = float(i) / steps;
            input()->dispatchTouches(Phase::Moved, {{0, a + (a2 - a) * f}, {1, b + (b2 - b) * f}});
        }
    }
    void release(Vec2 a, Vec2 b) { input()->dispatchTouches(Phase::Ended, {{0, a}, {1, b}}); }
};

// Starts between the limits, so there is room to zoom in and out. The value is set in the
// constructor because SetUp() reads it when it places the view.
struct MidZoomTest : MapTest {
    MidZoomTest() { startZoom = 0.7f; }
};

}  // namespace

TEST_F(MapTest, TapBecomesOneClickAtTheMapPoint) {
    struct Row {
        const char* what;
        int holdFrames;
        float travel;
        bool clicks;
    };
    const Row rows[] = {
        {"quick tap", 3, 0, true},
        {"29 units", 3, 29, true},
        {"31 units", 3, 31, false},
        {"long press without movement", 15, 0, false},
    };
    map->setCenter(Vec2(1000, 700));  // position (-40, -160)
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        clicks.clear();
        Vec2 at(100, 200);
        input()->touchBegan(0, at);
        frames(r.holdFrames);
        if (r.travel > 0) input()->touchMoved(0, at + Vec2(r.travel, 0));
        input()->touchEnded(0, at + Vec2(r.travel, 0));
        // Idle time separates this row's touch from the next one.
        frames(30);
        // A row that counts as a drag can leave the camera with somewhere to go, so the view is
        // put back before the next row measures its click.
        map->setCenter(Vec2(1000, 700));
        ASSERT_EQ(clicks.size(), r.clicks ? 1u : 0u);
        if (r.clicks) {
            // Screen point (100, 200) less the map position (-40, -160) is (140, 360). The travel
            // is added because the click is reported where the finger lifts: the 29-unit row
            // expects x = 169.
            EXPECT_EQ(clicks[0], Vec2(140 + r.travel, 360));
        }
    }
}

TEST_F(MapTest, WidgetsOnTheMapKeepTheirTapsButADragPans) {
    TouchProbe* spot = TouchProbe::create(Size(100, 100));
    spot->setAnchorPoint(Vec2());
    // locationOnMap turns the screen point into map coordinates, because a child of the map is
    // placed in those and moves with it. With its anchor at the corner the probe covers 1000 to
    // 1100 by 500 to 600, so the tap hits its middle.
    spot->setPosition(map->locationOnMap(Vec2(1000, 500)));  // at zoom 1: (1000, 500) on screen
    map->addChild(spot);
    input()->tap(Vec2(1050, 550));
    EXPECT_EQ(spot->ended, 1);
    EXPECT_TRUE(clicks.empty());

    frames(30);
    pan(Vec2(1050, 550), Vec2(-200, 0));
    // Once the finger has travelled far enough the map takes the touch over: the probe gets a
    // cancel in place of an end, and its count of ended taps stays at 1.
    EXPECT_EQ(spot->cancelled, 1);
    EXPECT_EQ(spot->ended, 1);
    glide(120);
    EXPECT_GT(map->getCentre().x, 1920 + 100);  // the map followed the finger to the left
}

TEST_F(MapTest, PanStopsAtEveryEdge) {
    struct Row {
        const char* what;
        Vec2 by;
        Vec2 centre;  // scaled centre at the bound
    };
    // At zoom 1 the centre stays within [960, 2880] x [540, 1620].
    const Row rows[] = {
        {"right edge", Vec2(-1800, 0), Vec2(2880, 1080)},
        {"left edge", Vec2(1800, 0), Vec2(960, 1080)},
        {"top edge", Vec2(0, -1000), Vec2(1920, 1620)},
        {"bottom edge", Vec2(0, 1000), Vec2(1920, 540)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        map->setCenter(Vec2(1920, 1080));
        frames(30);
        // Starting half the travel back from the middle keeps both ends on the screen: the
        // right-edge row drags from x = 1860 to 60. Each drag is longer than the room to the
        // bound, which is 960 sideways and 540 up or down.
        pan(Vec2(960, 540) - r.by * 0.5f, r.by, 20);
        glide(600);
        EXPECT_NEAR(map->getCentre().x, r.centre.x, 1);
        EXPECT_NEAR(map->getCentre().y, r.centre.y, 1);
        EXPECT_FALSE(map->isGliding());
    }
}

TEST_F(MapTest, AMapNarrowerThanTheScreenStaysOnTheUpperBound) {
    // The fit zoom is 2.16; one below it shows 1160 x 580 on the 1920 x 1080 screen.
    setup(Size(1000, 500), -1.0f, 0.25f, 0);
    EXPECT_NEAR(map->getZoom(), 1.16f, 1e-4f);
    // The scaled map is 1160 wide, so the lower bound of 960 lies above the upper bound of 1160 -
    // 960 = 200. The upper one wins, and the same holds for the height, where it is 40.
    EXPECT_NEAR(map->getCentre().x, 1160 - 960, 1e-3f);
    EXPECT_NEAR(map->getCentre().y, 580 - 540, 1e-3f);
    pan(Vec2(900, 500), Vec2(400, 300));
    glide(300);
    EXPECT_NEAR(map->getCentre().x, 200, 1);
    EXPECT_NEAR(map->getCentre().y, 40, 1);
    EXPECT_TRUE(finite(map->getPosition()));
}

TEST_F(MidZoomTest, PinchKeepsTheMapPointUnderItsCentreWithinTheZoomRange) {
    Vec2 mid(1000, 500);
    Vec2 under = map->locationOnMap(mid);
    pinch(mid - Vec2(200, 0), mid + Vec2(200, 0), mid - Vec2(240, 0), mid + Vec2(240, 0));
    glide(120);
    // The fingers go from 400 to 480 units apart, and that ratio of 1.2 multiplies the starting
    // zoom: 0.7 * 1.2 = 0.84.
    EXPECT_NEAR(map->getZoom(), 0.7f * 1.2f, 0.01f);
    Vec2 now = map->locationOnMap(mid);
    EXPECT_NEAR(now.x, under.x, 1);
    EXPECT_NEAR(now.y, under.y, 1);
    release(mid - Vec2(240, 0), mid + Vec2(240, 0));

    struct Row {
        const char* what;
        float spread;
        float zoom;
    };
    for (const Row& r : {Row{"no more than the maximum", 4, 1.0f}, Row{"no less than the cover zoom", 0.1f, 0.5f}}) {
        SCOPED_TRACE(r.what);
        frames(30);
        // From about 0.84, a spread of 4 would ask for more than 3 and is held at 1. The second
        // row then asks for a tenth of that and is held at 0.5.
        pinch(mid - Vec2(100, 0), mid + Vec2(100, 0), mid - Vec2(100 * r.spread, 0), mid + Vec2(100 * r.spread, 0));
        glide(200);
        release(mid - Vec2(100 * r.spread, 0), mid + Vec2(100 * r.spread, 0));
        // Lifting the fingers can let the zoom coast on, so the limits are checked again after
        // that has settled.
        glide(200);
        EXPECT_NEAR(map->getZoom(), r.zoom, 1e-4f);
        EXPECT_NEAR(map->getScale(), r.zoom, 1e-4f);
    }
}

TEST_F(MidZoomTest, FingersAtOnePointKeepTheViewFinite) {
    Vec2 p(800, 400);
    // Both fingers start at distance 0, where a plain ratio of distances would divide by zero. The
    // moves below shift them together, so the distance stays 0 and the zoom has to stay at 0.7.
    input()->dispatchTouches(Phase::Began, {{0, p}, {1, p}});
    for (int i = 1; i <= 5; ++i) {
        glide(1);
        input()->dispatchTouches(Phase::Moved, {{0, p + Vec2(i, 0)}, {1, p + Vec2(i, 0)}});
    }
    glide(30);
    EXPECT_TRUE(std::isfinite(map->getZoom()));
    EXPECT_TRUE(finite(map->getPosition()));
    EXPECT_NEAR(map->getZoom(), 0.7f, 1e-4f);
    // Parting them zooms from there.
    for (int i = 1; i <= 5; ++i) {
        glide(1);
        input()->dispatchTouches(Phase::Moved, {{0, p - Vec2(20 * i, 0)}, {1, p + Vec2(20 * i, 0)}});
    }
    glide(60);
    EXPECT_TRUE(std::isfinite(map->getZoom()));
    EXPECT_NEAR(map->getZoom(), 1.0f, 1e-4f);
    release(p - Vec2(100, 0), p + Vec2(100, 0));
}

TEST_F(MapTest, FlingGlidesInBattleTimeAndSpeedZeroFreezesIt) {
    Vec2 from(1200, 500);
    input()->touchBegan(0, from);
    for (int i = 1; i <= 6; ++i) {
        glide(1);
        input()->touchMoved(0, from - Vec2(40 * i, 0));
    }
    input()->touchEnded(0, from - Vec2(240, 0));
    Vec2 released = map->getCentre();
    Vec2 target = map->getTargetCentre();
    EXPECT_GT(target.x, released.x + 240);  // the fling carries past where the finger let go
    // A whole second at speed 0 has to leave the centre exactly where it was. The target noted
    // before the freeze must still be reached afterwards, so the pause may not use up the fling.
    glide(60, 0);
    EXPECT_EQ(map->getCentre(), released);
    glide(300);
    EXPECT_NEAR(map->getCentre().x, target.x, 1);
}

TEST_F(MapTest, ATouchThatNeverEndsDoesNotJamTheCamera) {
    input()->touchBegan(0, Vec2(500, 500));
    glide(120);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(map->getFingerCount(), 1u);
    // The screen gives up on every touch (it stops, or its listener goes): the map forgets
    // them, and the next tap is a click again.
    map->onTouchCancelled(nullptr);
    EXPECT_EQ(map->getFingerCount(), 0u);
    // The dispatcher still counts finger 0 as down after the map has dropped it, so it is
    // cancelled there too before the next tap uses the same kind of touch.
    input()->touchCancelled(0, Vec2(500, 500));
    input()->tap(Vec2(300, 300), 1);
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(map->getFingerCount(), 0u);
    // A map that goes while a finger is down lets go of it.
    input()->touchBegan(2, Vec2(10, 10));
    map->removeFromParent();
    frames(1);
    input()->touchEnded(2, Vec2(10, 10));
}

TEST_F(MidZoomTest, MouseWheelZoomsAboutThePointer) {
    Vec2 pointer(600, 300);
    Vec2 under = map->locationOnMap(pointer);
    input()->dispatchScroll(pointer, 2);
    glide(120);
    // Each wheel step multiplies the zoom by 1.1, so two steps give 0.7 * 1.21 = 0.847. The later
    // 40 steps run far past either limit and test the clamping.
    EXPECT_NEAR(map->getZoom(), 0.7f * 1.1f * 1.1f, 1e-3f);
    Vec2 now = map->locationOnMap(pointer);
    EXPECT_NEAR(now.x, under.x, 1);
    EXPECT_NEAR(now.y, under.y, 1);
    input()->dispatchScroll(pointer, 40);
    glide(200);
    EXPECT_NEAR(map->getZoom(), 1.0f, 1e-4f);
    // A popup over the battlefield keeps the wheel.
    engine::RefPtr<SmPopup> popup(SmPopup::create());
    popup->show();
    input()->dispatchScroll(pointer, -5);
    glide(200);
    EXPECT_NEAR(map->getZoom(), 1.0f, 1e-4f);
    popup->hide();
    frames(10);
    input()->dispatchScroll(pointer, -40);
    glide(200);
    EXPECT_NEAR(map->getZoom(), 0.5f, 1e-4f);
}

TEST_F(UiTest, TheBattlefieldGlidesItsCameraInBattleTime) {
    screen->setSingleTouch(false);
    engine::RefPtr<GameMap> field(GameMap::create());
    screen->addChild(field.get());
    field->setupView(Size(3840, 2160), Vec2(1920, 1080), 0, 0.5f, 0.5f);
    input()->touchBegan(0, Vec2(1200, 500));
    for (int i = 1; i <= 6; ++i) {
        frames(1);
        input()->touchMoved(0, Vec2(1200 - 40 * i, 500));
    }
    input()->touchEnded(0, Vec2(960, 500));
    Vec2 at = field->getCentre();
    // No battle time passes at speed 0, so the centre has to stay exactly equal. At speed 3 below,
    // the same kind of call brings it to its target.
    for (int i = 0; i < 30; ++i) field->update(kDt, 0);
    EXPECT_EQ(field->getCentre(), at);
    for (int i = 0; i < 300; ++i) field->update(kDt, 3);
    EXPECT_NEAR(field->getCentre().x, field->getTargetCentre().x, 1);
    EXPECT_GT(field->getCentre().x, at.x + 100);
    screen->removeChild(field.get());
}

TEST_F(MidZoomTest, LiftingOneFingerOfAPinchCoastsTheZoomAndHoldsThePanBriefly) {
    Vec2 mid(1000, 500);
    pinch(mid - Vec2(100, 0), mid + Vec2(100, 0), mid - Vec2(120, 0), mid + Vec2(120, 0), 4);
    float pinched = map->getTargetZoom();
    input()->touchEnded(1, mid + Vec2(120, 0));
    EXPECT_GT(map->getTargetZoom(), pinched);  // the pinch's speed carries on
    EXPECT_LE(map->getTargetZoom(), map->getMaxZoom());
    // The finger left down does not pan at once...
    Vec2 target = map->getTargetCentre();
    input()->touchMoved(0, mid + Vec2(-300, 0));
    EXPECT_EQ(map->getTargetCentre(), target);
    // ...only after 0.1 s.
    frames(7);
    input()->touchMoved(0, mid + Vec2(-340, 0));
    // Only the 40 units between the last two moves count. The move made during the hold still
    // updated the finger's last place, otherwise the pan would jump by the 180 units it had
    // skipped.
    EXPECT_NEAR(map->getTargetCentre().x - target.x, 40, 1e-3f);
    input()->touchEnded(0, mid + Vec2(-340, 0));
}
