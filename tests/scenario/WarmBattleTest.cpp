// Once warm, a battle frame touches no file: the second run of a level (every picture, particle
// and optional skeleton file already asked for once) makes no look-up along the search paths.
#include <gtest/gtest.h>

#include "app/BattleRunner.h"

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
