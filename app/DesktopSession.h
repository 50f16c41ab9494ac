#pragma once
#include <chrono>
#include <string>

#include "app/AppDelegate.h"
#include "app/DesktopDisplay.h"

class SnapshotWriter;

// What the desktop commands that show the game share: the desktop standing in for the phone's
// host app, real sound where the machine has a device, the window or the offscreen picture,
// the start-up routine, and the two frame loops. Ends the game when it goes. Main thread.
class DesktopSession {
public:
    struct Options {
        bool window = false;  // a window when a display exists; otherwise offscreen
        int width = 1280, height = 720;
        bool mute = false;
    };
    explicit DesktopSession(std::chrono::steady_clock::time_point started);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    static bool displayPresent();
    // Opens the display (printing which) and runs the start-up routine; false when no display
    // at all could be had.
    bool open(const Options& options);
    // The demo screen, or the game's own screens from the splash on.
    void showScreens(bool demo);
    // Frames in the window until it closes (or `frames` of them when 0 or more).
    void runWindow(int frames);
    // Frames offscreen, each of dt, at the wall clock's pace when `paced`; `shots` (saving into
    // `dir`) sees each.
    void runOffscreen(int frames, float dt, bool paced, SnapshotWriter& shots, const std::string& dir);
    // The frames and game time run, as the last line.
    void printTotals() const;

    DesktopDisplay& display() { return display_; }
    AppDelegate& app() { return app_; }
    std::chrono::steady_clock::time_point started() const { return started_; }

private:
    std::chrono::steady_clock::time_point started_;
    DesktopDisplay display_;
    AppDelegate app_;
    bool launched_ = false;
};
