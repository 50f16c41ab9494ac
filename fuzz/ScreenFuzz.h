#pragma once
// What the screen targets share: a host that answers nothing, the demo content loaded once with
// requests going nowhere, and a fresh root screen on a running scene for each input.
#include <functional>
#include <memory>
#include <string>

#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "fuzz/FuzzDir.h"
#include "net/GameManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/host/NativeUtil.h"
#include "screens/GameScreen.h"

struct QuietHost : host::NativeHost {
    void fromCpp(int, const std::string&) override {}
    std::string getNativeData(int code) override { return code == -1 ? "device-fuzz" : ""; }
    bool isNetworkAvailable() override { return true; }
    bool isAppInstalled(const std::string&) override { return false; }
};

// Once per process; `more` adds what one target needs before the catalogue loads.
inline GameManager* startScreenFuzzing(const std::function<void(GameManager*)>& more = nullptr) {
    fuzzDir();
    engine::FileUtils::getInstance()->addSearchPath(BV_ASSETS_DIR);
    engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
    static QuietHost host;
    host::NativeUtil::setHost(&host);
    GameManager* g = GameManager::getInstance();
    g->loadConfig("BRENNVALE");
    g->loadJsonNames();
    if (more) more(g);
    g->setJsonTransport([](engine::HttpRequest*) {});  // requests go nowhere
    UnitCatalogue::loadFile("config.dat");
    SkeletonLoader::getInstance()->setTextureLoader([](const std::string&, std::function<void(bool)> done) { done(false); });
    return g;
}

// A new root screen on a new running scene, two frames in.
inline GameScreen* freshRootScreen(GameManager* gm) {
    auto* director = engine::Director::getInstance();
    auto* scene = engine::Scene::create();
    auto* screen = new GameScreen();
    gm->setScreen(screen);
    if (director->getRunningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
    scene->addChild(screen);
    screen->init();
    screen->release();
    director->stepFrames(2, 1.0f / 60);
    return screen;
}
