// GameMap: range and nearest queries, free cells.
#include <algorithm>
#include <cmath>

#include "battle/map/GameMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/GameObject.h"
#include "core/EntryScale.h"

namespace {
// Finds units near a point or another unit, and free ground near a point. Both findObjects
// overloads take the preferred unit first, under key -1, then collect others from forNear under
// their measured distance; while checkingQueries() holds they ask again with the index off and
// count any difference. find walks the unit lists instead. findBestPoint searches in physics
// space, where distances are measured, and converts back to map coordinates to test cells and
// return the answer.
bool usable(GameObject* u) { return u && u->isOnMap() && !u->isProtected(); }
}  // namespace

// One tally for the whole program, shared by all maps, since it is a function-local static.
GameMap::QueryCheck& GameMap::queryCheck() {
    static QueryCheck check;
    return check;
}

void GameMap::noteQueryCheck(bool same) {
    ++queryCheck().asked;
    if (!same) ++queryCheck().differed;
}

// The range is inclusive. The limit is tested once, after the preferred unit: with limit 1 and
// that unit in range it is the only result, otherwise all unprotected matches come back, however
// many.
GameMap::Found GameMap::findObjects(const engine::Vec2& point, int mask, float range, GameObject* first, int limit) {
    // The smaller of the two distances counts, so a unit also matches when only its hit rectangle
    // reaches into the range.
    auto measure = [&point](GameObject* u) { return std::min(u->getDistance(point), distance(u->getHitRect(), point)); };
    auto ask = [&](bool indexed) {
        Found found;
        if (usable(first) && measure(first) <= range) found.emplace(-1.f, first);
        if (static_cast<int>(found.size()) >= limit) return found;
        forNear(mask, point, range, [&](GameObject* u) {
            if (u == first || u->isProtected()) return;
            float d = measure(u);
            if (d <= range) found.emplace(d, u);
        }, indexed);
        return found;
    };
    Found found = ask(true);
    if (checkingQueries()) noteQueryCheck(found == ask(false));
    return found;
}

// Measures from centre to the other unit's edge and needs it strictly below the range: a centre 50
// away with radius 10 counts as 40. The limit stops collecting in walk order, so a short result
// need not hold the nearest units. The asking unit is not filtered out here.
GameMap::Found GameMap::findObjects(GameObject* unit, int mask, float range, GameObject* first, int limit) {
    const engine::Vec2 at = unit->getPhysicsPosition();
    auto measure = [&at](GameObject* u) { return (u->getPhysicsPosition() - at).length() - u->getRadius(); };
    auto ask = [&](bool indexed) {
        Found found;
        if (usable(first) && measure(first) < range) found.emplace(-1.f, first);
        forNear(mask, at, range, [&](GameObject* u) {
            if (static_cast<int>(found.size()) >= limit || u == first || u->isProtected()) return;
            float d = measure(u);
            if (d < range) found.emplace(d, u);
        }, indexed);
        return found;
    };
    Found found = ask(true);
    if (checkingQueries()) noteQueryCheck(found == ask(false));
    return found;
}

// Returns null when no other unit is closer than 99999; on a tie the one met first stays.
// Protected units are not skipped.
GameObject* GameMap::find(GameObject* unit, int mask) {
    GameObject* best = nullptr;
    float nearest = 99999;
    forEach(mask, [&](GameObject* u) {
        if (u == unit) return;
        float d = unit->getDistance(u);
        if (d < nearest) {
            nearest = d;
            best = u;
        }
    });
    return best;
}

bool GameMap::findBestPoint(engine::Vec2& point) { return findBestPoint(point, engine::Vec2(), -1); }

// A negative reach means unbounded. point is in map coordinates and receives the free spot found.
bool GameMap::findBestPoint(engine::Vec2& point, const engine::Vec2& centre, float reach) {
    if (getWidth() <= 0 || getHeight() <= 0) return false;
    const bool bounded = reach >= 0;
    const float cell = cellSize();
    engine::Vec2 p = GameObject::toPhysics(point);
    const engine::Vec2 c = GameObject::toPhysics(centre);
    if (bounded) {
        engine::Vec2 off = p - c;
        float len = off.length();
        // With reach 100 and a point 200 away the factor is 99 / 200, which puts p 99 from the
        // centre, just inside the limit that tryAt checks.
        if (len > reach && len > 0) {
            // Pulled onto the line towards the centre; never past it when the reach is tiny.
            p = c + off * (std::max(0.f, reach - 1) / len);
            // The caller's point is moved here already, so it stays pulled in even if the search
            // then returns false.
            point = GameObject::toMap(p);
        }
    }
    auto tryAt = [&](const engine::Vec2& q) {
        if (bounded && (q - c).length() > reach) return false;
        engine::Vec2 m = GameObject::toMap(q);
        // Must come before nodeAt, so that only positions on the map are looked up.
        if (m.x < 0 || m.y < 0 || m.x >= getWidth() * cell || m.y >= getHeight() * cell) return false;
        PathNode* node = nodeAt(m);
        if (node->getFlag() != 0 || node->getObject()) return false;
        point = m;
        return true;
    };
    if (tryAt(p)) return true;
    const float kTwoPi = 6.28318530718f;
    // Three rings, tried from the inside out with points about half a cell apart: 6, 12 and 18 of
    // them.
    for (float r : {cell / 2, cell, cell * 1.5f}) {
        int n = std::max(1, static_cast<int>(kTwoPi * r / (cell / 2)));
        for (int k = n; k >= 1; --k) {
            float a = k * kTwoPi / n;
            if (tryAt(p + engine::Vec2(std::cos(a) * r, std::sin(a) * r))) return true;
        }
        if (tryAt(p + engine::Vec2(r, 0))) return true;
    }
    return false;
}

// The inner max keeps the upper bound from falling below the margin: with a margin of 5 and a
// width of 8 it is 5, not 3, and x becomes 5.
engine::Vec2 GameMap::validPosition(const engine::Vec2& point) const {
    const float m = entry::scalef(5);
    float x = std::min(std::max(point.x, m), std::max(m, mapSize.width - m));
    float y = std::min(std::max(point.y, m), std::max(m, mapSize.height - m));
    return engine::Vec2(x, y);
}
