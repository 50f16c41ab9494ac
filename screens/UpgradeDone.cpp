// The research-finished popup and the watch that finds finished researches.
#include "screens/UpgradeDone.h"

#include <algorithm>
#include <unordered_map>

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "screens/Research.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScreen.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
// Finds researches that have ended and announces each in a popup, one after another. check
// compares every building with what it saw on earlier calls and passes finished ones to show,
// which drops repeats and queues the rest; hiding one popup brings up the next. The two maps live
// outside the popup object, so they survive destroyInstance and are emptied by reset.
constexpr int kBackground = 178, kButtonImage = 181, kCloseImage = 219;
constexpr const char* kTitle = "RESEARCH COMPLETE";
constexpr const char* kSound = "upgrade";
const Vec2 kCentre(0.5f, 0.5f);

UpgradeDone* g_popup = nullptr;

// Buildings seen with a research running, and the research level they had then.
std::unordered_map<Info*, int>& seenRunning() {
    static std::unordered_map<Info*, int> m;
    return m;
}

// The research level each building's completion was last shown for.
std::unordered_map<Info*, int>& shownAt() {
    static std::unordered_map<Info*, int> m;
    return m;
}

Vec2 at(float x, float y) { return Vec2(entry::scalef(x), entry::scalef(y)); }
}  // namespace

UpgradeDone* UpgradeDone::getInstance() {
    if (!g_popup) g_popup = new UpgradeDone();
    return g_popup;
}

void UpgradeDone::destroyInstance() {
    if (!g_popup) return;
    UpgradeDone* p = g_popup;
    g_popup = nullptr;
    if (SmScreen* s = SmScreen::current()) s->removePopup(p);
    p->release();
}

// The maps are keyed by Info pointers, so entries outliving their objects could match a new
// building at the same address. A popup already on screen is not hidden.
void UpgradeDone::reset() {
    seenRunning().clear();
    shownAt().clear();
    if (g_popup) g_popup->waiting.clear();
}

UpgradeDone::UpgradeDone() = default;

void UpgradeDone::build() {
    // The contents are built when the first popup is due, and later ones only change the texts and
    // the icon.
    loaded = true;
    SuperManager* m = SuperManager::getInstance();
    setBackground(m->getImage(kBackground), engine::Size(entry::scalef(900), entry::scalef(700)));
    entry::addLabelSTF(this, kTitle, "", entry::scalef(50), at(0, 290), 0xFFE9BA, kCentre);
    icon = entry::addSprite(this, "", at(0, 130), kCentre);
    name = entry::addLabelSTF(this, "", "", entry::scalef(44), at(0, -20), 0xFFFFFF, kCentre);
    level = entry::addLabelSTF(this, "", "", entry::scalef(38), at(0, -80), 0xFFE9BA, kCentre);
    step = entry::addLabelSTF(this, "", "", entry::scalef(34), at(0, -140), 0xF5E0A7, kCentre);
    SmButton* ok = entry::withCaption(entry::addButton(this, m->getImage(kButtonImage), at(0, -255), kCentre), "OK",
                                      entry::scalef(42));
    ok->setOnClick([this] { hide(); });
    addCloseButton(m->getImage(kCloseImage), at(400, 300));
}

void UpgradeDone::show(Info* b) {
    if (!b) return;
    const int u = b->getUpgradeLevel();
    // Forgets the running research, so check does not announce the same completion again when show
    // was called from elsewhere.
    seenRunning().erase(b);
    auto shown = shownAt().find(b);
    // Already told for this level; a higher level later passes and overwrites the entry.
    if (shown != shownAt().end() && shown->second == u) return;
    shownAt()[b] = u;
    waiting.push_back(b);
    // With a popup up, the building just waits in the queue until onHide reaches it.
    if (!isShowing()) showNext();
}

void UpgradeDone::showNext() {
    if (waiting.empty()) return;
    building = waiting.front();
    waiting.erase(waiting.begin());
    if (!loaded) build();
    // The icon is found by key: a key of "tower" gives squad_ic_tower.png.
    icon->setImage(entry::formatString("squad_ic_%s.png", building->getKey()));
    icon->setFit(SmSprite::INSIDE, engine::Size(entry::scalef(200), entry::scalef(200)));
    name->setString(building->getName());
    level->setString(getLevelText());
    step->setString(getStepText());
    SmAudioManager::getInstance()->playSound(kSound);
    SmPopup::show();
}

void UpgradeDone::onHide() {
    SmPopup::onHide();
    // Runs after the base class has finished hiding, and does nothing once the queue is empty.
    showNext();
}

std::string UpgradeDone::getLevelText() const {
    // Levels count from 0 in the data and from 1 on screen: upgradeLevel 2 reads "Level 3".
    return building ? entry::formatString("Level %d", building->upgradeLevel + 1) : "";
}

std::string UpgradeDone::getStepText() const {
    if (!building || building->upgradeLevel < 1) return "";
    // The step just finished lies one below the level it led to: level 2 came from step 1. Its
    // name stands in when it has no description.
    Obj* s = Research::stepAt(building, building->upgradeLevel - 1);
    return s ? s->getString("desc", s->getString("name", "")) : "";
}

// Has to be called repeatedly: a completion is noticed only if an earlier call saw that research
// running.
void UpgradeDone::check() {
    std::unordered_map<Info*, int>& running = seenRunning();
    for (Info* info : UnitCatalogue::getInfos()) {
        if (!info || info->group != Info::kBuilding) continue;
        const int u = info->getUpgradeLevel();  // applies a research that has just ended
        // A level below the one told (an account reset) may be reached again and told again.
        if (auto told = shownAt().find(info); told != shownAt().end() && told->second > u) shownAt().erase(told);
        auto seen = running.find(info);
        if (info->isUpgrading()) {
            running[info] = u;
        } else if (seen != running.end()) {
            // Seen running at level 1 and now idle at 2 means finished; still at 1 means it ended
            // without a result.
            const bool finished = u > seen->second;
            // Erased before show, which erases the same key and would leave this iterator invalid.
            running.erase(seen);
            // A research cancelled (an account reset) ends without a level: nothing to tell.
            if (finished) getInstance()->show(info);
        }
    }
}
