// The login reward calendar.
#include "screens/DailyPopup.h"

#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "battle/units/Manager.h"
#include "net/GameManager.h"
#include "screens/DailyItem.h"
#include "screens/GameScreen.h"
#include "screens/WorldMapImages.h"
#include "ui/EntryWidgets.h"
#include "ui/SmGridView.h"
#include "ui/SmScreen.h"

using engine::Size;
using engine::Vec2;

namespace {
constexpr int kBackground = 25, kCloseImage = 29, kTitleText = 78;
constexpr int kTitleColour = 0xFFE9BA;
constexpr float kPanelW = 1560, kPanelH = 1040;
const Vec2 kCentre(0.5f, 0.5f);
}  // namespace

DailyPopup* DailyPopup::instance_ = nullptr;

DailyPopup* DailyPopup::getInstance() {
    if (!instance_) instance_ = new DailyPopup();  // the instance's own reference
    return instance_;
}

void DailyPopup::destroyInstance() {
    if (!instance_) return;
    DailyPopup* p = instance_;
    instance_ = nullptr;
    if (p->getParent()) p->removeFromParent();
    p->release();
}

DailyPopup::~DailyPopup() {
    if (grid) grid->setAdapter(nullptr);
}

float DailyPopup::getItemSize() { return entry::scalef(DailyItem::kWidth); }
float DailyPopup::getGroupSize() { return entry::scalef(DailyItem::kHeight); }

engine::Node* DailyPopup::getItem(int index, engine::Node*) { return itemAt(index); }

void DailyPopup::loadUI() {
    if (loaded) return;
    loaded = true;
    SuperManager* m = SuperManager::getInstance();
    setCanDismiss(false);
    setBackground(worldMapImage(kBackground), entry::scalef(kPanelW, kPanelH));
    addCloseButton(worldMapImage(kCloseImage), Vec2(entry::scalef(720), entry::scalef(420)));
    entry::addLabelSTF(this, m->getClientString(kTitleText), "", entry::scalef(45), Vec2(0, entry::scalef(475)), kTitleColour, kCentre);
    grid = SmGridView::create(this, entry::scalef(1300, 860));
    grid->setItemPad(entry::scalef(25), entry::scalef(15));
    grid->setCanOut(false);
    grid->setClipable(true);
    grid->setCenterGroup(true);  // a short cycle sits in the middle of the panel
    entry::addNode(this, grid, Vec2(0, -entry::scalef(50)), kCentre);
}

bool DailyPopup::show(bool automatic) {
    Obj* reward = GameManager::getInstance()->getDailyReward();
    Obj* list = reward ? reward->at("dailyLoginAwardNew") : nullptr;
    if (!list || !list->is(Obj::Array)) return false;
    const long long addGold = reward->getInt64("addGold", 0), addGem = reward->getInt64("addGem", 0);
    if (automatic && addGold == 0 && addGem == 0 && !reward->contain("cards")) return false;
    loadUI();
    SmPopup::show();
    if (reward == shown.get()) return true;  // the days are built and the reward was shown

    shown = reward;
    items.clear();
    const int today = reward->getInt("dailyLogin", 0);
    for (int i = 0; i < list->size(); ++i) {
        Obj* entry = list->at(i);
        if (!entry || !entry->is(Obj::Map)) continue;  // a broken day is left out, not the calendar
        entry->add("day", i + 1);
        items.emplace_back(DailyItem::create(entry, today));
    }
    grid->setState(SmScrollView::Reload);
    credit(reward);
    return true;
}

// The totals of the login reply already hold today's reward: the fly-in or the chest only shows
// it. (Lowering the balances while a chest opens would lose the reward if the game stopped.)
void DailyPopup::credit(Obj* reward) {
    auto* screen = dynamic_cast<GameScreen*>(SmScreen::current());
    const long long addGold = reward->getInt64("addGold", 0), addGem = reward->getInt64("addGem", 0);
    if (reward->contain("cards")) {
        ++credits;
        if (!screen) return;
        // The chest result names its kind; a login reply's "name" is the player's.
        engine::RefPtr<Obj> chest = Obj::create(Obj::Map);
        chest->merge(reward);
        chest->add("name", reward->getString("chestName", "Wooden Chest"));
        screen->openChest(chest.get());
        return;
    }
    if (addGold == 0 && addGem == 0) return;
    ++credits;
    if (!screen) return;
    if (addGold != 0) screen->notifyAddGold(addGold, 0);
    else screen->notifyAddGem(addGem, 0);
}
