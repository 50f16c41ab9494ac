#pragma once
#include "core/Obj.h"
#include "ui/SmTouchGroup.h"

class SmButton;
class SmCheckbox;
class SmLabel;
class SmProgress;
class SmSprite;

// One achievement card: name, description, three stars for the steps taken, the next step's
// reward, and its progress or, when the reward waits, the collect button. Origin at the card's
// bottom-left. Main thread.
class AchievementItem : public SmTouchGroup {
public:
    void init(const engine::Size& size);
    void format(Obj* entry);
    virtual Obj* getData() { return data.get(); }

    int getId() const { return id; }
    SmButton* getCollect() const { return collect; }
    SmLabel* getProgressText() const { return progressText; }
    SmLabel* getName() const { return name; }
    SmLabel* getAward() const { return award; }
    SmCheckbox* getStar(int k) const { return stars[k]; }

private:
    SmLabel* name = nullptr;
    SmLabel* desc = nullptr;
    SmCheckbox* stars[3] = {nullptr, nullptr, nullptr};
    SmLabel* award = nullptr;
    SmSprite* awardIcon = nullptr;
    SmProgress* bar = nullptr;
    SmLabel* progressText = nullptr;
    SmButton* collect = nullptr;
    int id = 0;
    engine::RefPtr<Obj> data;
};
