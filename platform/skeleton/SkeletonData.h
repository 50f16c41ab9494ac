#pragma once
#include <string>
#include <vector>

#include "platform/engine/base/Ref.h"
#include "platform/engine/base/Types.h"
#include "platform/skeleton/Atlas.h"

namespace skeleton {

struct BoneData {
    std::string name;
    int parent = -1;  // index into the bone list; parents come before their children
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

// A picture from the atlas, placed on a bone (centre x, y; size; rotation in degrees).
struct ImageData {
    std::string name;
    int bone = 0;
    const AtlasRegion* region = nullptr;
    float x = 0, y = 0, rotation = 0, width = 0, height = 0;
    engine::Color4B color;  // multiplies the node's colour and opacity; white by default
};

// A polygon on a bone (bone-local vertices x0, y0, x1, y1, ...), such as "hit".
struct BoxData {
    std::string name;
    int bone = 0;
    std::vector<float> vertices;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// One event key of an animation: its time and the values it carries.
struct EventKey {
    float time = 0;
    int event = 0;  // index into the data's event list
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// Linear key frames of one bone property: (time, a, b); rotate uses only a.
struct Timeline {
    enum Kind { Rotate, Translate, Scale };
    Kind kind = Rotate;
    int bone = 0;
    std::vector<float> times;
    std::vector<float> values;  // two per key
    void sample(float t, float& a, float& b) const;
};

class Animation {
public:
    const std::string& getName() const { return name; }
    float getDuration() const { return duration; }
    const std::vector<EventKey>& getEvents() const { return events; }

    std::string name;
    float duration = 0;
    std::vector<Timeline> timelines;
    std::vector<EventKey> events;  // sorted by time, file order within one time
};

// Parsed skeleton data: bones in setup pose, images, boxes, events and animations. Immutable
// once read; reference counted and shared by every skeleton made from it. Keeps its atlas alive.
class SkeletonData : public engine::Ref {
public:
    const std::vector<BoneData>& getBones() const { return bones; }
    const std::vector<ImageData>& getImages() const { return images; }
    const std::vector<BoxData>& getBoxes() const { return boxes; }
    const std::vector<EventData>& getEvents() const { return events; }
    const std::vector<Animation>& getAnimations() const { return animations; }

    int findBoneIndex(const std::string& name) const;
    const Animation* findAnimation(const std::string& name) const;
    const EventData* findEvent(const std::string& name) const;
    Atlas* getAtlas() const { return atlas; }
    float getScale() const { return scale; }

    SkeletonData() = default;
    ~SkeletonData() override;

    std::vector<BoneData> bones;
    std::vector<ImageData> images;
    std::vector<BoxData> boxes;
    std::vector<EventData> events;
    std::vector<Animation> animations;
    Atlas* atlas = nullptr;  // retained
    float scale = 1;
};

// Reads skeleton data in our JSON format (FORMAT.md) against an atlas, at a scale applied to
// every length (positions, offsets, sizes, box vertices; not angles or scale factors).
class SkeletonJson {
public:
    explicit SkeletonJson(Atlas* atlas) : atlas_(atlas) {}
    void setScale(float scale) { scale_ = scale; }
    float getScale() const { return scale_; }
    // New data (one reference for the caller), or null with getError() telling why.
    SkeletonData* readSkeletonDataFile(const std::string& file);
    SkeletonData* readSkeletonData(const std::string& text);
    const std::string& getError() const { return error_; }

private:
    Atlas* atlas_;
    float scale_ = 1;
    std::string error_;
};

}  // namespace skeleton
