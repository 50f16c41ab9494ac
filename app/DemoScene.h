#pragma once
#include <string>

// Shows a headless screen with a popup holding a label and a button, taps the button, and
// returns what the recording renderer drew in the last frame, one line per draw, followed by
// what happened. The manager's current screen is restored afterwards.
std::string runDemoScene(int frames = 30);
