#pragma once
#include <cstdint>
#include <functional>

#include "platform/engine/scene/Node.h"

// A countdown on the real-time clock (the economy's clock, Manager::now) that tells its
// callback each whole second once, down to 0. It advances only while in the running scene;
// the time spent outside is caught up on the first frame back. Main thread only; used by the
// world map's countdown buttons and the leaderboards.
class GameCounter : public engine::Node {
public:
    // (seconds left, total seconds), both rounded up.
    using Callback = std::function<void(int seconds, int totalSeconds)>;
    static GameCounter* create(Callback callback);

    // totalMs -1 takes ms as the total. Tells the callback at once.
    void start(int64_t ms, int64_t totalMs = -1);
    // Ends the countdown without telling the callback.
    void stop();
    bool isRunning() const { return remaining > 0; }
    int64_t getRemaining() const { return remaining; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    int64_t remaining = 0;
    int64_t lastTime = 0;
    int64_t total = 0;
    int lastSeconds = -1;
    Callback callback;
};
