#pragma once
#include <string>
#include <vector>

#include "platform/skeleton/SkeletonData.h"

namespace skeleton {

// A bone of a posed skeleton. Local values are the pose; world values are in the skeleton's own
// space (the animation node's space), valid after Skeleton::updateWorldTransform.
struct Bone {
    const BoneData* data = nullptr;
    Bone* parent = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    // World transform: world = (a b; c d) * local + (worldX, worldY).
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    const std::string& getName() const { return data->name; }
    float getWorldX() const { return worldX; }
    float getWorldY() const { return worldY; }
    float getWorldRotation() const;  // degrees, counter-clockwise
    float getWorldScaleX() const;
    float getWorldScaleY() const;
    // A point in this bone's space to skeleton space.
    void localToWorld(float lx, float ly, float& wx, float& wy) const;
    void setToSetupPose();
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
};

// A bounding-box polygon of the current pose, in skeleton space.
struct BoundingBox {
    const BoxData* data = nullptr;
    std::vector<float> vertices;  // x0, y0, x1, y1, ...
    const std::string& getName() const { return data->name; }
    bool containsPoint(float x, float y) const;
    Rect getBounds() const;
};

// One posed instance of shared skeleton data. Holds a reference to the data, so the data lives
// at least as long as any skeleton made from it.
class Skeleton {
public:
    explicit Skeleton(SkeletonData* data);
    ~Skeleton();
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    SkeletonData* getData() const { return data_; }
    std::vector<Bone>& getBones() { return bones_; }
    Bone* findBone(const std::string& name);
    Bone* getRootBone() { return &bones_[0]; }

    void setBonesToSetupPose();
    void updateWorldTransform();

    // Boxes of the current pose (after updateWorldTransform).
    const std::vector<BoundingBox>& getBoundingBoxes() const { return boxes_; }
    const BoundingBox* findBoundingBox(const std::string& name) const;
    // Axis-aligned bounds of every image and box of the current pose; empty when there are none.
    Rect getBounds() const;

private:
    SkeletonData* data_;
    std::vector<Bone> bones_;
    std::vector<BoundingBox> boxes_;
};

}  // namespace skeleton
