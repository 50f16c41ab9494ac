#pragma once
#include <chrono>
#include <functional>
#include <thread>

#include "platform/engine/base/Director.h"

// Runs the director's frames of `step` seconds of game time, in real time, until pred() holds
// or `seconds` of wall clock have passed (false then). For tests that wait on a real server or
// a worker thread. Main thread.
inline bool framesUntil(const std::function<bool()>& pred, double seconds = 20, float step = 0.05f) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine::Director::getInstance()->mainLoop(step);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
