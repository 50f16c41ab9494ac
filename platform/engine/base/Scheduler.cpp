// Per-frame and timed callbacks, keyed by (target, key).
#include "platform/engine/base/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::~Scheduler() {
    clear();
    for (Entry* e : spareEntries_) delete e;
}

void Scheduler::clear() {
    for (Entry* e : entries_) delete e;
    entries_.clear();
    targets_.clear();
    timeScale_ = 1.0f;
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    mainThreadFunctions_.clear();
}

Scheduler::Entry* Scheduler::find(const void* target, const std::string& key) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (Entry* e : it->second.entries)
        if (e->key == key) return e;
    return nullptr;
}

void Scheduler::retire(Entry* e) {
    if (e->removed) return;
    e->removed = true;
    auto it = targets_.find(e->target);
    if (it == targets_.end()) return;
    auto& list = it->second.entries;
    list.erase(std::find(list.begin(), list.end(), e));
    dropRecordIfIdle(e->target);
}

void Scheduler::dropRecordIfIdle(const void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end() || !it->second.entries.empty() || it->second.paused) return;
    if (spareRecords_.size() < kMaxSpare) spareRecords_.push_back(targets_.extract(it));  // its list keeps its capacity
    else targets_.erase(it);
}

Scheduler::TargetRecord& Scheduler::recordFor(const void* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) return it->second;
    if (spareRecords_.empty()) return targets_[target];
    auto slot = std::move(spareRecords_.back());
    spareRecords_.pop_back();
    slot.key() = target;
    slot.mapped().paused = false;
    return targets_.insert(std::move(slot)).position->second;
}

void Scheduler::insert(Entry e) {
    if (Entry* old = find(e.target, e.key)) retire(old);
    e.order = nextOrder_++;
    Entry* p;
    if (spareEntries_.empty()) {
        p = new Entry(std::move(e));
    } else {
        p = spareEntries_.back();
        spareEntries_.pop_back();
        *p = std::move(e);
    }
    TargetRecord& rec = recordFor(p->target);
    rec.entries.push_back(p);
    p->paused = &rec.paused;
    auto later = [](const Entry* a, const Entry* b) {
        return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
    };
    // Most entries go last among equal priorities: look from the back first.
    if (entries_.empty() || !later(p, entries_.back())) entries_.push_back(p);
    else entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), p, later), p);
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
    if (Entry* e = find(target, key)) retire(e);
}

void Scheduler::unscheduleUpdate(const void* target, const std::string& key) { unschedule(target, key); }

void Scheduler::unscheduleAllForTarget(const void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (Entry* e : it->second.entries) e->removed = true;
    it->second.entries.clear();
    dropRecordIfIdle(target);
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const { return find(target, key) != nullptr; }

void Scheduler::pauseTarget(const void* target) { recordFor(target).paused = true; }

void Scheduler::pauseTargetIfKnown(const void* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    it->second.paused = false;
    dropRecordIfIdle(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second.paused;
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    // Entries added during the frame start on the next one. A nested update (a callback that
    // steps the scheduler) takes its own copy and leaves the freeing to the outermost one.
    std::vector<Entry*> local;
    std::vector<Entry*>& snapshot = updating_ == 0 ? snapshot_ : local;
    ++updating_;
    snapshot.assign(entries_.begin(), entries_.end());
    for (Entry* e : snapshot) {
        // An empty callback is one being run further up (a callback that steps the scheduler).
        if (e->removed || *e->paused || !e->fn) continue;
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
        float arg = e->interval > 0.f ? e->interval : dt;
        // Moved out for the call, not copied (a copy of a large callback allocates): the callback
        // may unschedule or reschedule itself. It goes back unless that happened.
        Callback fn = std::move(e->fn);
        if (last) retire(e);
        fn(arg);
        if (!e->removed && !e->fn) e->fn = std::move(fn);
    }
    snapshot.clear();
    if (--updating_ > 0) return;
    auto dead = std::remove_if(entries_.begin(), entries_.end(), [this](Entry* e) {
        if (!e->removed) return false;
        if (spareEntries_.size() < kMaxSpare) {
            e->fn = nullptr;  // what the callback holds goes now, as it did when entries were freed
            spareEntries_.push_back(e);
        } else {
            delete e;
        }
        return true;
    });
    entries_.erase(dead, entries_.end());
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    mainThreadFunctions_.push_back(std::move(fn));
}

void Scheduler::runMainThreadFunctions() {
    std::unique_lock<std::mutex> lock(mainThreadMutex_);
    // Most frames have none: an empty deque allocates, so none is made for them.
    if (mainThreadFunctions_.empty()) return;
    std::deque<std::function<void()>> batch;
    batch.swap(mainThreadFunctions_);
    lock.unlock();
    for (auto& fn : batch) fn();
}

size_t Scheduler::pendingMainThreadFunctions() const {
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    return mainThreadFunctions_.size();
}

}  // namespace engine
