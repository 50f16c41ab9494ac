// The frame loop.
#include "platform/engine/base/Director.h"

#include <vector>

#include <climits>

#include "platform/engine/actions/ActionManager.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "platform/engine/image/TextureCache.h"
#include "platform/engine/input/EventDispatcher.h"
#include "platform/engine/scene/Node.h"
#include "platform/engine/base/Ref.h"
#include "platform/engine/render/Renderer.h"

namespace engine {

// Drives a frame through one process-wide object: callbacks, queued functions, drawing, draw hook,
// then the release of pooled objects. Scene calls change the stack at once but leave the switch in
// nextScene_, which drawScene applies before visiting the tree; the first runWithScene applies it
// directly. The stack and the running scene hold separate references, so a scene taken off the
// stack stays alive until its exit callbacks have run.
Director* Director::getInstance() {
    static Director director;
    return &director;
}

void Director::mainLoop(float dt) {
    if (ended_ || !animating_) return;
    // The request for a zero step is spent by one frame. That frame still runs in full and counts
    // in totalFrames_; a negative dt is treated the same way, so time never runs backwards.
    if (nextDeltaTimeZero_ || dt < 0) {
        dt = 0;
        nextDeltaTimeZero_ = false;
    }
    deltaTime_ = dt;
    totalTime_ += dt;
    totalFrames_++;
    // Pausing zeroes the step for the scheduler alone: deltaTime_, totalTime_ and the draw hook
    // still get the real dt, and queued functions still run.
    scheduler_.update(paused_ ? 0.f : dt);
    scheduler_.runMainThreadFunctions();
    drawScene();
    if (drawHook_) drawHook_(dt);
    AutoreleasePool::getInstance()->clear();
}

void Director::stepFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) mainLoop(dt);
}

Director::Director() = default;

// Scenes go first, in the body, because their exit callbacks may still use the scheduler and the
// dispatcher, which are destroyed afterwards.
Director::~Director() {
    dropScenes();
    if (eventDispatcher_) eventDispatcher_->removeAllEventListeners();
}

namespace {
// Ahead of every other per-frame callback.
constexpr int kActionManagerPriority = INT_MIN;
}  // namespace

ActionManager* Director::getActionManager() {
    if (!actionManager_) {
        actionManager_ = new ActionManager();
        scheduler_.scheduleUpdate(actionManager_, kActionManagerPriority, [this](float dt) { actionManager_->update(dt); });
    }
    return actionManager_;
}

EventDispatcher* Director::getEventDispatcher() {
    if (!eventDispatcher_) eventDispatcher_ = std::make_unique<EventDispatcher>();
    return eventDispatcher_.get();
}

void Director::runWithScene(Node* scene) {
    if (!scene) return;
    if (!sceneStack_.empty()) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    sceneStack_.push_back(scene);
    nextScene_ = scene;
    applyNextScene();
}

void Director::replaceScene(Node* scene) {
    if (!scene) return;
    if (sceneStack_.empty()) {
        runWithScene(scene);
        return;
    }
    // Retain before release: replacing the top scene with itself would otherwise delete it if the
    // stack held the last reference.
    scene->retain();
    sceneStack_.back()->release();
    sceneStack_.back() = scene;
    sendCleanupToScene_ = true;
    nextScene_ = scene;
}

void Director::pushScene(Node* scene) {
    if (!scene) return;
    scene->retain();
    sceneStack_.push_back(scene);
    // The covered scene stays on the stack to be returned to, so it exits without cleanup.
    sendCleanupToScene_ = false;
    nextScene_ = scene;
}

void Director::popScene() {
    if (sceneStack_.empty()) return;
    sceneStack_.back()->release();
    sceneStack_.pop_back();
    // With nothing left to switch to, the popped scene remains the running one until dropScenes
    // takes it down.
    if (sceneStack_.empty()) {
        end();
        return;
    }
    sendCleanupToScene_ = true;
    nextScene_ = sceneStack_.back();
}

// The running scene holds a reference of its own, next to the stack's.
void Director::applyNextScene() {
    Node* next = nextScene_;
    // Both the request and the cleanup flag are taken before any callback runs, so a scene change
    // asked for in onExit or onEnter is kept for the next draw.
    nextScene_ = nullptr;
    if (!next || next == runningScene_) return;
    Node* old = runningScene_;
    bool cleanupOld = sendCleanupToScene_;
    sendCleanupToScene_ = false;
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        if (cleanupOld) old->cleanup();
    }
    next->retain();
    runningScene_ = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
    // Purging waits until the new scene has entered, so pictures both scenes hold stay loaded.
    if (old) {
        old->release();
        purgeCachedData();
        if (renderer_) renderer_->releaseTextures();
    }
}

void Director::purgeCachedData() {
    // Frames first: a sheet's frames hold its texture.
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    TextureCache::getInstance()->removeUnusedTextures();
}

void Director::dropScenes() {
    Node* running = runningScene_;
    runningScene_ = nullptr;
    nextScene_ = nullptr;
    if (running) {
        running->onExitTransitionDidStart();
        running->onExit();
        running->cleanup();
        running->release();
    }
    // The list is emptied before the releases, so a destructor that asks for the scene count sees
    // none.
    std::vector<Node*> stack;
    stack.swap(sceneStack_);
    for (Node* n : stack) n->release();
    sendCleanupToScene_ = false;
}

void Director::drawScene() {
    if (nextScene_) applyNextScene();
    if (!renderer_ || !runningScene_) return;
    renderer_->beginFrame();
    if (Node::liftedNodeCount() == 0) {
        renderer_->setDrawDepth(0);
        runningScene_->visit(*renderer_, AffineTransform::IDENTITY, 0);
    } else {
        // Nodes with a global z-order draw above (or below) the rest of the tree, in order.
        depths_.clear();
        runningScene_->collectGlobalZOrders(depths_);
        // Each pass walks the whole tree: three depths, say -1, 0 and 2, cost three visits.
        for (int depth : depths_) {
            renderer_->setDrawDepth(depth);
            runningScene_->visit(*renderer_, AffineTransform::IDENTITY, 0);
        }
        renderer_->setDrawDepth(0);
    }
    renderer_->endFrame();
}

void Director::reset() {
    dropScenes();
    renderer_ = nullptr;
    if (eventDispatcher_) eventDispatcher_->removeAllEventListeners();
    if (actionManager_) actionManager_->removeAllActions();
    AutoreleasePool::getInstance()->clear();
    scheduler_.clear();
    // Clearing the scheduler also dropped the action manager's update; getActionManager registers
    // it just on creation, so it has to be put back here.
    if (actionManager_)
        scheduler_.scheduleUpdate(actionManager_, kActionManagerPriority, [this](float dt) { actionManager_->update(dt); });
    drawHook_ = nullptr;
    deltaTime_ = 0;
    totalTime_ = 0;
    totalFrames_ = 0;
    nextDeltaTimeZero_ = paused_ = ended_ = displayStats_ = false;
    animating_ = true;
}

}  // namespace engine
