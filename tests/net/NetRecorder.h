#pragma once
// Test helpers for the online clients: a frame driver and a reader of the manager's queue.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Obj.h"
#include "core/SmEvent.h"
#include "net/GameManager.h"
#include "platform/engine/base/Director.h"

struct NetEvent {
    int code;
    std::string body;  // the payload as JSON, or the text when there is none
    int ec() const {
        Obj o;
        return o.loadFrom(body.data(), int(body.size())) ? o.getInt("ec", 0) : 0;
    }
    int httpCode() const {
        Obj o;
        return o.loadFrom(body.data(), int(body.size())) ? o.getInt("httpCode", 0) : 0;
    }
};

// Takes every queued event out of the manager, oldest first.
inline std::vector<NetEvent> takeEvents() {
    GameManager* gm = GameManager::getInstance();
    std::vector<SmEvent*> taken;
    {
        std::lock_guard<std::mutex> lock(gm->eventMutex);
        taken.swap(gm->events);
    }
    std::vector<NetEvent> out;
    for (SmEvent* e : taken) {
        out.push_back({e->getCode(), e->getObj() ? e->getObj()->toString() : e->getText()});
        e->release();
    }
    return out;
}

// One frame: main-thread callbacks and timers, then the manager's step (game clock, HTTP pump).
// The queue is emptied into events first, so the step never hands an event to a screen.
inline void netFrame(std::vector<NetEvent>& events, float dt = 0.016f) {
    engine::Director::getInstance()->mainLoop(dt);
    for (NetEvent& e : takeEvents()) events.push_back(e);
    GameManager::getInstance()->step(dt);
}

// Runs frames (and collects events) until done() or the wall-clock limit.
inline bool runUntil(std::vector<NetEvent>& events, const std::function<bool()>& done, double seconds = 5,
                     float dt = 0.016f) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        netFrame(events, dt);
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
