#pragma once
#include "battle/units/Soldier.h"

// A soldier the player deploys without a barracks; it searches around the place it was sent to.
// Main thread; created by the battlefield's hero deployment.
class Hero : public Soldier {
public:
    // A hero of the definition standing at `point` (map position) on the battlefield, or null
    // when there is no battlefield, the definition makes no unit or the cell is blocked for
    // friendly units or taken by a building.
    static Hero* deploy(Info* info, const engine::Vec2& point);

    bool init(Info* info) override;
    void action(float step) override;
    engine::Vec2 getFindCenter() override { return stand; }
    // Heroes have no barracks to return to.
    void goHome() {}
};
