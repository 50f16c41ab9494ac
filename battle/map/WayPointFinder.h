#pragma once
#include <string>
#include <vector>

#include "battle/map/WayPointGroup.h"

class Obj;

// All road groups of a level, in level order; a group's index is the road number that
// wave spawn groups name.
class WayPointFinder {
public:
    WayPointFinder() = default;
    ~WayPointFinder();
    WayPointFinder(const WayPointFinder&) = delete;
    WayPointFinder& operator=(const WayPointFinder&) = delete;

    void add(WayPointGroup* group);  // retains
    int size() const { return static_cast<int>(groups.size()); }
    // Null outside the list.
    WayPointGroup* at(int index) const;
    WayPointGroup* findWay(int index) const { return at(index); }
    // The findable group nearest to the position; group 0 is always a candidate.
    // Null when there are no groups.
    WayPointGroup* findWay(const engine::Vec2& position) const;

    // Appends one group per road record of a level's "path" array. Records that break
    // what the data must keep (a group of fewer than two lanes, a lane of fewer than two
    // points, an odd coordinate list, a record that is not a map) are still appended as
    // far as they can be read, so road numbers keep their meaning, and make this return
    // false with a description in `error`.
    bool addRoads(const Obj* records, std::string* error = nullptr);
    void removeAllRoads();

    std::vector<WayPointGroup*> groups;
};
