// One path search request and its result.
#include "battle/map/PathInfo.h"

#include "battle/map/PathListener.h"

PathInfo::~PathInfo() {
    if (listener) listener->setPathInfo(nullptr);
}
