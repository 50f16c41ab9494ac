/*
 * Runs the game frame by frame: mainLoop() advances the clocks, then the scheduler, the
 * main-thread functions and the draw hook, while reset() returns to the starting state.
 */
#include "platform/engine/Director.h"

#include "platform/engine/Ref.h"

namespace engine {

Director* Director::getInstance() {
    static Director director;
    return &director;
}

void Director::mainLoop(float dt) {
    if (ended_ || !animating_) return;
    if (nextDeltaTimeZero_ || dt < 0) {
        dt = 0;
        nextDeltaTimeZero_ = false;
    }
    deltaTime_ = dt;
    totalTime_ += dt;
    totalFrames_++;
    // A pause feeds the scheduler 0, yet totalTime_ still grows by dt.
    scheduler_.update(paused_ ? 0.f : dt);
    scheduler_.runMainThreadFunctions();
    if (drawHook_) drawHook_(dt);
    // Comes last, so objects autoreleased during the frame live through drawing.
    AutoreleasePool::getInstance()->clear();
}

void Director::stepFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) mainLoop(dt);
}

void Director::reset() {
    AutoreleasePool::getInstance()->clear();
    scheduler_.clear();
    drawHook_ = nullptr;
    deltaTime_ = 0;
    totalTime_ = 0;
    totalFrames_ = 0;
    nextDeltaTimeZero_ = paused_ = ended_ = displayStats_ = false;
    animating_ = true;
}

}  // namespace engine
