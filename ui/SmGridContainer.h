#pragma once
#include <vector>

#include "ui/SmGridAdapter.h"
#include "ui/SmGridView.h"

// A grid of ready-made nodes (the shop's cards), its own adapter. The nodes are kept for the
// grid's life and shown again as they are; none is recycled. Main thread only.
class SmGridContainer : public SmGridView, public SmGridAdapter {
public:
    static SmGridContainer* create(const engine::Size& viewSize, const engine::Size& itemSize);
    using SmGridView::init;
    virtual bool init(const engine::Size& viewSize, const engine::Size& itemSize);

    // Retains the node; the grid lays it out at the next frame.
    void add(engine::Node* node);
    void clear();
    const engine::Size& getItemCellSize() const { return itemSize; }
    void setItemSize(const engine::Size& size);

    engine::Node* getItem(int index, engine::Node* reuse) override;
    int getItemCount() override { return static_cast<int>(nodes.size()); }
    using SmGridAdapter::getGroupSize;
    using SmGridAdapter::getItemSize;
    float getItemSize() override { return itemSize.width; }
    float getGroupSize() override { return itemSize.height; }

protected:
    std::vector<engine::RefPtr<engine::Node>> nodes;
    engine::Size itemSize;
};
