// A scroll view that lays an adapter's items out in groups.
#include "ui/SmGridView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/SmGridAdapter.h"

using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;

namespace {
// Far more items per group than any screen holds; keeps the conversion defined.
constexpr double kMaxPerGroup = 1 << 20;
}  // namespace

SmGridView* SmGridView::create(SmGridAdapter* adapter, const Size& size) {
    auto* g = new SmGridView();
    g->autorelease();
    g->init();
    g->setAdapter(adapter);
    g->setContentSize(size);
    return g;
}

SmGridView::~SmGridView() = default;

void SmGridView::setAdapter(SmGridAdapter* a) {
    adapter = a;
    // Only an up-to-date grid is marked, so a stronger pending state such as Rebuild is not
    // lowered to Reload.
    if (state == UpToDate) state = Reload;
}

void SmGridView::markRelayout() {
    // Relayout is the weakest request: shown nodes stay, only sizes and positions are computed
    // again. It must not overwrite a pending Reload or Rebuild.
    if (state == UpToDate) state = Relayout;
}

void SmGridView::setItemPad(float item, float group) {
    itemPad = item;
    groupPad = group;
    markRelayout();
}

void SmGridView::setPadding(float p) { setPadding(p, p, p, p); }

void SmGridView::setPadding(float mainStart, float crossEnd, float mainEnd, float crossStartPad) {
    padding[MainStart] = mainStart;
    padding[CrossEnd] = crossEnd;
    padding[MainEnd] = mainEnd;
    padding[CrossStart] = crossStartPad;
    markRelayout();
}

float SmGridView::groupSizeOf(int group) { return adapter ? adapter->getGroupSize(group) : 0; }

int SmGridView::indexOf(Node* node) const {
    auto it = itemIndex.find(node);
    return it == itemIndex.end() ? -1 : it->second;
}

// Sets perGroup, groupCount, cell, pitch and crossStart, which updateContent() and placeCross()
// rely on until the next call. With 320 available, items of 100 and a pad of 10, the step is 110
// and 2 items fit. With fillSpace the pitch is 100 + (320 - 200) / 3 = 140 and crossStart 20, so
// the centres are 90 and 230 and all three gaps are 40.
float SmGridView::calculateSize() {
    int count = adapter ? std::max(adapter->getItemCount(), 0) : 0;
    if (count == 0) {
        // One per group, not zero, keeps the divisions by perGroup valid for an empty grid.
        perGroup = 1;
        groupCount = 0;
        return 0;
    }
    float avail = crossLength() - padding[CrossEnd] - padding[CrossStart];
    // A narrow view would give a negative cell.
    cell = std::max(0.0f, std::min(adapter->getItemSize(), avail - 2 * itemPad));
    float step = cell + itemPad;
    double perStep = step > 0 ? double(avail) / step : 0;
    perGroup = perStep > 1 ? static_cast<int>(std::floor(std::min(perStep, kMaxPerGroup))) : 1;
    if (fillSpace || perGroup == 1) pitch = cell + (avail - perGroup * cell) / (perGroup + 1);
    else pitch = cell + itemPad;
    crossStart = padding[CrossStart] + (avail - pitch * perGroup) / 2;
    // Rounds up, so a partly filled last group counts: 7 items at 3 per group make 3 groups.
    groupCount = (count + perGroup - 1) / perGroup;
    // A lone group may hold fewer items than fit; it is centred by its real item count instead of
    // by perGroup.
    if (groupCount == 1 && centerItem) crossStart = padding[CrossStart] + (avail - pitch * count) / 2;
    float length = (groupCount - 1) * groupPad + padding[MainStart] + padding[MainEnd];
    if (groupSameSize) {
        length += groupCount * adapter->getGroupSize();
    } else {
        for (int g = 0; g < groupCount; ++g) length += adapter->getGroupSize(g);
    }
    return length;
}

// Applies the pending state: Reload takes the shown nodes out, Rebuild destroys shown and pooled
// ones, and Relayout keeps them for updateContent() to move. Each case ends with a new content
// size.
void SmGridView::prepareRefresh() {
    if (state == UpToDate) return;
    // Lists change while items move between them: walk copies.
    if (state == Reload) {
        std::vector<RefPtr<Node>> shown = contents;
        for (auto& n : shown) {
            // The index entry goes first, because the map is keyed by the raw pointer and must not
            // outlive the node.
            itemIndex.erase(n.get());
            onRemoveItem(n.get());
        }
    } else if (state == Rebuild) {
        std::vector<RefPtr<Node>> gone = contents;
        gone.insert(gone.end(), pool.begin(), pool.end());
        for (auto& n : gone) {
            itemIndex.erase(n.get());
            onDestroyItem(n.get(), true);
        }
    }
    float length = std::trunc(calculateSize());
    const Size& view = contentSize_;
    if (horizontal) content->setContentSize(Size(length, view.height));
    else content->setContentSize(Size(view.width, length));
    // Set before setup(), because updateContent() does nothing while a refresh is pending.
    state = UpToDate;
    setup(length - viewLength(), viewLength() / 3);
}

