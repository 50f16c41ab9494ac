// One road.
#include "battle/map/WayPointPath.h"

#include <cmath>
#include <stdexcept>

namespace {
// Answers nearness questions about a polyline in two ways: findNearest, findBest and getDistance
// compare only the stored points, while closestPointTo also considers the segments between them.
// findBest refines findNearest into the point a walker should aim for. kFar is the starting
// distance of getDistance and of the search over the whole polyline, so nothing that far away or
// farther can win there.
constexpr float kFar = 9999.0f;
}

WayPointPath::~WayPointPath() = default;

void WayPointPath::add(const engine::Vec2& point) { points.push_back(point); }

const engine::Vec2& WayPointPath::at(int index) const {
    if (index < 0 || index >= size()) throw std::out_of_range("WayPointPath::at");
    return points[static_cast<size_t>(index)];
}

int WayPointPath::findNearest(const engine::Vec2& position, int from) const {
    const int n = size();
    if (n == 0) return -1;
    if (from > n - 1) from = n - 1;
    if (from < 0) from = 0;
    // A walker already under way looks only a little ahead, so a road that loops back near itself
    // cannot pull it to a distant stretch. With 10 points, from 4 checks 4, 5 and 6; from 8 checks
    // 8 and 9.
    const int end = (from > 0 && from + 3 <= n) ? from + 3 : n;
    int best = from;
    float bestDistance = position.distance(points[static_cast<size_t>(from)]);
    for (int i = from + 1; i < end; ++i) {
        float d = position.distance(points[static_cast<size_t>(i)]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int WayPointPath::findBest(const engine::Vec2& position, int from) const {
    const int b = findNearest(position, from);
    // An empty path has no point to offer, and the last point has no successor to compare with.
    if (b < 0 || b == size() - 1) return b;
    const engine::Vec2& here = points[static_cast<size_t>(b)];
    const engine::Vec2& next = points[static_cast<size_t>(b + 1)];
    // With points at 0 and 100 on a line, a walker at 30 is 70 from the next point and heads
    // there. At -20 it is 120 away, more than the segment's 100, so it goes to the first point.
    return next.distance(position) <= here.distance(next) ? b + 1 : b;
}

float WayPointPath::getDistance(const engine::Vec2& position) const {
    float best = kFar;
    for (const engine::Vec2& p : points) {
        float d = position.distance(p);
        if (d < best) best = d;
    }
    return best;
}

engine::Vec2 WayPointPath::closestPointTo(const engine::Vec2& position, const engine::Vec2& a, const engine::Vec2& b) {
    const engine::Vec2 ab = b - a;
    const float len = ab.length();
    // Normalising a zero vector would give NaN everywhere downstream.
    if (!(len > 0.0f)) return a;
    const engine::Vec2 dir = ab / len;
    const engine::Vec2 ap = position - a;
    // dir has length 1, so t is the distance along the segment and compares directly with len.
    // From (0, 0) to (10, 0), position (4, 3) gives t = 4 and the point (4, 0).
    const float t = dir.x * ap.x + dir.y * ap.y;
    if (t <= 0.0f) return a;
    if (t >= len) return b;
    return a + dir * t;
}

engine::Vec2 WayPointPath::closestPointTo(const engine::Vec2& position) const {
    engine::Vec2 best(0, 0);
    float bestDistance = kFar;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        engine::Vec2 p = closestPointTo(position, points[i], points[i + 1]);
        float d = position.distance(p);
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return best;
}
