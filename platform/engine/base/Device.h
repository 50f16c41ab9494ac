#pragma once
#include <string>
#include <vector>

namespace engine {

// Device functions. The desktop build has no motor, screen lock or browser to hand over to, so
// it records the calls.
class Device {
public:
    static void vibrate(float seconds);
    static void setKeepScreenOn(bool on);
    static bool isKeepScreenOn();
    // Hands the address to the system browser; false when there is none to take it.
    static bool openURL(const std::string& url);
    static const std::vector<float>& vibrations();
    static const std::vector<std::string>& openedURLs();
    static void resetRecord();
};

}  // namespace engine
