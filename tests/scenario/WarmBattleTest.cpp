// Once warm, a battle frame touches no file and a battle step allocates nothing: the second run
// of a level makes no look-up along the search paths (every picture, particle and optional
// skeleton file already asked for once), and the fixed steps of a busy field reuse the
// battlefield's buffers, path requests and animation entries.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/BattleRunner.h"
#include "battle/map/AutoDefence.h"
#include "battle/map/GameMap.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counting only; every test of this program goes through it. Sanitizer builds keep their own.
// Not inlined: the compiler would otherwise pair malloc with a sized delete.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BV_COUNT_ALLOCATIONS 0
#else
#define BV_COUNT_ALLOCATIONS 1
__attribute__((noinline)) void* operator new(std::size_t size) {
    ++allocations;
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
    BattleRunner::Outcome cold = runner.run(s);
    ASSERT_TRUE(cold.ran) << cold.error;
    EXPECT_GT(cold.frameLookups, 0);  // what the first run looked up, the second remembers
    BattleRunner::Outcome warm = runner.run(s);
    ASSERT_TRUE(warm.ran) << warm.error;
    EXPECT_EQ(warm.frameLookups, 0);
}

// The last demo level 25 s in: walkers fighting, towers shooting, paths asked for and answered.
// From there the test runs the battle's frame stages itself for 10 s and counts what the fixed
// steps allocate (the per-frame work between them is not counted).
TEST(WarmBattle, StepsAllocateNothing) {
    if (!BV_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    constexpr long kWarm = 1500;
    constexpr int kSteps = 600;
    BattleRunner runner;
    BattleRunner::Setup s;
    s.level = 9;
    s.seed = 5;
    s.threadedPaths = false;  // searches inline in the frame, never on a thread during a step
    s.maxFrames = kWarm + 2;
    int units = 0, steps = 0;
    long stepAllocations = 0;
    s.defence = [&](GameMap* map) {
        if (map->getFrame() == kWarm) {
            map->forEach(GameMap::kAllGroups, [&units](GameObject*) { ++units; });
            for (; steps < kSteps; ++steps) {
                map->updateFrame(GameMap::kFixedStep);
                const long before = allocations.load();
                map->fixedStep(GameMap::kFixedStep);
                stepAllocations += allocations.load() - before;
                map->runPostedActions();
            }
        }
        return autodefence::next(map);
    };
    BattleRunner::Outcome o = runner.run(s);
    ASSERT_TRUE(o.ran) << o.error;
    ASSERT_EQ(steps, kSteps) << "the battle ended before it was warm";
    EXPECT_GE(units, 15);
    EXPECT_EQ(stepAllocations, 0) << "over " << kSteps << " steps with " << units << " units";
}
