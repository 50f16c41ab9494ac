// Roads that run side by side from one entry to the Town Center, one lane per path.
#include "battle/map/WayPointGroup.h"

WayPointGroup::~WayPointGroup() {
    for (WayPointPath* p : paths) p->release();
}

void WayPointGroup::add(WayPointPath* path) {
    if (!path) return;
    path->retain();
    paths.push_back(path);
}

WayPointPath* WayPointGroup::at(int index) const {
    if (index < 0 || index >= size()) return nullptr;
    return paths[static_cast<size_t>(index)];
}

WayPointPath* WayPointGroup::random(engine::Rand48& rng) const {
    // Without this exit the remainder below would divide by zero.
    if (paths.empty()) return nullptr;
    return paths[static_cast<size_t>(rng.nextLong() % static_cast<long>(paths.size()))];
}

float WayPointGroup::getDistance(const engine::Vec2& position) const {
    if (paths.empty()) return 9999.0f;
    return paths[paths.size() > 1 ? 1 : 0]->getDistance(position);
}
