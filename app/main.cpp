// The desktop build of the game. With a display it opens a window and runs until the window
// closes; with none (or with --snapshot) it draws offscreen and saves frames as PNG files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "app/AppDelegate.h"
#include "app/BattleRunner.h"
#include "app/DemoScene.h"
#include "app/DesktopDisplay.h"
#include "app/PlayShowcase.h"
#include "app/SnapshotWriter.h"
#include "net/GameManager.h"
#include "platform/engine/audio/AudioEngine.h"
#include "platform/engine/audio/DesktopAudio.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/input/EventDispatcher.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/render/SdlRenderer.h"
#include "platform/host/DesktopHost.h"
#include "screens/PlayFlow.h"

namespace {
constexpr int kDefaultHeadlessFrames = 180;
constexpr int kDefaultSnapshotEvery = 60;

struct Options {
    int frames = -1;  // -1: until the window closes, or kDefaultHeadlessFrames offscreen
    float dt = 1.0f / 60;
    bool paced = true;  // headless frames at the pace of the wall clock, as on a device
    bool mute = false;
    bool headless = false;
    std::string snapshotDir;
    int every = 0;
    int width = 1280, height = 720;
    int autoplay = 0;  // levels to play headless against the server, from the current flag on
    bool demo = false;  // the demo screen instead of the game's own screens (splash, level screen)
};

bool parseSize(const char* text, int& w, int& h) {
    int a = 0, b = 0;
    if (std::sscanf(text, "%dx%d", &a, &b) != 2 || a < 16 || b < 16 || a > 8192 || b > 8192) return false;
    w = a;
    h = b;
    return true;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) o.frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--dt") && i + 1 < argc) o.dt = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--fast")) o.paced = false;
        else if (!std::strcmp(argv[i], "--mute")) o.mute = true;
        else if (!std::strcmp(argv[i], "--headless")) o.headless = true;
        else if (!std::strcmp(argv[i], "--demo")) o.demo = true;
        else if (!std::strcmp(argv[i], "--game")) o.demo = false;  // the default; kept for older scripts
        else if (!std::strcmp(argv[i], "--autoplay")) {
            o.autoplay = 3;
            if (i + 1 < argc && std::atoi(argv[i + 1]) > 0) o.autoplay = std::min(std::atoi(argv[++i]), 9);
        }
        else if (!std::strcmp(argv[i], "--snapshot") && i + 1 < argc) o.snapshotDir = argv[++i];
        else if (!std::strcmp(argv[i], "--every") && i + 1 < argc) o.every = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            if (!parseSize(argv[++i], o.width, o.height)) std::fprintf(stderr, "--size wants WxH (16..8192); keeping %dx%d\n", o.width, o.height);
        } else std::fprintf(stderr, "unknown option %s (ignored)\n", argv[i]);
    }
    if (o.dt <= 0 || o.dt > 1) o.dt = 1.0f / 60;
    return o;
}

