/*
 * Sums the separation pushes on a unit, either by walking its whole group or by searching nearby
 * cells. The grid is built lazily: refresh and setEnabled only mark it stale, and the next grid
 * query refills it. Between builds, moved and forget patch two structures that must agree: the
 * cell lists in layers_, and slots_, which records the layer and cell holding each unit.
 */
#include "battle/map/CrowdGrid.h"

#include <algorithm>

#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"

namespace {

bool flies(GameObject* u) { return u->getInfo() && u->getInfo()->fly; }

// The cell index along one axis of n cells, clamped into the grid (NaN gives 0).
int clampedIndex(float v, float size, int n) {
    const float q = v / size;
    // Written as a negated test so that NaN lands here too; both bounds are checked before the
    // cast, because converting an out-of-range float to int is undefined.
    if (!(q > 0)) return 0;
    if (q >= n - 1) return n - 1;
    return static_cast<int>(q);
}

// The push one overlapping neighbour gives; false when it gives none. Both walks use this, so
// their sums are made of the same terms.
bool pushOf(GameObject* self, const engine::Vec2& at, float radius, GameObject* other, engine::Vec2& out) {
    engine::Vec2 d = other->getPhysicsPosition() - at;
    float len = d.length();
    float overlap = len - (other->getRadius() + radius);
    // Coincident units (a barracks' fresh soldiers, split children) have no direction to push in.
    if (!(overlap <= 0) || !(len > 0)) return false;
    // The overlap is negative, so the push points away from the neighbour: radii 10 and 10 at
    // distance 15 give -5, and a neighbour 15 to the right yields (-5, 0).
    out = d * (overlap / len);
    return true;
}

}  // namespace

void CrowdGrid::setEnabled(bool on) {
    enabled_ = on;
    // Moves made while the grid is off are ignored by moved, so its cells can't be relied on after
    // switching back on.
    built_ = false;
}

CrowdGrid::Layer* CrowdGrid::layerOf(int group, bool fly, bool create) {
    for (Layer& l : layers_)
        if (l.group == group && l.fly == fly) return &l;
    if (!create) return nullptr;
    // Growing layers_ may relocate its elements, which is why slots store a layer index and not a
    // pointer.
    layers_.emplace_back();
    Layer& l = layers_.back();
    l.group = group;
    l.fly = fly;
    l.cells.assign(static_cast<size_t>(cols_) * rows_, {});
    return &l;
}

int CrowdGrid::cellOf(const engine::Vec2& p) const {
    // Column by column, the same layout pushFromGrid indexes: with cells of 50 and 20 rows, (120,
    // 75) gives 2 * 20 + 1 = 41.
    return clampedIndex(p.x, cellSize_, cols_) * rows_ + clampedIndex(p.y, cellSize_, rows_);
}

void CrowdGrid::refresh() { built_ = false; }

