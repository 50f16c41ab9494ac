#include "platform/engine/base/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
    for (Entry* e : entries_) delete e;
    entries_.clear();
    paused_.clear();
    timeScale_ = 1.0f;
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    mainThreadFunctions_.clear();
}

Scheduler::Entry* Scheduler::find(const void* target, const std::string& key) {
    for (Entry* e : entries_)
        if (!e->removed && e->target == target && e->key == key) return e;
    return nullptr;
}

const Scheduler::Entry* Scheduler::find(const void* target, const std::string& key) const {
    return const_cast<Scheduler*>(this)->find(target, key);
}

void Scheduler::insert(Entry e) {
    if (Entry* old = find(e.target, e.key)) old->removed = true;
    e.order = nextOrder_++;
    Entry* p = new Entry(std::move(e));
    auto pos = std::upper_bound(entries_.begin(), entries_.end(), p, [](const Entry* a, const Entry* b) {
        return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
    });
    entries_.insert(pos, p);
}

void Scheduler::scheduleUpdate(const void* target, int priority, Callback fn, const std::string& key) {
    insert(Entry{target, key, priority, 0.f, kRepeatForever, 0.f, 0.f, 0, true, false, 0, std::move(fn)});
}

void Scheduler::schedule(const void* target, const std::string& key, float interval, unsigned int repeat,
                         float delay, Callback fn) {
    insert(Entry{target, key, 0, interval, repeat, delay, 0.f, 0, false, false, 0, std::move(fn)});
}

void Scheduler::scheduleOnce(const void* target, const std::string& key, float delay, Callback fn) {
    schedule(target, key, 0.f, 0, delay, std::move(fn));
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    if (Entry* e = find(target, key)) e->removed = true;
}

void Scheduler::unscheduleUpdate(const void* target, const std::string& key) { unschedule(target, key); }

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (Entry* e : entries_)
        if (e->target == target) e->removed = true;
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const { return find(target, key) != nullptr; }

void Scheduler::pauseTarget(const void* target) {
    if (!isTargetPaused(target)) paused_.push_back(target);
}

void Scheduler::resumeTarget(const void* target) {
    paused_.erase(std::remove(paused_.begin(), paused_.end(), target), paused_.end());
}

bool Scheduler::isTargetPaused(const void* target) const {
    return std::find(paused_.begin(), paused_.end(), target) != paused_.end();
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    updating_ = true;
    // Entries added during the frame start on the next one.
    size_t count = entries_.size();
    std::vector<Entry*> snapshot(entries_.begin(), entries_.begin() + count);
    for (Entry* e : snapshot) {
        if (e->removed || isTargetPaused(e->target)) continue;
        if (e->perFrame) {
            e->fn(dt);
            continue;
        }
        e->elapsed += dt;
        float due = e->timesRun == 0 && e->delay > 0.f ? e->delay : e->interval;
        if (e->elapsed + 1e-6f < due) continue;
        e->elapsed -= due;
        if (e->interval <= 0.f) e->elapsed = 0.f;
        e->timesRun++;
        bool last = e->repeat != kRepeatForever && e->timesRun > e->repeat;
        if (last) e->removed = true;
        Callback fn = e->fn;  // the callback may unschedule or reschedule itself
        fn(e->interval > 0.f ? e->interval : dt);
    }
    updating_ = false;
    auto dead = std::remove_if(entries_.begin(), entries_.end(), [](Entry* e) {
        if (!e->removed) return false;
        delete e;
        return true;
    });
    entries_.erase(dead, entries_.end());
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    mainThreadFunctions_.push_back(std::move(fn));
}

void Scheduler::runMainThreadFunctions() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mainThreadMutex_);
        batch.swap(mainThreadFunctions_);
    }
    for (auto& fn : batch) fn();
}

size_t Scheduler::pendingMainThreadFunctions() const {
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    return mainThreadFunctions_.size();
}

}  // namespace engine
