#pragma once
#include <functional>
#include <string>

// Plays levels of the list one after another on the level screen, headless: for each, the
// difficulty choice (the easiest), the battle fought by the scripted defence (towers on free
// spots as the coins allow, the first wave called as soon as it is announced), the result sent to the server and its reply, the finish popup and "continue".
// The tutorial is skipped. Expects the start-up routine to have run (configuration, unit catalogue, server addresses,
// request signature); logs in over HTTP first when there is no session. Prints every step
// through `log`. Main thread; it drives the engine's frames itself.
// True when every level was played and its result answered by the server.
bool playLevelsHeadless(int firstLevel, int count, std::function<void(const std::string& line)> log);
