#pragma once
#include <functional>
#include <vector>

#include "core/Obj.h"
#include "ui/SmGridAdapter.h"
#include "ui/SmGridView.h"

// A grid of `Item` widgets filled from a list of records, its own adapter. `Item` is a node
// with init(size) and format(Obj* record, int index). The owner edits `data`, sets state 2
// (Reload) and runs onDataChanged when set. Main thread only.
template <class Item>
class SmAutoGridView : public SmGridView, public SmGridAdapter {
public:
    using ItemCallback = std::function<void(Item*)>;

    static SmAutoGridView* create(const engine::Size& viewSize, const engine::Size& itemSize) {
        auto* g = new SmAutoGridView();
        g->autorelease();
        g->SmScrollView::init();
        g->setAdapter(g);
        g->setContentSize(viewSize);
        g->itemSize = itemSize;
        return g;
    }

    engine::Node* getItem(int index, engine::Node* reuse) override {
        // The data may have shrunk since the last layout.
        if (index < 0 || static_cast<size_t>(index) >= data.size()) return nullptr;
        Obj* record = data[static_cast<size_t>(index)].get();
        if (auto* item = dynamic_cast<Item*>(reuse)) {
            item->format(record, index);
            return item;
        }
        auto* item = new Item();
        item->init(itemSize);
        item->autorelease();
        if (afterCreate) afterCreate(item);
        item->format(record, index);
        return item;
    }
    using SmGridAdapter::getGroupSize;
    using SmGridAdapter::getItemSize;
    float getItemSize() override { return itemSize.width; }
    float getGroupSize() override { return itemSize.height; }
    int getItemCount() override { return static_cast<int>(data.size()); }
    virtual const ItemCallback& getAfterCreate() { return afterCreate; }
    virtual void setAfterCreate(ItemCallback cb) { afterCreate = std::move(cb); }
    virtual const std::function<void()>& getOnDataChanged() { return onDataChanged; }
    virtual void setOnDataChanged(std::function<void()> cb) { onDataChanged = std::move(cb); }

    std::vector<engine::RefPtr<Obj>> data;
    engine::Size itemSize;
    ItemCallback afterCreate;
    std::function<void()> onDataChanged;
};
