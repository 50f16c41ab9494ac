#pragma once
#include <string>
#include <vector>

#include "platform/engine/scene/Node.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

namespace engine {
class Texture2D;
}

namespace skeleton {

// The animation node: one posed Skeleton and its AnimationState on shared data. It holds a
// reference to the data, so the data outlives every node made from it. With auto-advance on (the
// default) it advances itself every frame while it is in a running scene; owners that drive time
// themselves (the battlefield) turn it off and call update(dt).
class SkeletonAnimation : public engine::Node {
public:
    // Autoreleased; null when data is null.
    static SkeletonAnimation* createWithData(SkeletonData* data);

    Skeleton& getSkeleton() { return skeleton_; }
    AnimationState& getState() { return state_; }
    SkeletonData* getData() const { return skeleton_.getData(); }

    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* getCurrent(int track = 0) const { return state_.getCurrent(track); }
    void clearTrack(int track = 0) { state_.clearTrack(track); }
    void clearTracks() { state_.clearTracks(); }
    void setToSetupPose();
    void setTimeScale(float s) { state_.setTimeScale(s); }
    float getTimeScale() const { return state_.getTimeScale(); }
    void setEventListener(EventListener l) { state_.setEventListener(std::move(l)); }
    void setCompleteListener(CompleteListener l) { state_.setCompleteListener(std::move(l)); }

    Bone* findBone(const std::string& name) { return skeleton_.findBone(name); }
    const BoundingBox* findBoundingBox(const std::string& name) const { return skeleton_.findBoundingBox(name); }
    const std::vector<BoundingBox>& getBoundingBoxes() const { return skeleton_.getBoundingBoxes(); }
    // Axis-aligned bounds of the current pose in this animation's own space.
    Rect getSkeletonBounds() const { return skeleton_.getBounds(); }

    // Advances the tracks by dt (firing events and completions) and poses the bones; an
    // advance of 0 just refreshes the pose.
    void update(float dt) override;
    void setAutoAdvance(bool on);
    bool isAutoAdvance() const { return autoAdvance_; }

    void onEnter() override;
    void onExit() override;
    // One textured quad per image of the current pose, in image order.
    void draw(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) override;

protected:
    explicit SkeletonAnimation(SkeletonData* data);
    ~SkeletonAnimation() override;

private:
    Skeleton skeleton_;
    AnimationState state_;
    bool autoAdvance_ = true;
    // Page textures, looked up once per node on first draw (null when missing).
    std::vector<engine::RefPtr<engine::Texture2D>> pageTextures_;
    bool texturesLooked_ = false;
};

}  // namespace skeleton