Node* SmGridView::requestItem(int index, Node* offered) {
    // Keeps the offered node alive through getItem() and the comparison below, whatever the
    // adapter does with it.
    RefPtr<Node> hold(offered);
    Node* node = adapter->getItem(index, offered);
    if (offered && node != offered) {
        // Not taken: it leaves the pool and the content instead of lingering hidden there.
        onDestroyItem(offered, true);
    }
    return node;
}

void SmGridView::placeCross(Node* node, int index) {
    int k = index % perGroup;
    // The middle of the item's slot: with 2 per group, index 5 has k = 1 and sits one and a half
    // pitches after crossStart.
    float at = crossStart + k * pitch + pitch / 2;
    if (horizontal) node->setPositionY(at);
    else node->setPositionX(at);
}

// Finds the groups that touch the window, keeps or removes the nodes already shown, asks the
// adapter for the groups without nodes, and last sets every position along the scroll direction.
// It relies on the counts from the last calculateSize(), hence the check for UpToDate; `laying`
// turns away nested calls made from adapter callbacks.
void SmGridView::updateContent() {
    SmScrollView::updateContent();
    if (!adapter || !content || state != UpToDate || laying) return;
    laying = true;
    RefPtr<SmGridView> self(this);
    // Both limits are exclusive: the visible groups are itemFrom + 1 to itemTo - 1.
    itemFrom = -1;
    itemTo = groupCount;
    // The data may have changed since the last layout: nothing past its current end is asked for.
    int count = std::max(adapter->getItemCount(), 0);
    float view = viewLength();
    float contentLength = getInnerSize();
    float pos = padding[MainStart];
    if (centerGroup && contentLength < view) pos += (view - contentLength) / 2;
    float windowStart = currentOffset, windowEnd = currentOffset + view;
    std::vector<float> centres(static_cast<size_t>(groupCount), 0);
    // With groups of 100, a pad of 10 and a window from 150 to 350, group 0 ends at 100 and
    // becomes itemFrom, groups 1 to 3 get centres, and group 4 starts at 440 and becomes itemTo.
    for (int g = 0; g < groupCount; ++g) {
        float size = groupSizeOf(g);
        if (pos + size <= windowStart) {
            itemFrom = g;
        } else if (pos >= windowEnd) {
            itemTo = g;
            break;
        } else {
            centres[g] = pos + size / 2;
        }
        pos += size + groupPad;
    }
    auto visible = [&](int g) { return itemFrom < g && g < itemTo; };

    std::vector<char> hasNodes(static_cast<size_t>(groupCount), 0);
    std::vector<RefPtr<Node>> shown = contents;
    for (auto& n : shown) {
        int index = indexOf(n.get());
        int g = index >= 0 ? index / perGroup : -1;
        if (index >= 0 && index < count && visible(g)) {
            n->setTag(g);
            // One kept node marks the whole group as filled, and the loop below then asks for none
            // of its items.
            hasNodes[g] = 1;
            placeCross(n.get(), index);
            adapter->onUpdateItem(n.get(), index, false);
        } else {
            itemIndex.erase(n.get());
            onRemoveItem(n.get());
        }
    }
    for (int g = itemFrom + 1; g < itemTo; ++g) {
        if (hasNodes[g]) continue;
        for (int k = 0; k < perGroup; ++k) {
            int index = g * perGroup + k;
            if (index >= count) break;
            // Stays in the pool until the adapter answers; requestItem() destroys it when the
            // adapter returns something else.
            Node* offered = pool.empty() ? nullptr : pool.back().get();
            Node* node = requestItem(index, offered);
            if (!node) continue;
            onAddItem(node, -1);
            itemIndex[node] = index;
            node->setTag(g);
            placeCross(node, index);
            adapter->onUpdateItem(node, index, true);
        }
    }
    // Positions grow upwards while groups run down from the top, so a vertical grid subtracts the
    // centre from the content height.
    float height = content->getContentSize().height;
    for (auto& n : contents) {
        int index = indexOf(n.get());
        int g = index >= 0 ? index / perGroup : -1;
        if (g < 0 || g >= groupCount) continue;
        if (horizontal) n->setPositionX(centres[g]);
        else n->setPositionY(height - centres[g]);
    }
    laying = false;
}

// Offers each shown node of the group back to the adapter. The same node or null leaves it in
// place; a different node replaces it under the same index, tag and position.
void SmGridView::updateItemAt(int group) {
    if (!adapter || !isShowing(group)) return;
    RefPtr<SmGridView> self(this);
    std::vector<RefPtr<Node>> shown = contents;
    for (auto& n : shown) {
        int index = indexOf(n.get());
        if (index < 0 || index / perGroup != group) continue;
        Node* node = adapter->getItem(index, n.get());
        if (!node || node == n.get()) continue;
        // Another node for the same item: it takes the old one's place.
        itemIndex.erase(n.get());
        // Read before onDestroyItem(), while the old node still has its place in the content.
        Vec2 at = n->getPosition();
        onDestroyItem(n.get(), true);
        onAddItem(node, -1);
        itemIndex[node] = index;
        node->setTag(group);
        node->setPosition(at);
    }
}
