// Places the hero bar along the bottom edge and the skill bar along the right edge.
#include "screens/HudPlacement.h"

#include <algorithm>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/map/TowerHolder.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "core/EntryScale.h"
#include "screens/GameBar.h"
#include "screens/PlayScreen.h"

namespace {

using engine::Rect;
using engine::Vec2;

Rect worldBox(const engine::Node* n) {
    const engine::Size s = n->getContentSize();
    const Vec2 a = n->convertToWorldSpace(Vec2(0, 0)), b = n->convertToWorldSpace(Vec2(s.width, s.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// A node's drawn box: its own, or the union of its visible children's when it has no size.
bool drawnBox(const engine::Node* n, Rect& out) {
    Rect box = worldBox(n);
    if (box.size.width > 0 && box.size.height > 0) {
        out = box;
        return true;
    }
    bool any = false;
    for (const engine::Node* c : n->getChildren()) {
        Rect r;
        if (!c->isVisible() || !drawnBox(c, r)) continue;
        box = any ? box.unionWithRect(r) : r;
        any = true;
    }
    if (any) out = box;
    return any;
}

bool overlaps(const Rect& a, const std::vector<Rect>& ground) {
    for (const Rect& g : ground)
        if (a.getMinX() < g.getMaxX() && g.getMinX() < a.getMaxX() && a.getMinY() < g.getMaxY() && g.getMinY() < a.getMaxY()) return true;
    return false;
}

// What the bars must leave free: every spot, and the Town Center (drawn from its feet up).
std::vector<Rect> groundOf(GameMap* map) {
    std::vector<Rect> ground;
    for (TowerHolder* spot : map->getSpots()) {
        Rect r;
        if (drawnBox(spot, r)) ground.push_back(r);
    }
    if (auto it = map->getObjects().find(Info::kBuilding); it != map->getObjects().end())
        for (GameObject* o : it->second)
            if (o->getInfo() && o->getInfo()->getSpecialType() == Info::kHome && o->getParent()) {
                const Vec2 feet = o->getParent()->convertToWorldSpace(o->getPosition());
                const float w = entry::scalef(200), h = entry::scalef(160);
                ground.push_back(Rect(feet.x - w / 2, feet.y - entry::scalef(20), w, h));
            }
    return ground;
}

// The bar's slots' box if the bar stood at `at`.
Rect slotsAt(GameBar* bar, const Vec2& at) {
    Rect box;
    if (!drawnBox(bar, box)) return Rect(at, engine::Size());
    const Vec2 now = bar->getParent()->convertToWorldSpace(bar->getPosition()), there = bar->getParent()->convertToWorldSpace(at);
    return Rect(box.origin + (there - now), box.size);
}

}  // namespace

namespace HudPlacement {

void placeBars(PlayScreen* screen) {
    GameMap* map = screen ? screen->getGameMap() : nullptr;
    GameBar* hero = screen ? screen->getHeroBar() : nullptr;
    GameBar* skill = screen ? screen->getSkillBar() : nullptr;
    if (!map || !hero || !skill || !hero->getParent()) return;
    const std::vector<Rect> ground = groundOf(map);
    const engine::Size size = hero->getParent()->getContentSize();
    const float step = entry::scalef(40);
    // The hero bar slides right along the bottom edge.
    hero->setAnchorPoint(Vec2(0, 0));
    for (float x = 0; x < size.width / 2; x += step)
        if (!overlaps(slotsAt(hero, Vec2(x, 0)), ground)) {
            hero->setPosition(Vec2(x, 0));
            break;
        }
    // The skill bar slides up and down the right edge, under the pause and speed buttons.
    const float top = size.height - entry::scalef(135), bottom = entry::scalef(10);
    for (int edge = 0; edge < 2; ++edge) {
        skill->setAnchorPoint(Vec2(edge == 0 ? 1.0f : 0.0f, 0.5f));
        const float x = edge == 0 ? size.width : 0;
        for (float d = 0; d < size.height / 2; d += step)
            for (float y : {size.height / 2 - d, size.height / 2 + d}) {
                const Rect r = slotsAt(skill, Vec2(x, y));
                if (r.getMinY() < bottom || r.getMaxY() > top || overlaps(r, ground)) continue;
                skill->setPosition(Vec2(x, y));
                return;
            }
    }
    skill->setAnchorPoint(Vec2(1, 0.5f));
    skill->setPosition(Vec2(size.width, size.height / 2));
}

}  // namespace HudPlacement
