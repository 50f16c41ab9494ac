#pragma once
#include <deque>

#include "core/Obj.h"
#include "ui/SmPopup.h"

class SmButton;
class SmCheckbox;
class SmLabel;
class SmSprite;

// Announces the achievements a battle completed, one at a time and only on the level screen,
// each with its reward and a collect button. Neither a tap outside nor the Back key closes it.
// One instance, made on first use; main thread.
class AchievementDone : public SmPopup {
public:
    static AchievementDone* getInstance();
    // Tests: drops the instance.
    static void destroyInstance();

    // Queues the list and announces its first entry.
    void setData(Obj* list);
    // The next queued entry, while the level screen is current.
    void next();
    using SmPopup::show;
    void show(Obj* entry);
    // Reply 2: a collected step with another one waiting is announced again, then the queue goes
    // on. False: the level screen credits the reward.
    bool onNetworkEvent(int ec, int code, Obj* reply) override;
    bool requestBack(bool outside) override { return false; }

    size_t queued() const { return queue.size(); }
    int getId() const { return id; }
    SmLabel* getDesc() const { return desc; }
    SmLabel* getAward() const { return award; }
    SmButton* getCollect() const { return collect; }

private:
    AchievementDone() = default;
    void init();

    std::deque<engine::RefPtr<Obj>> queue;
    SmLabel* desc = nullptr;
    SmLabel* award = nullptr;
    SmSprite* awardIcon = nullptr;
    SmCheckbox* stars[3] = {nullptr, nullptr, nullptr};  // the steps taken, where a medal would turn
    SmButton* collect = nullptr;
    int id = 0;
    static AchievementDone* instance_;
};
