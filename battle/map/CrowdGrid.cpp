// The battlefield's spatial index.
#include "battle/map/CrowdGrid.h"

#include <algorithm>
#include <cmath>

#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"

namespace {

bool flies(GameObject* u) { return u->getInfo() && u->getInfo()->fly; }

// How far from its physics position a distance test can reach a unit: its circle or the
// farthest corner of its hit rectangle (moved to that position, y and height times 1.5).
float extentOf(GameObject* u) {
    const engine::Vec2& p = u->getPhysicsPosition();
    const engine::Rect r = u->getHitRect();
    const float dx = std::max(std::abs(r.getMinX() - p.x), std::abs(r.getMaxX() - p.x));
    const float dy = std::max(std::abs(r.getMinY() - p.y), std::abs(r.getMaxY() - p.y));
    return std::max(u->getRadius(), std::sqrt(dx * dx + dy * dy));
}

// The cell index along one axis of n cells, clamped into the grid (NaN gives 0).
int clampedIndex(float v, float size, int n) {
    const float q = v / size;
    // Written as a negated test so that NaN lands here too; both bounds are checked before the
    // cast, because converting an out-of-range float to int is undefined.
    if (!(q > 0)) return 0;
    if (q >= n - 1) return n - 1;
    return static_cast<int>(q);
}

// The push one overlapping neighbour (at `ox, oy` with radius `orad`) gives; false when it
// gives none. Both walks use this, so their sums are made of the same terms.
bool pushOf(const engine::Vec2& at, float radius, float ox, float oy, float orad, engine::Vec2& out) {
    engine::Vec2 d = engine::Vec2(ox, oy) - at;
    float len = d.length();
    float overlap = len - (orad + radius);
    // Coincident units (a barracks' fresh soldiers, split children) have no direction to push in.
    if (!(overlap <= 0) || !(len > 0)) return false;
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
    layers_.emplace_back();
    Layer& l = layers_.back();
    l.group = group;
    l.fly = fly;
    l.heads.assign(static_cast<size_t>(cols_) * rows_, -1);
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
    entries_.clear();
    for (Layer& l : layers_) std::fill(l.heads.begin(), l.heads.end(), -1);
    // Cells of at least two of the largest walker radii: every overlap is with a neighbouring
    // cell. Buildings are indexed too (range questions ask for them) but never walk.
    float walkerRadius = 0;
    map_.forEach(GameMap::kAllGroups & ~Info::kBuilding, [&walkerRadius](GameObject* u) {
        walkerRadius = std::max(walkerRadius, u->getRadius());
    });
    float size = std::max(2 * walkerRadius, 2 * GameObject::cell());
    const engine::Size& m = map_.getMapSize();
    int cols = std::clamp(static_cast<int>(m.width / size) + 1, 1, 4096);
    int rows = std::clamp(static_cast<int>(m.height * GameObject::kDepthSquash / size) + 1, 1, 4096);
    if (size != cellSize_ || cols != cols_ || rows != rows_) {
        cellSize_ = size;
        cols_ = cols;
        rows_ = rows;
        layers_.clear();
    }
    for (Layer& l : layers_) l.maxRadius = l.maxExtent = 0;
    map_.forEach(GameMap::kAllGroups, [this](GameObject* u) { insert(u); });
    std::sort(slots_.begin(), slots_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    layOutByCell();
    // A question finds at most every unit: the scratch lists grow here, when units are added,
    // never while the field fills up around a search.
    found_.reserve(slots_.size());
    hits_.reserve(slots_.size());
}

// The entries again, each cell's side by side, so a question walks memory in order (moves
// scatter them slowly until the next build).
void CrowdGrid::layOutByCell() {
    moved_.clear();
    newIndex_.assign(entries_.size(), -1);
    for (Layer& l : layers_)
        for (int& head : l.heads) {
            int prev = -1;
            for (int k = head; k >= 0; k = entries_[static_cast<size_t>(k)].next) {
                const int at = static_cast<int>(moved_.size());
                newIndex_[static_cast<size_t>(k)] = at;
                moved_.push_back(Linked{entries_[static_cast<size_t>(k)].entry, prev, -1});
                if (prev >= 0) moved_[static_cast<size_t>(prev)].next = at;
                else head = at;
                prev = at;
            }
        }
    for (auto& s : slots_) s.second.entry = newIndex_[static_cast<size_t>(s.second.entry)];
    entries_.swap(moved_);
}

void CrowdGrid::insert(GameObject* u) {
    Layer* l = layerOf(u->getGroup(), flies(u), true);
    const float r = u->getRadius(), extent = extentOf(u);
    l->maxRadius = std::max(l->maxRadius, r);
    l->maxExtent = std::max(l->maxExtent, extent);
    const engine::Vec2& p = u->getPhysicsPosition();
    int c = cellOf(p);
    const int k = static_cast<int>(entries_.size());
    entries_.push_back(Linked{Entry{p.x, p.y, r, extent, u->getSerial(), u}, -1, -1});
    link(*l, c, k);
    slots_.emplace_back(u, Slot{static_cast<int>(l - layers_.data()), c, k});
}

void CrowdGrid::link(Layer& l, int cell, int k) {
    int& head = l.heads[static_cast<size_t>(cell)];
    Linked& e = entries_[static_cast<size_t>(k)];
    e.prev = -1;
    e.next = head;
    if (head >= 0) entries_[static_cast<size_t>(head)].prev = k;
    head = k;
}

void CrowdGrid::unlink(Layer& l, int cell, int k) {
    Linked& e = entries_[static_cast<size_t>(k)];
    if (e.prev >= 0)
        entries_[static_cast<size_t>(e.prev)].next = e.next;
    else
        l.heads[static_cast<size_t>(cell)] = e.next;
    if (e.next >= 0) entries_[static_cast<size_t>(e.next)].prev = e.prev;
    e.prev = e.next = -1;
}

long CrowdGrid::slotOf(GameObject* u) const {
    auto it = std::lower_bound(slots_.begin(), slots_.end(), u, [](const auto& e, GameObject* k) { return e.first < k; });
    return it != slots_.end() && it->first == u ? it - slots_.begin() : -1;
}

void CrowdGrid::moved(GameObject* u) {
    if (!enabled_ || !built_) return;
    const long i = slotOf(u);
    if (i < 0) return;
    Slot* slot = &slots_[static_cast<size_t>(i)].second;
    const engine::Vec2& p = u->getPhysicsPosition();
    int c = cellOf(p);
    Entry& e = entries_[static_cast<size_t>(slot->entry)].entry;
    e.x = p.x;
    e.y = p.y;
    if (c == slot->cell) return;
    Layer& l = layers_[static_cast<size_t>(slot->layer)];
    unlink(l, slot->cell, slot->entry);
    link(l, c, slot->entry);
    slot->cell = c;
}

void CrowdGrid::forget(GameObject* u) {
    const long i = slotOf(u);
    if (i < 0) return;
    const Slot& slot = slots_[static_cast<size_t>(i)].second;
    unlink(layers_[static_cast<size_t>(slot.layer)], slot.cell, slot.entry);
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
        if (u == self || flies(u) != fly) return;
        const engine::Vec2& o = u->getPhysicsPosition();
        if (pushOf(at, r, o.x, o.y, u->getRadius(), p)) s += p;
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
    const float reach = r + l->maxRadius + 1;
    const int x0 = clampedIndex(at.x - reach, cellSize_, cols_), x1 = clampedIndex(at.x + reach, cellSize_, cols_);
    const int y0 = clampedIndex(at.y - reach, cellSize_, rows_), y1 = clampedIndex(at.y + reach, cellSize_, rows_);
    hits_.clear();
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            for (int k = l->heads[static_cast<size_t>(x) * rows_ + y]; k >= 0; k = entries_[static_cast<size_t>(k)].next) {
                const Entry& e = entries_[static_cast<size_t>(k)].entry;
                engine::Vec2 p;
                if (e.unit != self && pushOf(at, r, e.x, e.y, e.radius, p)) hits_.push_back(Hit{e.serial, p});
            }
    // List order within a group is serial order: the brute-force walk's order.
    std::sort(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) { return a.serial < b.serial; });
    for (const Hit& h : hits_) s += h.push;
    return s;
}

bool CrowdGrid::collect(int mask, const engine::Vec2& centre, float reach, std::vector<GameObject*>& out) {
    if (!enabled_ || !(reach >= 0) || !std::isfinite(reach) || !std::isfinite(centre.x) || !std::isfinite(centre.y))
        return false;
    if (!built_ || map_.getSerialsIssued() != serialsSeen_) build();
    found_.clear();
    for (Layer& l : layers_) {
        if (!(l.group & mask)) continue;
        // A margin of one point covers the rounding of a length against its components.
        const float span = reach + l.maxExtent + 1;
        const int x0 = clampedIndex(centre.x - span, cellSize_, cols_), x1 = clampedIndex(centre.x + span, cellSize_, cols_);
        const int y0 = clampedIndex(centre.y - span, cellSize_, rows_), y1 = clampedIndex(centre.y + span, cellSize_, rows_);
        // Most of the field: the plain walk is cheaper than gathering and sorting.
        if (static_cast<long>(x1 - x0 + 1) * (y1 - y0 + 1) * 2 > static_cast<long>(cols_) * rows_) return false;
        const uint64_t group = static_cast<uint64_t>(l.group) << 56;
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                for (int k = l.heads[static_cast<size_t>(x) * rows_ + y]; k >= 0; k = entries_[static_cast<size_t>(k)].next) {
                    const Entry& e = entries_[static_cast<size_t>(k)].entry;
                    // Within the reach plus the unit's own extent (and the rounding margin).
                    const float dx = e.x - centre.x, dy = e.y - centre.y, within = reach + e.extent + 1;
                    if (dx * dx + dy * dy <= within * within) found_.emplace_back(group | e.serial, e.unit);
                }
    }
    std::sort(found_.begin(), found_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.clear();
    out.reserve(slots_.size());
    for (const auto& f : found_) out.push_back(f.second);
    return true;
}
