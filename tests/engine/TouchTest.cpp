/*
 * Drives an EventDispatcher by direct calls, with no window, to pin who receives touches, keys and
 * wheel scrolls, in what order, and what ends delivery. The touch tests build listeners through
 * one helper that writes each callback into a log, so comparing the log checks both the calls made
 * and their order. The last test leaves input aside and measures text through FreeType.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/base/Director.h"
#include "platform/engine/input/EventDispatcher.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/text/FreeTypeMetrics.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/input/Touch.h"

using namespace engine;

namespace {
// Every touch in a batch adds its own line, such as "wall ended 1". The log is held by reference,
// so it must outlive the last event sent to the listener, while the name is copied into the
// callbacks.
EventListenerTouchAllAtOnce* listener(std::vector<std::string>& log, const std::string& name) {
    auto* l = EventListenerTouchAllAtOnce::create();
    auto rec = [&log, name](const char* phase) {
        return [&log, name, phase](const std::vector<Touch*>& ts, Event*) {
            for (Touch* t : ts) log.push_back(name + " " + phase + " " + std::to_string(t->getId()));
        };
    };
    l->onTouchesBegan = rec("began");
    l->onTouchesMoved = rec("moved");
    l->onTouchesEnded = rec("ended");
    l->onTouchesCancelled = rec("cancelled");
    return l;
}
}  // namespace

TEST(Touch, PrioritiesOrderListenersAndSwallowingStopsTheRest) {
    Director::getInstance()->runWithScene(Scene::create());
    EventDispatcher ed;
    std::vector<std::string> log;
    auto* scene = Director::getInstance()->getRunningScene();
    auto* low = Node::create();
    auto* high = Node::create();
    scene->addChild(low, 0);
    scene->addChild(high, 5);
    // Registered out of order on purpose, so the log can only match through sorting: negative
    // fixed priorities first, then scene nodes with the topmost (z 5 before z 0) leading, then
    // positive ones.
    ed.addEventListenerWithFixedPriority(listener(log, "late"), 10);
    ed.addEventListenerWithSceneGraphPriority(listener(log, "low"), low);
    ed.addEventListenerWithSceneGraphPriority(listener(log, "high"), high);
    ed.addEventListenerWithFixedPriority(listener(log, "first"), -1);
    ed.touchBegan(1, Vec2(5, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"first began 1", "high began 1", "low began 1", "late began 1"}));

    log.clear();
    auto* swallow = listener(log, "wall");
    swallow->setSwallowTouches(true);
    // At -5 this runs ahead of "first" at -1. It was added after finger 1 went down, yet it still
    // receives the end and keeps it from the other four.
    ed.addEventListenerWithFixedPriority(swallow, -5);
    ed.touchEnded(1, Vec2(5, 5));
    EXPECT_EQ(log, std::vector<std::string>{"wall ended 1"});
    // The Director is shared by the whole process, so the running scene is dropped before another
    // test starts.
    Director::getInstance()->reset();
}

TEST(Touch, UnknownEndsAndCancelsAreIgnoredAndMovesCarryLocations) {
    EventDispatcher ed;
    std::vector<std::string> log;
    auto* l = listener(log, "l");
    Vec2 last, prev;
    // Replaces the helper's callback, so moves leave no line in the log and the final comparison
    // holds just the begin and the cancel.
    l->onTouchesMoved = [&](const std::vector<Touch*>& ts, Event*) {
        last = ts[0]->getLocation();
        prev = ts[0]->getPreviousLocation();
    };
    ed.addEventListenerWithFixedPriority(l, -1);
    // Fingers 7 and 8 never began, so their end and cancel must log nothing.
    ed.touchEnded(7, Vec2());
    ed.touchCancelled(8, Vec2());
    ed.touchMoved(9, Vec2());
    EXPECT_TRUE(log.empty());
    ed.touchBegan(1, Vec2(1, 1));
    ed.touchBegan(1, Vec2(2, 2));  // a second begin of an active finger
    ed.touchMoved(1, Vec2(4, 6));
    EXPECT_EQ(last, Vec2(4, 6));
    // (1, 1) rather than (2, 2): the repeated begin neither logs nor updates the stored point.
    EXPECT_EQ(prev, Vec2(1, 1));
    ed.touchCancelled(1, Vec2(4, 6));
    // The cancel already finished finger 1, so this end adds no line.
    ed.touchEnded(1, Vec2(4, 6));
    EXPECT_EQ(log, (std::vector<std::string>{"l began 1", "l cancelled 1"}));
    EXPECT_EQ(ed.getActiveTouchCount(), 0u);
}

TEST(Touch, ListenersMayRemoveThemselvesDuringDispatch) {
    EventDispatcher ed;
    int keys = 0;
    auto* k = EventListenerKeyboard::create();
    k->onKeyPressed = [&](KeyCode code, Event*) {
        if (code == KeyCode::Back) ++keys;
        // Removes the listener while its own callback is still running. The second press then
        // finds nobody, and the count stays at 1.
        ed.removeEventListener(k);
    };
    ed.addEventListenerWithFixedPriority(k, -1);
    ed.pressBack();
    ed.pressBack();
    EXPECT_EQ(keys, 1);
    // Pins the number behind the name, so reordering the enum fails here.
    EXPECT_EQ(static_cast<int>(KeyCode::Back), 6);
}

TEST(MouseScroll, ReachesListenersInOrderWithItsAmountAndPointUntilOneStopsIt) {
    EventDispatcher ed;
    std::vector<std::string> log;
    auto make = [&log](const std::string& name, bool stop) {
        auto* l = EventListenerMouse::create();
        l->onMouseScroll = [&log, name, stop](float amount, const Vec2& at, Event* e) {
            log.push_back(name + " " + std::to_string(int(amount)) + " at " + std::to_string(int(at.x)) + "," +
                          std::to_string(int(at.y)));
            if (stop) e->stopPropagation();
        };
        return l;
    };
    // "hud" at -1 runs first and lets the event pass; "camera" at 1 logs and stops it, so the
    // listener at 2 gets nothing.
    ed.addEventListenerWithFixedPriority(make("camera", true), 1);
    ed.addEventListenerWithFixedPriority(make("hud", false), -1);
    ed.addEventListenerWithFixedPriority(make("never", false), 2);
    ed.touchBegan(1, Vec2(1, 1));  // touches do not reach mouse listeners, nor the wheel touch ones
    ed.dispatchScroll(Vec2(300, 200), -2);
    EXPECT_EQ(log, (std::vector<std::string>{"hud -2 at 300,200", "camera -2 at 300,200"}));
}

TEST(FontMetricsReal, FreeTypeMeasuresDejaVu) {
    FreeTypeMetrics ft;
    ASSERT_TRUE(ft.isReady());
    float w1 = ft.measureWidth("iiii", "UTM American Sans.ttf", 40);
    float w2 = ft.measureWidth("WWWW", "UTM American Sans.ttf", 40);
    EXPECT_GT(w1, 0);
    EXPECT_GT(w2, w1 * 2);  // proportional, not fixed advance
    // Doubling the size doubles the width, and the name "x" has to measure like the font named
    // above.
    EXPECT_NEAR(ft.measureWidth("WWWW", "x", 80), 2 * w2, 0.01);
    EXPECT_GT(ft.lineHeight("x", 40), 40);
    EXPECT_EQ(ft.measureWidth("", "x", 40), 0);

    // A bitmap-only font file has no scale: it measures as the fallback, never as infinity.
    std::string bitmap = FileUtils::getInstance()->getWritablePath() + "bitmap.ttf";
    // A BDF font holding a single 8 by 8 glyph, saved under a .ttf name.
    FileUtils::getInstance()->writeStringToFile(
        "STARTFONT 2.1\nFONT -x-t-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
        "FONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
        "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\nFF\nENDCHAR\nENDFONT\n",
        bitmap);
    EXPECT_FLOAT_EQ(ft.measureWidth("AAAA", bitmap, 40), ft.measureWidth("AAAA", "x", 40));
    EXPECT_FLOAT_EQ(ft.lineHeight(bitmap, 40), ft.lineHeight("x", 40));
}
