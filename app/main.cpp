// The desktop build of the game. It runs headless for now: it launches, steps
// frames at a fixed dt, and prints what happened.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

#include "app/AppDelegate.h"
#include "app/PlayShowcase.h"
#include "net/GameManager.h"
#include "platform/engine/audio/AudioEngine.h"
#include "platform/engine/audio/DesktopAudio.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/host/DesktopHost.h"

namespace {
struct Options {
    int frames = 180;
    float dt = 1.0f / 60;
    bool paced = true;  // frames at the pace of the wall clock, as on a device
    bool mute = false;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) o.frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--dt") && i + 1 < argc) o.dt = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--fast")) o.paced = false;
        else if (!std::strcmp(argv[i], "--mute")) o.mute = true;
    }
    return o;
}
}  // namespace

int main(int argc, char** argv) {
    Options options = parse(argc, argv);
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(BV_ASSETS_DIR);

    // The desktop stands in for the phone's host app: device id, store, videos, analytics.
    static host::DesktopHost desktopHost;
    desktopHost.install();

    // Real sound where the machine has a device; otherwise the null back end keeps game time.
    bool soundDevice = ::access("/dev/snd", F_OK) == 0 || std::getenv("PULSE_SERVER") != nullptr;
    if (soundDevice && !options.mute)
        if (auto backend = engine::createDesktopAudioBackend()) engine::AudioEngine::getInstance()->setBackend(std::move(backend));

    AppDelegate app;
    app.applicationDidFinishLaunching();
    for (const auto& line : app.log()) std::printf("start-up: %s\n", line.c_str());

    auto* director = engine::Director::getInstance();
    director->getScheduler()->scheduleUpdate(&app, 0, [](float dt) { GameManager::getInstance()->step(dt); });
    showcase::showDemoScreen();
    showcase::startBackgroundLoads();
    showcase::logIn();
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < options.frames; ++i) {
        director->mainLoop(options.dt);
        if (!options.paced) continue;
        next += std::chrono::microseconds(static_cast<long>(options.dt * 1e6f));
        std::this_thread::sleep_until(next);
    }
    std::printf("frames: %llu stepped, %.2f s of game time\n", static_cast<unsigned long long>(director->getTotalFrames()),
                SuperManager::getGameTime());

    app.applicationWillTerminate();
    return 0;
}
