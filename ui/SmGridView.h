#pragma once
#include <unordered_map>

#include "ui/SmScrollView.h"

class SmGridAdapter;

// A scroll view that lays an adapter's items out in groups (rows of a vertical grid, columns
// of a horizontal one) and keeps nodes only for the groups inside the window, recycling them
// through the pool as it moves. Item nodes carry their group number as node tag (item tags
// are the grid's). Main thread only.
class SmGridView : public SmScrollView {
public:
    // Vertical unless setHorizontal(true) follows.
    static SmGridView* create(SmGridAdapter* adapter, const engine::Size& size);
    ~SmGridView() override;

    // Computes items per group, cells and pitch; returns the content length.
    virtual float calculateSize();
    virtual void setCenterGroup(bool c) { centerGroup = c; }
    virtual void setCenterItem(bool c) { centerItem = c; }
    virtual void setGroupSameSize(bool s) { groupSameSize = s; }
    virtual SmGridAdapter* getAdapter() { return adapter; }
    virtual void setAdapter(SmGridAdapter* a);
    virtual void setFillSpace(bool f) { fillSpace = f; }

    void updateContent() override;
    void prepareRefresh() override;
    // Offers the group's nodes to the adapter again, so that it re-fills them in place.
    void updateItemAt(int group) override;

    void setItemPad(float item, float group);
    void setPadding(float p);
    void setPadding(float mainStart, float crossEnd, float mainEnd, float crossStart);

    int getPerGroup() const { return perGroup; }
    int getGroupCount() const { return groupCount; }
    float getCell() const { return cell; }
    float getPitch() const { return pitch; }
    float getCrossStart() const { return crossStart; }
    // The index of a shown item node, or -1.
    int indexOf(engine::Node* node) const;

protected:
    enum Pad { MainStart = 0, CrossEnd = 1, MainEnd = 2, CrossStart = 3 };
    float crossLength() const { return horizontal ? contentSize_.height : contentSize_.width; }
    float groupSizeOf(int group);
    // Adapter's node for `index`, pooled node offered first; null when it gives none.
    engine::Node* requestItem(int index, engine::Node* offered);
    void placeCross(engine::Node* node, int index);
    void markRelayout();

    SmGridAdapter* adapter = nullptr;
    bool fillSpace = true;
    bool centerGroup = false;
    bool centerItem = false;
    bool groupSameSize = true;
    float itemPad = 0, groupPad = 0;
    float padding[4] = {0, 0, 0, 0};
    int perGroup = 1;
    int groupCount = 0;
    float cell = 0, pitch = 0, crossStart = 0;
    std::unordered_map<engine::Node*, int> itemIndex;  // shown node -> item index
    bool laying = false;
};
