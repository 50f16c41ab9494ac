// One worker thread over a first-in first-out queue of (work, completion) pairs.
#include "core/MultiThreadTask.h"

#include "platform/engine/base/Director.h"

MultiThreadTask::MultiThreadTask() : alive(std::make_shared<std::atomic<bool>>(true)) {}

MultiThreadTask::~MultiThreadTask() {
    stopTask();
    *alive = false;
}

void MultiThreadTask::sendTask(Fn work, Fn completion) {
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.emplace_back(std::move(work), std::move(completion));
    startLocked();
}

void MultiThreadTask::startTask() {
    std::lock_guard<std::mutex> lock(queueMutex);
    if (!queue.empty()) startLocked();
}

namespace {
// The task whose worker is the calling thread, if any.
thread_local const MultiThreadTask* tCurrentTask = nullptr;
}  // namespace

// `running` is only changed under the queue mutex, and the worker decides to end under the same
// lock as it finds the queue empty: a pair sent at any moment is either seen by the worker or
// starts a new one.
void MultiThreadTask::startLocked() {
    if (running || stopping) return;
    if (tCurrentTask == this) {
        // Sent from a work item after it stopped its own task: the worker simply carries on.
        running = true;
        return;
    }
    if (worker) {
        // The previous worker found the queue empty and is ending; it takes the lock no more.
        if (worker->joinable()) worker->join();
        delete worker;
        worker = nullptr;
    }
    running = true;
    worker = new std::thread(&MultiThreadTask::run, this);
}

void MultiThreadTask::run() {
    tCurrentTask = this;
    for (;;) {
        std::pair<Fn, Fn> item;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (!running || queue.empty()) {
                running = false;
                // Ending by itself: nobody may ever join it (an owner living to exit), so it
                // lets itself go. From here on it touches nothing of this task. A stopTask in
                // progress joins it instead.
                if (!stopping && worker && worker->get_id() == std::this_thread::get_id()) {
                    worker->detach();
                    delete worker;
                    worker = nullptr;
                }
                break;
            }
            item = std::move(queue.front());
            queue.pop_front();
        }
        if (item.first) item.first();
        if (item.second) {
            std::weak_ptr<std::atomic<bool>> live = alive;
            engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
                [live, done = std::move(item.second)]() {
                    auto flag = live.lock();
                    if (flag && *flag) done();
                });
        }
    }
    tCurrentTask = nullptr;
}

void MultiThreadTask::stopTask() {
    if (tCurrentTask == this) {
        // From a work item: the worker ends after this item; whoever starts next joins it.
        std::lock_guard<std::mutex> lock(queueMutex);
        running = false;
        return;
    }
    std::lock_guard<std::mutex> serial(stopMutex);
    std::thread* t = nullptr;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        running = false;
        stopping = true;  // no new worker until this one is joined: two would break the order
        t = worker;
        worker = nullptr;
    }
    if (t) {
        if (t->joinable()) t->join();
        delete t;
    }
    std::lock_guard<std::mutex> lock(queueMutex);
    stopping = false;
}

void MultiThreadTask::clearTask() {
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.clear();
}

bool MultiThreadTask::isRunning() const {
    std::lock_guard<std::mutex> lock(queueMutex);
    return running;
}

size_t MultiThreadTask::pendingTaskCount() const {
    std::lock_guard<std::mutex> lock(queueMutex);
    return queue.size();
}
