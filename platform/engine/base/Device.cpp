// Device functions.
#include "platform/engine/base/Device.h"

namespace engine {

namespace {
// Appends vibration lengths and addresses to lists shared by the whole process and keeps the last
// screen flag, so callers can read the requests back. The getters return live references, whose
// contents grow with later calls and vanish on resetRecord.
std::vector<float> g_vibrations;
bool g_keepScreenOn = false;
std::vector<std::string> g_urls;
}  // namespace

void Device::vibrate(float seconds) { g_vibrations.push_back(seconds); }
void Device::setKeepScreenOn(bool on) { g_keepScreenOn = on; }
bool Device::isKeepScreenOn() { return g_keepScreenOn; }
bool Device::openURL(const std::string& url) {
    g_urls.push_back(url);
    return false;
}
const std::vector<float>& Device::vibrations() { return g_vibrations; }
const std::vector<std::string>& Device::openedURLs() { return g_urls; }
void Device::resetRecord() {
    g_vibrations.clear();
    g_keepScreenOn = false;
    g_urls.clear();
}

}  // namespace engine
