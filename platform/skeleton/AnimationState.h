#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

namespace skeleton {

// An event as it fires: the declared event and the values its key carries.
struct Event {
    const EventData* data = nullptr;
    float time = 0;  // the key's time within the animation
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    const std::string& getName() const { return data->name; }
};

class TrackEntry;
using EventListener = std::function<void(TrackEntry* entry, const Event& event)>;
using CompleteListener = std::function<void(TrackEntry* entry)>;

// One animation playing on one track. Valid while it is the track's current entry (and for the
// rest of a callback that replaced it).
class TrackEntry {
public:
    int getTrackIndex() const { return track_; }
    const Animation* getAnimation() const { return animation_; }
    const std::string& getAnimationName() const { return animation_->name; }
    bool getLoop() const { return loop_; }
    // Seconds of entry time since it started (grows past the duration; loops are not wrapped).
    float getTrackTime() const { return float(time_); }
    // Moves the play head. Keys at or after the new time are still to fire.
    void setTrackTime(float t);
    // The play head within the animation: wrapped for loops, held at the end otherwise.
    float getAnimationTime() const;
    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s; }
    // A non-looping entry that reached its end (its completion has fired).
    bool isComplete() const { return done_; }
    // Per-entry listeners run before the state's own listeners.
    void setEventListener(EventListener l) { onEvent_ = std::move(l); }
    void setCompleteListener(CompleteListener l) { onComplete_ = std::move(l); }

private:
    friend class AnimationState;
    // Entry time of the next key (event or completion), or < 0 when nothing is left.
    double nextOccurrence() const;

    int track_ = 0;
    const Animation* animation_ = nullptr;
    bool loop_ = false;
    double time_ = 0;
    float timeScale_ = 1;
    long long loopIndex_ = 0;  // completed loops
    size_t cursor_ = 0;        // next event key; == events.size() means the completion is next
    bool done_ = false;
    EventListener onEvent_;
    CompleteListener onComplete_;
};

// Tracks of animations over shared skeleton data, advanced on game time.
//
// During update(dt), every key reached (event keys, then the completion at the end of each pass)
// fires in time order across all tracks; keys at the same time fire in track order, and within
// one track in file order with the completion last. Keys crossed by one large advance all fire,
// so the callbacks seen do not depend on how the time was split into advances. A callback that
// starts an animation mid-advance starts it at that exact moment: the new entry gets only the
// rest of the advance. Looping entries fire their completion at the end of every pass; a
// non-looping entry fires it once and then holds its last pose until replaced or cleared.
// A zero-length animation completes once even when looping.
class AnimationState {
public:
    explicit AnimationState(SkeletonData* data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Replaces the track's entry; null (and the track left as it was) when there is no such animation.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* setAnimation(int track, const Animation* animation, bool loop);
    TrackEntry* getCurrent(int track) const;
    void clearTrack(int track);
    void clearTracks();
    int getTrackCount() const { return static_cast<int>(tracks_.size()); }

    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }
    void setEventListener(EventListener l) { onEvent_ = std::move(l); }
    void setCompleteListener(CompleteListener l) { onComplete_ = std::move(l); }

    // Advances every track by dt (times the state's and each entry's time scale), firing keys.
    void update(float dt);
    // Poses the skeleton: setup pose, then each track in order (a later track's keys win).
    void apply(Skeleton& skeleton) const;
    // Seconds of state time advanced so far, exact at the moment of a callback.
    double getTime() const { return clock_; }

    // A safety net against callbacks that restart zero-length animations forever.
    static constexpr int kMaxFiringsPerUpdate = 100000;
    // Keys this close past the end of an advance still fire in it (float residue of frame times).
    static constexpr double kEpsilon = 1e-6;

private:
    void fire(const std::shared_ptr<TrackEntry>& entry);
    // Takes a track's entry off it, keeping it for the next setAnimation when nothing else holds it.
    void retire(std::shared_ptr<TrackEntry>& entry);

    SkeletonData* data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
    // Entries replaced or cleared, reused so that a unit changing animations every few steps
    // allocates no entry once warm. One taken off during its own callback is still held by the
    // update and waits here until that callback is over. Fixed storage: a short-lived state (a
    // projectile's) pays nothing for it.
    static constexpr int kSpares = 4;
    std::shared_ptr<TrackEntry> spare_[kSpares];
    float timeScale_ = 1;
    double clock_ = 0;
    EventListener onEvent_;
    CompleteListener onComplete_;
};

}  // namespace skeleton
