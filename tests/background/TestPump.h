#pragma once
#include <chrono>
#include <functional>
#include <thread>

#include "platform/engine/base/Director.h"

// Runs frames on this (the main) thread until `done` holds or the time is up.
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 5.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine::Director::getInstance()->mainLoop(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs frames for a while whatever happens.
inline void pumpFor(double seconds) {
    pumpUntil([] { return false; }, seconds);
}
