// The daily reward, the daily tasks and the achievements as the level screen and the world map
// reach them.
#include "screens/MetaPopups.h"

bool MetaPopups::dailyButton(GameWorld::Button, Obj*) { return false; }

void MetaPopups::showAchievements(Obj*) {}
void MetaPopups::setAchievementsDone(Obj*) {}
bool MetaPopups::isAchievementDoneShowing() { return false; }
void MetaPopups::showDailyTasks(Obj*) {}
bool MetaPopups::isTaskPopupShowing() { return false; }
void MetaPopups::setTaskCount(int) {}
bool MetaPopups::showDaily(std::function<void()>) { return false; }
