#pragma once
#include "ui/SmPopup.h"

class Info;

// The research of one building: one row per research step with its state, price and timer.
// One instance, created on first use and reused; main thread. Callers: the squad screens.
class UpgradeDetails : public SmPopup {
public:
    static UpgradeDetails* getInstance();
    static void destroyInstance();
    using SmPopup::show;
    void show(Info* building);
    Info* getBuilding() const { return building; }

private:
    UpgradeDetails() = default;
    Info* building = nullptr;
    static UpgradeDetails* instance_;
};
