#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/base/Types.h"

class GameMap;
class GameObject;

// Crowd separation for walkers: the push a unit gets from the units of its own group (and
// flying flag) it overlaps. The plain rule visits every unit of the group, O(n^2) per step;
// the grid buckets units by physics position so that a walker only looks at its neighbours,
// and adds the very same pushes in the very same order (list order, which is serial order
// within a group), so both give bit-identical positions.
//
// Owned by the battlefield; main thread. Rebuilt at the start of every fixed step; walkers
// report their moves (moved); units added since the last build trigger a rebuild on the next
// query; removed units are forgotten at once. A unit moved by other code than its walk is seen
// at its new place from the next step.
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

private:
    struct Layer {
        int group = 0;
        bool fly = false;
        std::vector<std::vector<GameObject*>> cells;
    };
    struct Slot {
        int layer = -1;
        int cell = -1;
    };
    Layer* layerOf(int group, bool fly, bool create);
    int cellOf(const engine::Vec2& physics) const;
    void insert(GameObject* unit);
    void build();

    GameMap& map_;
    bool enabled_ = true;
    bool built_ = false;
    uint64_t serialsSeen_ = 0;
    float cellSize_ = 1;
    float maxRadius_ = 0;
    int cols_ = 1, rows_ = 1;
    std::vector<Layer> layers_;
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
};
