// The tasks popup with its two tabs, the daily tasks and the achievements.
#include "screens/TaskPopup.h"

#include "core/EntryScale.h"
#include "core/Obj.h"
#include "net/SIOManager.h"
#include "screens/Achievement.h"
#include "screens/DailyTask.h"
#include "screens/LoadingLayer.h"
#include "screens/WorldMapImages.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"

using engine::Vec2;

namespace {
constexpr int kBackground = 361, kCloseImage = 362, kTabOff = 368, kTabOn = 363;
constexpr int kTasksRequest = 3, kAchievementsRequest = 1;
constexpr int kTitleColour = 0xFFE9BA, kTabOnColour = 0xC5B4BC, kTabOffColour = 0x7B787F;
constexpr float kPanelW = 1560, kPanelH = 1040;
const Vec2 kCentre(0.5f, 0.5f);
const char* const kTabText[2] = {"Daily Task", "Achievement"};

Vec2 at(float x, float y) { return Vec2(entry::scalef(x), entry::scalef(y)); }

// A static inside a function is built on first use, so setSender() works however early it is
// called.
TaskPopup::Sender& sender() {
    static TaskPopup::Sender s;
    return s;
}
}  // namespace

TaskPopup* TaskPopup::instance_ = nullptr;

void TaskPopup::setSender(Sender s) { sender() = std::move(s); }

void TaskPopup::send(int id, Obj* params) {
    // An empty function counts as false, so setting an empty sender brings sendData() back.
    if (sender()) sender()(id, params);
    else sendData(id, params);
}

TaskPopup* TaskPopup::getInstance() {
    if (!instance_) {
        // Not autoreleased, so the popup and its tabs outlive being hidden. destroyInstance()
        // gives this reference back.
        instance_ = new TaskPopup();  // the instance's own reference
        instance_->init();
    }
    return instance_;
}

void TaskPopup::destroyInstance() {
    if (!instance_) return;
    TaskPopup* p = instance_;
    // Cleared before the teardown, so a getInstance() during it makes a new popup and does not
    // return the dying one. The reference still held keeps `p` valid until release().
    instance_ = nullptr;
    if (p->getParent()) p->removeFromParent();
    p->release();
}

void TaskPopup::init() {
    setBackground(worldMapImage(kBackground), entry::scalef(kPanelW, kPanelH));
    addCloseButton(worldMapImage(kCloseImage), at(720, 410));
    entry::addLabelSTF(this, "TASKS", "", entry::scalef(47), at(0, 475), kTitleColour, kCentre);
    daily = DailyTask::create();
    addChild(daily);
    achievements = Achievement::create(entry::scalef(1450, 790));
    entry::addNode(this, achievements, at(0, -85), kCentre);
    for (int i = 0; i < 2; ++i) {
        tabs[i] = SmCheckbox::create(worldMapImage(kTabOff), worldMapImage(kTabOn), nullptr, Vec2(-0.5f, -0.5f), kCentre);
        // The tabs sit at x = -175 and 175 before scaling.
        entry::addNode(this, tabs[i], at((i - 0.5f) * 350, 312), Vec2(0.5f, 0));
        const engine::Size s = tabs[i]->getContentSize();
        captions[i] = entry::addLabelSTF(tabs[i], kTabText[i], "", entry::scalef(38), Vec2(s.width / 2, s.height / 2 - entry::scalef(8)),
                                         kTabOffColour, kCentre);
        tabs[i]->setOnClick([this, i] { askTab(i); });
    }
    // Has to come last, as showTab() uses both pages, both tabs and their captions without null
    // checks.
    showTab(DAILY);
}

void TaskPopup::askTab(int which) {
    // The tab shown follows the server's answer; a tap shows where it stands meanwhile.
    tabs[which]->setSelected(which == tab);
    send(which == DAILY ? kTasksRequest : kAchievementsRequest, nullptr);
    LoadingLayer::getInstance()->show(0, false, false);
}

void TaskPopup::showTab(int which) {
    // A value other than ACHIEVEMENTS falls back to DAILY, so `tab` holds one of the two.
    tab = which == ACHIEVEMENTS ? ACHIEVEMENTS : DAILY;
    daily->setVisible(tab == DAILY);
    // The page that is not shown is disabled as well as hidden, and both pages are set on each
    // call so that exactly one is active.
    daily->setEnable(tab == DAILY);
    achievements->setVisible(tab == ACHIEVEMENTS);
    achievements->setEnable(tab == ACHIEVEMENTS);
    for (int i = 0; i < 2; ++i) {
        tabs[i]->setSelected(i == tab);
        captions[i]->setColor(engine::Color3B::fromRGB(i == tab ? kTabOnColour : kTabOffColour));
    }
}

// The page gets its data before it is made visible and before the popup opens. If the popup is
// already open, the reply only refreshes the page and switches the tab.
void TaskPopup::showDailyTask(Obj* list) {
    daily->setData(list);
    showTab(DAILY);
    if (!isShowing()) show();
}

void TaskPopup::showAchievement(Obj* reply) {
    achievements->setData(reply);
    showTab(ACHIEVEMENTS);
    if (!isShowing()) show();
}

bool TaskPopup::onNetworkEvent(int ec, int code, Obj* reply) {
    // Returning false leaves the reply unhandled here when the popup is closed or on the daily
    // tasks; otherwise the achievements page decides.
    if (!isShowing() || tab != ACHIEVEMENTS) return false;
    return achievements->onNetworkEvent(ec, code, reply);
}
