#pragma once

// What the desktop play command does after start-up while frames run headless: it loads
// pictures and skeletons in the background and prints what arrived.
namespace showcase {
void startBackgroundLoads();
// Logs in to the game server over HTTP, then sends the first socket request; prints the
// session (shortened: it is a secret) and the first socket reply as they arrive.
void logIn();
// Shows the demo screen with a popup, a button and a label, and prints what was drawn.
void showDemoScreen();
}  // namespace showcase