bool displayPresent() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}
}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    Options options = parse(argc, argv);
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(BV_ASSETS_DIR);
    // Headless battles: `brennvale battle ...` and `brennvale replay FILE`.
    if (argc > 1 && (!std::strcmp(argv[1], "battle") || !std::strcmp(argv[1], "replay"))) return runBattleCommand(argc, argv);

    // The desktop stands in for the phone's host app: device id, store, videos, analytics.
    static host::DesktopHost desktopHost;
    desktopHost.install();

    // Real sound where the machine has a device; otherwise the null back end keeps game time.
    bool soundDevice = ::access("/dev/snd", F_OK) == 0 || std::getenv("PULSE_SERVER") != nullptr;
    if (soundDevice && !options.mute)
        if (auto backend = engine::createDesktopAudioBackend()) engine::AudioEngine::getInstance()->setBackend(std::move(backend));

    // The window when there is a display, unless frames are wanted as files.
    bool wantWindow = !options.headless && options.snapshotDir.empty() && displayPresent();
    DesktopDisplay display;
    std::string how;
    const engine::Size design(1920, 1080);
    if (!display.open(wantWindow, options.width, options.height, design, how)) {
        std::fprintf(stderr, "display: %s\n", how.c_str());
        return 1;
    }
    if (!wantWindow && !options.headless && options.snapshotDir.empty()) how = "no display; " + how;
    std::printf("display: %s\n", how.c_str());
    auto* director = engine::Director::getInstance();

    AppDelegate app;
    app.applicationDidFinishLaunching();
    for (const auto& line : app.log()) std::printf("start-up: %s\n", line.c_str());

    if (options.autoplay > 0) {
        // The game played headless through its screens: the splash's log-in and preload, the
        // world map, a flag, the difficulty, the battle fought by the scripted defence, the
        // result and the server's reply, the finish popup, the map's new stars; each step printed.
        // With --snapshot the frames are drawn and saved as well.
        std::unique_ptr<SnapshotWriter> shots;
        std::function<void()> afterFrame;
        if (!options.snapshotDir.empty()) {
            director->setRenderer(display.renderer());
            shots = std::make_unique<SnapshotWriter>(options.snapshotDir, options.every > 0 ? options.every : kDefaultSnapshotEvery);
            afterFrame = [&] { shots->frameDrawn(director->getTotalFrames(), *display.renderer()); };
        }
        const bool ok = playGameHeadless(options.autoplay, [](const std::string& line) {
            std::printf("play: %s\n", line.c_str());
            std::fflush(stdout);
        }, started, afterFrame);
        if (shots) shots->frameDrawn(director->getTotalFrames(), *display.renderer(), true);  // where it ended
        director->setRenderer(nullptr);
        app.applicationWillTerminate();
        return ok ? 0 : 1;
    }
    if (options.demo) {
        // The demo screen has no game screen to step the manager: the app does.
        director->getScheduler()->scheduleUpdate(&app, 0, [](float dt) { GameManager::getInstance()->step(dt); });
        showcase::showDemoScreen();
        showLiveDemo([] {
            std::printf("demo: Play tapped at frame %llu\n",
                        static_cast<unsigned long long>(engine::Director::getInstance()->getTotalFrames()));
            std::fflush(stdout);
        });
        showcase::startBackgroundLoads();
        showcase::logIn();  // after the demo screen: its console then takes the replies
    } else {
        // The game: the splash logs in and preloads, then the level screen with the world map.
        startGame();
    }
    director->setRenderer(display.renderer());

    // Offscreen frames always go somewhere: the folder asked for, else the writable one.
    std::string snapshotDir = options.snapshotDir;
    if (snapshotDir.empty() && !display.isWindow())
        snapshotDir = engine::FileUtils::getInstance()->getWritablePath() + "snapshots";
    SnapshotWriter snapshots(snapshotDir, options.every > 0 ? options.every : kDefaultSnapshotEvery);

    int frames = options.frames >= 0 ? options.frames : (display.isWindow() ? -1 : kDefaultHeadlessFrames);
    if (display.isWindow()) {
        bool quit = false;
        DesktopDisplay::Host host;
        host.quit = [&quit] { quit = true; };
        host.background = [&app] { app.applicationDidEnterBackground(); };
        host.foreground = [&app] { app.applicationWillEnterForeground(); };
        using clock = std::chrono::steady_clock;
        const auto period = std::chrono::microseconds(1000000 / display.refreshRate());
        auto last = clock::now(), next = last;
        for (int i = 0; !quit && !director->isEnded() && (frames < 0 || i < frames);) {
            display.pollEvents(*director->getEventDispatcher(), host);
            auto now = clock::now();
            if (!director->isAnimating()) {
                // Paused in the background: wait for the window to come back, then start afresh.
                display.waitForEvents(100);
                last = next = clock::now();
                continue;
            }
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            director->mainLoop(dt > 0.1f ? 0.1f : dt);
            display.present();
            ++i;
            next += period;
            if (next < now - period * 4) next = now;  // fell far behind: do not rush to catch up
            std::this_thread::sleep_until(next);
        }
    } else {
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            director->mainLoop(options.dt);
            snapshots.frameDrawn(director->getTotalFrames(), *display.renderer(), i + 1 == frames);
            if (!options.paced) continue;
            next += std::chrono::microseconds(static_cast<long>(options.dt * 1e6f));
            std::this_thread::sleep_until(next);
        }
        const auto& stats = display.renderer()->lastFrame();
        std::printf("drawing: last frame %d commands in %d draw calls, %d texture uploads; %zu snapshots in %s\n",
                    stats.commands, stats.drawCalls, stats.textureUploads, snapshots.written().size(),
                    snapshotDir.c_str());
    }
    std::printf("frames: %llu stepped, %.2f s of game time\n", static_cast<unsigned long long>(director->getTotalFrames()),
                SuperManager::getGameTime());

    director->setRenderer(nullptr);
    app.applicationWillTerminate();
    return 0;
}
