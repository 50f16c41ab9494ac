// `brennvale [play]`: the game in a window until it closes, or offscreen for some frames.
#include <chrono>
#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/ServerAddress.h"
#include "app/DesktopSession.h"
#include "app/SnapshotWriter.h"
#include "platform/engine/io/FileUtils.h"

namespace {
// Reads the options, opens a session, shows the chosen screens and runs either the window loop or
// the offscreen loop before printing totals. Bad options and --help return before any display is
// opened, and a display that cannot open at all returns 1.
constexpr int kHeadlessFrames = 180;
constexpr int kSnapshotEvery = 60;
}  // namespace

int commands::play(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    // A frame count of -1 means the option was not given. The option's lower bound is 0, so it
    // cannot be typed, and an explicit 0 stays distinct from the default.
    int frames = -1, every = kSnapshotEvery, width = 1280, height = 720;
    float dt = 1.0f / 60;
    bool fast = false, mute = false, headless = false, demo = false, game = false;
    CommandLine line("play", "[play] [options]",
                     "Plays the game against the dev game server: a window that runs until it is closed where a display\n"
                     "exists, else frames drawn offscreen, every 60th and the last saved as PNG files under the writable\n"
                     "folder's snapshots/.");
    line.whole("--frames", frames, 0, 100000000, "frames to run (window: until closed; offscreen: 180)");
    line.size("--size", width, height, 16, 8192, "window or picture size (1280x720)");
    line.flag("--headless", headless, "no window even where a display exists");
    line.flag("--demo", demo, "the demo screen instead of the game's screens");
    line.flag("--game", game, "the game's screens (the default)");
    line.flag("--mute", mute, "no sound device even where one exists");
    line.number("--dt", dt, 0.001, 0.1, "offscreen frame time in seconds (1/60)");
    line.flag("--fast", fast, "offscreen frames without waiting for the wall clock");
    line.whole("--every", every, 1, 1000000, "offscreen: save every Nth frame (60)");
    std::string server;
    line.text("--server", server, "game server, http://HOST:PORT (else BRENNVALE_SERVER, the serverUrl setting, the content's)");
    const CommandLine::Result parsed = line.parse(argc, argv, 2);
    if (parsed != CommandLine::kRun) return line.finish(parsed);
    // Stored before the session opens and the screens start, because the log-in happens from there
    // on.
    ServerAddress::setOption(server);

    DesktopSession session(started);
    DesktopSession::Options options;
    options.window = !headless && DesktopSession::displayPresent();
    options.width = width;
    options.height = height;
    options.mute = mute;
    if (!session.open(options)) return 1;
    session.showScreens(demo);
    // Asks what was opened, not what was requested: a window that fails falls back to offscreen.
    if (session.display().isWindow()) {
        session.runWindow(frames);
    } else {
        const std::string dir = engine::FileUtils::getInstance()->getWritablePath() + "snapshots";
        SnapshotWriter shots(dir, every);
        // By default 180 frames of 1/60 s, which is three seconds of game time, paced by the wall
        // clock unless --fast is given.
        session.runOffscreen(frames >= 0 ? frames : kHeadlessFrames, dt, !fast, shots, dir);
    }
    session.printTotals();
    return 0;
}
