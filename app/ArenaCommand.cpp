// `brennvale arena`: one arena match played headless through the game's screens.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/DesktopSession.h"
#include "net/GameManager.h"
#include "net/SIOManager.h"
#include "screens/ArenaFlow.h"

// Turns the options into an ArenaPlan, opens a desktop session and lets playArenaHeadless play the
// match, printing each step it reports. Options are checked before the session opens, and a
// --server address replaces the session's addresses after it has opened and before the match
// starts. The exit code tells a script how it went: 0 played through, 1 the session or a step
// failed, 2 a bad --stop-at, 3 stopped where asked.
int commands::arena(int argc, char** argv) {
    ArenaPlan plan;
    std::string server;
    int searchSeconds = 120;
    bool mute = false;
    CommandLine line("arena", "arena [options]",
                     "Plays one arena match headless through the game's screens against the game server: the log-in,\n"
                     "the ARENA button, the bet, FIGHT, the search for an opponent, the arena battle (defended, or given\n"
                     "up with --lose), the report and the server's outcome; each step is printed as a line starting with\n"
                     "\"arena: \". With --stop-at the program ends at that step at once, as a player who vanishes.\n"
                     "Exit 1 when a step fails, 3 when it stopped as asked.");
    line.whole("--bet", plan.bet, 0, 1000000, "the bet's amount in gems, one the arena offers (0: none)");
    line.flag("--lose", plan.lose, "give the battle up: no defence, the monsters take the Town Center");
    line.text("--stop-at", plan.stopAt, "searching, opponent, battle or reported: end there at once");
    line.text("--server", server, "the game server, http://HOST:PORT (default: the configuration's)");
    line.whole("--search-seconds", searchSeconds, 1, 3600, "how long to wait for an opponent (120)");
    line.flag("--mute", mute, "no sound device even where one exists");
    const CommandLine::Result parsed = line.parse(argc, argv, 2);
    if (parsed != CommandLine::kRun) return line.finish(parsed);
    // An empty stopAt means the whole match. Checking the word here ends a mistyped run before a
    // session is opened.
    if (!plan.stopAt.empty() && plan.stopAt != "searching" && plan.stopAt != "opponent" && plan.stopAt != "battle" &&
        plan.stopAt != "reported") {
        std::fprintf(stderr, "arena: --stop-at wants searching, opponent, battle or reported, not '%s'\n", plan.stopAt.c_str());
        return 2;
    }
    plan.searchSeconds = searchSeconds;

    DesktopSession session(std::chrono::steady_clock::now());
    DesktopSession::Options options;
    options.mute = mute;
    if (!session.open(options)) return 1;
    if (!server.empty()) {
        while (!server.empty() && server.back() == '/') server.pop_back();
        GameManager::getInstance()->setJsonUrl(server + "/");
        SIOManager::getInstance()->setUrl(server);
    }
    const bool ok = playArenaHeadless(plan, [](const std::string& text) {
        std::printf("%s\n", text.c_str());
        // std::_Exit below does not flush stdio, so a line still buffered for a pipe or file would
        // be lost.
        std::fflush(stdout);
    });
    // A player who vanishes: no goodbye to the server, the sockets simply go with the process.
    if (ok && !plan.stopAt.empty()) std::_Exit(3);
    // A run that failed before reaching its --stop-at step also ends here, with 1 and not 3.
    return ok ? 0 : 1;
}
