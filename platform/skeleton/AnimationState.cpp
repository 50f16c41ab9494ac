// Tracks of named animations on a skeleton, with their events and completion callbacks.
#include "platform/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skeleton {

// Plays animations on numbered tracks, fires their event keys and completions in time order, and
// poses a skeleton from the result. Each TrackEntry keeps an unwrapped play time, a loop count and
// a cursor to its next key; update repeatedly picks the nearest key over all tracks, advances
// everything to it and calls fire. Listeners may change tracks while this runs, so entries are
// shared pointers and update holds the one that is firing. Replaced entries go to a small spare
// list for reuse, and apply only reads the state that update left.
void TrackEntry::setTrackTime(float t) {
    // Written as a negation so that NaN becomes 0 as well.
    if (!(t >= 0)) t = 0;
    time_ = t;
    const double dur = animation_->duration;
    double within = t;
    loopIndex_ = 0;
    if (loop_ && dur > 0) {
        // With a duration of 2 and t = 5, two loops are complete and the head stands at 1 within
        // the third.
        loopIndex_ = static_cast<long long>(std::floor(t / dur));
        within = t - double(loopIndex_) * dur;
    }
    const auto& ev = animation_->events;
    cursor_ = std::lower_bound(ev.begin(), ev.end(), within,
                               [](const EventKey& k, double w) { return double(k.time) < w; }) -
              ev.begin();
    // Strictly greater: a head placed exactly at the end still has its completion to fire, while
    // one beyond it skips the completion.
    done_ = !loop_ && within > dur;
}

float TrackEntry::getAnimationTime() const {
    const double dur = animation_->duration;
    if (dur <= 0) return 0.f;
    if (loop_) return float(std::fmod(time_, dur));
    return float(std::min(time_, dur));
}

double TrackEntry::nextOccurrence() const {
    if (done_) return -1;
    const double base = double(loopIndex_) * animation_->duration;
    const auto& ev = animation_->events;
    // Times are unwrapped: in loop 2 of a 2-second animation, a key at 0.5 is due at 4.5. Once the
    // cursor has passed the last key, the end of the pass is next.
    if (cursor_ < ev.size()) return base + ev[cursor_].time;
    return base + animation_->duration;
}

AnimationState::AnimationState(SkeletonData* data) : data_(data) { data_->retain(); }

AnimationState::~AnimationState() {
    // Entries hold raw pointers to animations, so they are dropped before the reference on the
    // data is given up.
    tracks_.clear();
    for (auto& s : spare_) s.reset();
    data_->release();
}

TrackEntry* AnimationState::setAnimation(int track, const std::string& name, bool loop) {
    return setAnimation(track, data_->findAnimation(name), loop);
}

TrackEntry* AnimationState::setAnimation(int track, const Animation* animation, bool loop) {
    if (!animation || track < 0) return nullptr;
    // Tracks skipped by growing the list stay null, which the loops over tracks_ have to allow
    // for.
    if (static_cast<int>(tracks_.size()) <= track) tracks_.resize(track + 1);
    retire(tracks_[track]);
    std::shared_ptr<TrackEntry> entry;
    for (auto& s : spare_)
        if (s && s.use_count() == 1) {  // held by nothing but this list
            entry = std::move(s);
            *entry = TrackEntry();
            break;
        }
    if (!entry) entry = std::make_shared<TrackEntry>();
    entry->track_ = track;
    entry->animation_ = animation;
    entry->loop_ = loop;
    tracks_[track] = std::move(entry);
    return tracks_[track].get();
}

void AnimationState::retire(std::shared_ptr<TrackEntry>& entry) {
    if (!entry) return;
    // What its listeners hold goes now, not when the entry is reused (a running callback is a
    // copy, so this is safe inside one).
    entry->onEvent_ = nullptr;
    entry->onComplete_ = nullptr;
    for (auto& s : spare_)
        if (!s) {
            s = std::move(entry);
            return;
        }
    entry.reset();  // every spare taken: let it go
}

TrackEntry* AnimationState::getCurrent(int track) const {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return nullptr;
    return tracks_[track].get();
}

void AnimationState::clearTrack(int track) {
    if (track >= 0 && track < static_cast<int>(tracks_.size())) retire(tracks_[track]);
}

