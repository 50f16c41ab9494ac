#include "platform/engine/base/Device.h"

namespace engine {

namespace {
std::vector<float> g_vibrations;
bool g_keepScreenOn = false;
}  // namespace

void Device::vibrate(float seconds) { g_vibrations.push_back(seconds); }
void Device::setKeepScreenOn(bool on) { g_keepScreenOn = on; }
bool Device::isKeepScreenOn() { return g_keepScreenOn; }
const std::vector<float>& Device::vibrations() { return g_vibrations; }
void Device::resetRecord() {
    g_vibrations.clear();
    g_keepScreenOn = false;
}

}  // namespace engine
