/*
 * Checks the action system by advancing time by hand and comparing node properties, callback
 * counts and running-action counts after each step. The fixture starts a fresh scene on the shared
 * director before a test and resets the director afterwards. Nodes from its helper already belong
 * to that running scene, so their actions advance with mainLoop or stepFrames. Two tests also make
 * an ActionManager of their own, which moves only when the code calls its update.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/actions/ActionManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/actions/Easing.h"
#include "platform/engine/scene/Scene.h"

using namespace engine;

namespace {
struct Running : ::testing::Test {
    Director* d = Director::getInstance();
    Scene* scene = nullptr;
    void SetUp() override {
        scene = Scene::create();
        d->runWithScene(scene);
    }
    void TearDown() override { d->reset(); }
    // Adds the node to the running scene before returning it. A node outside a running scene keeps
    // its actions paused, so a test that skipped this step would see nothing move.
    Node* child() {
        auto* n = Node::create();
        scene->addChild(n);
        return n;
    }
};
// Two steps add up to exactly 0.2f, so the 0.2 second actions below end on the second step.
constexpr float kDt = 0.1f;
}  // namespace

TEST_F(Running, CallFuncRunsOnTheNextUpdateNotInsideRunAction) {
    int calls = 0;
    Node* n = child();
    n->runAction(CallFunc::create([&] { ++calls; }));
    EXPECT_EQ(calls, 0);
    d->mainLoop(kDt);
    EXPECT_EQ(calls, 1);
    d->mainLoop(kDt);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(Running, SequenceRunsItsPartsInTimeAndFiresInstantsOnce) {
    std::vector<std::string> log;
    Node* n = child();
    // With steps of 0.1 the move ends on step 2 and "a" fires in that same step. The delay then
    // lasts until 0.4, so "b" fires on step 4.
    n->runAction(Sequence::create({MoveBy::create(0.2f, Vec2(10, 0)), CallFunc::create([&] { log.push_back("a"); }),
                                   DelayTime::create(0.2f), CallFunc::create([&] { log.push_back("b"); })}));
    d->mainLoop(kDt);
    EXPECT_NEAR(n->getPositionX(), 5, 1e-4);
    d->mainLoop(kDt);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-4);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    d->mainLoop(kDt);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    d->mainLoop(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    // A fifth step after the end shows that a finished sequence does not fire its instants again.
    d->mainLoop(kDt);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(Running, EasingsEndOnTheirTargetSpawnsRunTogetherAndRepeatsRunTheirCount) {
    Node* n = child();
    n->runAction(EaseSineIn::create(ScaleTo::create(1.0f, 2.0f)));
    d->mainLoop(0.5f);
    // The scale goes from 1 to 2, a change of 1, so the eased fraction is simply added to the
    // start value.
    EXPECT_NEAR(n->getScale(), 1 + ease::sineIn(0.5f), 1e-5);
    d->mainLoop(0.5f);
    EXPECT_FLOAT_EQ(n->getScale(), 2);
    EXPECT_NEAR(ease::backOut(1), 1, 1e-6);
    EXPECT_GT(ease::backOut(0.7f), 1);  // overshoots
    EXPECT_NEAR(ease::elasticOut(1), 1, 1e-6);

    int calls = 0;
    Node* m = child();
    // The repeated callback takes no time, so its three rounds all fit in the first step. The fade
    // keeps the spawn alive for a second step, in which the finished repeat must stay silent.
    m->runAction(Spawn::create({FadeTo::create(0.2f, 0), Repeat::create(CallFunc::create([&] { ++calls; }), 3)}));
    d->mainLoop(kDt);
    EXPECT_EQ(calls, 3);
    d->mainLoop(kDt);
    EXPECT_EQ(m->getOpacity(), 0);
    EXPECT_EQ(calls, 3);

    Node* r = child();
    r->runAction(RepeatForever::create(RotateBy::create(0.4f, 360)));
    d->stepFrames(5, kDt);
    // 360 degrees in 0.4 seconds is 900 a second, so 0.5 seconds give 450. The time left over from
    // the first turn goes into the second, and the angle is not wrapped back to 90.
    EXPECT_NEAR(r->getRotation(), 450, 1e-3);  // one whole turn, then a quarter
    EXPECT_EQ(r->getNumberOfRunningActions(), 1u);
}

TEST_F(Running, AnActionMayRemoveItsOwnNodeAndStopItsSiblings) {
    Node* n = child();
    Node* probe = Node::create();
    n->addChild(probe);
    n->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create()}));
    n->runAction(MoveBy::create(1, Vec2(100, 0)));
    Node* m = child();
    // The callback stops the very action it runs in, then takes the node from its parent, while
    // the move added below is still registered for the same node.
    m->runAction(CallFunc::create([m] {
        m->stopAllActions();
        m->removeFromParent();
    }));
    m->runAction(MoveBy::create(1, Vec2(100, 0)));
    // Another manager stepped from inside this update (a battle's) stops this node's actions
    // while they are on this update's stack.
    RefPtr<ActionManager> battle = RefPtr<ActionManager>::adopt(new ActionManager());
    Node* k = child();
    Node* soldier = Node::create();
    k->addChild(soldier);
    // The soldier's callback now runs only when battle is updated. That happens in k's own
    // callback, so k's actions are stopped two updates deep.
    soldier->setActionManager(battle.get());
    soldier->runAction(CallFunc::create([k] { k->stopAllActions(); }));
    k->runAction(CallFunc::create([&battle] { battle->update(kDt); }));
    k->runAction(MoveBy::create(1, Vec2(100, 0)));
    d->stepFrames(3, kDt);  // under ASan this shows freed nodes and actions were never touched
    // Only k is left, since n and m took themselves out. Its move was added after the callback
    // that stops it, so it never got a step and x stays 0.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(k->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(k->getPositionX(), 0.f);
}

TEST_F(Running, APartThatStopsItsNodeEndsEveryEnclosingAction) {
    bool later = false;
    auto stop = [](Node* n) { return CallFunc::create([n] { n->stopAllActions(); }); };
    auto flag = [&later] { return CallFunc::create([&later] { later = true; }); };
    // At 0.25 seconds the move is shorter than the 0.3 second frame used below, which leaves 0.05
    // seconds over for a further round.
    auto move = [] { return MoveBy::create(0.25f, Vec2(10, 0)); };
    const std::vector<std::pair<const char*, std::function<Action*(Node*)>>> cases = {
        {"sequence of instants", [&](Node* n) { return Sequence::create({stop(n), flag()}); }},
        {"nested sequence", [&](Node* n) { return Sequence::create({DelayTime::create(0.1f), stop(n), flag()}); }},
        {"spawn", [&](Node* n) { return Spawn::create({stop(n), Sequence::create({DelayTime::create(0.f), flag()})}); }},
        // A frame that overshoots the round would start the next one on a stopped action.
        {"forever", [&](Node* n) { return RepeatForever::create(Sequence::create({move(), stop(n)})); }},
        {"repeat", [&](Node* n) { return Repeat::create(Sequence::create({move(), stop(n)}), 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        later = false;
        Node* n = child();
        n->runAction(c.second(n));
        d->stepFrames(3, 0.3f);
        EXPECT_FALSE(later);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        // One round moves the node by 10. A second round started with the leftover 0.05 seconds
        // would already bring it to 12.
        EXPECT_LE(n->getPositionX(), 10.f);
    }
}

TEST_F(Running, ActionsPauseOffScreenAndMoveBetweenManagers) {
    auto* off = Node::create();
    // The test holds its own reference because the node has no parent at first and loses its
    // parent again before the last checks are over.
    off->retain();
    off->runAction(MoveBy::create(1, Vec2(10, 0)));
    d->mainLoop(0.5f);
    EXPECT_EQ(off->getPositionX(), 0);  // not running: paused
    scene->addChild(off);
    d->mainLoop(0.5f);
    EXPECT_NEAR(off->getPositionX(), 5, 1e-4);

    auto* battle = new ActionManager();
    off->setActionManager(battle);
    d->mainLoop(0.25f);
    EXPECT_NEAR(off->getPositionX(), 5, 1e-4);  // the default manager no longer drives it
    // The action had run for 0.5 of its 1 second, so 0.25 more gives 7.5. Starting again under the
    // new manager would not end there.
    battle->update(0.25f);
    EXPECT_NEAR(off->getPositionX(), 7.5f, 1e-4);  // progress carried over
    EXPECT_EQ(battle->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(d->getActionManager()->getNumberOfRunningActionsInTarget(off), 0u);
    off->removeFromParent();
    battle->release();
    off->release();
}

TEST_F(Running, TheActionManagerRunsBeforeOtherCallbacks) {
    std::vector<std::string> log;
    Node* n = child();
    // Scheduled before the action is added, so the expected order cannot come from the order of
    // registration.
    n->schedule([&](float) { log.push_back("node"); }, "tick");
    n->runAction(CallFunc::create([&] { log.push_back("action"); }));
    d->mainLoop(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"action", "node"}));
}

TEST_F(Running, PropertyActionsEndWhereTheySay) {
    Node* n = child();
    n->setPosition(10, 10);
    n->setOpacity(200);
    n->setRotation(350);
    n->runAction(Spawn::create({MoveTo::create(0.2f, Vec2(50, 20)), FadeOut::create(0.2f), RotateTo::create(0.2f, 10),
                                TintTo::create(0.2f, 10, 20, 30), ScaleBy::create(0.2f, 3)}));
    d->mainLoop(kDt);
    EXPECT_NEAR(n->getRotation(), 360, 1e-3);  // the short way round, through 0
    d->mainLoop(kDt);
    EXPECT_EQ(n->getPosition(), Vec2(50, 20));
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_NEAR(n->getRotation(), 370, 1e-3);
    EXPECT_EQ(n->getColor(), Color3B(10, 20, 30));
    EXPECT_FLOAT_EQ(n->getScale(), 3);

    Node* b = child();
    // The values are the end point, then the two control points. Halfway, the weights are 1/8,
    // 3/8, 3/8 and 1/8, so x is 37.5 + 12.5 = 50 and y is 37.5 + 37.5 = 75.
    b->runAction(BezierBy::create(0.2f, BezierConfig{Vec2(100, 0), Vec2(0, 100), Vec2(100, 100)}));
    d->mainLoop(kDt);
    EXPECT_NEAR(b->getPositionX(), 50, 1e-3);
    EXPECT_NEAR(b->getPositionY(), 75, 1e-3);
    d->mainLoop(kDt);
    EXPECT_EQ(b->getPosition(), Vec2(100, 0));

    Node* h = child();
    h->runAction(Sequence::create({Hide::create(), DelayTime::create(0.1f), Show::create(), Place::create(Vec2(7, 7))}));
    d->mainLoop(kDt / 2);
    EXPECT_FALSE(h->isVisible());
    // The total is now 0.15 seconds, past the 0.1 second delay, so Show and Place both run in this
    // one step.
    d->mainLoop(kDt);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->getPosition(), Vec2(7, 7));

    Node* sp = child();
    // At double speed 0.25 seconds count as 0.5, half of the move.
    sp->runAction(Speed::create(MoveBy::create(1, Vec2(10, 0)), 2));
    d->mainLoop(0.25f);
    EXPECT_NEAR(sp->getPositionX(), 5, 1e-4);
}
