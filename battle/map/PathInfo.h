#pragma once
#include <cstdint>
#include <functional>

#include "battle/map/Path.h"

class PathListener;

// Callbacks of a request. They run on worker threads: they may only read the grid, the
// cell geometry and values captured when the request was made (never the asking unit).
using PathEstimate = std::function<float(PathNode* node, PathNode* goal)>;
using PathBlocked = std::function<bool(PathNode* node)>;

// One search request, created by the finder and deleted by it.
class PathInfo {
public:
    PathInfo() = default;
    // Unlinks a listener that is still linked.
    ~PathInfo();
    PathInfo(const PathInfo&) = delete;
    PathInfo& operator=(const PathInfo&) = delete;

    PathListener* getListener() const { return listener; }

    long long elapsed = 0;  // milliseconds the search took
    PathNode* start = nullptr;
    PathNode* goal = nullptr;
    // The asking listener; none once the request is cancelled. Main thread only.
    PathListener* listener = nullptr;
    PathEstimate estimate;
    PathBlocked lineBlocked;
    PathBlocked expandBlocked;
    Path path;  // empty until found
    // Order of creation, so replays can deliver in request order.
    uint64_t sequence = 0;
};
