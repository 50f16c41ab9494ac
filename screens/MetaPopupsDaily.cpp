// The daily reward, the daily tasks and the achievements as the level screen and the world map
// reach them.
#include "screens/AchievementDone.h"
#include "screens/DailyPopup.h"
#include "screens/LoadingLayer.h"
#include "screens/MetaPopups.h"
#include "screens/TaskPopup.h"

bool MetaPopups::dailyButton(GameWorld::Button button, Obj*) {
    switch (button) {
        case GameWorld::TASKS:
            // The world map asked for the task list; its reply opens the popup.
            LoadingLayer::getInstance()->show(0, false, false);
            return true;
        case GameWorld::DAILY:
            DailyPopup::getInstance()->show(false);
            return true;
        default:
            return false;
    }
}

void MetaPopups::showAchievements(Obj* reply) { TaskPopup::getInstance()->showAchievement(reply); }

void MetaPopups::setAchievementsDone(Obj* list) { AchievementDone::getInstance()->setData(list); }

bool MetaPopups::isAchievementDoneShowing() { return AchievementDone::getInstance()->isShowing(); }

void MetaPopups::showDailyTasks(Obj* list) {
    TaskPopup* popup = TaskPopup::getInstance();
    popup->showDailyTask(list);
    if (GameWorld* world = GameWorld::getInstance()) world->updateTaskCount(popup->getNotifyCount());
}

bool MetaPopups::isTaskPopupShowing() { return TaskPopup::getInstance()->isShowing(); }

void MetaPopups::setTaskCount(int count) { TaskPopup::getInstance()->setNotifyCount(count); }

bool MetaPopups::showDaily(std::function<void()> onClose) {
    DailyPopup* popup = DailyPopup::getInstance();
    if (!popup->show(true)) return false;
    popup->setOnHide([popup, onClose] {
        std::function<void()> once = onClose;  // the callback goes with the closure below
        popup->setOnHide(nullptr);
        if (once) once();
    });
    return true;
}
