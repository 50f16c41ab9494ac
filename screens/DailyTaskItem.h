#pragma once
#include <string>

#include "ui/SmTouchGroup.h"

class Info;
class Obj;
class SmCheckbox;
class SmLabel;
class SmProgress;
class SmSprite;

// One daily task: its icon, caption, reward, progress, and one button that reads "GO" (to
// where the task is done), "COLLECT" (its reward is waiting) or "COMPLETED" (collected). The
// row's origin is its centre. Main thread.
class DailyTaskItem : public SmTouchGroup {
public:
    static constexpr float kWidth = 1413, kHeight = 192;
    enum Caption { GO, COLLECT, COMPLETED };

    void init(const engine::Size& size);
    void format(Obj* task, int index);

    // What the row shows and its button does.
    Caption getCaption() const { return caption; }
    SmCheckbox* getButton() const { return button; }
    SmLabel* getName() const { return name; }
    SmLabel* getProgressText() const { return progressText; }
    SmLabel* getAward() const { return award; }
    SmSprite* getIcon() const { return icon; }
    const std::string& getIconName() const { return iconName; }
    int getId() const { return id; }
    int getLevel() const { return level; }
    Info* getInfo() const { return info; }

    // The button's press: collect (a negative code), or go to where the task is done.
    void act(int code);
    // The icon of a task without a definition, by its kind and "mode".
    static int iconImage(int id, int mode);

private:
    SmSprite* icon = nullptr;
    SmLabel* name = nullptr;
    SmCheckbox* button = nullptr;
    SmLabel* award = nullptr;
    SmSprite* awardIcon = nullptr;
    SmProgress* bar = nullptr;
    SmLabel* progressText = nullptr;
    std::string iconName;
    Caption caption = GO;
    int id = 0;
    Info* info = nullptr;
    int level = 1;
};
