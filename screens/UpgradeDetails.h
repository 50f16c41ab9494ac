#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ui/SmPopup.h"

class Info;
class SmLabel;
class UpgradeView;

// The research of one building: one row per research step with its state, price and timer.
// Starting a step (request 22, gold) and finishing it now (request 24, gems, after a
// confirmation) go to the server, whose replies the root screen applies; while one is on its way
// the loading layer covers the screen and the buttons are off, so a second tap never pays twice.
// A video takes time off through the root screen's video flow (request 23 after the video).
// When a countdown runs out the popup posts the research-finished event once and redraws.
// One instance, created on first use and reused; main thread. Callers: the squad screens.
class UpgradeDetails : public SmPopup {
public:
    static UpgradeDetails* getInstance();
    static void destroyInstance();
    using SmPopup::show;
    void show(Info* building);
    // Redraws every row from the building's current data.
    void refresh();
    // What the rows' buttons do.
    void start(int index);
    void finishNow();
    void watchVideo();

    bool onNetworkEvent(int ec, int code, Obj* reply) override;
    bool onEvent(SmEvent* event) override;
    void update(float dt) override;

    Info* getBuilding() const { return building; }
    const std::vector<UpgradeView*>& getRows() const { return rows; }
    SmButton* getCloseButton() const { return closeButton; }
    bool isPending() const { return pending != 0; }

private:
    UpgradeDetails() = default;
    void build();
    void clearRows();
    void send(int code);
    void setBusy(bool busy);
    Info* building = nullptr;
    std::vector<UpgradeView*> rows;  // children
    SmLabel* title = nullptr;
    SmButton* closeButton = nullptr;
    int pending = 0;             // the request on its way, 0 for none
    bool needRefresh = false;    // a reply came; the root screen applies it after the popups
    bool running = false;        // a countdown was shown: its end posts the event once
    int64_t shownLeft = -1;      // the remaining seconds the running row shows
    std::set<std::pair<std::string, int>> seenDone;  // (building, step) rows already seen completed
    static UpgradeDetails* instance_;
};
