#include "screens/UpgradeDetails.h"

#include "ui/SmScreen.h"

UpgradeDetails* UpgradeDetails::instance_ = nullptr;

UpgradeDetails* UpgradeDetails::getInstance() {
    if (!instance_) instance_ = new UpgradeDetails();
    return instance_;
}

void UpgradeDetails::destroyInstance() {
    if (!instance_) return;
    UpgradeDetails* p = instance_;
    instance_ = nullptr;
    if (SmScreen* s = SmScreen::current()) s->removePopup(p);
    p->release();
}

void UpgradeDetails::show(Info* b) {
    building = b;
    if (!b) return;
    SmPopup::show();
}
