#pragma once
#include <atomic>
#include <cstdint>

class GameObject;

// One grid cell. Workers read `flag` and `object` while the main thread rewrites them, so
// both are single atomic words (relaxed order: a search may see a frame-old occupancy).
struct PathNode {
    // Terrain flags: bit 0 is set for anything that is not open ground, bit 1 only for obstacles.
    enum : uint8_t { Open = 0, Outside = 1, Obstacle = 3 };

    int16_t x = 0;
    int16_t y = 0;
    std::atomic<uint8_t> flag{0};
    // The unit whose footprint covers the cell; only ever compared, never dereferenced by a search.
    std::atomic<GameObject*> object{nullptr};

    uint8_t getFlag() const { return flag.load(std::memory_order_relaxed); }
    GameObject* getObject() const { return object.load(std::memory_order_relaxed); }
};

// Search state of one cell for one worker, so that workers never share search state.
// 32 bytes, so that a state never straddles two cache lines.
struct PathNodeState {
    // Values of `slot` off the open list.
    enum : int32_t { Untouched = -1, OnClosed = -2 };

    PathNode* node = nullptr;
    PathNodeState* parent = nullptr;
    float f = 0;
    float g = 0;
    float h = 0;
    // Untouched, OnClosed, or 0 and up while on the open list (where a heap open list keeps
    // the state's position in its heap).
    int32_t slot = Untouched;

    bool isOpen() const { return slot >= 0; }
};
static_assert(sizeof(PathNodeState) <= 32, "a search state should fit half a cache line");

// Ground distance between two cells in map points: the offset between their lower-left
// corners, with vertical offsets counting 1.5 times.
float distance(const PathNode* a, const PathNode* b);
