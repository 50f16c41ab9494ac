/*
 * Checks progress bars and pies by the vertices they build, and sliders by the touches they
 * receive. A value set outright reshapes the picture and is reported at once, while an animated
 * one moves a step a frame until it settles and onStopped is called. Bars are quads cut at the
 * value; pies are fans that start at the centre and follow the picture's edge. Positions are in
 * the picture's own points with y upwards, whereas texture coordinates count from its top.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/render/Renderer.h"
#include "tests/ui/UiFixture.h"
#include "ui/SmProgress.h"
#include "ui/SmSlider.h"
#include "ui/SmSprite.h"

using engine::Size;
using engine::Vec2;

namespace {
std::vector<Vec2> positions(const SmProgress* p) {
    std::vector<Vec2> out;
    for (int i = 0; i < p->getVertexCount(); ++i) out.push_back(p->getVertex(i).position);
    return out;
}
// The size check returns from this helper when it fails, so the loop cannot read past the shorter
// list; the calling test carries on.
void expectNear(const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << i;
    }
}
}  // namespace

TEST_F(UiTest, BarsClampReportAndMoveOnlyTheirEdge) {
    SmProgress* bar = SmProgress::createBar(picture("bar.png", 200, 20), "");
    screen->addChild(bar);
    std::vector<float> told;
    bar->setOnChanged([&](float v) { told.push_back(v); });
    bar->setPercent(1.5f, false);
    EXPECT_EQ(bar->getPercent(), 1);
    bar->setPercent(1.0f, false);  // the same value still reports
    EXPECT_EQ(told, (std::vector<float>{1, 1}));
    bar->setPercent(0.25f, false);
    // A quarter of 200 is 50, so only the two right-hand vertices move. The order is bottom left,
    // top left, top right, bottom right, which the two triangles below share.
    expectNear(positions(bar), {{0, 0}, {0, 20}, {50, 20}, {50, 0}});
    EXPECT_EQ(bar->getIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_NEAR(bar->getVertex(2).uv.x, 0.25f, 1e-6);
    EXPECT_NEAR(bar->getVertex(2).uv.y, 0.f, 1e-6);  // the top edge of the picture
    EXPECT_NEAR(bar->getVertex(0).uv.y, 1.f, 1e-6);

    engine::RecordingRenderer rec;
    director->setRenderer(&rec);
    frames(1);
    EXPECT_EQ(rec.entries().size(), 1u);
    bar->setPercent(-1, false);
    // NAN compares false with every bound, so a plain pair of comparisons could let it through;
    // the value has to stay a number.
    bar->setPercent(NAN, false);
    EXPECT_EQ(bar->getPercent(), 0);
    frames(1);
    EXPECT_TRUE(rec.entries().empty());  // nothing drawn at 0

    bar->setVelocity(0);
    bar->setVelocity(-3);
    EXPECT_EQ(bar->getVelocity(), 1);
}

TEST_F(UiTest, ProgressAnimationStepsAtMostFourHundredthsThenSettles) {
    SmProgress* bar = SmProgress::createBar(picture("bar.png", 100, 10), "");
    screen->addChild(bar);
    int stopped = 0;
    bar->setonStopped([&] { ++stopped; });
    bar->setPercent(1, true);
    std::vector<float> trace;
    // The limit of 200 frames ends the loop even if the animation never settles.
    for (int i = 0; i < 200 && bar->isAnimating(); ++i) {
        frames(1);
        trace.push_back(bar->getPercent());
    }
    // Also makes sure that the reads at n - 2 and n - 3 below stay inside the trace.
    ASSERT_GT(trace.size(), 10u);
    EXPECT_NEAR(trace[0], 0.04f, 1e-6);
    EXPECT_NEAR(trace[1], 0.08f, 1e-6);
    float prev = 0;
    for (float p : trace) {
        // The cap of 0.04 and the fifth meet where 0.2 is left, since 0.2 / 5 = 0.04; from there
        // on the steps shrink.
        EXPECT_LE(p - prev, 0.04f + 1e-6);
        prev = p;
    }
    // Near the end: a fifth of what is left, then a snap within 0.005.
    size_t n = trace.size();
    // The last entry is the snap onto the target, so the shrinking by a fifth is read from the two
    // entries before it.
    EXPECT_NEAR(1 - trace[n - 2], (1 - trace[n - 3]) * 0.8f, 1e-4);
    EXPECT_EQ(trace.back(), 1);
    EXPECT_EQ(stopped, 1);
    frames(5);
    EXPECT_EQ(stopped, 1);

    bar->setPercent(0, true);
    frames(2);
    bar->setPercent(0.5f, false);  // a new value cancels the running animation
    frames(5);
    EXPECT_EQ(bar->getPercent(), 0.5f);
    // A cancelled slide does not count as stopped: the count stays at the one from the first run.
    EXPECT_EQ(stopped, 1);
}

TEST_F(UiTest, PiesSweepCounterClockwiseFromTheStart) {
    SmProgress* pie = SmProgress::create(picture("ring.png", 100, 100), "", false, 0, 360, Vec2(0.5f, 0.5f));
    // Each fan lists the centre, the start on the right edge, the corners passed and the end. At
    // 0.125 the sweep is 45 degrees and ends exactly on a corner, which must appear once, not
    // twice.
    const struct { float p; std::vector<Vec2> v; } rows[] = {
        {0.125f, {{50, 50}, {100, 50}, {100, 100}}},
        {0.25f, {{50, 50}, {100, 50}, {100, 100}, {50, 100}}},
        {0.5f, {{50, 50}, {100, 50}, {100, 100}, {0, 100}, {0, 50}}},
        {1.0f, {{50, 50}, {100, 50}, {100, 100}, {0, 100}, {0, 0}, {100, 0}, {100, 50}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.p);
        pie->setPercent(r.p, false);
        expectNear(positions(pie), r.v);
        // A fan of n vertices has n - 2 triangles of three indices each; the full turn's 7
        // vertices give 15.
        EXPECT_EQ(pie->getIndices().size(), size_t(3 * pie->getVertexCount() - 6));
    }
    // A negative sweep runs clockwise, so a quarter passes the lower right corner and ends at the
    // bottom.
    SmProgress* back = SmProgress::create(picture("ring.png", 100, 100), "", false, 0, -360, Vec2(0.5f, 0.5f));
    back->setPercent(0.25f, false);
    expectNear(positions(back), {{50, 50}, {100, 50}, {100, 0}, {50, 0}});

    auto* glow = engine::Node::create();
    pie->setFlow(glow, 40);
    // The end of the sweep is at 90 degrees, straight up, so the node sits 40 above the centre at
    // 50.
    pie->setPercent(0.25f, false);
    EXPECT_NEAR(glow->getPositionX(), 50, 1e-3);
    EXPECT_NEAR(glow->getPositionY(), 90, 1e-3);
    EXPECT_NEAR(glow->getRotation(), -180, 1e-3);
    pie->setFlow(glow, 40);  // the same node again stays
    EXPECT_EQ(glow->getParent(), pie);
    SmProgress* none = SmProgress::create(picture("ring.png", 100, 100), "", false, 0, 0, Vec2(0.5f, 0.5f));
    none->setPercent(0.5f, false);
    EXPECT_EQ(none->getVertexCount(), 0);  // no sweep, no fan
    // Floats near 1e30 lie much further apart than 360, so taking off one turn leaves the number
    // unchanged and a loop that waits for a small angle would never finish.
    SmProgress* far = SmProgress::create(picture("ring.png", 100, 100), "", false, 1e30f, 360, Vec2(0.5f, 0.5f));
    far->setPercent(0.25f, false);  // a start angle too large to step down still ends
    EXPECT_GE(far->getVertexCount(), 3);
    // Two turns: half of them is the whole picture, a quarter is one turn's half; more than
    // one turn's share stays whole.
    SmProgress* twice = SmProgress::create(picture("ring.png", 100, 100), "", false, 0, 720, Vec2(0.5f, 0.5f));
    twice->setPercent(0.5f, false);
    expectNear(positions(twice), rows[3].v);
    twice->setPercent(0.25f, false);
    expectNear(positions(twice), rows[2].v);
    // 0.9 of 720 degrees is 648, more than a full turn, so the fan is held at 360 and does not
    // overlap itself.
    twice->setPercent(0.9f, false);
    expectNear(positions(twice), rows[3].v);
}

// A new range reshapes the picture but reports nothing: the value did not change.
TEST_F(UiTest, ANewRangeRedrawsWithoutReporting) {
    SmProgress* pie = SmProgress::create(picture("ring.png", 100, 100), "", false, 0, 360, Vec2(0.5f, 0.5f));
    pie->setPercent(0.25f, false);
    int reports = 0;
    // Set after the first value, so that only reports caused by the new range could be counted.
    pie->setOnChanged([&](float) { ++reports; });
    pie->setRange(0, -360, Vec2(0.5f, 0.5f));
    EXPECT_EQ(reports, 0);
    expectNear(positions(pie), {{50, 50}, {100, 50}, {100, 0}, {50, 0}});
}

TEST_F(UiTest, ProgressColoursFollowTheCascade) {
    auto* parent = engine::Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    screen->addChild(parent);
    SmProgress* bar = SmProgress::createBar(picture("bar.png", 100, 10), "");
    parent->addChild(bar);
    bar->setPercent(0.5f, false);
    // The vertices already exist here and no new value follows, so the parent's colour and opacity
    // must reach them by themselves.
    parent->setOpacity(128);
    parent->setColor(engine::Color3B(255, 0, 0));
    EXPECT_EQ(bar->getVertex(0).color, engine::Color4B(255, 0, 0, 128));
}

TEST_F(UiTest, SlidersFollowTheFinger) {
    std::string cursor = picture("cursor.png", 20, 20), bar = picture("sbar.png", 220, 20);
    SmSlider* s = SmSlider::create(cursor, bar, bar, 10);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(100, 100);
    screen->addChild(s);
    std::vector<float> changed;
    int begins = 0, ends = 0;
    s->setOnChanged([&](float v) { changed.push_back(v); });
    s->setOnBegin([&] { ++begins; });
    s->setOnEnd([&] { ++ends; });

    // The slider stands at x = 100 and its value runs over 10 to 210 of its own width: the touch
    // is at 110 inside it, and (110 - 10) / 200 = 0.5.
    input()->touchBegan(1, Vec2(210, 110));  // on the track: the cursor jumps under the finger
    EXPECT_NEAR(s->getValue(), 0.5f, 1e-5);
    EXPECT_NEAR(s->getCursor()->getPositionX(), 110, 1e-4);
    input()->touchMoved(1, Vec2(260, 110));
    EXPECT_NEAR(s->getValue(), 0.75f, 1e-5);
    input()->touchMoved(1, Vec2(900, 110));
    EXPECT_EQ(s->getValue(), 1);
    input()->touchEnded(1, Vec2(900, 110));
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // Four touch calls, four reports: the release reports too, although the value no longer
    // changes.
    EXPECT_EQ(changed.size(), 4u);
    EXPECT_NEAR(s->getBar()->getTextureRect().size.width, 220, 1e-4);

    changed.clear();
    s->setOnlyReleaseEvent(true);
    // Setting the value from code must stay silent in this mode as well; changed is still empty
    // after the move below.
    s->setValue(0.5f);
    input()->touchBegan(2, Vec2(214, 112));  // on the cursor: no jump
    EXPECT_NEAR(s->getValue(), 0.5f, 1e-5);
    EXPECT_EQ(s->getCursor()->getColor(), engine::Color3B(213, 232, 213));
    // The finger took hold 4 right of the cursor's centre and that distance is kept: moving 20
    // left is 20 / 200 = 0.1 less.
    input()->touchMoved(2, Vec2(194, 112));
    EXPECT_NEAR(s->getValue(), 0.4f, 1e-5);
    EXPECT_TRUE(changed.empty());
    input()->touchEnded(2, Vec2(194, 112));
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_EQ(s->getCursor()->getColor(), engine::Color3B::WHITE);
    // The bar is cut to the value's share of its picture, 0.4 * 220 = 88.
    EXPECT_NEAR(s->getBar()->getTextureRect().size.width, 88, 1e-3);

    // The cursor is 20 wide and the bar only 10, so there is no room for it to move.
    SmSlider* tight = SmSlider::create(cursor, picture("tiny.png", 10, 10), "", 10);
    screen->addChild(tight);
    tight->setAnchorPoint(Vec2(0, 0));
    tight->setPosition(600, 600);
    input()->touchBegan(3, Vec2(605, 605));
    input()->touchEnded(3, Vec2(605, 605));
    EXPECT_EQ(tight->getValue(), 0);  // no travel: no division by it
}

TEST_F(UiTest, ProgressRetargetedMidSlideSettlesOnTheNewTargetOnce) {
    SmProgress* bar = SmProgress::createBar(picture("bar.png", 100, 10), "");
    screen->addChild(bar);
    int stopped = 0;
    bar->setonStopped([&] { ++stopped; });
    bar->setPercent(1, true);
    // Three steps of 0.04 bring the bar to about 0.12, well short of both the old and the new
    // target.
    frames(3);
    bar->setPercent(0.5f, true);  // hit again mid-slide: keeps sliding, towards the new value
    for (int i = 0; i < 200 && bar->isAnimating(); ++i) frames(1);
    EXPECT_FALSE(bar->isAnimating());
    EXPECT_EQ(bar->getPercent(), 0.5f);
    EXPECT_EQ(stopped, 1);

    bar->setPercent(1, true);
    frames(2);
    bar->setPercent(0.25f, false);  // set outright: the slide ends there
    EXPECT_FALSE(bar->isAnimating());
    frames(5);
    EXPECT_EQ(bar->getPercent(), 0.25f);
    // Ending a slide by setting a value outright does not call onStopped, so only the first slide
    // is counted.
    EXPECT_EQ(stopped, 1);

    // Cleaned up mid-slide (its schedule dropped): a new value still slides.
    bar->setPercent(1, true);
    // This takes away the bar's frame callback while a slide is under way; the next animated value
    // has to schedule it again and not assume that it is still running.
    bar->unscheduleAllCallbacks();
    bar->setPercent(0.75f, true);
    for (int i = 0; i < 200 && bar->isAnimating(); ++i) frames(1);
    EXPECT_EQ(bar->getPercent(), 0.75f);
}
