#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SuperManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/input/EventDispatcher.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/input/Touch.h"
#include "ui/SmScreen.h"
#include "tests/support/Pictures.h"

// A screen that records what reaches it.
class TestScreen : public SmScreen {
public:
    static TestScreen* create() {
        auto* s = new TestScreen();
        s->autorelease();
        return s;
    }
    void processEvent(SmEvent*) override { ++events; }
    bool back() override {
        ++backs;
        return true;
    }
    int events = 0, backs = 0;
};

// A running scene with a current screen; frames of 1/60 s advance the game clock.
struct UiTest : ::testing::Test {
    engine::Director* director = engine::Director::getInstance();
    TestScreen* screen = nullptr;
    static constexpr float kDt = 1.0f / 60;

    void SetUp() override {
        // Exact widths: half the font size per character.
        engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
        auto* scene = engine::Scene::create();
        screen = TestScreen::create();
        scene->addChild(screen);
        SuperManager::getInstance()->setScreen(screen);
        director->runWithScene(scene);
        // The debounce compares with a click time of 0: start past it.
        frames(30);
    }
    void TearDown() override {
        director->reset();
        SuperManager::destroyInstance();
    }
    void frames(int n) { director->stepFrames(n, kDt); }
    engine::EventDispatcher* input() { return director->getEventDispatcher(); }
    void tap(float x, float y, int id = 0) { input()->tap(engine::Vec2(x, y), id); }

    // A white picture of that size in the writable folder, by absolute path.
    static std::string picture(const std::string& name, int w, int h) { return writePicture(name, w, h); }
};
