/*
 * Checks that stepping the shared Director twice counts two frames.
 */
#include <gtest/gtest.h>
#include "platform/engine/Director.h"
TEST(Smoke, FramesRun) {
    engine::Director::getInstance()->stepFrames(2, 0.5f);
    // The total is absolute, so nothing in this process may have stepped the Director earlier.
    EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), 2u);
}
