#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

// One worker thread over a first-in first-out queue of (work, completion) pairs. The work runs
// on the worker; its completion then runs on the main thread, in the order the pairs were sent.
// The worker starts when a pair is sent and ends when the queue is empty.
//
// Work items must not touch engine objects. A completion that captures an object must keep it
// alive itself (capture a retained reference): completions may run after the sender has gone.
// Completions still waiting when the task is destroyed are skipped.
class MultiThreadTask {
public:
    using Fn = std::function<void()>;

    MultiThreadTask();
    virtual ~MultiThreadTask();
    MultiThreadTask(const MultiThreadTask&) = delete;
    MultiThreadTask& operator=(const MultiThreadTask&) = delete;

    // Thread-safe. Queues the pair and makes sure a worker runs it.
    void sendTask(Fn work, Fn completion);
    // Starts a worker unless one is running (joining a finished one first).
    void startTask();
    // Stops the worker after its current item and joins it. Pending pairs stay queued, and so
    // do pairs sent while it stops; the next sendTask or startTask runs them.
    void stopTask();
    // Drops every queued pair (the item being worked on still completes).
    void clearTask();

    bool isRunning() const;
    size_t pendingTaskCount() const;

protected:
    // The worker's loop.
    void run();

private:
    void startLocked();

    bool running = false;   // guarded by queueMutex
    bool stopping = false;  // guarded by queueMutex: stopTask is joining the worker
    std::thread* worker = nullptr;
    std::deque<std::pair<Fn, Fn>> queue;
    mutable std::mutex queueMutex;
    std::mutex stopMutex;  // one stopTask at a time
    // Cleared on destruction so completions already handed to the main thread do nothing.
    std::shared_ptr<std::atomic<bool>> alive;
};
