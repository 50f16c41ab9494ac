// `brennvale snapshot DIR`: the game's screens drawn offscreen and saved as PNG files in DIR.
#include <chrono>
#include <string>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/ServerAddress.h"
#include "app/DesktopSession.h"
#include "app/SnapshotWriter.h"

// Draws a fixed number of frames in an offscreen DesktopSession and hands them to a
// SnapshotWriter. The options are parsed first, then the server choice is stored, the session
// opened, its screens shown and the frames run. Only a session that does not open gives 1 here;
// pictures that cannot be saved leave the result at 0.
int commands::snapshot(int argc, char** argv) {
    // Taken before the options are parsed, so the session's start time covers that work too.
    const auto started = std::chrono::steady_clock::now();
    std::string dir;
    // 180 frames of 1/60 s make three seconds of game time; with 60 for every, the frames whose
    // number divides by 60 are saved, and the last.
    int frames = 180, every = 60, width = 1280, height = 720;
    float dt = 1.0f / 60;
    bool fast = false, mute = false, demo = false;
    CommandLine line("snapshot", "snapshot DIR [options]",
                     "Draws the game offscreen, even where a display exists, and saves every Nth frame and the last\n"
                     "as DIR/frame-N.png, printing each path. A folder that cannot be made is reported and the run\n"
                     "goes on without pictures.");
    line.argument("DIR", dir, true, "the folder for the pictures");
    line.whole("--frames", frames, 1, 100000000, "frames to draw (180)");
    line.whole("--every", every, 1, 1000000, "save every Nth frame (60)");
    line.size("--size", width, height, 16, 8192, "picture size (1280x720)");
    line.flag("--demo", demo, "the demo screen instead of the game's screens");
    line.flag("--mute", mute, "no sound device even where one exists");
    line.number("--dt", dt, 0.001, 0.1, "frame time in seconds (1/60)");
    line.flag("--fast", fast, "do not wait for the wall clock between frames");
    std::string server;
    line.text("--server", server, "game server, http://HOST:PORT (else BRENNVALE_SERVER, the serverUrl setting, the content's)");
    const CommandLine::Result parsed = line.parse(argc, argv, 2);
    if (parsed != CommandLine::kRun) return line.finish(parsed);
    // ServerAddress::resolve looks at this option first, so it is stored before the session
    // exists.
    ServerAddress::setOption(server);

    DesktopSession session(started);
    DesktopSession::Options options;
    options.width = width;
    options.height = height;
    options.mute = mute;
    if (!session.open(options)) return 1;
    session.showScreens(demo);
    SnapshotWriter shots(dir, every);
    session.runOffscreen(frames, dt, !fast, shots, dir);
    session.printTotals();
    return 0;
}
