#pragma once
#include <chrono>
#include <functional>
#include <string>

class PlayScreen;
class SplashScreen;

// Starts the game as a player meets it: the splash (logo, log-in over HTTP, preload behind the
// progress bar), then the level screen with the world map. Expects the start-up routine to have
// run (configuration, unit catalogue, server addresses, request signature). Main thread.
SplashScreen* startGame();

// Plays `count` levels headless through the same screens, from the current flag (the first when
// every level is won) on, driving the engine's frames itself:
// the splash (log-in, preload), the world map (the flags' states printed), a tap on the level's
// flag, the difficulty choice (the easiest), the battle fought by the scripted defence (towers
// on free spots as the coins allow, the first wave called as soon as it is announced), the
// result sent and the server's reply, the finish popup and "continue", then the world map with
// the level's new stars and the next flag. The tutorial is skipped. Prints every step through
// `log`, and the wall time from `since` to the first battle frame. Leaves the level screen
// current. `afterFrame` runs after every frame it drives (a snapshot writer). True when every
// level was played and its result answered by the server; false, with a line that says so, when
// one level is lost three times in a row.
// The frame time headless play steps the game with (1/60 s; 0.001 to 0.1 s, else 1/60).
void setHeadlessFrameTime(float dt);
bool playGameHeadless(int count, std::function<void(const std::string& line)> log,
                      std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now(),
                      std::function<void()> afterFrame = {});

// The first part of the headless play: the splash (log-in, preload) until the level screen is
// current, each step through `log`; null when the log-in failed or took too long.
PlayScreen* reachLevelScreen(std::function<void(const std::string& line)> log,
                             std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now());
// Runs the game's frames as the headless play does (fixed 1/60 s, giving the loaders' and network
// threads a moment) until done() or `seconds` of wall clock; false at the limit. `paced`: at the
// wall clock's pace, as on a device, instead of as fast as they run.
bool runGameUntil(const std::function<bool()>& done, double seconds, bool paced = false);
