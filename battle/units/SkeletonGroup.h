#pragma once
#include <string>

#include "platform/engine/base/Ref.h"

namespace skeleton {
class Atlas;
class SkeletonData;
class SkeletonAnimation;
}  // namespace skeleton

// The cached data of one skeleton name: its atlas and parsed skeleton data, loaded once and
// shared by every animation node made from it. Nodes hold their own reference to the data, so
// unloading or dropping the group never frees data a live node still uses.
class SkeletonGroup : public engine::Ref {
public:
    static SkeletonGroup* create(const std::string& name, float scale = 1);  // autoreleased
    ~SkeletonGroup() override;

    virtual skeleton::SkeletonData* getSkeleton() { return skeleton; }
    virtual void setLoaded(bool value) { loaded = value; }
    bool isLoaded() const { return loaded; }

    // Reads name + ".atlas" and name + ".json" under the manager's public lock, once. A missing
    // or broken file leaves `skeleton` null (and says why in `error`); the group counts as loaded.
    void loadData();
    void unloadData();
    // A new animation node on the shared data at (0, 0), named after the group (autoreleased);
    // null when the data could not be read.
    skeleton::SkeletonAnimation* getAnimation();

    std::string name;
    skeleton::Atlas* atlas = nullptr;
    skeleton::SkeletonData* skeleton = nullptr;
    bool loaded = false;
    float scale = 1;
    // Why the data is null.
    std::string error;
    // The page picture did not load in the background preload (the data may still be fine).
    bool textureMissing = false;

protected:
    SkeletonGroup(const std::string& name, float scale);
};
