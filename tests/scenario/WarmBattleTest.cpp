// Once warm, a battle frame touches no file and a battle step allocates nothing: the second run
// of a level makes no look-up along the search paths (every picture, particle and optional
// skeleton file already asked for once), and the fixed steps of a busy field reuse the
// battlefield's buffers, path requests and animation entries.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/BattleRunner.h"
#include "platform/engine/actions/ActionManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/base/Ref.h"
#include "platform/engine/scene/Node.h"
#include "battle/map/AutoDefence.h"
#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "platform/engine/io/FileUtils.h"

namespace {
std::atomic<long> allocations{0};
// Only the thread being measured counts: loaders and the audio keep their own threads busy.
thread_local bool counting = false;
}  // namespace

// Counting only; every test of this program goes through it. Sanitizer builds keep their own.
// Not inlined: the compiler would otherwise pair malloc with a sized delete.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BV_COUNT_ALLOCATIONS 0
#else
#define BV_COUNT_ALLOCATIONS 1
__attribute__((noinline)) void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

TEST(WarmBattle, FramesMakeNoFileLookUps) {
    BattleRunner runner;
    BattleRunner::Setup s;
    s.level = 4;  // towers of every kind shooting, flyers, the Town Center under attack
    s.seed = 5;
    s.speed = 3;
    // Cold whatever ran before in this process: nothing remembered of earlier look-ups.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths(std::vector<std::string>(files->getSearchPaths()));
    BattleRunner::Outcome cold = runner.run(s);
    ASSERT_TRUE(cold.ran) << cold.error;
    EXPECT_GT(cold.frameLookups, 0);  // what the first run looked up, the second remembers
    BattleRunner::Outcome warm = runner.run(s);
    ASSERT_TRUE(warm.ran) << warm.error;
    EXPECT_EQ(warm.frameLookups, 0);
}

// Two demo battles, warm: monsters walking the first level's roads (path requests, steering,
// target searches), and the last level's fight at the gate (attacks, animations, retargeting).
// From the given battle frame the test runs the battle's frame stages itself, 1 s uncounted
// (scratch lists reach their size), then 10 s whose fixed steps it counts (the per-frame work
// between them is not counted). No projectile lands in these windows: a landing still makes the
// actions that recycle the projectile (see LandingBookkeepingAllocatesNothing for the rest).
TEST(WarmBattle, StepsAllocateNothing) {
    if (!BV_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    struct Window {
        int level;
        long frame;
    };
    for (const Window w : {Window{1, 540}, Window{9, 1440}}) {
        SCOPED_TRACE("level " + std::to_string(w.level));
        constexpr int kWarm = 60, kCounted = 600;
        BattleRunner runner;
        BattleRunner::Setup s;
        s.level = w.level;
        s.seed = 5;
        s.threadedPaths = false;  // searches inline in the frame, never on a thread during a step
        s.maxFrames = static_cast<int>(w.frame) + 2;
        int steps = 0;
        long busy = 0, stepAllocations = 0;  // busy: walker-steps spent moving or attacking
        s.defence = [&](GameMap* map) {
            if (map->getFrame() != w.frame) return autodefence::next(map);
            for (; steps < kWarm + kCounted; ++steps) {
                map->updateFrame(GameMap::kFixedStep);
                const long before = allocations.load();
                counting = true;
                map->fixedStep(GameMap::kFixedStep);
                counting = false;
                if (steps >= kWarm) stepAllocations += allocations.load() - before;
                map->runPostedActions();
                if (steps >= kWarm)
                    map->forEach(Info::kEnemy | Info::kFriend, [&busy](GameObject* u) {
                        busy += u->getState() == GameObject::MOVING || u->getState() == GameObject::ATTACKING;
                    });
            }
            return autodefence::next(map);
        };
        BattleRunner::Outcome o = runner.run(s);
        ASSERT_TRUE(o.ran) << o.error;
        ASSERT_EQ(steps, kWarm + kCounted) << "the battle ended before it was warm";
        EXPECT_GT(busy, kCounted) << "an idle field proves nothing";
        EXPECT_EQ(stepAllocations, 0) << "over " << kCounted << " steps";
    }
}

// What a landing does to the engine besides making actions: a node handed from one action
// manager to another, its actions run out, taken off the scene (paused) and let go; done over
// and over, the managers and the scheduler reuse their records once warm.
TEST(WarmBattle, LandingBookkeepingAllocatesNothing) {
    if (!BV_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    engine::RefPtr<engine::Node> parent(engine::Node::create());
    auto* flying = new engine::ActionManager();
    auto* fading = new engine::ActionManager();
    parent->onEnter();
    constexpr int kRounds = 50;
    // Made beforehand: the actions themselves are not what is counted.
    std::vector<engine::RefPtr<engine::Node>> shots;
    std::vector<engine::RefPtr<engine::Action>> flights, fades;
    for (int i = 0; i < 2 * kRounds; ++i) {
        shots.emplace_back(engine::Node::create());
        flights.emplace_back(engine::DelayTime::create(0.1f));
        fades.emplace_back(engine::DelayTime::create(0.1f));
    }
    long counted = 0;
    for (int i = 0; i < 2 * kRounds; ++i) {
        engine::Node* shot = shots[static_cast<size_t>(i)].get();
        const long before = allocations.load();
        counting = i >= kRounds;  // the first rounds warm the records
        shot->setActionManager(flying);
        parent->addChild(shot);
        flying->addAction(flights[static_cast<size_t>(i)].get(), shot, false);
        flying->update(0.05f);
        shot->setActionManager(fading);  // landed: the rest of its time on the other manager
        fading->addAction(fades[static_cast<size_t>(i)].get(), shot, false);
        fading->update(0.2f);
        shot->removeFromParent();
        shots[static_cast<size_t>(i)] = nullptr;
        counting = false;
        counted += allocations.load() - before;
        ASSERT_EQ(flying->getTargetCount() + fading->getTargetCount(), 0u);
    }
    EXPECT_EQ(counted, 0) << "over " << kRounds << " landings";
    parent->onExit();
    flying->release();
    fading->release();
}
