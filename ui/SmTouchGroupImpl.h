#pragma once
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "ui/SmTouch.h"

namespace engine {
class Node;
class Ref;
}

// Hands touches to touchable children: a new touch goes to the top-most child that takes
// it, and the later phases of that touch go to that child only. Children are kept in order
// of z-order (equal z-orders in order of registration), and every delivery holds a reference
// to the child and to the group, so a handler may remove either.
class SmTouchGroupImpl : public SmTouch {
public:
    ~SmTouchGroupImpl() override = default;

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    // With single touch (the default) a new touch first cancels every touch the group holds.
    virtual void setSingleTouch(bool s) { singleTouch = s; }
    // Through this a child reports a click to its group.
    virtual void globalClick(SmTouch* child) {}

    // Registers the child when it is touchable; the order argument is not used.
    void addTouch(engine::Node* child, int order);
    // Drops the child's captured touches (telling it once) and unregisters it.
    void removeTouch(engine::Node* child);
    // Moves one entry to its sorted place; index -1 looks the child up first.
    void updateTouchOrder(engine::Node* child, int index);
    void addTouched(SmTouch* child, int id) { touched[id] = child; }
    void removeTouched(int id) { touched.erase(id); }
    SmTouch* getTouched(int id) const;
    // The child of the first captured touch.
    SmTouch* getTouched() const;
    bool hasTouched() const { return !touched.empty(); }
    void clearTouched() { touched.clear(); }
    void clearAllTouch() {
        touches.clear();
        indexOf.clear();
    }
    void cancelTouches();
    bool isRegistered(const SmTouch* child) const;

    std::unordered_map<int, SmTouch*> touched;  // touch id -> capturing child (non-owning)
    std::vector<SmTouch*> touches;              // registered children, z-order ascending
    bool singleTouch = true;

private:
    // Where each registered child is in `touches`: a battlefield reorders its units every step,
    // among thousands of children.
    std::unordered_map<const SmTouch*, size_t> indexOf;
    void swapTouches(size_t i, size_t j);

protected:
    static engine::Node* nodeOf(SmTouch* t);
    engine::Ref* selfRef();
};
