#include "screens/HeroPopup.h"

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "ui/SmScreen.h"

HeroPopup* HeroPopup::instance_ = nullptr;

HeroPopup* HeroPopup::getInstance() {
    if (!instance_) instance_ = new HeroPopup();
    return instance_;
}

void HeroPopup::destroyInstance() {
    if (!instance_) return;
    HeroPopup* p = instance_;
    instance_ = nullptr;
    if (SmScreen* s = SmScreen::current()) s->removePopup(p);
    p->release();
}

void HeroPopup::show(Info* h) {
    hero = h;
    if (!h || UnitCatalogue::getMax(h->rarity) < h->getUpgradeLevel() + 2) {
        if (isShowing()) hide();
        return;
    }
    SmPopup::show();
}
