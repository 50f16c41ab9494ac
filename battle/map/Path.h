/*
 * Wraps an ordered list of borrowed cell pointers. Copying a path copies the pointers, not the
 * cells, so no copy may be followed after the finder has freed its grid.
 */
#pragma once
#include <algorithm>
#include <vector>

#include "battle/map/PathNode.h"

// Cells from start to goal.
class Path {
public:
    Path() = default;
    explicit Path(std::vector<PathNode*> nodes) : nodes_(std::move(nodes)) {}

    int size() const { return static_cast<int>(nodes_.size()); }
    bool empty() const { return nodes_.empty(); }
    // The index is not checked; likewise front and back need a path that is not empty.
    PathNode* at(int index) const { return nodes_[static_cast<size_t>(index)]; }
    PathNode* front() const { return nodes_.front(); }
    PathNode* back() const { return nodes_.back(); }
    void add(PathNode* node) { nodes_.push_back(node); }
    void clear() { nodes_.clear(); }
    void reverse() { std::reverse(nodes_.begin(), nodes_.end()); }
    std::vector<PathNode*>::const_iterator begin() const { return nodes_.begin(); }
    std::vector<PathNode*>::const_iterator end() const { return nodes_.end(); }
    const std::vector<PathNode*>& getNodes() const { return nodes_; }
    // Equal means the same cells in the same order, compared by address.
    bool operator==(const Path& o) const { return nodes_ == o.nodes_; }
    bool operator!=(const Path& o) const { return nodes_ != o.nodes_; }

private:
    std::vector<PathNode*> nodes_;
};
