// `brennvale autoplay [N]`: N levels played headless through the game's own screens.
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/ServerAddress.h"
#include "app/DesktopSession.h"
#include "app/SnapshotWriter.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/render/SdlRenderer.h"
#include "screens/PlayFlow.h"

// Plays the asked number of levels through playGameHeadless in a desktop session and prints the
// steps it reports. With a snapshot folder it also gives the director the session's renderer and
// hooks a SnapshotWriter in after each frame; without one that hook stays empty. The server option
// is handed to ServerAddress before the session opens. The exit code is 0 when the play succeeds,
// 1 when it or the session fails.
int commands::autoplay(int argc, char** argv) {
    // Taken before the options are read, because the session and the play both get this same
    // starting point.
    const auto started = std::chrono::steady_clock::now();
    int levels = 3, every = 60;
    std::string dir;
    bool mute = false;
    CommandLine line("autoplay", "autoplay [N] [options]",
                     "Plays N levels headless through the game's screens against the dev game server: the splash's\n"
                     "log-in and preload, the world map, a tap on the current flag, the easiest difficulty, the battle\n"
                     "fought by the scripted defence, the result and the server's reply, the finish popup and the map's\n"
                     "new stars; a lost level is played again, up to three times in a row. Each step is printed. Exit 1\n"
                     "when a level is not won in three tries.");
    line.wholeArgument("N", levels, 1, 100000, "battles to play from the current flag on, the first level again after the last (3)");
    line.text("--snapshot", dir, "also draw the frames and save every Nth in this folder");
    line.whole("--every", every, 1, 1000000, "with --snapshot: save every Nth frame (60)");
    line.flag("--mute", mute, "no sound device even where one exists");
    std::string server;
    line.text("--server", server, "game server, http://HOST:PORT (else BRENNVALE_SERVER, the serverUrl setting, the content's)");
    const CommandLine::Result parsed = line.parse(argc, argv, 2);
    if (parsed != CommandLine::kRun) return line.finish(parsed);
    ServerAddress::setOption(server);

    DesktopSession session(started);
    DesktopSession::Options options;
    options.mute = mute;
    if (!session.open(options)) return 1;
    auto* director = engine::Director::getInstance();
    std::unique_ptr<SnapshotWriter> shots;
    // Stays empty without --snapshot. Calling an empty std::function throws, so whoever receives
    // it has to test it first.
    std::function<void()> afterFrame;
    if (!dir.empty()) {
        director->setRenderer(session.display().renderer());
        shots = std::make_unique<SnapshotWriter>(dir, every);
        // Captures by reference: shots, director and session are locals here that outlive the
        // playGameHeadless call below.
        afterFrame = [&] { shots->frameDrawn(director->getTotalFrames(), *session.display().renderer()); };
    }
    const bool ok = playGameHeadless(levels, [](const std::string& text) {
        std::printf("play: %s\n", text.c_str());
        std::fflush(stdout);
    }, started, afterFrame);
    // Runs after a lost game as well as a won one, so the closing frame is handed over in both
    // cases.
    if (shots) shots->frameDrawn(director->getTotalFrames(), *session.display().renderer(), true);  // where it ended
    return ok ? 0 : 1;
}
