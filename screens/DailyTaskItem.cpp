// One daily task.
#include "screens/DailyTaskItem.h"

#include <algorithm>

#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "screens/ConfirmPopup2.h"
#include "screens/LoadingLayer.h"
#include "screens/PlayScreen.h"
#include "screens/SquadPopup.h"
#include "screens/SquadSelection.h"
#include "screens/SquadUpgrade.h"
#include "screens/TaskPopup.h"
#include "screens/WorldMapImages.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmProgress.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
constexpr int kRowImage = 365, kButtonOff = 383, kButtonOn = 380, kBarBack = 372, kBar = 371, kFlow = 376, kCountBack = 375;
constexpr int kGoldIcon = 497, kGemIcon = 495, kDefaultIcon = 151;
constexpr int kNameColour = 0xFFEAB9, kCaptionColour = 0xFFFFCC, kWhite = 0xFFFFFF;
// Task kinds with a meaning of their own.
constexpr int kSquadUnit = 2, kUpgrades = 3, kNeedsHero = 5, kSkill = 7;
constexpr int kCollect = 5;
const Vec2 kCentre(0.5f, 0.5f), kLeft(0, 0.5f), kRight(1, 0.5f);

const char* const kHeroText = "You need to select at least one hero. Go to squad?";
// The %s takes the name of the missing unit or skill, put in by act.
const char* const kSelectText = "You need to select <font color='#77dbff'>%s</font> first. Go to squad?";
}  // namespace

// Kind 8 in mode 2 gives 8 + 20 = 28 and picture 2; in mode 3 it gives 38 and picture 3. Widening
// to 64 bits before the multiplication is what keeps a huge mode from overflowing. An unlisted key
// falls back to the default icon.
int DailyTaskItem::iconImage(int id, int mode) {
    // Keyed by kind + 10 x mode; saturated so that no mode from the server overflows the key.
    const long long key = static_cast<long long>(id) + 10LL * mode;
    switch (key) {
        case 3: return 51;
        case 5: return 151;
        case 28: return 2;
        case 38: return 3;
        default: return kDefaultIcon;
    }
}

// Builds the row once with empty texts and pictures; format fills them for a task.
void DailyTaskItem::init(const engine::Size& size) {
    setContentSize(size);
    setAnchorPoint(kCentre);
    const Vec2 o(size.width / 2, size.height / 2);  // the row's centre
    // Offsets count from the row's centre, while child positions start at its corner, so half the
    // size is added.
    auto at = [o](float x, float y) { return o + Vec2(entry::scalef(x), entry::scalef(y)); };
    entry::addScale9Sprite(this, worldMapImage(kRowImage), engine::Size(size.width - entry::scalef(13), size.height - entry::scalef(12)), at(0, -7), kCentre);
    icon = entry::addSprite(this, "", at(-600, -2), kCentre);
    name = entry::addLabelSTF(this, "", "", entry::scalef(35), at(-495, 33), kNameColour, kLeft);
    auto* caption = SmLabel::createSTF("", "", entry::scalef(42));
    caption->setColor(engine::Color3B::fromRGB(kCaptionColour));
    button = SmCheckbox::create(worldMapImage(kButtonOff), worldMapImage(kButtonOn), caption, Vec2(-0.5f, -0.5f), kCentre);
    entry::addNode(this, button, at(500, -7), kCentre);
    // The code is read at press time, not captured, so the one handler follows whatever task
    // format last gave the row.
    button->setOnClick([this] { act(button->getCode()); });
    award = entry::addLabelSTF(this, "", "", entry::scalef(40), at(100, 33), kWhite, kLeft);
    // Anchored on its right edge at 95, next to the amount that starts at 100, so the gap stays
    // the same however long the number is.
    awardIcon = entry::addSprite(this, "", at(95, 33), kRight);
    awardIcon->setScale(0.75f);
    bar = SmProgress::createBar(worldMapImage(kBar), worldMapImage(kBarBack));
    bar->setFlow(SmSprite::create(worldMapImage(kFlow)), 0);
    entry::addNode(this, bar, at(-510, -37), kLeft);
    entry::addSprite(this, worldMapImage(kCountBack), at(115, -37), kCentre);
    progressText = entry::addLabelSTF(this, "", "", entry::scalef(35), at(115, -37), kWhite, kCentre);
}

