#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/render/GLView.h"
#include "platform/engine/base/Scheduler.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Node;
class Renderer;

// The frame loop. One frame: refresh the clock, scheduler callbacks (the action managers are
// scheduled there too), main-thread functions queued from other threads, draw, then drain the
// autorelease pool. Headless, a driver calls mainLoop(dt) with the dt it wants.
class Director {
public:
    static Director* getInstance();

    Scheduler* getScheduler() { return &scheduler_; }
    // The default action manager, updated every frame ahead of other scheduled callbacks.
    ActionManager* getActionManager();
    EventDispatcher* getEventDispatcher();

    // Scenes. runWithScene starts the first scene at once; replace, push and pop take effect
    // in the draw phase of the next frame, so a scene is never swapped under a running callback.
    // Once the outgoing scene is released, the pictures nothing holds any more go (see
    // purgeCachedData) and the renderer frees its uploads, before the incoming scene's first
    // draw uploads what it shows.
    void runWithScene(Node* scene);
    void replaceScene(Node* scene);
    void pushScene(Node* scene);
    // Ends the run when the last scene is popped.
    void popScene();
    Node* getRunningScene() const { return runningScene_; }
    size_t getSceneCount() const { return sceneStack_.size(); }

    // What the scene is drawn into; none (the default) means frames visit nothing.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    // Visits the running scene into the attached renderer now (the frame's draw phase).
    void drawScene();

    // Runs one frame with the given time step (ignored when the next dt is to be zero).
    void mainLoop(float dt);
    // Headless driver: n frames of dt each.
    void stepFrames(int n, float dt);
    void setNextDeltaTimeZero(bool zero) { nextDeltaTimeZero_ = zero; }
    bool isNextDeltaTimeZero() const { return nextDeltaTimeZero_; }
    float getDeltaTime() const { return deltaTime_; }
    uint64_t getTotalFrames() const { return totalFrames_; }
    double getTotalTime() const { return totalTime_; }

    // While paused, frames run with a dt of zero for the scheduler.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // Background/foreground: a stopped animation runs no frames at all.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }

    void setDisplayStats(bool show) { displayStats_ = show; }
    bool isDisplayStats() const { return displayStats_; }

    GLView* getOpenGLView() const { return view_.get(); }
    void setOpenGLView(std::unique_ptr<GLView> view) { view_ = std::move(view); }
    void setContentScaleFactor(float f) { contentScaleFactor_ = f; }
    float getContentScaleFactor() const { return contentScaleFactor_; }
    Size getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(1920, 1080); }
    Size getWinSize() const { return getVisibleSize(); }

    // Hooks run at fixed places of the frame (the scene graph installs its visit/draw here).
    using FrameHook = std::function<void(float dt)>;
    void setDrawHook(FrameHook hook) { drawHook_ = std::move(hook); }

    // Drops the sprite frames and textures that nothing outside their caches holds: a screen's
    // sheets and backgrounds do not outlive it. A picture asked for again is loaded again.
    void purgeCachedData();

    // Back to a fresh state (tests): clears queued functions, timers, flags and the pool.
    void reset();

private:
    Director();
    ~Director();
    void applyNextScene();
    void dropScenes();
    Scheduler scheduler_;
    std::unique_ptr<GLView> view_;
    FrameHook drawHook_;
    std::vector<int> depths_;  // the global z-orders of a frame drawn in passes, reused
    float deltaTime_ = 0;
    double totalTime_ = 0;
    uint64_t totalFrames_ = 0;
    float contentScaleFactor_ = 1;
    bool nextDeltaTimeZero_ = false;
    bool paused_ = false;
    bool animating_ = true;
    bool ended_ = false;
    bool displayStats_ = false;
    // Declared after the scheduler: destroyed first, while it still exists.
    ActionManager* actionManager_ = nullptr;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    Renderer* renderer_ = nullptr;
    Node* runningScene_ = nullptr;
    Node* nextScene_ = nullptr;
    bool sendCleanupToScene_ = false;
    std::vector<Node*> sceneStack_;
};

}  // namespace engine
