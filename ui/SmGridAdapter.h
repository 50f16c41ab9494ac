#pragma once

namespace engine {
class Node;
}

// Feeds a grid view: how many items, how large, and a node for an item. Not a node and not
// owned by the grid; main thread only.
class SmGridAdapter {
public:
    virtual ~SmGridAdapter() = default;
    // A node showing item `index`. `reuse` is a hidden pooled node (or null) that may be
    // re-filled and returned; returning another node is allowed. Null shows nothing there.
    virtual engine::Node* getItem(int index, engine::Node* reuse) = 0;
    virtual int getItemCount() = 0;
    // The item's extent across the scrolling axis (its width in a vertical grid).
    virtual float getItemSize() { return 0; }
    // A group's extent along the scrolling axis (a row's height in a vertical grid).
    virtual float getGroupSize() { return 0; }
    virtual float getItemSize(int group) { return getItemSize(); }
    virtual float getGroupSize(int group) { return getGroupSize(); }
    // For every shown item after each layout; `created` when the node was just requested.
    virtual void onUpdateItem(engine::Node* node, int index, bool created) {}
};
