#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/LayerColor.h"
#include "tests/ui/TouchProbe.h"
#include "tests/ui/UiFixture.h"
#include "ui/SmCalculator.h"
#include "ui/SmScrollListener.h"
#include "ui/SmScrollView.h"
#include "ui/SmVelocity.h"

using engine::RefPtr;
using engine::Size;
using engine::Vec2;

namespace {

// The game clock moves only when the manager steps: the tests step it by hand.
void advance(double dt) { SuperManager::getInstance()->step(static_cast<float>(dt)); }

struct Model : SmCalculator {
    void updateContent() override { ++updates; }
    int updates = 0;
};

struct Recorder : SmScrollListener {
    void onScrollChanged(bool stopped) override { log += stopped ? "S" : "c"; }
    void onPress() override { log += "p"; }
    void onDrag() override { log += "d"; }
    void onRelease(bool cancelled) override { log += cancelled ? "X" : "r"; }
    void onSizeChanged() override { log += "z"; }
    std::string log;
};

}  // namespace

TEST(Velocity, TheSpeedIsTakenFromRecentSamplesSinceTheLastReversal) {
    struct Row {
        const char* what;
        std::vector<std::pair<double, float>> samples;  // (time since the previous, value)
        double waitBeforeAsking;
        float speedScale;
        float expected;
    };
    const Row rows[] = {
        {"one sample", {{0, 5}}, 0, 1, 0},
        {"steady", {{0, 0}, {0.01, 10}, {0.01, 20}, {0.01, 30}, {0.01, 40}}, 0, 1, 40 * 0.02f / 0.04f},
        {"scaled", {{0, 0}, {0.01, 10}, {0.01, 20}}, 0, 2, 2 * 20 * 0.02f / 0.02f},
        {"only the samples since the reversal", {{0, 0}, {0.01, 10}, {0.01, 20}, {0.01, 15}, {0.01, 5}}, 0, 1,
         (5 - 20) * 0.02f / 0.02f},
        {"a still finger past 0.25 s", {{0, 0}, {0.01, 10}, {0.01, 20}}, 0.3, 1, 0},
        {"old samples leave the window", {{0, 0}, {0.2, 10}, {0.04, 20}, {0.01, 30}}, 0, 1, 20 * 0.02f / 0.05f},
        {"equal times use a 0.01 s floor", {{0, 0}, {0, 10}}, 0, 1, 10 * 0.02f / 0.01f},
        {"the oldest of six is dropped", {{0, 0}, {0.01, 100}, {0.01, 101}, {0.01, 102}, {0.01, 103}, {0.01, 104}},
         0, 1, 4 * 0.02f / 0.04f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SmVelocity v;
        v.setSpeedScale(r.speedScale);
        for (auto& s : r.samples) {
            advance(s.first);
            v.update(s.second);
        }
        advance(r.waitBeforeAsking);
        EXPECT_NEAR(v.getVelocity(), r.expected, 1e-3f * std::max(1.0f, std::fabs(r.expected)));
    }
    SuperManager::destroyInstance();
}

TEST(ScrollModel, DragRubberBandsPastTheEndsOnlyWhenAllowed) {
    struct Row {
        const char* what;
        float range;
        bool canOut;
        float drag;
        float expected;
    };
    const Row rows[] = {
        {"inside", 500, true, 120, 120},       {"past the end, a third", 500, true, 560, 520},
        {"before the start", 500, true, -90, -30}, {"clamped without over-scroll", 500, false, 700, 500},
        {"short content pulls a third", -200, true, 60, 20}, {"short content without it stays", -200, false, 60, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Model m;
        m.setCanOut(r.canOut);
        m.setup(r.range, 100);
        m.onDown();
        m.onDrag(r.drag);
        EXPECT_FLOAT_EQ(m.getCurrentOffset(), r.expected);
        EXPECT_FLOAT_EQ(m.getMaxOffset(), std::max(r.range, 0.0f));
    }
}

TEST(ScrollModel, ReleaseInsideFlingsWithDecayThenStops) {
    Model m;
    m.setup(10000, 100);
    m.onDown();
    for (int i = 1; i <= 4; ++i) {
        advance(0.02);
        m.onDrag(i * 20.0f);
    }
    m.onUp(false);
    float v0 = m.getScrollVelocity();
    EXPECT_NEAR(v0, 80 * 0.02f / 0.08f, 1e-3f);  // 20 a frame: the reset sample at 0 counts
    float before = m.getCurrentOffset();
    m.refresh();
    EXPECT_NEAR(m.getCurrentOffset() - before, v0 * 0.9f, 1e-3f);
    int frames = 1;
    while (!m.isStopped() && frames < 1000) {
        m.refresh();
        ++frames;
    }
    EXPECT_TRUE(m.isStopped());
    // 20 x 0.9^k drops below one unit at the 29th step, which still moves; the geometric sum is the distance.
    EXPECT_NEAR(m.getCurrentOffset(), 80 + 20 * 0.9f * (1 - std::pow(0.9f, 29)) / 0.1f, 0.5f);
    EXPECT_LT(frames, 40);
    SuperManager::destroyInstance();
}

TEST(ScrollModel, FlingPastTheEndIsBrakedWithinSpaceAndSettlesBack) {
    Model m;
    m.setup(100, 60);
    m.onDown();
    for (int i = 1; i <= 4; ++i) {
        advance(0.01);
        m.onDrag(i * 20.0f);
    }
    m.onUp(false);
    ASSERT_GT(m.getScrollVelocity(), 30);
    float furthest = 0;
    int frames = 0;
    std::vector<float> trace;
    while (!m.isStopped() && frames < 500) {
        m.refresh();
        trace.push_back(m.getCurrentOffset());
        furthest = std::max(furthest, m.getCurrentOffset());
        ++frames;
    }
    EXPECT_GT(furthest, 100);
    EXPECT_LE(furthest, 100 + 60 + 40);  // one step may carry past `space`, then the brake holds it
    EXPECT_FLOAT_EQ(m.getCurrentOffset(), 100);
    // Coming back, each frame covers 0.3 of what is left.
    auto peak = std::max_element(trace.begin(), trace.end()) - trace.begin();
    ASSERT_LT(size_t(peak + 2), trace.size());
    float a = trace[peak] - 100, b = trace[peak + 1] - 100, c = trace[peak + 2] - 100;
    if (b > 0 && c > 0 && a - b > 1e-3f) {
        EXPECT_NEAR(b * 0.7f, c, 1e-3f);
    }
    SuperManager::destroyInstance();
}

TEST(ScrollModel, SetOffsetClampsAndReports) {
    Model m;
    Recorder r;
    m.setListener(&r);
    m.setup(300, 50);
    EXPECT_EQ(r.log, "Sz");
    r.log.clear();
    m.setOffset(900, false);
    EXPECT_FLOAT_EQ(m.getCurrentOffset(), 300);
    EXPECT_EQ(r.log, "S");
    EXPECT_FLOAT_EQ(m.getPercentOffset(), 1);
    m.setOffset(-5, true);
    EXPECT_FALSE(m.isStopped());
    m.refresh();
    EXPECT_NEAR(m.getCurrentOffset(), 270, 1e-3f);  // a tenth of the way
    for (int i = 0; i < 200 && !m.isStopped(); ++i) m.refresh();
    EXPECT_FLOAT_EQ(m.getCurrentOffset(), 0);
    EXPECT_EQ(r.log.back(), 'S');
    // A drag tells the listener twice; the new size keeps the offset, clamped.
    r.log.clear();
    m.onDown();
    m.onDrag(40);
    EXPECT_EQ(r.log, "pdcdc");
    m.setup(20, 50);
    EXPECT_FLOAT_EQ(m.getCurrentOffset(), 20);
    m.setup(0, 50);
    EXPECT_FLOAT_EQ(m.getPercentOffset(), 0);
    EXPECT_FALSE(m.canClip());
    m.setListener(nullptr);
}

// A vertical list of 400 x 300 at (100, 100) on the screen, 1000 long, with a probe box on it.
struct ScrollTest : UiTest {
    SmScrollView* view = nullptr;
    TouchProbe* probe = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        view = SmScrollView::create(Size(400, 300), 1000, true);
        view->setAnchorPoint(Vec2());
        view->setPosition(100, 100);
        probe = TouchProbe::create(Size(100, 60));
        probe->setAnchorPoint(Vec2());
        probe->setPosition(50, 1000 - 100);  // 40..100 below the content's top
        view->getContent()->addChild(probe);
        screen->addChild(view);
        frames(1);
    }
    void drag(Vec2 from, Vec2 step, int n, int id = 0) {
        input()->touchBegan(id, from);
        for (int i = 1; i <= n; ++i) {
            frames(1);
            input()->touchMoved(id, from + step * float(i));
        }
    }
};

TEST_F(ScrollTest, ContentFollowsTheFingerThenFlingsAndSpringsBack) {
    EXPECT_FLOAT_EQ(view->getMaxOffset(), 700);
    EXPECT_EQ(view->getContent()->getPosition(), Vec2(0, 300));  // top at the view's top
    drag(Vec2(300, 150), Vec2(0, 20), 5);
    EXPECT_FLOAT_EQ(view->getCurrentOffset(), 100);
    EXPECT_EQ(view->getContent()->getPosition(), Vec2(0, 400));
    input()->touchEnded(0, Vec2(300, 250));
    std::vector<float> offsets;
    for (int i = 0; i < 4; ++i) {
        frames(1);
        offsets.push_back(view->getCurrentOffset());
    }
    EXPECT_GT(offsets[0], 100);
    EXPECT_NEAR((offsets[2] - offsets[1]) / (offsets[1] - offsets[0]), 0.9f, 1e-3f);
    frames(120);
    EXPECT_TRUE(view->isStopped());

    // Pulled down past the top, it comes back to 0.
    view->setOffset(0, false);
    drag(Vec2(300, 350), Vec2(0, -30), 3);
    EXPECT_FLOAT_EQ(view->getCurrentOffset(), -30);
    input()->touchEnded(0, Vec2(300, 260));
    frames(1);
    EXPECT_NEAR(view->getCurrentOffset(), -30 * 0.7f, 1e-3f);
    frames(60);
    EXPECT_FLOAT_EQ(view->getCurrentOffset(), 0);
}

TEST_F(ScrollTest, TapOnAChildStaysATapUntilTheFingerTravels) {
    Vec2 onProbe(200, 350);  // the probe's middle on screen
    drag(onProbe, Vec2(0, 29.0f / 4), 4);
    EXPECT_EQ(probe->moved, 4);  // each move once
    input()->touchEnded(0, onProbe + Vec2(0, 29));
    EXPECT_EQ(probe->ended, 1);
    EXPECT_EQ(probe->cancelled, 0);
    EXPECT_FLOAT_EQ(view->getCurrentOffset(), 0);

    frames(60);
    drag(onProbe, Vec2(0, 10), 3);  // 30: still the child's
    EXPECT_EQ(probe->cancelled, 0);
    frames(1);
    input()->touchMoved(0, onProbe + Vec2(0, 31));
    EXPECT_EQ(probe->cancelled, 1);
    EXPECT_FLOAT_EQ(view->getCurrentOffset(), 1);  // from where it was taken over: no jump
    input()->touchMoved(0, onProbe + Vec2(0, 51));
    EXPECT_FLOAT_EQ(view->getCurrentOffset(), 21);
    input()->touchEnded(0, onProbe + Vec2(0, 51));
    EXPECT_EQ(probe->ended, 1);
    EXPECT_EQ(probe->moved, 8);
}

TEST_F(ScrollTest, PreferContentKeepsTheTouchWithTheChild) {
    view->setPreferContent(true);
    drag(Vec2(200, 350), Vec2(0, 40), 4);
    input()->touchEnded(0, Vec2(200, 510));
    EXPECT_EQ(probe->cancelled, 0);
    EXPECT_EQ(probe->ended, 1);
    frames(30);
    EXPECT_FLOAT_EQ(view->getCurrentOffset(), 0);
    // Away from the child the view still scrolls.
    drag(Vec2(400, 150), Vec2(0, 20), 2);
    EXPECT_FLOAT_EQ(view->getCurrentOffset(), 40);
    input()->touchEnded(0, Vec2(400, 190));
}

TEST_F(ScrollTest, TouchesOutsideTheViewAreRefused) {
    TouchProbe* below = TouchProbe::create(Size(1920, 1080));
    below->setAnchorPoint(Vec2());
    screen->addChild(below, -1);
    drag(Vec2(300, 50), Vec2(0, 40), 3);
    input()->touchEnded(0, Vec2(300, 170));
    EXPECT_EQ(below->began, 1);
    EXPECT_FLOAT_EQ(view->getCurrentOffset(), 0);
}

TEST_F(ScrollTest, NestedViewOfTheOtherDirectionKeepsItsOwnAxis) {
    SmScrollView* inner = SmScrollView::create(Size(400, 100), 1200, false);
    inner->setAnchorPoint(Vec2());
    inner->setPosition(0, 700);  // 200..300 below the outer content's top: y 100..200 on screen
    TouchProbe* cell = TouchProbe::create(Size(1200, 100));
    cell->setAnchorPoint(Vec2());
    inner->getContent()->addChild(cell);
    view->getContent()->addChild(inner);
    frames(1);
    // Mostly horizontal: the inner view scrolls, the outer one stays.
    Vec2 onInner(300, 150);
    Recorder drags;
    inner->setListener(&drags);
    drag(onInner, Vec2(-20, 4), 4);
    EXPECT_FLOAT_EQ(inner->getCurrentOffset(), 80 - 20);  // scrolling from the move that took it
    EXPECT_EQ(inner->getContent()->getPosition(), Vec2(-60, 100));  // the left edge moved out
    input()->touchEnded(0, onInner + Vec2(-80, 16));
    EXPECT_FLOAT_EQ(view->getCurrentOffset(), 0);
    // The cell is cancelled at the second move; the inner view drags on moves 2 to 4, once
    // each (a drag tells its listener twice).
    EXPECT_EQ(cell->moved, 2);
    EXPECT_EQ(std::count(drags.log.begin(), drags.log.end(), 'd'), 6);
    inner->setListener(nullptr);
    frames(120);

    // Mostly vertical: the outer view takes over and the inner one is cancelled.
    float innerBefore = inner->getCurrentOffset();
    drag(onInner, Vec2(2, 12), 5);
    EXPECT_EQ(cell->cancelled, 2);  // by the inner view's own threshold, then by the outer's
    float outerAt = view->getCurrentOffset();
    input()->touchMoved(0, onInner + Vec2(10, 100));
    EXPECT_FLOAT_EQ(view->getCurrentOffset() - outerAt, 40);
    input()->touchEnded(0, onInner + Vec2(10, 100));
    frames(120);
    EXPECT_GT(view->getCurrentOffset(), 0);
    EXPECT_NEAR(inner->getCurrentOffset(), innerBefore, 12);
}

TEST_F(ScrollTest, ClipIsTheWorldRectangleInsideTheEnclosingClip) {
    engine::RecordingRenderer rec;
    director->setRenderer(&rec);
    view->removeFromParent();
    // A scaled holder, the view scaled itself, inside a clipped outer view.
    SmScrollView* outer = SmScrollView::create(Size(600, 200), 200, true);
    outer->setAnchorPoint(Vec2());
    outer->setPosition(0, 0);
    outer->setClipable(true);
    screen->addChild(outer);
    engine::Node* holder = engine::Node::create();
    holder->setScale(2);
    holder->setPosition(0, 200);  // in the outer content, whose top is at y = 200
    outer->getContent()->addChild(holder);
    SmScrollView* clipped = SmScrollView::create(Size(100, 50), 500, true);
    clipped->setAnchorPoint(Vec2());
    clipped->setPosition(10, -40);
    clipped->setScale(1.5f);
    clipped->setClipable(true);
    clipped->getContent()->addChild(engine::LayerColor::create(engine::Color4B(1, 1, 1, 255), 100, 500));
    holder->addChild(clipped);
    screen->addChild(engine::LayerColor::create(engine::Color4B(2, 2, 2, 255), 10, 10), 5);
    frames(1);
    const engine::RecordingRenderer::Entry* inside = nullptr;
    const engine::RecordingRenderer::Entry* after = nullptr;
    for (auto& e : rec.entries()) {
        if (e.command.color.r == 1) inside = &e;
        if (e.command.color.r == 2) after = &e;
    }
    ASSERT_TRUE(inside && after);
    // World rectangle: origin (20, 120), 100 x 50 scaled by 3 = (20, 120, 300, 150); the
    // outer clip (0, 0, 600, 200) cuts it at y = 200.
    ASSERT_TRUE(inside->scissored);
    EXPECT_EQ(inside->scissor, engine::Rect(20, 120, 300, 80));
    EXPECT_FALSE(after->scissored);
    director->setRenderer(nullptr);
}

TEST_F(ScrollTest, PoolKeepsHiddenItemsAndDestroyLeavesBothLists) {
    SmScrollView* v = view;
    engine::Node* a = engine::Node::create();
    engine::Node* b = engine::Node::create();
    v->onAddItem(a, -1);
    v->onAddItem(b, 0);
    ASSERT_EQ(v->getContents().size(), 2u);
    EXPECT_EQ(v->getContents()[0], b);
    EXPECT_EQ(a->getParent(), v->getContent());
    v->onRemoveItem(a);  // reuse: hidden, pooled, still attached
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(v->getPool().size(), 1u);
    EXPECT_EQ(a->getParent(), v->getContent());
    v->onAddItem(a, -1);  // back from the pool
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(v->getPool().empty());
    v->onRemoveItem(a);
    v->onDestroyItem(a, true);  // a pooled node leaves the pool and the content
    EXPECT_TRUE(v->getPool().empty());
    EXPECT_EQ(a->getParent(), nullptr);
    v->setReuse(false);
    v->onRemoveItem(b);  // without reuse: destroyed
    EXPECT_TRUE(v->getContents().empty());
    EXPECT_EQ(b->getParent(), nullptr);
}
