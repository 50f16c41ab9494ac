#pragma once

// The engine's entry points into the game: launch, background, foreground.
class AppDelegate {
public:
    // The start-up routine; returns true.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
};
