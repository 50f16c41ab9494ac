// Where the desktop build draws and what it hears.
#include "app/DesktopDisplay.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/engine/input/EventDispatcher.h"
#include "platform/engine/render/SdlRenderer.h"

namespace {
using Phase = engine::EventDispatcher::Phase;
// Opens an SDL window or an offscreen renderer, then turns SDL events into engine touches,
// scrolls, keys and host calls. A successful open has to come first, because converting a point
// uses the renderer without checking it. Mouse events become one or two fingers, and the pressed
// and pinching flags hold the gesture's state from press to release. A separate hidden flag pairs
// each background call with one foreground call.
constexpr int kMouseTouch = 0, kPinchTouch = 1;

// These drivers start without an error yet show nothing, so success from SDL is not enough to
// tell. A null name becomes an empty string and does not match.
bool isInvisibleDriver(const char* name) {
    std::string n = name ? name : "";
    return n == "offscreen" || n == "dummy" || n == "evdev";
}
}  // namespace

DesktopDisplay::~DesktopDisplay() {
    // Goes first because it draws through the SDL renderer destroyed next; as a member it would
    // otherwise outlive this body. The window and the video subsystem follow, each after what
    // depends on it.
    renderer_.reset();
    if (windowRenderer_) SDL_DestroyRenderer(windowRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopDisplay::open(bool wantWindow, int width, int height, engine::Size design, std::string& message) {
    if (wantWindow) {
        std::string why;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = SDL_GetError();
        } else if (isInvisibleDriver(SDL_GetCurrentVideoDriver())) {
            // SDL falls back to drivers that show nothing when the display does not answer.
            why = std::string("no display answers; SDL chose its '") + SDL_GetCurrentVideoDriver() + "' video driver";
            // Balances the init above. The started flag is still false here, so neither the
            // clean-up below nor the destructor quits a second time.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        } else {
            videoStarted_ = true;
            window_ = SDL_CreateWindow("Brennvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
            if (window_) {
                windowRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
                if (!windowRenderer_) windowRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            }
            // Covers a failed window as well as a failed renderer, and reads the error before the
            // clean-up calls can replace it.
            if (!windowRenderer_) why = SDL_GetError();
        }
        if (windowRenderer_) {
            renderer_ = std::make_unique<engine::SdlRenderer>(windowRenderer_, design);
            SDL_RendererInfo info;
            SDL_GetRendererInfo(windowRenderer_, &info);
            int pw = 0, ph = 0;
            SDL_GetRendererOutputSize(windowRenderer_, &pw, &ph);
            message = "window " + std::to_string(width) + "x" + std::to_string(height) + " (" + std::to_string(pw) + "x" +
                      std::to_string(ph) + " pixels, " + info.name + " renderer, " + std::to_string(refreshRate()) + " Hz)";
            return true;
        }
        // Undoes a half-finished opening, so isWindow reports false and the destructor has nothing
        // left to release twice.
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
        // Ends in a comma because the offscreen result, good or bad, is appended to it.
        message = "the window cannot open (" + why + "); drawing offscreen instead, ";
    }
    std::string error;
    renderer_ = engine::SdlRenderer::createOffscreen(width, height, design, &error);
    if (!renderer_) {
        message += "and offscreen drawing failed too: " + error;
        return false;
    }
    message += "offscreen " + std::to_string(width) + "x" + std::to_string(height) + " with the software renderer";
    return true;
}

int DesktopDisplay::refreshRate() const {
    SDL_DisplayMode mode;
    if (window_ && SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    // Also the answer when the display reports 0, so the window loop can divide by it: 1000000 /
    // 60 gives a period of 16666 microseconds.
    return 60;
}

// With a null pointer SDL leaves the event in the queue, so the next pollEvents still handles it.
void DesktopDisplay::waitForEvents(int ms) { SDL_WaitEventTimeout(nullptr, ms); }

void DesktopDisplay::present() {
    if (windowRenderer_) SDL_RenderPresent(windowRenderer_);
}

engine::Vec2 DesktopDisplay::windowToWorld(int x, int y) const {
    // High-DPI windows have more pixels than points.
    int ww = 1, wh = 1, pw = 1, ph = 1;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    if (windowRenderer_) SDL_GetRendererOutputSize(windowRenderer_, &pw, &ph);
    // A window 1280 points wide with 2560 pixels has a scale of 2, so x = 100 becomes pixel 200.
    // Offscreen all four sizes stay 1 and nothing is scaled.
    float sx = ww > 0 ? float(pw) / float(ww) : 1, sy = wh > 0 ? float(ph) / float(wh) : 1;
    return renderer_->toWorld(float(x) * sx, float(y) * sy);
}

void DesktopDisplay::touch(Phase phase, int x, int y, engine::EventDispatcher& input) {
    engine::Vec2 p = windowToWorld(x, y);
    std::vector<engine::EventDispatcher::TouchPoint> points{{kMouseTouch, p}};
    if (pinching_) {
        // The second finger mirrors the first about the centre of the design area.
        engine::Size d = renderer_->getDesignSize();
        // In a 1920x1080 design area, a finger at (600, 400) puts the second at (1320, 680). Both
        // go out in one dispatch, so they begin, move and end together.
        points.push_back({kPinchTouch, engine::Vec2(d.width - p.x, d.height - p.y)});
    }
    input.dispatchTouches(phase, points);
}

void DesktopDisplay::pollEvents(engine::EventDispatcher& input, const Host& host) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e, input, host);
}

void DesktopDisplay::handleEvent(const SDL_Event& e, engine::EventDispatcher& input, const Host& host) {
    auto call = [](const std::function<void()>& f) {
        if (f) f();
    };
    switch (e.type) {
    case SDL_QUIT:
        call(host.quit);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // A second press while the button is down is dropped, so every Began is followed by one
        // Ended or Cancelled before the next.
        if (e.button.button != SDL_BUTTON_LEFT || pressed_) break;
        pressed_ = true;
        // Ctrl is read only at the press; letting go of it mid-drag does not change the number of
        // fingers.
        pinching_ = (SDL_GetModState() & KMOD_CTRL) != 0;
        touch(Phase::Began, e.button.x, e.button.y, input);
        break;
    case SDL_MOUSEMOTION:
        if (pressed_) touch(Phase::Moved, e.motion.x, e.motion.y, input);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || !pressed_) break;
        // Sent before the flags are cleared, since touch needs the pinching flag to lift the
        // second finger too.
        touch(Phase::Ended, e.button.x, e.button.y, input);
        pressed_ = false;
        pinching_ = false;
        break;
    case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        float amount = e.wheel.preciseY;
        // Flipped scrolling reports the opposite sign; negating it gives the same direction on
        // either setting.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
        input.dispatchScroll(windowToWorld(x, y), amount);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Both press and release are passed on, but key repeats are not, so holding the key counts
        // as one press.
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
            if (!e.key.repeat) input.dispatchKey(engine::KeyCode::Back, e.type == SDL_KEYDOWN);
        if (e.key.keysym.sym == SDLK_F3 && e.type == SDL_KEYDOWN && !e.key.repeat && host.toggleDebug) host.toggleDebug();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            if (pressed_) {
                // The button may come up elsewhere: the fingers are cancelled, not left down.
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                touch(Phase::Cancelled, x, y, input);
                pressed_ = false;
                pinching_ = false;
            }
            // Minimising can bring both events; the flag lets only the first call the host, after
            // any touch has been cancelled.
            if (!hidden_) {
                hidden_ = true;
                call(host.background);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            if (hidden_) {
                hidden_ = false;
                call(host.foreground);
            }
            break;
        // SDL also sends SDL_QUIT when the last window closes, so the host's quit may run twice
        // and must tolerate that.
        case SDL_WINDOWEVENT_CLOSE:
            call(host.quit);
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}
