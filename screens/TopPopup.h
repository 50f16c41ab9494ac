#pragma once
#include <string>

#include "ui/SmGridAdapter.h"
#include "ui/SmPopup.h"

class GameCounter;
class Obj;
class SmCheckbox;
class SmGridView;
class SmLabel;
class TopItem;

// The leaderboards: the season ranking (31), its rewards (32), the event ranking (35) and its
// rewards (36), one tab each, each fetched fresh when chosen; a status line and a countdown
// to the end or start of the period, which fetches the tab again when it runs out while the
// popup shows. The player's own row heads the rankings. Its touch code is the tab's request. Singleton; main thread only.
class TopPopup : public SmPopup, public SmGridAdapter {
public:
    static constexpr int kCodes[4] = {31, 32, 35, 36};
    static TopPopup* getInstance();
    static void destroyInstance();
    ~TopPopup() override;

    // A tab's request (the loading layer shows until its reply).
    void request(int code);
    void setData(int code, Obj* reply);
    bool onNetworkEvent(int ec, int code, Obj* reply) override;
    void onHide() override;

    SmLabel* getTitleLabel() const { return title; }
    SmLabel* getStatusLabel() const { return status; }
    SmLabel* getTimeLabel() const { return time; }
    SmGridView* getGrid() const { return grid; }
    TopItem* getOwnRow() const { return own; }
    bool isRanking() { return getCode() == 31 || getCode() == 35; }
    int getRowCount() const;
    GameCounter* getCounter() const { return counter; }

    engine::Node* getItem(int index, engine::Node* reuse) override;
    int getItemCount() override { return getRowCount(); }
    float getItemSize() override;
    float getGroupSize() override;

private:
    TopPopup();
    void build();
    static int tabOf(int code);
    void onSecond(int seconds);

    Obj* data = nullptr;  // the shown list, retained
    SmCheckbox* tabs[4] = {nullptr, nullptr, nullptr, nullptr};
    SmLabel* title = nullptr;
    SmLabel* status = nullptr;
    SmLabel* time = nullptr;
    SmGridView* grid = nullptr;
    TopItem* own = nullptr;
    GameCounter* counter = nullptr;
};
