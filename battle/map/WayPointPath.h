#pragma once
#include <vector>

#include "platform/engine/base/Ref.h"
#include "platform/engine/base/Types.h"

// One road: a polyline of map points from where monsters enter (index 0) to the Town
// Center (the last point). Distances here are plain Euclidean map distances.
class WayPointPath : public engine::Ref {
public:
    WayPointPath() = default;
    ~WayPointPath() override;

    void add(const engine::Vec2& point);
    int size() const { return static_cast<int>(points.size()); }
    // Throws std::out_of_range outside the path.
    const engine::Vec2& at(int index) const;

    // The point nearest to the position: over the whole path from index 0, otherwise within
    // `from` and the two points after it. Lower index wins ties; -1 for an empty path.
    int findNearest(const engine::Vec2& position, int from) const;
    // The point a walker should head for: the nearest one, or the one after it when the
    // walker is already within one segment length of that next point.
    int findBest(const engine::Vec2& position, int from) const;
    // Smallest distance to any point of the path, at most 9999.
    float getDistance(const engine::Vec2& position) const;
    // The point of segment a-b nearest to the position (a for a zero-length segment).
    static engine::Vec2 closestPointTo(const engine::Vec2& position, const engine::Vec2& a, const engine::Vec2& b);
    // The point of the whole polyline nearest to the position; (0, 0) when the path has
    // fewer than two points or is farther than 9999 everywhere.
    engine::Vec2 closestPointTo(const engine::Vec2& position) const;

    std::vector<engine::Vec2> points;
};
