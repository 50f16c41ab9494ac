#pragma once
#include <functional>
#include <string>

// One arena match played headless through the game's own screens against the game server, as
// a player would: the splash's log-in, the ARENA button, a bet, FIGHT, the matchmaking screen
// until an opponent is found, the arena battle (fought by the scripted defence, or given up by
// letting the Town Center fall), the report, the server's outcome in the result popup, and
// "Continue" back to the arena. Every step is printed through `log` in lines starting with
// "arena: " that name the balances and the rating, so another program can follow the match.
struct ArenaPlan {
    int bet = 0;               // the bet's amount (one the arena offers), 0 for none
    bool lose = false;         // leave the battle undefended until the Town Center falls
    std::string stopAt;        // "searching", "opponent", "battle" or "reported": the program
                               // ends there at once, as a player who vanishes
    double searchSeconds = 120;  // wall clock to wait for an opponent
};

// True when the match ended with a result (or the plan stopped it); false when a step failed.
// Expects the start-up routine to have run. Main thread.
bool playArenaHeadless(const ArenaPlan& plan, std::function<void(const std::string& line)> log);
