// A countdown on the real-time clock that tells each whole second once.
#include "screens/GameCounter.h"

#include "battle/units/Manager.h"

namespace {
// Takes the real time passed off a remaining count of milliseconds on each frame and calls back
// when the seconds left, rounded up and capped at the int range, change. Thus 1001 ms reads 2,
// 1000 reads 1, and 0 is told only when the time is used up. start() must set the clock, since
// update() leaves it alone while idle.
int ceilSeconds(int64_t ms) {
    if (ms <= 0) return 0;
    int64_t s = (ms + 999) / 1000;
    return s > INT32_MAX ? INT32_MAX : int(s);
}
}  // namespace

GameCounter* GameCounter::create(Callback callback) {
    auto* c = new GameCounter();
    c->callback = std::move(callback);
    c->autorelease();
    return c;
}

void GameCounter::start(int64_t ms, int64_t totalMs) {
    remaining = ms > 0 ? ms : 0;
    total = totalMs == -1 ? remaining : totalMs;
    lastTime = Manager::now();
    // Stored before the callback, so the next update() does not tell the same second again.
    lastSeconds = ceilSeconds(remaining);
    if (callback) callback(lastSeconds, ceilSeconds(total));
}

void GameCounter::stop() { remaining = 0; }

void GameCounter::onEnter() {
    engine::Node::onEnter();
    scheduleUpdate();
}

void GameCounter::onExit() {
    unscheduleUpdate();
    engine::Node::onExit();
}

void GameCounter::update(float) {
    if (remaining <= 0) return;
    int64_t now = Manager::now();
    int64_t passed = now - lastTime;
    // A clock that steps back takes nothing off, and a long gap stops at 0.
    if (passed > 0) remaining = passed >= remaining ? 0 : remaining - passed;
    lastTime = now;
    int s = ceilSeconds(remaining);
    // A gap that crosses several seconds gives one call: from 5 straight to 2 tells only 2.
    if (s == lastSeconds) return;
    lastSeconds = s;
    // The callback may restart or stop this counter.
    engine::RefPtr<GameCounter> hold(this);
    if (callback) callback(s, ceilSeconds(total));
}
