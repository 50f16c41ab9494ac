#pragma once
#include <functional>

#include "battle/units/DynamicObject.h"

namespace engine {
class Sprite;
}

// A friendly walker owned by a barracks: it holds a place (`stand`) in the squad's formation
// around the barracks' rally point (`root`), fights monsters that come near that point and walks
// back to its place afterwards.
//
// Main thread. The barracks retains its soldiers and sets `onRemoved`, which the soldier calls
// when it is taken off the battlefield; the barracks clears it (and `master`) when it goes first.
class Soldier : public DynamicObject {
public:
    using RemovedCallback = std::function<void(Soldier*)>;
    static constexpr int kRingImage = 90;

    virtual int getIndex() { return index; }
    virtual void setIndex(int i) { index = i; }
    // Map positions.
    virtual const engine::Vec2& getStand() { return stand; }
    virtual void setStand(const engine::Vec2& p) { stand = p; }
    virtual const engine::Vec2& getRoot() { return root; }
    virtual void setRoot(const engine::Vec2& p) { root = p; }
    virtual const RemovedCallback& getOnRemoved() { return onRemovedCallback; }
    virtual void setOnRemoved(RemovedCallback c) { onRemovedCallback = std::move(c); }

    // --- GameObject / DynamicObject ---
    bool init(Info* info) override;
    void onRemoved() override;
    void onMoveComplete() override;
    void onLostTarget() override;
    float getFindRange() override;
    int getFindFlag() override { return 1; }  // monsters
    engine::Vec2 getFindCenter() override { return root; }

    // The selection ring, made on first use.
    void onSelected(bool selected);

    engine::Sprite* ring = nullptr;  // child
    int index = 0;
    engine::Vec2 stand;
    engine::Vec2 root;
    RemovedCallback onRemovedCallback;
};
