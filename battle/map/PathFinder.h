#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "battle/map/PathInfo.h"
#include "battle/map/PathListener.h"
#include "battle/map/PathNode.h"
#include "platform/engine/base/Types.h"

class PathWorker;

// The battlefield's cell grid and its searches. Requests are made on the main thread, run
// on up to eight worker threads and are handed back on the main thread by the per-frame
// scan. The fast-check worker never gets a thread: the main thread calls it directly.
//
// In deterministic mode (tests, replays) every request dispatched by one scan is finished
// before the next scan, which delivers them in request order; with no threaded workers the
// searches run inline at dispatch.
class PathFinder {
public:
    static constexpr int kMaxWorkers = 8;

    PathFinder();
    virtual ~PathFinder();
    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;

    // Allocates the grid (every cell open and unoccupied), the workers (at most eight) and
    // the fast check. Meant for a fresh finder; on a used one it first runs destroyPathData.
    void setSize(int width, int height, int workerCount);

    virtual PathWorker* getFastCheck() const { return fastCheck_.get(); }
    virtual int getWidth() const { return width_; }
    virtual int getHeight() const { return height_; }

    // No validation.
    PathNode* getNode(int x, int y) const { return &nodes_[static_cast<size_t>(x) * height_ + y]; }
    bool isInside(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
    void setFlag(PathNode* node, uint8_t flag);
    void setObject(PathNode* node, GameObject* unit);
    void setFlag(int x, int y, uint8_t flag);
    void setObject(int x, int y, GameObject* unit);

    // The terrain flag of one pixel of the collision picture.
    static uint8_t flagOfPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // Flags row by row, row 0 at the bottom of the map; only the overlap with the grid is written.
    void setFlags(const uint8_t* flags, int width, int height);
    // An RGBA8 picture, row 0 at the top (as decoded); only the overlap with the grid is written.
    void setFlagsFromPixels(const uint8_t* rgba, int width, int height);

    // Cell geometry: a cell is entry::scalef(24) map points.
    static float cellSize();
    // The cell under a map point, clamped to the grid (non-finite coordinates count as 0).
    PathNode* nodeAt(const engine::Vec2& point) const;
    // The lower-left corner of the cell.
    engine::Vec2 pointAt(const PathNode* node) const;

    // Main thread. Links the new request to the listener (cancelling its previous one) and
    // queues it.
    PathInfo* requestPath(PathListener* listener, PathNode* start, PathNode* goal, PathEstimate estimate,
                          PathBlocked lineBlocked, PathBlocked expandBlocked);
    // Main thread, once per battle frame: delivers finished requests, then dispatches queued
    // ones to idle workers, first come first served.
    void scanPathResult();
    // Worker thread: a search is finished.
    void onWorkDone(PathInfo* info);
    // Stops every worker and frees the grid and every request.
    void destroyPathData();

    void setDeterministic(bool on) { deterministic_ = on; }
    bool isDeterministic() const { return deterministic_; }
    // Blocks until no worker is busy (the deterministic scan's barrier; also for tests).
    void waitForWorkers();
    int getWorkerCount() const { return static_cast<int>(workers_.size()); }
    // Workers whose thread has been started.
    int getThreadCount() const;

    // Called by a worker once it is idle again.
    void onWorkerIdle();

private:
    std::unique_ptr<PathNode[]> nodes_;
    int width_ = 0;
    int height_ = 0;

    std::atomic<bool> pending_{false};
    std::mutex requestMutex_;
    // Queued from requestHead_ on; the taken ones are dropped at the end of each dispatch, so
    // the buffer keeps its capacity.
    std::vector<PathInfo*> requests_;  // guarded by requestMutex_
    size_t requestHead_ = 0;           // guarded by requestMutex_
    std::mutex resultMutex_;
    std::vector<PathInfo*> results_;  // guarded by resultMutex_
    std::vector<PathInfo*> delivering_;  // main thread: the scan's buffer, swapped with results_
    // Finished requests kept for the next ones (main thread), so a warm battle's path requests
    // allocate nothing.
    std::vector<PathInfo*> spare_;
    PathInfo* takeSpare();
    void recycle(PathInfo* info);

    std::vector<std::unique_ptr<PathWorker>> workers_;
    std::unique_ptr<PathWorker> fastCheck_;

    std::mutex idleMutex_;
    std::condition_variable idle_;

    bool deterministic_ = false;
    uint64_t nextSequence_ = 0;
    // Bumped by destroyPathData, so a delivery loop notices the battle ending inside a callback.
    uint64_t generation_ = 0;
};
