#pragma once
#include <vector>

namespace engine {

// Device functions. The desktop build has no motor or screen lock, so it records the calls.
class Device {
public:
    static void vibrate(float seconds);
    static void setKeepScreenOn(bool on);
    static bool isKeepScreenOn();
    static const std::vector<float>& vibrations();
    static void resetRecord();
};

}  // namespace engine
