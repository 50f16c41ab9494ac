// A grid of ready-made nodes (the shop's cards), its own adapter.
#include "ui/SmGridContainer.h"

// Hands a scroll grid its own stored nodes: init() makes the container its own adapter with reuse
// off, add() and clear() mark the grid for a reload, and the grid then asks getItem() for the
// nodes it has to show.
SmGridContainer* SmGridContainer::create(const engine::Size& viewSize, const engine::Size& itemSize) {
    auto* g = new SmGridContainer();
    g->autorelease();
    g->init(viewSize, itemSize);
    return g;
}

bool SmGridContainer::init(const engine::Size& viewSize, const engine::Size& size) {
    SmScrollView::init();
    setAdapter(this);
    setReuse(false);
    setContentSize(viewSize);
    itemSize = size;
    return true;
}

void SmGridContainer::add(engine::Node* node) {
    if (!node) return;
    nodes.emplace_back(node);
    state = Reload;
}

void SmGridContainer::clear() {
    nodes.clear();
    state = Reload;
}

void SmGridContainer::setItemSize(const engine::Size& size) {
    itemSize = size;
    // A pending reload is kept, since it computes the layout anew anyway.
    if (state == UpToDate) state = Relayout;
}

engine::Node* SmGridContainer::getItem(int index, engine::Node*) {
    if (index < 0 || static_cast<size_t>(index) >= nodes.size()) return nullptr;
    return nodes[static_cast<size_t>(index)].get();
}
