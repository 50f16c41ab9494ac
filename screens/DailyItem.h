#pragma once
#include "core/Obj.h"
#include "ui/SmButton.h"

class SmLabel;
class SmSprite;

// One day of the login calendar: the day's number, its reward (gold, gems or a chest, with the
// amount when more than one), and a mark for today's and for the days already taken. Not
// clickable. Main thread.
class DailyItem : public SmButton {
public:
    static constexpr float kWidth = 190, kHeight = 200;

    // `entry` is the day ("day", "awardType", "award", "name"); `today` the cycle's current day.
    static DailyItem* create(Obj* entry, int today);
    void init(Obj* entry, int today);
    virtual Obj* getData() { return data.get(); }
    virtual void setData(Obj* entry) { data = entry; }

    bool isToday() const { return today; }
    bool isClaimed() const { return claimed != nullptr; }
    // The amount shown, or null for a reward of one.
    SmLabel* getAmount() const { return amount; }
    // Null for a reward kind not known.
    SmSprite* getIcon() const { return icon; }

    // The picture index of a day's reward: 1 gold, 2 gems, 3 by chest name (a third kind, or
    // any other name, shows the second chest); -1 for a kind not known.
    static int iconImage(int awardType, const std::string& chestName);

private:
    engine::RefPtr<Obj> data;
    bool today = false;
    SmLabel* amount = nullptr;
    SmSprite* icon = nullptr;
    SmSprite* claimed = nullptr;
};
