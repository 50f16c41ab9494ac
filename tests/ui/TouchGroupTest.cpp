/*
 * Drives SmTouchGroup directly with hand-made touches, without a screen or director. Children
 * write their callbacks to one shared log, so the order of calls across siblings can be compared.
 * The group keeps its touchable children sorted in touches and offers a new touch from the top
 * down; the child that captures it is recorded in touched by touch id and receives the later
 * phases.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/input/Touch.h"
#include "ui/SmTouchGroup.h"

using engine::Touch;
using engine::Vec2;

namespace {

// A touchable node whose answers are set by the test.
class Probe : public engine::Node, public SmTouch {
public:
    // The autorelease pool takes over the reference from new, so callers have none to release. The
    // log is only borrowed and must outlive every callback.
    static Probe* make(const std::string& n, std::vector<std::string>* log) {
        auto* p = new Probe();
        p->autorelease();
        p->name = n;
        p->log = log;
        return p;
    }
    bool onTouchBegan(Touch*) override {
        log->push_back(name + " began");
        // The hook may remove this very probe from the group, and accepts is read afterwards, so
        // the node has to survive its own removal until the call returns.
        if (onBegan) onBegan();
        return accepts;
    }
    void onTouchMoved(Touch*) override { log->push_back(name + " moved"); }
    void onTouchEnded(Touch*) override {
        log->push_back(name + " ended");
        if (onEnded) onEnded();
    }
    // A null touch means one cancel for everything the child holds; the log words it differently
    // so tests can tell the two apart.
    void onTouchCancelled(Touch* t) override { log->push_back(name + (t ? " cancelled" : " cancelled all")); }
    // No test turns contains off, so position plays no part in who captures.
    bool contain(Touch*) override { return contains; }
    std::string name;
    std::vector<std::string>* log;
    bool accepts = true, contains = true;
    std::function<void()> onBegan, onEnded;
};

struct Row {
    const char* what;
    // z, visible, enabled, swallow, accepts, contains for a, then b (b added after a)
    int za, zb;
    bool visA, enA, swA, accA;
    bool visB, enB, swB, accB;
    const char* expected;  // "a", "b" or "" for nobody
};

}  // namespace

// Higher z is asked first, and on equal z the child added later. A visible child that swallows
// captures the touch even when it is disabled or refuses; without swallowing, either state passes
// the touch to the next child.
TEST(TouchGroup, WhichChildCapturesANewTouch) {
    const Row rows[] = {
        {"higher z first", 1, 0, true, true, false, true, true, true, false, true, "a"},
        {"equal z: the later one", 0, 0, true, true, false, true, true, true, false, true, "b"},
        {"invisible is skipped", 0, 1, true, true, false, true, false, true, false, true, "a"},
        {"refusing passes it on", 0, 1, true, true, false, true, true, true, false, false, "a"},
        {"disabled swallower blocks", 0, 1, true, true, false, true, true, false, true, true, "b"},
        {"disabled without swallow passes", 0, 1, true, true, false, true, true, false, false, true, "a"},
        {"refusing swallower captures", 0, 1, true, true, false, true, true, true, true, false, "b"},
        {"nobody", 0, 1, true, false, false, true, true, true, false, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<std::string> log;
        engine::RefPtr<SmTouchGroup> g(SmTouchGroup::create());
        Probe* a = Probe::make("a", &log);
        Probe* b = Probe::make("b", &log);
        a->setVisible(r.visA); a->setEnable(r.enA); a->setSwallowTouch(r.swA); a->accepts = r.accA;
        b->setVisible(r.visB); b->setEnable(r.enB); b->setSwallowTouch(r.swB); b->accepts = r.accB;
        g->addChild(a, r.za);
        g->addChild(b, r.zb);
        Touch t(1, Vec2());
        bool taken = g->onTouchBegan(&t);
        SmTouch* who = g->getTouched(1);
        // Probe has two bases, so a and b are converted to their SmTouch part before the addresses
        // are compared.
        std::string got = who == a ? "a" : who == b ? "b" : "";
        EXPECT_EQ(got, r.expected);
        EXPECT_EQ(taken, !got.empty());
    }
}

TEST(TouchGroup, LaterPhasesGoOnlyToTheCapturerAndSecondFingersCancel) {
    std::vector<std::string> log;
    engine::RefPtr<SmTouchGroup> g(SmTouchGroup::create());
    Probe* a = Probe::make("a", &log);
    Probe* b = Probe::make("b", &log);
    // b lies on top and refuses, so each new touch logs b before it reaches a.
    b->accepts = false;
    g->addChild(a);
    g->addChild(b);
    Touch t1(1, Vec2()), t2(2, Vec2()), stranger(9, Vec2());
    g->onTouchBegan(&t1);
    g->onTouchMoved(&t1);
    // Id 9 never began here, so no child captured it and neither call leaves a log entry.
    g->onTouchMoved(&stranger);
    g->onTouchEnded(&stranger);
    g->onTouchBegan(&t2);  // single touch: a's first finger is cancelled first
    EXPECT_EQ(log, (std::vector<std::string>{"b began", "a began", "a moved", "a cancelled all", "b began", "a began"}));

    log.clear();
    g->setSingleTouch(false);
    // The second finger is still held from before, so a now holds two touches and its removal must
    // still give a single cancel.
    g->onTouchBegan(&t1);
    EXPECT_EQ(g->touched.size(), 2u);
    g->removeChild(a);  // one cancel for everything it held, then silence
    g->onTouchEnded(&t1);
    g->onTouchEnded(&t2);
    EXPECT_EQ(log, (std::vector<std::string>{"b began", "a began", "a cancelled all"}));
    EXPECT_FALSE(g->hasTouched());
}

TEST(TouchGroup, HandlersMayRemoveThemselvesSiblingsOrEverything) {
    std::vector<std::string> log;
    engine::RefPtr<SmTouchGroup> g(SmTouchGroup::create());
    Probe* low = Probe::make("low", &log);
    Probe* top = Probe::make("top", &log);
    g->addChild(low, 0);
    g->addChild(top, 1);
    top->accepts = false;
    // The hook changes the list of children while the group is walking it, and removes the node
    // whose handler is running.
    top->onBegan = [&] { g->removeChild(low); g->removeChild(top); };
    Touch t(1, Vec2());
    EXPECT_FALSE(g->onTouchBegan(&t));  // low was removed before its turn
    EXPECT_EQ(log, std::vector<std::string>{"top began"});

    Probe* self = Probe::make("self", &log);
    g->addChild(self);
    self->onEnded = [&] { g->removeAllChildren(); };
    g->onTouchBegan(&t);
    g->onTouchEnded(&t);  // removed while ending: not cancelled on top of it
    // A cancel after the removal would be the last entry in place of this one.
    EXPECT_EQ(log.back(), "self ended");
    EXPECT_EQ(g->touches.size(), 0u);
}

TEST(TouchGroup, ReorderKeepsTheTouchListSorted) {
    std::vector<std::string> log;
    engine::RefPtr<SmTouchGroup> g(SmTouchGroup::create());
    Probe* p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = Probe::make(std::string(1, char('a' + i)), &log);
        g->addChild(p[i], i);
    }
    auto order = [&] {
        std::string s;
        // The cast is unchecked and holds only because every registered child is a Probe.
        for (SmTouch* t : g->touches) s += static_cast<Probe*>(t)->name;
        return s;
    };
    ASSERT_EQ(order(), "abcd");
    // Moves add up, each starting from the order the last one left. A child whose z changes goes
    // behind others of equal z: a moved to 1 lands after b and c. Setting the z it already has, as
    // for b in the fourth move, leaves it in place.
    struct Move { int who, z; const char* expect; } moves[] = {
        {0, 5, "bcda"}, {3, -1, "dbca"}, {2, 1, "dbca"}, {1, 1, "dbca"}, {0, 1, "dbca"}, {0, 0, "dabc"},
    };
    for (const Move& m : moves) {
        p[m.who]->setLocalZOrder(m.z);
        EXPECT_EQ(order(), m.expect);
    }
    // Non-touchable children are not registered; removing one changes nothing.
    auto* plain = engine::Node::create();
    g->addChild(plain);
    g->removeChild(plain);
    EXPECT_EQ(order(), "dabc");
}
