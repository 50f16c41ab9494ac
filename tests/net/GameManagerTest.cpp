#include <gtest/gtest.h>

#include "core/SuperManager.h"
#include "net/GameManager.h"

// Whichever half is asked first, the one manager is the game manager (a plain manager cast to
// the game type was undefined behaviour).
TEST(GameManager, FrameworkHalfAskedFirstStillMakesTheGameManager) {
    SuperManager::destroyInstance();
    SuperManager* first = SuperManager::getInstance();
    EXPECT_NE(dynamic_cast<GameManager*>(first), nullptr);
    EXPECT_EQ(GameManager::getInstance(), first);
    EXPECT_EQ(SuperManager::getInstance(), first);
}
