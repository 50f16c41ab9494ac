#pragma once
#include <vector>

#include "core/Obj.h"
#include "ui/SmGridAdapter.h"
#include "ui/SmGridView.h"

// The achievement tab: a horizontal row of cards, those whose reward waits first. Main thread.
class Achievement : public SmGridView, public SmGridAdapter {
public:
    static constexpr float kCardW = 477, kCardH = 687;

    static Achievement* create(const engine::Size& size);
    ~Achievement() override;

    // The reply to request 1: its "achievements" replace the list (a reply without one keeps it).
    void setData(Obj* reply);
    // Waiting rewards first, each group in its order.
    void resort();
    // Reply 2: the collected achievement replaces its entry. Always false: the level screen
    // credits the reward.
    bool onNetworkEvent(int ec, int code, Obj* reply);

    engine::Node* getItem(int index, engine::Node* reuse) override;
    int getItemCount() override { return int(achievements.size()); }
    float getItemSize() override;
    float getGroupSize() override;

    const std::vector<engine::RefPtr<Obj>>& getAchievements() const { return achievements; }

private:
    std::vector<engine::RefPtr<Obj>> achievements;
    engine::Size cardSize;
};
