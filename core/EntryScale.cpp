// Design units to screen units, the screen size, and the clocks.
#include "core/EntryScale.h"

#include <chrono>
#include <thread>

#include "core/SuperManager.h"

namespace entry {

namespace {
// Holds the 1920 x 1080 design size until setScreenSize replaces it, so the size getters can be
// called before then.
engine::Size g_screen(1920, 1080);
}

// On a 960 wide frame the scale is 1920 / 960 = 2, so 100 design units become 50.
float scalef(float x) { return x / SuperManager::getScale(); }

engine::Size scalef(float x, float y) {
    float s = SuperManager::getScale();
    return engine::Size(x / s, y / s);
}

engine::Rect scalef(float x, float y, float w, float h) {
    float s = SuperManager::getScale();
    return engine::Rect(x / s, y / s, w / s, h / s);
}

// The cast drops the fraction toward zero: at scale 1.5, 5 gives 7 and -5 gives -7.
int unscalef(float x) { return static_cast<int>(x * SuperManager::getScale()); }

void setScreenSize(const engine::Size& size) { g_screen = size; }
engine::Size ScreenSize() { return g_screen; }
float ScreenWidth() { return g_screen.width; }
float ScreenHeight() { return g_screen.height; }

float currentTime() { return static_cast<float>(SuperManager::getGameTime()); }
long long realTime() { return SuperManager::getRealTime(); }

long long currentSecond() {
    using namespace std::chrono;
    // Follows the system's wall clock, so it can jump when that is adjusted.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void sleepin(int milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace entry
