#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "battle/map/PathInfo.h"
#include "battle/map/PathOpenList.h"
#include "battle/map/PathSearch.h"

class PathFinder;

// Runs searches for the finder: on its own thread, started with the first request it is
// given, or -- for the fast check -- called directly by the main thread.
class PathWorker {
public:
    PathWorker(PathFinder* finder, PathNode* nodes, int width, int height);
    // Stops and joins the thread; a request it was given but never started is deleted,
    // which unlinks its listener.
    virtual ~PathWorker();
    PathWorker(const PathWorker&) = delete;
    PathWorker& operator=(const PathWorker&) = delete;

    // The request being worked on (read under the worker's mutex or on an idle worker).
    virtual PathInfo* getPathInfo() const { return current_; }
    virtual void setPathInfo(PathInfo* info) { current_ = info; }

    bool isReady() const { return !busy_.load(std::memory_order_acquire); }
    bool hasThread() const { return thread_.joinable(); }

    // Main thread, ready worker only: takes the request and wakes the thread (starting it
    // if needed).
    void find(PathInfo* info);
    // Main thread: runs the request here and hands it back at once.
    void findNow(PathInfo* info);

    PathNodeState* doFind(PathNode* start, PathNode* goal, const PathEstimate& estimate, const PathBlocked& lineBlocked,
                          const PathBlocked& expandBlocked);
    void findNeighbors(PathNode* node, PathNodeState* out[8], int width, int height, const PathBlocked& expandBlocked);
    bool hasLine(PathNode* a, PathNode* b, const PathBlocked& lineBlocked) const;
    Path backtrace(PathNodeState* state) const { return pathsearch::backtrace(state); }
    Path smoothenPath(const Path& path, const PathBlocked& lineBlocked) const;
    Path compressPath(const Path& path) const { return pathsearch::compressPath(path); }

private:
    void run();
    void work(PathInfo* info);
    void onDone(PathInfo* info);

    PathFinder* finder_;
    pathsearch::StateGrid grid_;
    PathOpenList open_;
    Path cells_;  // the last search's cells before smoothing, kept for its buffer
    long long startTime_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;  // guarded by mutex_
    std::atomic<bool> busy_{false};
    PathInfo* current_ = nullptr;  // guarded by mutex_
    std::thread thread_;
};
