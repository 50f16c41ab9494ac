#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/base/Types.h"

class GameMap;
class GameObject;

// The battlefield's spatial index: every unit on the map bucketed by physics position, one layer
// per group and flying flag. Two kinds of question use it:
// - crowd separation for walkers: the push a unit gets from the units of its own group (and
//   flying flag) it overlaps. The plain rule visits every unit of the group, O(n^2) per step;
//   the grid looks only at the neighbours and adds the very same pushes in the very same order
//   (list order, which is serial order within a group), so both give bit-identical positions;
// - range questions (target searches, area hits): `collect` gives the units that may lie
//   within a reach of a point, in the registry's walk order (groups ascending, serial order), a
//   superset the caller then tests exactly, so its answers, ties and order are the walk's.
//
// Owned by the battlefield; main thread. Built on the first question; units added since the
// last build trigger a rebuild on the next one; walkers report their moves (moved), removed
// units are forgotten at once. Physics positions change only when a unit is added and when it
// walks, so the index always holds the positions a walk would see. refresh() drops the index
// (the next question builds it again).
class CrowdGrid {
public:
    explicit CrowdGrid(GameMap& map) : map_(map) {}
    CrowdGrid(const CrowdGrid&) = delete;
    CrowdGrid& operator=(const CrowdGrid&) = delete;

    // Off: every query walks the whole group (the reference the grid is checked against).
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

    void refresh();
    void moved(GameObject* unit);
    void forget(GameObject* unit);

    // Sum over the overlapping units u of normalised(u - unit) * overlap (overlap <= 0, so it
    // points away from them); coincident units push nothing.
    engine::Vec2 push(GameObject* unit);
    engine::Vec2 pushBruteForce(GameObject* unit);
    engine::Vec2 pushFromGrid(GameObject* unit);

    // Into `out` (cleared): the units of the masked groups whose physics position is within
    // `reach` plus their own extent (the larger of their radius and their hit rectangle's
    // farthest corner) of `centre`, on each axis; in walk order (groups ascending, serial
    // order). False, and `out` untouched, when the index is off or the span is most of the
    // field: the caller then walks the lists instead.
    bool collect(int mask, const engine::Vec2& centre, float reach, std::vector<GameObject*>& out);

    // What the questions read of a unit, kept beside it so that a scan reads no unit: the
    // physics position (updated by every move), radius, extent and serial.
    struct Entry {
        float x, y, radius, extent;
        uint64_t serial;
        GameObject* unit;
    };

private:
    struct Layer {
        int group = 0;
        bool fly = false;
        float maxRadius = 0;  // of the units in the layer, since the last build
        float maxExtent = 0;  // radius or hit rectangle corner, whichever is farther
        std::vector<int> heads;  // per cell: the first of its entries in entries_, or -1
    };
    struct Slot {
        int layer = -1;
        int cell = -1;
        int entry = -1;  // in entries_
    };
    // A cell's entries are linked through the one array, so a walker crossing into a cell no
    // walker filled before allocates nothing. Order within a cell does not matter: every
    // question sorts what it finds by serial.
    struct Linked {
        Entry entry;
        int prev, next;
    };
    void link(Layer& l, int cell, int k);
    void unlink(Layer& l, int cell, int k);
    Layer* layerOf(int group, bool fly, bool create);
    int cellOf(const engine::Vec2& physics) const;
    void insert(GameObject* unit);
    void build();

    GameMap& map_;
    bool enabled_ = true;
    bool built_ = false;
    uint64_t serialsSeen_ = 0;
    float cellSize_ = 1;
    int cols_ = 1, rows_ = 1;
    std::vector<Layer> layers_;
    std::vector<Linked> entries_;  // since the last build; forgotten ones stay unlinked
    std::vector<Linked> moved_;    // layOutByCell's buffer, kept
    std::vector<int> newIndex_;    // layOutByCell's scratch, kept
    void layOutByCell();
    // Sorted by address, for look-ups only (never walked for gameplay); kept between builds so
    // that a warm step allocates nothing.
    std::vector<std::pair<GameObject*, Slot>> slots_;
    // Index into slots_, or -1.
    long slotOf(GameObject* unit) const;
    struct Hit {
        uint64_t serial;
        engine::Vec2 push;
    };
    std::vector<Hit> hits_;  // scratch, kept between queries
    std::vector<std::pair<uint64_t, GameObject*>> found_;  // scratch of collect: (group, serial) key
};
