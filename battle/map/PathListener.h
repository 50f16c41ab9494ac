#pragma once
#include "battle/map/Path.h"

class PathInfo;

// What a unit that asks for paths mixes in. Links are only touched on the main thread.
class PathListener {
public:
    PathListener() = default;
    // Detaches, so a result for a destroyed unit is discarded.
    virtual ~PathListener();
    PathListener(const PathListener&) = delete;
    PathListener& operator=(const PathListener&) = delete;

    // An empty path means no path was found.
    virtual void onPathResult(const Path& path) = 0;

    PathInfo* getPathInfo() const { return pathInfo_; }
    // Cancels the linked request, if any, then links the new one both ways; none only cancels.
    void setPathInfo(PathInfo* info);

private:
    PathInfo* pathInfo_ = nullptr;
};
