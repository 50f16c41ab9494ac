// Runs searches for the finder.
#include "battle/map/PathWorker.h"

#include <chrono>

#include "battle/map/PathFinder.h"

namespace {

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PathWorker::PathWorker(PathFinder* finder, PathNode* nodes, int width, int height)
    : finder_(finder), grid_(nodes, width, height) {}

// A search under way keeps mutex_, so this blocks until that request has gone back to the finder,
// which must therefore still be alive.
PathWorker::~PathWorker() {
    {
        // Set under the mutex so the worker cannot miss the wake-up between its check and its wait.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    // A request handed over but never started is neither queued nor finished: nobody else frees it.
    delete current_;
    current_ = nullptr;
}

void PathWorker::find(PathInfo* info) {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_.store(true, std::memory_order_release);
    current_ = info;
    // A new thread blocks on mutex_ until this returns and then finds current_ already set, so it
    // does not depend on the notify.
    if (!thread_.joinable()) thread_ = std::thread(&PathWorker::run, this);
    wake_.notify_one();
}

void PathWorker::findNow(PathInfo* info) {
    startTime_ = nowMs();
    work(info);
    info->elapsed = nowMs() - startTime_;
    finder_->onWorkDone(info);
}

void PathWorker::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || current_ != nullptr; });
        // Tested before current_ is used, so a request that arrives together with the stop is left
        // for the destructor.
        if (stop_) return;
        PathInfo* info = current_;
        startTime_ = nowMs();
        work(info);
        onDone(info);
    }
}

void PathWorker::work(PathInfo* info) {
    PathNodeState* found = doFind(info->start, info->goal, info->estimate, info->lineBlocked, info->expandBlocked);
    if (!found) return;
    // Both buffers are kept (this worker's and the pooled request's), so a warm search
    // allocates nothing for its answer.
    pathsearch::backtraceInto(found, cells_);
    const PathBlocked& line = info->lineBlocked;
    auto blocked = [&line](PathNode* n) { return line ? line(n) : false; };
    pathsearch::smoothenInto(grid_, cells_, blocked, info->path);
}

// Runs with mutex_ held, so neither finder callback may call find() on this worker from this
// thread: the mutex is not recursive.
void PathWorker::onDone(PathInfo* info) {
    info->elapsed = nowMs() - startTime_;
    // The main thread may delete the request as soon as the finder has it.
    finder_->onWorkDone(info);
    // Cleared before the release store, so whoever sees isReady() true also sees no current
    // request.
    current_ = nullptr;
    busy_.store(false, std::memory_order_release);
    finder_->onWorkerIdle();
}

// The returned state lives in grid_ and holds its values until the next search. With no estimate h
// is 0, and cells are taken in order of g alone.
PathNodeState* PathWorker::doFind(PathNode* start, PathNode* goal, const PathEstimate& estimate,
                                  const PathBlocked& lineBlocked, const PathBlocked& expandBlocked) {
    // Missing callbacks are settled once here rather than tested on every cell.
    auto run = [&](const auto& h, const auto& blocked) {
        return pathsearch::search(grid_, open_, start, goal, h, [this, &blocked](PathNode* n, PathNodeState** out) {
            pathsearch::findNeighbors(grid_, n, out, blocked);
        });
    };
    auto zero = [](PathNode*, PathNode*) { return 0.0f; };
    auto never = [](PathNode*) { return false; };
    auto h = [&estimate](PathNode* n, PathNode* g) { return estimate(n, g); };
    auto blocked = [&expandBlocked](PathNode* n) { return expandBlocked(n); };
    if (estimate) return expandBlocked ? run(h, blocked) : run(h, never);
    return expandBlocked ? run(zero, blocked) : run(zero, never);
}

void PathWorker::findNeighbors(PathNode* node, PathNodeState* out[8], int width, int height,
                               const PathBlocked& expandBlocked) {
    auto blocked = [&expandBlocked](PathNode* n) { return expandBlocked ? expandBlocked(n) : false; };
    pathsearch::findNeighbors(grid_, node, out, blocked);
}

bool PathWorker::hasLine(PathNode* a, PathNode* b, const PathBlocked& lineBlocked) const {
    if (!a || !b) return false;
    auto blocked = [&lineBlocked](PathNode* n) { return lineBlocked ? lineBlocked(n) : false; };
    return pathsearch::hasLine(grid_, a, b, blocked);
}

Path PathWorker::smoothenPath(const Path& path, const PathBlocked& lineBlocked) const {
    auto blocked = [&lineBlocked](PathNode* n) { return lineBlocked ? lineBlocked(n) : false; };
    return pathsearch::smoothenPath(grid_, path, blocked);
}
