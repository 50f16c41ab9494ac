// GameMap: building footprints on the path grid.
#include <cmath>

#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"

// Writes the building into the grid cells it covers, or clears them when it leaves. The home
// building takes a wider block but marks only cells whose centre lies within its shape.
void GameMap::onObjectChanged(GameObject* unit, bool removing) {
    if (!unit || unit->getGroup() != Info::kBuilding || !unit->getInfo() || getWidth() <= 0) return;
    const float cell = cellSize();
    const float h = unit->getInfo()->size * 0.5f * cell;
    const float hy = h / GameObject::kDepthSquash;
    const float X = unit->getPositionX(), Y = unit->getPositionY();
    auto nearest = [](float v) { return static_cast<int>(std::lround(v)); };
    // Rounded to whole cells, then trimmed. With cells of 10, size 6, a squash of 1.5 and centre
    // (100, 100), h is 30 and hy 20: columns 7 to 11 and rows 9 and 10 are marked.
    const int x0 = nearest((X - h) / cell), x1 = nearest((X + h) / cell) - 1;
    const int y0 = nearest((Y - hy) / cell) + 1, y1 = nearest((Y + hy) / cell) - 1;
    auto mark = [&](int x, int y) {
        if (!isInside(x, y)) return;
        PathNode* node = getNode(x, y);
        if (!removing)
            setObject(node, unit);
        else if (node->getObject() == unit)  // a neighbour's cell stays its own
            setObject(node, nullptr);
    };
    if (unit->getInfo()->getSpecialType() == Info::kHome) {
        for (int x = x0; x < x1 + 1; ++x)
            for (int y = y0 - 1; y < y1 - 1; ++y) {
                engine::Vec2 ground((x + 0.5f) * cell, (y + 0.5f) * cell * GameObject::kDepthSquash);
                if (unit->getDistance(ground) <= 0) mark(x, y);
            }
    } else {
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y) mark(x, y);
    }
}
