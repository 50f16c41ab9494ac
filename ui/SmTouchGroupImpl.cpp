// Hands touches to touchable children.
#include "ui/SmTouchGroupImpl.h"

#include <algorithm>

#include "platform/engine/scene/Node.h"
#include "platform/engine/input/Touch.h"

using engine::Node;
using engine::RefPtr;

// Routes each touch to one child and remembers the choice by touch id until the touch ends or is
// cancelled. Children sit in a list sorted by z-order, with a map from child to index beside it,
// and both must change together. Handlers may change the group while it is dispatching, so entries
// are forgotten before end and cancel handlers run, and references are held during the calls. The
// stored pointers own nothing; a child must be unregistered before it dies.
engine::Node* SmTouchGroupImpl::nodeOf(SmTouch* t) { return dynamic_cast<engine::Node*>(t); }
engine::Ref* SmTouchGroupImpl::selfRef() { return dynamic_cast<engine::Ref*>(this); }

bool SmTouchGroupImpl::isRegistered(const SmTouch* child) const { return indexOf.count(child) != 0; }

// Swaps two entries and rewrites both indices, so the map stays true after each single step of a
// sort.
void SmTouchGroupImpl::swapTouches(size_t i, size_t j) {
    std::swap(touches[i], touches[j]);
    indexOf[touches[i]] = i;
    indexOf[touches[j]] = j;
}

SmTouch* SmTouchGroupImpl::getTouched(int id) const {
    auto it = touched.find(id);
    return it == touched.end() ? nullptr : it->second;
}

SmTouch* SmTouchGroupImpl::getTouched() const { return touched.empty() ? nullptr : touched.begin()->second; }

void SmTouchGroupImpl::cancelTouches() {
    if (touched.empty()) return;
    std::vector<SmTouch*> holders;
    for (auto& kv : touched)
        if (std::find(holders.begin(), holders.end(), kv.second) == holders.end()) holders.push_back(kv.second);
    // Emptied before any handler runs, so one that cancels again or removes a child finds nothing
    // left to cancel. A child holding several touches was gathered once and is told once.
    touched.clear();
    std::vector<RefPtr<Node>> hold;
    for (SmTouch* t : holders) hold.emplace_back(nodeOf(t));
    RefPtr<engine::Ref> self(selfRef());
    for (SmTouch* t : holders)
        if (isRegistered(t)) t->onTouchCancelled(nullptr);
}

bool SmTouchGroupImpl::onTouchBegan(engine::Touch* touch) {
    if (!touch) return false;
    RefPtr<engine::Ref> self(selfRef());
    if (singleTouch) cancelTouches();
    // Handlers may add or remove children: walk a snapshot, holding every entry.
    std::vector<SmTouch*> snapshot = touches;
    std::vector<RefPtr<Node>> hold;
    hold.reserve(snapshot.size());
    for (SmTouch* t : snapshot) hold.emplace_back(nodeOf(t));
    // The list ascends in z-order, so walking it backwards offers the touch to the top-most child
    // first. The test comes before the decrement, which keeps the unsigned index from wrapping on
    // an empty list.
    for (size_t i = snapshot.size(); i-- > 0;) {
        SmTouch* t = snapshot[i];
        Node* node = hold[i].get();
        if (!isRegistered(t) || !node || !node->isVisible()) continue;
        bool captured = t->isEnable() && t->onTouchBegan(touch);
        if (!captured) captured = t->isSwallowTouch() && t->contain(touch);
        if (captured) {
            // The handler may have removed its own child. Recording it then would leave a pointer
            // that nobody clears, but the touch still counts as taken.
            if (isRegistered(t)) addTouched(t, touch->getId());
            return true;
        }
    }
    return false;
}

void SmTouchGroupImpl::onTouchMoved(engine::Touch* touch) {
    if (!touch) return;
    SmTouch* t = getTouched(touch->getId());
    if (!t) return;
    RefPtr<engine::Ref> self(selfRef());
    RefPtr<Node> hold(nodeOf(t));
    t->onTouchMoved(touch);
}

