#pragma once
#include <string>
#include <vector>

// The engine's entry points into the game: launch, background, foreground, quit.
class AppDelegate {
public:
    // The start-up routine; returns true. Each step that ran is appended to log().
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();

    // What start-up did, one line a step (the play command prints it).
    const std::vector<std::string>& log() const { return log_; }

private:
    void note(const std::string& line) { log_.push_back(line); }
    std::vector<std::string> log_;
};
