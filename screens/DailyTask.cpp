// The daily-task tab.
#include "screens/DailyTask.h"

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "screens/DailyTaskItem.h"
#include "screens/LoadingLayer.h"
#include "screens/TaskPopup.h"
#include "screens/WorldMapImages.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"

using engine::Vec2;

namespace {
constexpr int kBonusIcon = 377, kBonusButton = 380, kMarkOff = 369, kMarkOn = 370, kBonusText = 42;
// kRows must match the size of the marks array in the class and the number of mark positions in
// init.
constexpr int kBonusId = 6, kCollect = 5, kRows = 3;
constexpr int kNameColour = 0xFFEAB9, kCaptionColour = 0xFFEABB;
const Vec2 kCentre(0.5f, 0.5f), kLeft(0, 0.5f);

Vec2 at(float x, float y) { return Vec2(entry::scalef(x), entry::scalef(y)); }
}  // namespace

DailyTask* DailyTask::create() {
    auto* t = new DailyTask();
    t->autorelease();
    t->init();
    return t;
}

// Builds the fixed widgets once with empty texts; setData fills them and may be called again with
// a new list.
void DailyTask::init() {
    bonusName = entry::addLabelSTF(this, "", "", entry::scalef(40), at(220, -315), kNameColour, kCentre);
    entry::addSprite(this, worldMapImage(kBonusIcon), at(-460, -405), kCentre);
    bonusAmount = entry::addLabelSTF(this, "", "", entry::scalef(40), at(-375, -450), 0xFFFFFF, kCentre);
    auto* caption = SmLabel::createSTF(SuperManager::getInstance()->getClientString(kBonusText), "", entry::scalef(42));
    caption->setColor(engine::Color3B::fromRGB(kCaptionColour));
    bonusButton = SmCheckbox::create(worldMapImage(kBonusButton), "", caption, Vec2(-0.5f, -0.5f), kCentre);
    entry::addNode(this, bonusButton, at(475, -420), kCentre);
    // The handler checks nothing itself and sends the bonus id on each press. What holds it back
    // is the button state that setData sets.
    bonusButton->setOnClick([] {
        Obj* p = Obj::create(Obj::Map);
        p->add("missionId", kBonusId);
        TaskPopup::send(kCollect, p);
        LoadingLayer::getInstance()->show(0, false, false);
    });
    const float markX[kRows] = {-85, 45, 175};
    for (int i = 0; i < kRows; ++i) {
        marks[i] = SmCheckbox::create(worldMapImage(kMarkOff), worldMapImage(kMarkOn), nullptr, Vec2(-0.5f, -0.5f), kCentre);
        // The marks only show progress, so they are disabled to keep a tap from switching them.
        marks[i]->setEnable(false);
        entry::addNode(this, marks[i], at(markX[i], -420), kLeft);
    }
    // Anchored by its top edge at y = 300, the 580-high grid ends at -280, just above the bonus
    // name at -315.
    grid = SmAutoGridView<DailyTaskItem>::create(entry::scalef(1420, 580), entry::scalef(DailyTaskItem::kWidth, DailyTaskItem::kHeight));
    grid->setCanOut(false);
    grid->setClipable(true);
    entry::addNode(this, grid, at(0, 300), Vec2(0.5f, 1));
}

// A list that is not an array still empties the rows, clears the marks and sets the badge to 0.
// The bonus name and amount keep their last text when the list brings no bonus.
void DailyTask::setData(Obj* list) {
    if (!list) return;
    // The old rows go first and the grid reloads empty; each new row is then announced on its own
    // in the loop.
    grid->data.clear();
    grid->setState(SmScrollView::Reload);
    int waiting = 0, placed = 0, done = 0;
    bool bonusCollected = false;
    for (int i = 0; list->is(Obj::Array) && i < list->size(); ++i) {
        Obj* task = list->at(i);
        if (!task || !task->is(Obj::Map)) continue;  // not a task: nothing to show
        const int status = task->getInt("status", 0);
        // The bonus takes no row and no mark. A status of 1 adds it to the badge, and 2 means it
        // was collected.
        if (task->getInt("id", 0) == kBonusId) {
            if (status == 1) ++waiting;
            bonusName->setString(task->getString("name", ""));
            bonusAmount->setString(entry::formatString("x%lld", task->getInt64("award", 0)));
            bonusCollected = status == 2;
            continue;
        }
        // A fourth task is not shown, and a reward the player cannot reach is not counted.
        if (placed == kRows) break;
        // Counted after the row limit, so the rows add at most 3 to the badge, and a waiting bonus
        // adds one more.
        if (status == 1) ++waiting;
        const long long goal = task->getInt64("goal", 0);
        // The goal > 0 test keeps a task without a goal from passing as finished through 0 >= 0.
        // With a goal of 5, progress 5 is finished and 4 is not.
        const bool finished = goal > 0 && task->getInt64("progress", 0) >= goal;
        if (finished) ++done;
        marks[placed]->setSelected(finished);
        grid->data.emplace_back(task);
        // The callback is called after the task is in the data, and is skipped when none is set.
        if (grid->getOnDataChanged()) grid->getOnDataChanged()();
        ++placed;
    }
    // Clears marks left by an earlier, fuller list: with two tasks placed, the third mark goes
    // off.
    for (int i = placed; i < kRows; ++i) marks[i]->setSelected(false);
    bonusButton->setText(bonusCollected ? "FINISHED" : "COLLECT");
    // Needs three finished rows, so a list of two finished tasks (2 against 3) leaves the button
    // off.
    bonusButton->setState(done == kRows && !bonusCollected);
    // Replaces the badge number rather than adding to it, so repeated calls do not pile up.
    TaskPopup::getInstance()->setNotifyCount(waiting);
}
