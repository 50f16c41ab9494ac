#pragma once
#include <vector>

#include "battle/map/WayPointPath.h"
#include "platform/engine/base/Rand48.h"

// Roads that run side by side from one entry to the Town Center, one lane per path.
// Lane 1 is the reference lane for distances and snapping.
class WayPointGroup : public engine::Ref {
public:
    WayPointGroup() = default;
    ~WayPointGroup() override;

    void add(WayPointPath* path);  // retains
    int size() const { return static_cast<int>(paths.size()); }
    // Null outside the group.
    WayPointPath* at(int index) const;
    // A uniformly drawn lane (null for a group without lanes), drawn from the battle's
    // generator: the lane choice is gameplay.
    WayPointPath* random(engine::Rand48& rng) const;
    // Also a uniformly drawn lane: the position does not choose it.
    WayPointPath* findWay(const engine::Vec2& position, engine::Rand48& rng) const { return random(rng); }
    // Distance to the reference lane (lane 0 when there is no lane 1; 9999 without lanes).
    float getDistance(const engine::Vec2& position) const;

    virtual int getData() const { return data; }
    virtual void setData(int value) { data = value; }
    virtual engine::Vec2 getRoot() const { return root; }
    virtual void setRoot(const engine::Vec2& point) { root = point; }
    virtual void setFindable(bool value) { findable = value; }
    bool isFindable() const { return findable; }

    std::vector<WayPointPath*> paths;
    int data = 0;
    engine::Vec2 root;
    bool findable = true;
};
