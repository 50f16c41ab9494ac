#pragma once
#include <functional>
#include <string>

#include "platform/engine/base/Types.h"

// Shows a headless screen with a popup holding a label and a button, taps the button, and
// returns what the recording renderer drew in the last frame, one line per draw, followed by
// what happened. The manager's current screen is restored afterwards.
std::string runDemoScene(int frames = 30);

// Shows the demo screen and leaves it running: the popup with its "Play" button (`onPlay` runs on
// each tap), and the demo skeletons animating as they arrive from the background loader.
void showLiveDemo(std::function<void()> onPlay);
// The centre of the demo's "Play" button, world points.
engine::Vec2 demoPlayButtonPosition();
