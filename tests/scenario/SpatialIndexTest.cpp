// The battlefield's spatial index answers every range question (target searches of walkers and
// towers, area hits, auras) exactly as the walk over the whole lists does: whole demo battles
// with random seeds, each question asked both ways and the answers (units, keys, order)
// compared.
#include <gtest/gtest.h>

#include "app/BattleRunner.h"
#include "battle/map/GameMap.h"
#include "platform/engine/base/Rand48.h"

namespace {
struct CheckOn {
    CheckOn() { GameMap::queryCheck() = GameMap::QueryCheck{true, 0, 0}; }
    ~CheckOn() { GameMap::queryCheck().on = false; }
};
}  // namespace

TEST(SpatialIndex, EveryAnswerOfRandomBattlesIsTheWalks) {
    CheckOn check;
    engine::Rand48 seeds(2027);
    BattleRunner runner;
    for (int level = 1; level <= 9; ++level) {
        BattleRunner::Setup s;
        s.level = level;
        s.seed = static_cast<uint64_t>(seeds.nextInt(1, 1 << 30));
        s.speed = 3;
        s.threadedPaths = false;
        BattleRunner::Outcome o = runner.run(s);
        ASSERT_TRUE(o.ran) << o.error;
    }
    const GameMap::QueryCheck& c = GameMap::queryCheck();
    EXPECT_GT(c.asked, 10000);
    EXPECT_EQ(c.differed, 0) << "of " << c.asked << " questions";
}
