#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Per-frame and timed callbacks, keyed by (target, key), plus the thread-safe queue of
// functions to run on the main thread. Targets are plain pointers used as identity only.
// Look-ups, pause and resume go through a per-target record, so they cost the same whatever
// the number of targets (a scene of thousands of nodes enters and leaves in linear time).
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;

    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    // Drops every callback, pause and queued main-thread function.
    void clear();

    // Every frame, lower priority first; equal priorities in order of scheduling.
    void scheduleUpdate(const void* target, int priority, Callback fn, const std::string& key = "update");
    // Every `interval` seconds (0 = every frame) after `delay`, `repeat` extra times after the first
    // (kRepeatForever for no end).
    void schedule(const void* target, const std::string& key, float interval, unsigned int repeat, float delay,
                  Callback fn);
    void scheduleOnce(const void* target, const std::string& key, float delay, Callback fn);
    void unschedule(const void* target, const std::string& key);
    void unscheduleUpdate(const void* target, const std::string& key = "update");
    void unscheduleAllForTarget(const void* target);
    bool isScheduled(const void* target, const std::string& key) const;
    void pauseTarget(const void* target);
    // Pauses only a target that has callbacks (or is paused already): one that schedules later
    // pauses itself then, and a node leaving the scene with nothing scheduled needs no record.
    void pauseTargetIfKnown(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    // Thread-safe: queues fn to run on the main thread during the next frame, first in first out.
    void performFunctionInMainThread(std::function<void()> fn);
    // Runs the functions queued so far (those queued while running wait for the next frame).
    void runMainThreadFunctions();
    size_t pendingMainThreadFunctions() const;

    // One frame of callbacks (the Director calls it).
    void update(float dt);

    static constexpr unsigned int kRepeatForever = 0xffffffffu;

private:
    struct Entry {
        const void* target;
        std::string key;
        int priority;
        float interval;
        unsigned int repeat;
        float delay;
        float elapsed;
        unsigned int timesRun;
        bool perFrame;
        bool removed;
        uint64_t order;
        Callback fn;
        const bool* paused = nullptr;  // the target record's flag, valid while the entry is live
    };
    // What the scheduler knows of one target: its live entries and whether it is paused.
    // Kept while either is non-empty.
    struct TargetRecord {
        std::vector<Entry*> entries;
        bool paused = false;
    };
    Entry* find(const void* target, const std::string& key) const;
    void insert(Entry e);
    // Marks the entry removed and forgets it in its target's record (freed after the frame).
    void retire(Entry* e);
    void dropRecordIfIdle(const void* target);
    // The target's record, made (from a spare one when there is) if it has none.
    TargetRecord& recordFor(const void* target);

    std::vector<Entry*> entries_;  // sorted by (priority, order); removed ones until the next update
    std::unordered_map<const void*, TargetRecord> targets_;
    std::vector<Entry*> snapshot_;  // reused by update
    // Kept for reuse: a node that schedules, unschedules or pauses itself now and then (a health
    // bar on every hit, a removed node paused) takes no entry or record from the heap once warm.
    std::vector<Entry*> spareEntries_;
    std::vector<std::unordered_map<const void*, TargetRecord>::node_type> spareRecords_;
    static constexpr size_t kMaxSpare = 1024;
    uint64_t nextOrder_ = 0;
    int updating_ = 0;  // depth of nested update calls
    float timeScale_ = 1.0f;

    mutable std::mutex mainThreadMutex_;
    std::deque<std::function<void()>> mainThreadFunctions_;
};

}  // namespace engine