void SmTouchGroupImpl::onTouchEnded(engine::Touch* touch) {
    if (!touch) return;
    SmTouch* t = getTouched(touch->getId());
    if (!t) return;
    // Forgotten first: a child that removes itself while handling the end is not also cancelled.
    removeTouched(touch->getId());
    RefPtr<engine::Ref> self(selfRef());
    RefPtr<Node> hold(nodeOf(t));
    t->onTouchEnded(touch);
}

void SmTouchGroupImpl::onTouchCancelled(engine::Touch* touch) {
    if (!touch) {
        cancelTouches();
        return;
    }
    SmTouch* t = getTouched(touch->getId());
    if (!t) return;
    removeTouched(touch->getId());
    RefPtr<engine::Ref> self(selfRef());
    RefPtr<Node> hold(nodeOf(t));
    t->onTouchCancelled(touch);
}

// Appends the child, then sinks it below entries of greater z-order. The strict comparison keeps
// it after its equals: adding z 1 to 0, 1, 1, 5 passes only the 5 and lands at index 3.
void SmTouchGroupImpl::addTouch(engine::Node* child, int) {
    auto* t = dynamic_cast<SmTouch*>(child);
    if (!t || isRegistered(t)) return;
    touches.push_back(t);
    size_t i = touches.size() - 1;
    indexOf[t] = i;
    int z = child->getLocalZOrder();
    while (i > 0 && nodeOf(touches[i - 1])->getLocalZOrder() > z) {
        swapTouches(i, i - 1);
        --i;
    }
}

void SmTouchGroupImpl::removeTouch(engine::Node* child) {
    auto* t = dynamic_cast<SmTouch*>(child);
    if (!t) return;
    bool held = false;
    for (auto it = touched.begin(); it != touched.end();) {
        if (it->second == t) {
            held = true;
            it = touched.erase(it);
        } else {
            ++it;
        }
    }
    // Told while still registered, but after its touches are dropped. The handler may change the
    // list, so the index is looked up only afterwards.
    if (held) t->onTouchCancelled(nullptr);
    auto at = indexOf.find(t);
    if (at == indexOf.end()) return;
    const size_t i = at->second;
    indexOf.erase(at);
    touches.erase(touches.begin() + static_cast<long>(i));
    // Entries behind the gap moved down by one, so their stored indices must follow.
    for (size_t k = i; k < touches.size(); ++k) indexOf[touches[k]] = k;
}

void SmTouchGroupImpl::updateTouchOrder(engine::Node* child, int index) {
    auto* t = dynamic_cast<SmTouch*>(child);
    if (!t) return;
    if (index < 0) {
        auto it = indexOf.find(t);
        if (it == indexOf.end()) return;
        index = static_cast<int>(it->second);
    }
    size_t i = static_cast<size_t>(index);
    // An index handed in by the caller is only used if it still points at this child.
    if (i >= touches.size() || touches[i] != t) return;
    int z = child->getLocalZOrder();
    // The rest of the list is sorted, so the entry has to move one way at most. It stops at the
    // first equal z-order: coming down it stays above its equals, going up it stays below them.
    if (i > 0 && z < nodeOf(touches[i - 1])->getLocalZOrder()) {
        while (i > 0 && nodeOf(touches[i - 1])->getLocalZOrder() > z) {
            swapTouches(i, i - 1);
            --i;
        }
    } else {
        while (i + 1 < touches.size() && nodeOf(touches[i + 1])->getLocalZOrder() < z) {
            swapTouches(i, i + 1);
            ++i;
        }
    }
}

bool containsWidened(const engine::Node* node, const engine::Touch* touch, float left, float top, float right,
                     float bottom) {
    if (!node || !touch || !node->getParent()) return false;
    engine::Rect box = node->getBoundingBox();
    // The box is in the parent's space with y upwards, so left and bottom also shift the origin. A
    // 100 x 40 box at (10, 10) with margins of 5 becomes 110 x 50 at (5, 5).
    engine::Rect wide(box.origin.x - left, box.origin.y - bottom, box.size.width + left + right,
                      box.size.height + bottom + top);
    return wide.containsPoint(node->getParent()->convertToNodeSpace(touch->getLocation()));
}
