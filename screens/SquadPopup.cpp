// The squad screen.
#include "screens/SquadPopup.h"

#include <algorithm>

#include "core/EntryScale.h"
#include "core/EventCodes.h"
#include "core/SmEvent.h"
#include "core/SuperManager.h"
#include "screens/SquadCard.h"
#include "screens/SquadSelection.h"
#include "screens/SquadUpgrade.h"
#include "ui/EntryWidgets.h"
#include "screens/TutorialFlow.h"
#include "screens/TutorialLayer.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmTouchGroup.h"

using engine::Size;
using engine::Vec2;

namespace {
constexpr int kBackground = 178, kCloseImage = 219, kButtonImage = 181;
constexpr int kSquadText = 52, kChangeText = 19;
constexpr float kCardW = 150, kCardH = 190, kCardPitch = 170, kRowPitch = 250;
const Vec2 kCentre(0.5f, 0.5f);
}  // namespace

SquadPopup* SquadPopup::instance_ = nullptr;

SquadPopup* SquadPopup::getInstance() {
    if (!instance_) {
        instance_ = new SquadPopup();  // the instance's own reference
        instance_->initPopup();
    }
    return instance_;
}

void SquadPopup::destroyInstance() {
    if (!instance_) return;
    SquadPopup* p = instance_;
    // Cleared before the teardown, so a getInstance call made during it builds a new popup instead
    // of handing out the dying one.
    instance_ = nullptr;
    if (p->upgrade) {
        p->upgrade->setOnHide(nullptr);  // it may outlive the popup in a screen's stack
        if (p->upgrade->getParent()) p->upgrade->removeFromParent();
    }
    // Leaving the parent drops the parent's reference; the release below then gives up the one
    // taken in getInstance.
    if (p->getParent()) p->removeFromParent();
    p->release();
}

SquadPopup::~SquadPopup() {
    // Balances the retain in getUpgrade.
    if (upgrade) upgrade->release();
}

// Builds the fixed layout once, with every card still an empty slot; show and refresh fill the
// cards from the selection later.
bool SquadPopup::initPopup() {
    SuperManager* m = SuperManager::getInstance();
    setBackground(m->getImage(kBackground), Size(entry::scalef(1500), entry::scalef(940)));
    entry::addLabelSTF(this, m->getClientString(kSquadText), "", entry::scalef(52), Vec2(0, entry::scalef(415)), 0xFFE9BA, kCentre);
    closeButton = addCloseButton(m->getImage(kCloseImage), Vec2(entry::scalef(700), entry::scalef(420)));
    for (int k = 0; k < 3; ++k) {
        Row& row = rows[k];
        row.group = SmTouchGroup::create();
        // Row centres lie 250 apart, at 200, -50 and -300 before scaling.
        addNode(row.group, Vec2(0, entry::scalef(200 - k * kRowPitch)), kCentre);
        row.title = entry::addLabelSTF(row.group, SquadUpgrade::kindTitle(k), "", entry::scalef(40),
                                       Vec2(-entry::scalef(640), 0), 0xFFFFFF, Vec2(0, 0.5f));
        const int n = SquadSelection::kSlots[k];
        for (int i = 0; i < n; ++i) {
            SquadCard* c = SquadCard::create(Size(entry::scalef(kCardW), entry::scalef(kCardH)));
            // Cards 150 wide stand 170 apart, which leaves gaps of 20. The five hero cards run
            // from -400 to 280, short of the change button at 560.
            c->setPosition(Vec2(entry::scalef(-400 + i * kCardPitch), 0));
            // A card opens the upgrade screen for its row's kind, whichever definition it shows,
            // so an empty slot works as well. k is captured by value because the loop variable is
            // gone by the time of the click.
            c->setOnClick([this, k] { showUpgrade(k); });
            row.group->addChild(c);
            row.cards.push_back(c);
        }
        SmButton* change = entry::withCaption(entry::addButton(row.group, m->getImage(kButtonImage), Vec2(entry::scalef(560), 0), kCentre),
                                              m->getClientString(kChangeText), entry::scalef(38));
        change->setOnClick([this, k] { showUpgrade(k); });
        row.change = change;
    }
    return true;
}

void SquadPopup::refresh(int index) {
    if (index < 0 || index > 2) return;
    // For buildings this call can also change and save the selection, since getSelected tops it up
    // first.
    std::vector<Info*> selected = SquadSelection::getInstance().getSelected(static_cast<SquadSelection::Index>(index));
    Row& row = rows[index];
    // Definitions fill the row from the left. Slots past the end get null, which clears cards left
    // over from a longer selection.
    for (size_t i = 0; i < row.cards.size(); ++i) row.cards[i]->setInfo(i < selected.size() ? selected[i] : nullptr, index);
}

void SquadPopup::show() {
    // Done before the popup appears because the selection may have changed while it was hidden.
    for (int k = 0; k < 3; ++k) refresh(k);
    SmPopup::show();
    TutorialFlow::squadShown(rows[SquadSelection::TOWER].change);
}

SquadUpgrade* SquadPopup::getUpgrade() {
    if (!upgrade) {
        upgrade = SquadUpgrade::create();
        upgrade->retain();
        // The kind is read when the screen hides, not when the callback is set, so the one shared
        // screen redraws the row it was last opened for. The callback holds a plain pointer to
        // this popup, which is why destroyInstance removes it.
        upgrade->setOnHide([this] { refresh(upgrade->getKind()); });
    }
    return upgrade;
}

void SquadPopup::showUpgrade(int index) {
    if (index < 0 || index > 2) return;
    // The tutorial hears of the action before the upgrade screen opens, and only for buildings.
    if (index == SquadSelection::TOWER) TutorialLayer::getInstance()->onAction(TutorialLayer::UPGRADE_BUILDINGS);
    getUpgrade()->show(index);
}

bool SquadPopup::onEvent(SmEvent* event) {
    const int code = event->getCode();
    // Any of the three events redraws all rows, so the event's contents need not be looked at to
    // find the kind concerned.
    if (code == EventCode::kResearchFinished || code == EventCode::kHeroChanged || code == EventCode::kSkillBought)
        for (int k = 0; k < 3; ++k) refresh(k);
    return false;  // others may want it too
}