void AnimationState::clearTracks() {
    for (auto& t : tracks_) retire(t);
}

void AnimationState::fire(const std::shared_ptr<TrackEntry>& entry) {
    TrackEntry& e = *entry;
    const auto& events = e.animation_->events;
    if (e.cursor_ < events.size()) {
        // The cursor moves on before the listeners run, so a listener that calls setTrackTime has
        // the last word on the position.
        const EventKey& key = events[e.cursor_++];
        Event ev;
        ev.data = &data_->getEvents()[key.event];
        ev.time = key.time;
        ev.intValue = key.intValue;
        ev.floatValue = key.floatValue;
        ev.stringValue = key.stringValue;
        // Copies: a listener may replace itself.
        if (EventListener l = e.onEvent_) l(&e, ev);
        if (EventListener l = onEvent_) l(&e, ev);
        return;
    }
    // The duration check makes a zero-length loop finish once; otherwise its completion would be
    // due again at the same instant without end.
    if (e.loop_ && e.animation_->duration > 0) {
        e.loopIndex_++;
        e.cursor_ = 0;
    } else {
        e.done_ = true;
    }
    if (CompleteListener l = e.onComplete_) l(&e);
    if (CompleteListener l = onComplete_) l(&e);
}

void AnimationState::update(float dt) {
    double remaining = (dt > 0 && timeScale_ > 0) ? double(dt) * timeScale_ : 0.0;
    auto advanceAll = [this](double by) {
        if (by <= 0) return;
        for (auto& t : tracks_)
            if (t && t->timeScale_ > 0) t->time_ += by * t->timeScale_;
        clock_ += by;
    };
    for (int firings = 0; firings < kMaxFiringsPerUpdate; ++firings) {
        std::shared_ptr<TrackEntry> best;
        double bestNeed = std::numeric_limits<double>::infinity();
        double bestAt = 0;
        for (auto& t : tracks_) {
            // A paused or negatively scaled entry neither moves nor fires, and skipping it also
            // avoids a division by zero below.
            if (!t || !(t->timeScale_ > 0)) continue;
            double at = t->nextOccurrence();
            if (at < 0) continue;
            // Entry time is turned into state time: a key 1 second ahead at scale 2 needs 0.5. A
            // key already behind the head is due at once.
            double need = std::max(0.0, (at - t->time_) / t->timeScale_);
            // The strict comparison lets the lowest track win a tie.
            if (need < bestNeed) {
                bestNeed = need;
                bestAt = at;
                best = t;
            }
        }
        if (!best || bestNeed > remaining + kEpsilon) break;
        double step = std::min(bestNeed, remaining);
        advanceAll(step);
        remaining -= step;
        // Rounding or the epsilon can leave the head just short of the key, so it is lifted to the
        // key's exact time before listeners see it.
        best->time_ = std::max(best->time_, bestAt);
        fire(best);
    }
    // Moves the tracks over the stretch after the last key: a 1-second loop given 2.5 completes at
    // 1 and 2, then advances 0.5 here.
    advanceAll(remaining);
}

void AnimationState::apply(Skeleton& skeleton) const {
    skeleton.setBonesToSetupPose();
    auto& bones = skeleton.getBones();
    for (const auto& t : tracks_) {
        if (!t) continue;
        float at = t->getAnimationTime();
        for (const Timeline& tl : t->animation_->timelines) {
            Bone& bone = bones[tl.bone];
            const BoneData& setup = *bone.data;
            float a = 0, b = 0;
            switch (tl.kind) {
                case Timeline::Rotate:
                    tl.sample(at, a, b);
                    // Keys are offsets from the setup pose: setup 30 with key 15 gives 45. A later
                    // track overwrites this value and does not add to it.
                    bone.rotation = setup.rotation + a;
                    break;
                case Timeline::Translate:
                    tl.sample(at, a, b);
                    bone.x = setup.x + a;
                    bone.y = setup.y + b;
                    break;
                case Timeline::Scale:
                    // Scale keys multiply the setup scale, so the neutral start is 1, not 0.
                    a = b = 1;
                    tl.sample(at, a, b);
                    bone.scaleX = setup.scaleX * a;
                    bone.scaleY = setup.scaleY * b;
                    break;
            }
        }
    }
    skeleton.updateWorldTransform();
}

}  // namespace skeleton
