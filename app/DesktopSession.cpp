// The desktop commands' shared set-up and frame loops.
#include "app/DesktopSession.h"

#include <cstdio>
#include <cstdlib>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unistd.h>

#include "app/DemoScene.h"
#include "app/PlayShowcase.h"
#include "app/SnapshotWriter.h"
#include "battle/map/GameMap.h"
#include "net/GameManager.h"
#include "platform/engine/audio/AudioEngine.h"
#include "platform/engine/audio/DesktopAudio.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/base/Scheduler.h"
#include "platform/engine/render/SdlRenderer.h"
#include "platform/host/DesktopHost.h"
#include "screens/PlayFlow.h"

DesktopSession::DesktopSession(std::chrono::steady_clock::time_point started) : started_(started) {}

DesktopSession::~DesktopSession() {
    if (!launched_) return;
    engine::Director::getInstance()->setRenderer(nullptr);
    app_.applicationWillTerminate();
}

bool DesktopSession::displayPresent() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

bool DesktopSession::open(const Options& options) {
#ifdef __GLIBC__
    // One malloc arena for every thread: pictures decoded on loader threads and each battle's
    // path workers would otherwise each keep an arena of freed memory (a third of the
    // headless game's resident memory); the game's threads allocate little at run time.
    mallopt(M_ARENA_MAX, 1);
    // Pictures and textures (256 KiB and up) in their own mappings, given back when freed. By
    // default the threshold rises to the largest block freed, so after one screen's
    // background went, the next screen's pictures came from the heap, which keeps freed
    // memory resident.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    // The desktop stands in for the phone's host app: device id, store, videos, analytics.
    static host::DesktopHost desktopHost;
    desktopHost.install();

    // Real sound where the machine has a device; otherwise the null back end keeps game time.
    const bool soundDevice = ::access("/dev/snd", F_OK) == 0 || std::getenv("PULSE_SERVER") != nullptr;
    if (soundDevice && !options.mute)
        if (auto backend = engine::createDesktopAudioBackend()) engine::AudioEngine::getInstance()->setBackend(std::move(backend));

    std::string how;
    if (!display_.open(options.window, options.width, options.height, engine::Size(1920, 1080), how)) {
        std::fprintf(stderr, "display: %s\n", how.c_str());
        return false;
    }
    std::printf("display: %s\n", how.c_str());
    app_.applicationDidFinishLaunching();
    launched_ = true;
    for (const auto& line : app_.log()) std::printf("start-up: %s\n", line.c_str());
    return true;
}

void DesktopSession::showScreens(bool demo) {
    auto* director = engine::Director::getInstance();
    if (demo) {
        // The demo screen has no game screen to step the manager: the app does.
        director->getScheduler()->scheduleUpdate(&app_, 0, [](float dt) { GameManager::getInstance()->step(dt); });
        showcase::showDemoScreen();
        showLiveDemo([] {
            std::printf("demo: Play tapped at frame %llu\n", static_cast<unsigned long long>(engine::Director::getInstance()->getTotalFrames()));
            std::fflush(stdout);
        });
        showcase::startBackgroundLoads();
        showcase::logIn();  // after the demo screen: its console then takes the replies
    } else {
        // The game: the splash logs in and preloads, then the level screen with the world map.
        startGame();
    }
    director->setRenderer(display_.renderer());
}

void DesktopSession::runWindow(int frames) {
    auto* director = engine::Director::getInstance();
    bool quit = false;
    DesktopDisplay::Host host;
    host.quit = [&quit] { quit = true; };
    host.background = [this] { app_.applicationDidEnterBackground(); };
    host.foreground = [this] { app_.applicationWillEnterForeground(); };
    host.toggleDebug = [] {
        if (GameMap* map = GameMap::getInstance()) map->setDebug(!map->isDebug());
    };
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(1000000 / display_.refreshRate());
    auto last = clock::now(), next = last;
    for (int i = 0; !quit && !director->isEnded() && (frames < 0 || i < frames);) {
        display_.pollEvents(*director->getEventDispatcher(), host);
        auto now = clock::now();
        if (!director->isAnimating()) {
            // Paused in the background: wait for the window to come back, then start afresh.
            display_.waitForEvents(100);
            last = next = clock::now();
            continue;
        }
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        director->mainLoop(dt > 0.1f ? 0.1f : dt);
        display_.present();
        ++i;
        next += period;
        if (next < now - period * 4) next = now;  // fell far behind: do not rush to catch up
        std::this_thread::sleep_until(next);
    }
}

void DesktopSession::runOffscreen(int frames, float dt, bool paced, SnapshotWriter& shots, const std::string& dir) {
    auto* director = engine::Director::getInstance();
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        director->mainLoop(dt);
        shots.frameDrawn(director->getTotalFrames(), *display_.renderer(), i + 1 == frames);
        if (!paced) continue;
        next += std::chrono::microseconds(static_cast<long>(dt * 1e6f));
        std::this_thread::sleep_until(next);
    }
    const auto& stats = display_.renderer()->lastFrame();
    std::printf("drawing: last frame %d commands in %d draw calls, %d texture uploads; %zu snapshots in %s\n", stats.commands,
                stats.drawCalls, stats.textureUploads, shots.written().size(), dir.c_str());
}

void DesktopSession::printTotals() const {
    std::printf("frames: %llu stepped, %.2f s of game time\n",
                static_cast<unsigned long long>(engine::Director::getInstance()->getTotalFrames()), SuperManager::getGameTime());
}
