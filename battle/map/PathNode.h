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
struct PathNodeState {
    enum : uint8_t { Untouched = 0, OnOpen = 1, OnClosed = 2 };

    PathNode* node = nullptr;
    PathNodeState* parent = nullptr;
    float f = 0;
    float g = 0;
    float h = 0;
    // When the state was put on the open list, and where it sits in the open list's heap
    // (both kept by the open list).
    uint32_t added = 0;
    int32_t heapIndex = -1;
    uint8_t list = Untouched;
};

// Ground distance between two cells in map points: the offset between their lower-left
// corners, with vertical offsets counting 1.5 times.
float distance(const PathNode* a, const PathNode* b);
