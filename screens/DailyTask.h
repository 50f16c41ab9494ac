#pragma once
#include "ui/SmAutoGridView.h"
#include "ui/SmTouchGroup.h"

class DailyTaskItem;
class Obj;
class SmButton;
class SmCheckbox;
class SmLabel;

// The daily-task tab: the day's three tasks, a mark for each one done, and the bonus for
// finishing all three with its collect button. Origin at the task popup's centre. Main thread.
class DailyTask : public SmTouchGroup {
public:
    static DailyTask* create();

    // The task list of reply 3; null changes nothing. Kinds other than the bonus fill the rows
    // in order (three at most); the badge becomes the number of rewards waiting.
    void setData(Obj* list);

    SmAutoGridView<DailyTaskItem>* getGrid() const { return grid; }
    SmCheckbox* getMark(int i) const { return marks[i]; }
    SmCheckbox* getBonusButton() const { return bonusButton; }
    SmLabel* getBonusName() const { return bonusName; }
    SmLabel* getBonusAmount() const { return bonusAmount; }

private:
    void init();

    SmAutoGridView<DailyTaskItem>* grid = nullptr;
    SmCheckbox* marks[3] = {nullptr, nullptr, nullptr};
    SmLabel* bonusName = nullptr;
    SmLabel* bonusAmount = nullptr;
    SmCheckbox* bonusButton = nullptr;
};
