#pragma once
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/map/Path.h"
#include "battle/map/PathNode.h"

// The grid search shared by every worker. Written over an open-list type so that other
// open lists can be measured against it on the very same loop.
namespace pathsearch {

// Neighbour order, and the cost of a step in each direction (straight 1, diagonal sqrt 2).
constexpr int kDx[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr float kDiagonal = 1.4142135f;
constexpr float kStep[8] = {1.0f, kDiagonal, 1.0f, kDiagonal, 1.0f, kDiagonal, 1.0f, kDiagonal};

// One worker's search state: a state per cell, bound to the cell at construction, and the
// closed list of the last search. Columns of states are one state longer than the grid is
// high, so that neighbouring columns do not sit a power of two apart and fight over the
// same cache sets.
class StateGrid {
public:
    StateGrid(PathNode* nodes, int width, int height)
        : width(width), height(height), nodes(nodes), stride_(static_cast<size_t>(height) + 1),
          states_(new PathNodeState[static_cast<size_t>(width) * stride_]) {
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) stateAt(x, y)->node = nodeAt(x, y);
        }
        for (int j = 0; j < 8; ++j) offset[j] = kDx[j] * static_cast<ptrdiff_t>(stride_) + kDy[j];
        closed.reserve(512);
    }
    PathNodeState* stateOf(const PathNode* n) const { return stateAt(n->x, n->y); }
    PathNodeState* stateAt(int x, int y) const { return &states_[static_cast<size_t>(x) * stride_ + static_cast<size_t>(y)]; }
    PathNode* nodeAt(int x, int y) const { return &nodes[static_cast<size_t>(x) * height + y]; }

    const int width;
    const int height;
    PathNode* const nodes;
    // Distance in the state array to the neighbour in each direction.
    ptrdiff_t offset[8];
    std::vector<PathNodeState*> closed;

private:
    const size_t stride_;
    std::unique_ptr<PathNodeState[]> states_;
};

// Up to eight neighbour states in table order; none at all when the cell itself may not be
// expanded. Diagonal steps are allowed whatever the two cells beside them hold.
template <class Blocked>
void findNeighbors(const StateGrid& grid, PathNode* node, PathNodeState* out[8], const Blocked& expandBlocked) {
    if (expandBlocked(node)) {
        for (int j = 0; j < 8; ++j) out[j] = nullptr;
        return;
    }
    const int x = node->x, y = node->y;
    PathNodeState* here = grid.stateAt(x, y);
    if (x > 0 && x < grid.width - 1 && y > 0 && y < grid.height - 1) {
        // Away from the border every neighbour exists.
        for (int j = 0; j < 8; ++j) out[j] = here + grid.offset[j];
        return;
    }
    for (int j = 0; j < 8; ++j) {
        const int nx = x + kDx[j];
        const int ny = y + kDy[j];
        out[j] = (nx < 0 || nx >= grid.width || ny < 0 || ny >= grid.height) ? nullptr : here + grid.offset[j];
    }
}

// The search: best-first by f = g + h with the caller's estimate h, computed once when a
// cell is first opened. Closed cells are never reopened; an open cell is updated only on a
// strictly smaller g. Returns the goal's state, or none.
template <class OpenList, class Estimate, class Neighbours>
PathNodeState* search(StateGrid& grid, OpenList& open, PathNode* start, PathNode* goal, const Estimate& estimate,
                      const Neighbours& neighbours) {
    open.reset();
    for (PathNodeState* s : grid.closed) s->slot = PathNodeState::Untouched;
    grid.closed.clear();
    if (!start || !goal) return nullptr;

    PathNodeState* first = grid.stateOf(start);
    PathNodeState* target = grid.stateOf(goal);
    first->g = 0;
    first->h = 0;
    first->f = 0;
    first->parent = nullptr;
    first->slot = 0;
    open.push(first);

    PathNodeState* around[8];
    while (!open.empty()) {
        PathNodeState* current = open.pop();
        grid.closed.push_back(current);
        current->slot = PathNodeState::OnClosed;
        if (current == target) return current;
        neighbours(current->node, around);
        for (int j = 0; j < 8; ++j) {
            PathNodeState* s = around[j];
            if (!s || s->slot == PathNodeState::OnClosed) continue;
            const float newG = current->g + kStep[j];
            if (s->isOpen()) {
                if (!(newG < s->g)) continue;
                s->g = newG;
                s->f = s->h + s->g;
                s->parent = current;
                open.decreased(s);
            } else {
                s->g = newG;
                s->h = estimate(s->node, goal);
                s->f = s->h + s->g;
                s->parent = current;
                // Open before the push: an open list may keep its own position here.
                s->slot = 0;
                open.push(s);
            }
        }
    }
    return nullptr;
}

// Bresenham's line from a to b: false as soon as a cell on it is blocked. The start cell is
// tested, the end cell is not.
template <class Blocked>
bool hasLine(const StateGrid& grid, const PathNode* a, const PathNode* b, const Blocked& lineBlocked) {
    int x = a->x, y = a->y;
    const int bx = b->x, by = b->y;
    const int dx = std::abs(bx - x), dy = std::abs(by - y);
    const int sx = x < bx ? 1 : -1, sy = y < by ? 1 : -1;
    int err = dx - dy;
    for (;;) {
        if (x == bx && y == by) return true;
        if (lineBlocked(grid.nodeAt(x, y))) return false;
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

// The cells from the start to the given state, into `out` (its buffer reused).
inline void backtraceInto(const PathNodeState* state, Path& out) {
    out.clear();
    for (const PathNodeState* s = state; s; s = s->parent) out.add(s->node);
    out.reverse();
}

inline Path backtrace(const PathNodeState* state) {
    Path path;
    backtraceInto(state, path);
    return path;
}

// Drops the cells that a straight line can skip, into `out` (its buffer reused; not `path`).
template <class Blocked>
void smoothenInto(const StateGrid& grid, const Path& path, const Blocked& lineBlocked, Path& out) {
    out.clear();
    const int n = path.size();
    if (n < 3) {
        for (PathNode* node : path) out.add(node);
        return;
    }
    out.add(path.at(0));
    for (int i = 2; i < n; ++i) {
        if (!hasLine(grid, out.back(), path.at(i), lineBlocked)) out.add(path.at(i - 1));
    }
    if (out.back() != path.at(n - 1)) out.add(path.at(n - 1));
}

template <class Blocked>
Path smoothenPath(const StateGrid& grid, const Path& path, const Blocked& lineBlocked) {
    Path out;
    smoothenInto(grid, path, lineBlocked, out);
    return out;
}

// Keeps the ends and every cell where the step direction changes.
inline Path compressPath(const Path& path) {
    const int n = path.size();
    if (n < 3) return path;
    Path out;
    out.add(path.at(0));
    for (int i = 1; i + 1 < n; ++i) {
        const PathNode* p = path.at(i - 1);
        const PathNode* c = path.at(i);
        const PathNode* q = path.at(i + 1);
        if (c->x - p->x != q->x - c->x || c->y - p->y != q->y - c->y) out.add(path.at(i));
    }
    out.add(path.at(n - 1));
    return out;
}

}  // namespace pathsearch