// Needs a non-null task, which DailyTask::setData ensures by skipping entries that are not maps.
// It sets each varying widget again, so nothing remains from a previous task.
void DailyTaskItem::format(Obj* task, int) {
    id = task->getInt("id", 0);
    name->setString(task->getString("name", ""));
    const std::string object = task->getString("objectName", "");
    // The named object is looked up among the skills for kind 7 and through getInfo for other
    // kinds. With no name, info is null and the picture comes from the kind and mode instead.
    info = object.empty() ? nullptr : id == kSkill ? UnitCatalogue::getSkill(object) : UnitCatalogue::getInfo(object);
    iconName = info ? entry::formatString("%s_icon.png", info->getKey()) : worldMapImage(iconImage(id, task->getInt("mode", 0)));
    icon->setImage(iconName);
    icon->setFit(SmSprite::INSIDE, entry::scalef(120, 120));

    // Progress past the goal counts as done; a negative one as none.
    const long long goal = std::max(0LL, task->getInt64("goal", 0));
    // The goal is raised to at least 0 first because std::clamp needs its lower bound not above
    // its upper one. With a goal of 10, progress 12 becomes 10 and -3 becomes 0.
    const long long progress = std::clamp(task->getInt64("progress", 0), 0LL, goal);
    const bool done = goal > 0 && progress == goal;
    const bool collected = task->getInt("status", 0) == 2;
    // Progress is tested before status, so a task at 3 of 5 shows GO even with status 2. A goal of
    // 0 is not done either.
    caption = !done ? GO : collected ? COMPLETED : COLLECT;
    // The sign carries the action to act: task 4 has code -4 when its reward can be collected and
    // 4 otherwise. This relies on ids above 0.
    button->setCode(caption == COLLECT ? -id : id);
    button->setText(caption == GO ? "GO" : caption == COLLECT ? "COLLECT" : "COMPLETED");
    button->setSelected(caption == COLLECT);
    button->setState(caption != COMPLETED);

    award->setString(entry::formatString("x%lld", task->getInt64("award", 0)));
    awardIcon->setImage(worldMapImage(task->getInt("awardType", 0) == 1 ? kGoldIcon : kGemIcon));
    progressText->setString(entry::formatString("%lld/%lld", progress, goal));
    // The bar takes a fraction, so 3 of 4 gives 0.75; a goal of 0 gives an empty bar instead of a
    // division by zero.
    bar->setPercent(goal > 0 ? float(double(progress) / double(goal)) : 0.0f, true);

    // A level past the map's last opens the last; a task without one opens the player's own.
    const int levels = PlayScreen::getInstance() ? PlayScreen::getInstance()->getLevelCount() : 1;
    const int asked = task->contain("level") ? task->getInt("level", 1) : Manager::getInstance()->getLevel();
    // Levels count from 1 here. With 40 levels, 45 becomes 40 and 0 becomes 1; the inner max keeps
    // the range valid when the level count is 0.
    level = std::clamp(asked, 1, std::max(1, levels));
}

// The checks run in a fixed order: collect a reward, open the upgrades, ask for a missing hero,
// ask for a missing unit or skill, and only then start a level. Each earlier case returns.
void DailyTaskItem::act(int code) {
    if (code < 0) {
        Obj* p = Obj::create(Obj::Map);
        // Turns the code back into the task's id, so -4 sends mission 4.
        p->add("missionId", -code);
        TaskPopup::send(kCollect, p);
        LoadingLayer::getInstance()->show(0, false, false);
        return;
    }
    TaskPopup* popup = TaskPopup::getInstance();
    SquadSelection& squad = SquadSelection::getInstance();
    // The confirm action runs after act has returned, so it captures kind and unit by value. The
    // unit pointer must still be valid when OK is pressed. No left action is set, so CANCEL just
    // closes the question.
    auto askSquad = [](const std::string& text, int kind, Info* unit) {
        ConfirmPopup2* ask = ConfirmPopup2::create();
        ask->setLeftText("CANCEL");
        ask->setRightText("OK");
        ask->showConfirm(text, [kind, unit] { SquadPopup::getInstance()->getUpgrade()->show(kind, unit); });
    };
    if (code == kUpgrades) {
        SquadPopup::getInstance()->getUpgrade()->show(SquadSelection::TOWER, nullptr);
        popup->hide();
        return;
    }
    // This returns before the popup is hidden, so act leaves the task popup open while the
    // question is asked.
    if (id == kNeedsHero && squad.getSelected(SquadSelection::HERO, true).empty()) {
        askSquad(kHeroText, SquadSelection::HERO, nullptr);
        return;
    }
    // When info is null there is nothing to look for in the squad, so the task goes straight on to
    // the level.
    if ((id == kSkill || id == kSquadUnit) && info && !squad.isSelected(info)) {
        askSquad(entry::formatString(kSelectText, info->getName()), id == kSkill ? SquadSelection::SKILL : SquadSelection::TOWER, info);
        return;
    }
    popup->hide();
    // requestStart gets the level counted from 0, so level 7 is passed as 6. Without a play
    // screen, the popup just closes.
    if (PlayScreen* screen = PlayScreen::getInstance()) screen->requestStart(level - 1, false);
}
