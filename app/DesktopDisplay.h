#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/base/Types.h"
#include "platform/engine/input/EventDispatcher.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {
class SdlRenderer;
}  // namespace engine

// Where the desktop build draws and what it hears: a resizable, high-DPI aware window with the
// design area letterboxed into it, or, with no display, SDL's software renderer drawing into an
// offscreen picture. In a window, the left mouse button is a finger (with Ctrl held, two fingers
// mirrored about the centre, for pinches), the wheel a scroll event, Escape the back key.
// Owns SDL's video state; main thread only; one at a time.
class DesktopDisplay {
public:
    DesktopDisplay() = default;
    ~DesktopDisplay();
    DesktopDisplay(const DesktopDisplay&) = delete;
    DesktopDisplay& operator=(const DesktopDisplay&) = delete;

    // A window of width x height points when `wantWindow` and one can open, else an offscreen
    // picture of width x height pixels. `message` says which, and why a window could not open.
    // False only when neither works.
    bool open(bool wantWindow, int width, int height, engine::Size design, std::string& message);
    bool isWindow() const { return window_ != nullptr; }
    engine::SdlRenderer* renderer() const { return renderer_.get(); }
    // The display's refresh rate in frames per second (60 when it does not say, or offscreen).
    int refreshRate() const;

    // What the window asks of the host.
    struct Host {
        std::function<void()> quit, background, foreground;
        std::function<void()> toggleDebug;  // F3: the battle's debug drawing
    };
    // Handles every pending event: input goes to `input`, window events to `host`.
    void pollEvents(engine::EventDispatcher& input, const Host& host);
    // One event (the tests push theirs through SDL's queue, so this is the same path).
    void handleEvent(const SDL_Event& event, engine::EventDispatcher& input, const Host& host);
    // Sleeps until an event arrives or `ms` pass (while the game is paused).
    void waitForEvents(int ms);
    // Shows the drawn frame in the window (nothing offscreen).
    void present();
    // A point of the window (points, y down) in world points.
    engine::Vec2 windowToWorld(int x, int y) const;
    SDL_Window* window() const { return window_; }

private:
    void touch(engine::EventDispatcher::Phase phase, int x, int y, engine::EventDispatcher& input);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* windowRenderer_ = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    bool videoStarted_ = false;
    bool pressed_ = false;
    bool pinching_ = false;
    bool hidden_ = false;  // minimised or without focus: the host is paused
};
