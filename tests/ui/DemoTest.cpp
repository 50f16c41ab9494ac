/*
 * Runs the demo scene and searches its text dump for the expected drawing and the one button
 * click. Each failure prints the whole dump.
 */
#include <gtest/gtest.h>

#include "app/DemoScene.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Director.h"

TEST(DemoScene, DrawsThePopupItsLabelAndButtonAndTakesTheTap) {
    std::string out = runDemoScene(20);
    EXPECT_NE(out.find("text 'Brennvale'"), std::string::npos) << out;
    EXPECT_NE(out.find("text 'Play'"), std::string::npos) << out;
    EXPECT_NE(out.find("image 'demo_button'"), std::string::npos) << out;
    EXPECT_NE(out.find("image 'demo_panel'"), std::string::npos) << out;
    EXPECT_NE(out.find("colour 'layer'"), std::string::npos) << out;  // the dimming cloud
    EXPECT_NE(out.find("button clicks: 1"), std::string::npos) << out;
    // The run must leave no screen behind in the manager.
    EXPECT_EQ(SuperManager::getInstance()->getScreen(), nullptr);
    // The director is shared, so it is reset for later tests.
    engine::Director::getInstance()->reset();
}
