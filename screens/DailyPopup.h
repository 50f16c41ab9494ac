#pragma once
#include <vector>

#include "core/Obj.h"
#include "ui/SmGridAdapter.h"
#include "ui/SmPopup.h"

class DailyItem;
class SmGridView;

// The login reward calendar: every day of the cycle with its reward, today's marked, the days
// before it taken. The login reply (GameManager::getDailyReward) brings the cycle and today's
// reward, already in the totals; the popup shows the reward's fly-in (or the chest) once per
// login reply, however often it opens. A tap outside does not close it. One instance, made on
// first use; main thread.
class DailyPopup : public SmPopup, public SmGridAdapter {
public:
    static DailyPopup* getInstance();
    // Tests: drops the instance.
    static void destroyInstance();

    // auto: the start of a session, which shows it only when today's reward is new. False when
    // it did not show (no calendar in the profile, or nothing new for an automatic show).
    bool show(bool automatic);
    void show() override { show(false); }

    engine::Node* getItem(int index, engine::Node* reuse) override;
    int getItemCount() override { return int(items.size()); }
    float getItemSize() override;
    float getGroupSize() override;

    DailyItem* itemAt(int index) const { return index >= 0 && index < int(items.size()) ? items[index].get() : nullptr; }
    SmGridView* getGrid() const { return grid; }
    // How many times a reward was credited on screen (fly-ins and chests).
    int getCredits() const { return credits; }

private:
    DailyPopup() = default;
    ~DailyPopup() override;
    void loadUI();
    void credit(Obj* reward);

    bool loaded = false;
    SmGridView* grid = nullptr;
    std::vector<engine::RefPtr<DailyItem>> items;
    engine::RefPtr<Obj> shown;  // the login reply last shown: retained, so a new one never shares its address
    int credits = 0;
    static DailyPopup* instance_;
};
