#pragma once
// Shared by the path tests and the path benchmark: benchmark-map reading, the plain
// linear-scan open list the heap is measured and checked against, an octile estimate and
// a reference Dijkstra.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

#include "battle/map/PathNode.h"

namespace pathtest {

// A grid of terrain flags, row-major, row 0 at the bottom (as the battle grid holds it).
struct Grid {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> flags;
    bool blocked(int x, int y) const { return flags[static_cast<size_t>(y) * width + x] != PathNode::Open; }
};

// Rows of '.' (open) and anything else (obstacle), the first row at the top.
inline Grid fromRows(const std::vector<std::string>& rows) {
    Grid g;
    g.height = static_cast<int>(rows.size());
    g.width = g.height ? static_cast<int>(rows[0].size()) : 0;
    g.flags.assign(static_cast<size_t>(g.width) * g.height, PathNode::Open);
    for (int r = 0; r < g.height; ++r) {
        for (int x = 0; x < g.width; ++x) {
            const char c = rows[static_cast<size_t>(r)][static_cast<size_t>(x)];
            if (c != '.' && c != 'G') g.flags[static_cast<size_t>(g.height - 1 - r) * g.width + x] = PathNode::Obstacle;
        }
    }
    return g;
}

// A benchmark ".map" file; an empty grid when it cannot be read.
inline Grid loadMap(const std::string& path) {
    std::ifstream in(path);
    std::string word;
    int w = 0, h = 0;
    while (in >> word && word != "map") {
        if (word == "width") in >> w;
        if (word == "height") in >> h;
    }
    std::vector<std::string> rows;
    std::string line;
    std::getline(in, line);
    while (static_cast<int>(rows.size()) < h && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (static_cast<int>(line.size()) < w) return Grid();
        rows.push_back(line.substr(0, static_cast<size_t>(w)));
    }
    if (static_cast<int>(rows.size()) != h || w == 0) return Grid();
    return fromRows(rows);
}

// The top-left w x h window of a grid.
inline Grid crop(const Grid& g, int w, int h) {
    Grid c;
    c.width = w;
    c.height = h;
    c.flags.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) c.flags[static_cast<size_t>(y) * w + x] = g.flags[static_cast<size_t>(g.height - h + y) * g.width + x];
    }
    return c;
}

// One ".scen" problem, converted to node coordinates (row 0 at the bottom).
struct Scenario {
    int sx, sy, gx, gy;
    double optimal;
    double tolerance;  // half a unit of the last printed digit, plus float noise
};

inline std::vector<Scenario> loadScenarios(const std::string& path, int height) {
    std::vector<Scenario> out;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // version
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        int bucket, w, h;
        std::string map;
        Scenario s{};
        std::string length;
        if (!(ls >> bucket >> map >> w >> h >> s.sx >> s.sy >> s.gx >> s.gy >> length)) continue;
        s.optimal = std::stod(length);
        const size_t dot = length.find('.');
        const int digits = dot == std::string::npos ? 0 : static_cast<int>(length.size() - dot - 1);
        s.tolerance = 0.5 * std::pow(10.0, -digits) + 1e-4;
        s.sy = height - 1 - s.sy;
        s.gy = height - 1 - s.gy;
        out.push_back(s);
    }
    return out;
}

// Octile distance in cells: admissible and consistent for steps of 1 and sqrt 2.
inline float octile(const PathNode* a, const PathNode* b) {
    const int dx = std::abs(a->x - b->x), dy = std::abs(a->y - b->y);
    const int lo = dx < dy ? dx : dy, hi = dx < dy ? dy : dx;
    return static_cast<float>(hi - lo) + 1.4142135f * static_cast<float>(lo);
}

// The open list as a plain list: the backward scan with a strict "<" over an order-keeping
// vector, the reference for the heap.
class LinearOpenList {
public:
    LinearOpenList() { open_.reserve(512); }
    bool empty() const { return open_.empty(); }
    void reset() {
        for (PathNodeState* s : open_) s->slot = PathNodeState::Untouched;
        open_.clear();
    }
    void push(PathNodeState* s) { open_.push_back(s); }
    void decreased(PathNodeState*) {}
    PathNodeState* pop() {
        size_t best = open_.size() - 1;
        for (size_t i = open_.size() - 1; i-- > 0;) {
            if (open_[i]->f < open_[best]->f) best = i;
        }
        PathNodeState* s = open_[best];
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(best));
        return s;
    }

private:
    std::vector<PathNodeState*> open_;
};

// Cost of a path as steps of 1 and sqrt 2, in double; -1 when two cells are not adjacent.
template <class PathT>
double pathCost(const PathT& path) {
    double cost = 0;
    for (int i = 1; i < path.size(); ++i) {
        const int dx = std::abs(path.at(i)->x - path.at(i - 1)->x), dy = std::abs(path.at(i)->y - path.at(i - 1)->y);
        if (dx > 1 || dy > 1 || dx + dy == 0) return -1;
        cost += (dx + dy == 2) ? std::sqrt(2.0) : 1.0;
    }
    return cost;
}

// Shortest distance over 8 neighbours with steps of 1 and sqrt 2; blocked cells can be
// entered but not left. With cutCorners false a diagonal step needs both side cells open.
// Infinity when the goal cannot be reached.
inline double dijkstra(const Grid& g, int sx, int sy, int gx, int gy, bool cutCorners) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> dist(static_cast<size_t>(g.width) * g.height, inf);
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> q;
    const int startIndex = sy * g.width + sx, goalIndex = gy * g.width + gx;
    dist[static_cast<size_t>(startIndex)] = 0;
    q.push({0, startIndex});
    while (!q.empty()) {
        auto [d, i] = q.top();
        q.pop();
        if (d > dist[static_cast<size_t>(i)]) continue;
        if (i == goalIndex) return d;
        const int x = i % g.width, y = i / g.width;
        if (g.blocked(x, y)) continue;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (!dx && !dy) continue;
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= g.width || ny >= g.height) continue;
                if (dx && dy && !cutCorners && (g.blocked(x + dx, y) || g.blocked(x, y + dy))) continue;
                const double nd = d + ((dx && dy) ? std::sqrt(2.0) : 1.0);
                const size_t ni = static_cast<size_t>(ny) * g.width + nx;
                if (nd < dist[ni]) {
                    dist[ni] = nd;
                    q.push({nd, static_cast<int>(ni)});
                }
            }
        }
    }
    return inf;
}

}  // namespace pathtest
