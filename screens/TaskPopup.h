#pragma once
#include <functional>

#include "ui/SmPopup.h"

class Achievement;
class DailyTask;
class Obj;
class SmCheckbox;
class SmLabel;

// The tasks popup with its two tabs, the daily tasks and the achievements. It opens only with
// a reply (3 or 1); a tab's tap asks the server, and the tab changes when the answer comes.
// Keeps the badge number of the world map's task button. One instance, made on first use;
// main thread.
class TaskPopup : public SmPopup {
public:
    enum Tab { DAILY = 0, ACHIEVEMENTS = 1 };

    static TaskPopup* getInstance();
    // Tests: drops the instance.
    static void destroyInstance();

    void showDailyTask(Obj* list);
    void showAchievement(Obj* reply);
    void showTab(int tab);
    int getTab() const { return tab; }

    virtual int getNotifyCount() { return notifyCount; }
    virtual void setNotifyCount(int n) { notifyCount = n < 0 ? 0 : n; }

    // Reply 2 goes on to the achievement cards while they show.
    bool onNetworkEvent(int ec, int code, Obj* reply) override;

    DailyTask* getDailyTask() const { return daily; }
    Achievement* getAchievements() const { return achievements; }
    SmCheckbox* getTabButton(int i) const { return tabs[i]; }

    // The requests of the popups of this group (sendData unless a test sets one).
    using Sender = std::function<void(int id, Obj* params)>;
    static void setSender(Sender s);
    static void send(int id, Obj* params);

private:
    TaskPopup() = default;
    void init();
    void askTab(int tab);

    DailyTask* daily = nullptr;
    Achievement* achievements = nullptr;
    SmCheckbox* tabs[2] = {nullptr, nullptr};
    SmLabel* captions[2] = {nullptr, nullptr};
    int notifyCount = 0;
    int tab = DAILY;
    static TaskPopup* instance_;
};
