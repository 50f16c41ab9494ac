// The mix-in through which a unit asks for paths and hears their results.
#include "battle/map/PathListener.h"

#include "battle/map/PathInfo.h"

PathListener::~PathListener() { setPathInfo(nullptr); }

void PathListener::setPathInfo(PathInfo* info) {
    if (pathInfo_) pathInfo_->listener = nullptr;
    pathInfo_ = info;
    if (info) info->listener = this;
}