void CrowdGrid::build() {
    built_ = true;
    serialsSeen_ = map_.getSerialsIssued();
    slots_.clear();
    for (Layer& l : layers_)
        for (auto& c : l.cells) c.clear();
    // Cells of at least two of the largest radii: every overlap is with a neighbouring cell.
    maxRadius_ = 0;
    // A separate walk before inserting, since the cell size depends on the largest radius; both
    // walks use the same mask, so maxRadius_ covers every inserted unit.
    map_.forEach(GameMap::kAllGroups & ~Info::kBuilding, [this](GameObject* u) {
        float r = u->getRadius();
        if (r > maxRadius_) maxRadius_ = r;
    });
    float size = std::max(2 * maxRadius_, GameObject::cell());
    const engine::Size& m = map_.getMapSize();
    int cols = std::clamp(static_cast<int>(m.width / size) + 1, 1, 4096);
    int rows = std::clamp(static_cast<int>(m.height * 1.5f / size) + 1, 1, 4096);
    if (size != cellSize_ || cols != cols_ || rows != rows_) {
        cellSize_ = size;
        cols_ = cols;
        rows_ = rows;
        // Old layers have cell arrays of the wrong length. No slot still refers to them, as slots_
        // was emptied above.
        layers_.clear();
    }
    map_.forEach(GameMap::kAllGroups & ~Info::kBuilding, [this](GameObject* u) { insert(u); });
    // slotOf searches by bisection, so it works only after this sort; moved changes only the slot
    // and forget erases in place, which keeps the order.
    std::sort(slots_.begin(), slots_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void CrowdGrid::insert(GameObject* u) {
    Layer* l = layerOf(u->getGroup(), flies(u), true);
    int c = cellOf(u->getPhysicsPosition());
    l->cells[static_cast<size_t>(c)].push_back(u);
    slots_.emplace_back(u, Slot{static_cast<int>(l - layers_.data()), c});
}

long CrowdGrid::slotOf(GameObject* u) const {
    auto it = std::lower_bound(slots_.begin(), slots_.end(), u, [](const auto& e, GameObject* k) { return e.first < k; });
    return it != slots_.end() && it->first == u ? it - slots_.begin() : -1;
}

void CrowdGrid::moved(GameObject* u) {
    if (!enabled_ || !built_) return;
    const long i = slotOf(u);
    // A unit added since the last build has no slot yet; the rebuild its serial triggers will
    // insert it.
    if (i < 0) return;
    Slot* slot = &slots_[static_cast<size_t>(i)].second;
    int c = cellOf(u->getPhysicsPosition());
    if (c == slot->cell) return;
    auto& from = layers_[static_cast<size_t>(slot->layer)].cells[static_cast<size_t>(slot->cell)];
    from.erase(std::find(from.begin(), from.end(), u));
    layers_[static_cast<size_t>(slot->layer)].cells[static_cast<size_t>(c)].push_back(u);
    slot->cell = c;
}

// Runs even when the grid is off or stale, so no cell or slot keeps a pointer to the removed unit.
void CrowdGrid::forget(GameObject* u) {
    const long i = slotOf(u);
    if (i < 0) return;
    const Slot& slot = slots_[static_cast<size_t>(i)].second;
    auto& from = layers_[static_cast<size_t>(slot.layer)].cells[static_cast<size_t>(slot.cell)];
    from.erase(std::find(from.begin(), from.end(), u));
    slots_.erase(slots_.begin() + i);
}

engine::Vec2 CrowdGrid::push(GameObject* unit) { return enabled_ ? pushFromGrid(unit) : pushBruteForce(unit); }

engine::Vec2 CrowdGrid::pushBruteForce(GameObject* self) {
    engine::Vec2 s;
    const engine::Vec2 at = self->getPhysicsPosition();
    const float r = self->getRadius();
    const bool fly = flies(self);
    map_.forEach(self->getGroup(), [&](GameObject* u) {
        engine::Vec2 p;
        if (u != self && flies(u) == fly && pushOf(self, at, r, u, p)) s += p;
    });
    return s;
}

engine::Vec2 CrowdGrid::pushFromGrid(GameObject* self) {
    if (!built_ || map_.getSerialsIssued() != serialsSeen_) build();
    engine::Vec2 s;
    Layer* l = layerOf(self->getGroup(), flies(self), false);
    if (!l) return s;
    const engine::Vec2 at = self->getPhysicsPosition();
    const float r = self->getRadius();
    // A margin of one point covers the rounding of the distance against its components.
    const float reach = r + maxRadius_ + 1;
    // With x 100, radius 10, maxRadius_ 15 and cells of 40, the reach is 26 and columns 1 to 3 are
    // searched. Positions and search bounds clamp alike, so units outside the grid are still found
    // in its edge cells.
    const int x0 = clampedIndex(at.x - reach, cellSize_, cols_), x1 = clampedIndex(at.x + reach, cellSize_, cols_);
    const int y0 = clampedIndex(at.y - reach, cellSize_, rows_), y1 = clampedIndex(at.y + reach, cellSize_, rows_);
    hits_.clear();
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            for (GameObject* u : l->cells[static_cast<size_t>(x) * rows_ + y]) {
                engine::Vec2 p;
                // The map's own walk skips units marked as removed; the cells may still hold them,
                // so the check is repeated here.
                if (u != self && u->isOnMap() && pushOf(self, at, r, u, p)) hits_.push_back(Hit{u->getSerial(), p});
            }
    // List order within a group is serial order: the brute-force walk's order.
    std::sort(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) { return a.serial < b.serial; });
    // Float addition depends on order, so summing in cell order could change the last bits.
    for (const Hit& h : hits_) s += h.push;
    return s;
}
