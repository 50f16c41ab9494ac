#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "screens/Research.h"
#include "ui/SmTouchGroup.h"

class Obj;
class SmButton;
class SmLabel;
namespace engine {
class LayerColor;
}

// One row of the research popup: research step `index` of a building with its description, its
// state (completed, available with its gold price, running with a countdown, a bar and the gem
// price of finishing now, locked) and one button whose press the popup decides. Main thread;
// owned by UpgradeDetails.
class UpgradeView : public SmTouchGroup {
public:
    enum class Action { Start, Finish, Video };
    using Press = std::function<void(int index, Action action)>;
    static UpgradeView* create(int index, Obj* step, Press press);

    // Shows the state; while running also the countdown of `left` seconds of `time`.
    void setRow(const Research::Row& row, int64_t left, long long time);
    // The per-frame part of a running row: countdown, bar and gem price.
    void setCountdown(int64_t left, long long time, int price);
    // The button is off while a paid request is on its way.
    void setBusy(bool busy);

    int getIndex() const { return index; }
    Research::State getState() const { return row.state; }
    const Research::Row& getRow() const { return row; }
    SmButton* getButton() const { return button; }
    SmButton* getVideoButton() const { return video; }
    std::string getPriceText() const;
    std::string getButtonText() const;
    std::string getTimeText() const;
    float getBarWidth() const;
    bool isButtonEnabled() const;

    // Bar width in design units: max(left * 340 / time, 10); 0 without time.
    static float barWidth(int64_t left, long long time);

private:
    UpgradeView() = default;
    void build(Obj* step);
    int index = 0;
    Research::Row row;
    bool busy = false;
    int ads = 0;  // seconds one video takes off this step
    Press press;
    SmLabel* desc = nullptr;
    SmLabel* price = nullptr;
    SmLabel* time = nullptr;
    SmButton* button = nullptr;
    SmButton* video = nullptr;
    engine::LayerColor* bar = nullptr;
};
