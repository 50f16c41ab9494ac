#pragma once
#include <cstdint>
#include <string>

#include "ui/SmTouchGroup.h"

class Info;
class SmButton;
class SmLabel;
class SmProgress;
namespace skeleton {
class SkeletonAnimation;
}

// The world map's research speed-up: the research that finishes soonest, its time left on a
// bar and a label, and a button captioned with the minutes one video saves ("-%dm") that asks
// for that video.
// Hidden while no research runs. Made by the world map; main thread only.
class FastAds : public SmTouchGroup {
public:
    static FastAds* create();
    // Picks the research again (the soonest to finish) and shows or hides the widget.
    void refresh();
    // "%dm %ds" below an hour, "%dh %dm %ds" from then on; negative counts as 0.
    static std::string formatRemaining(int64_t seconds);

    Info* getResearch() const { return research; }
    SmLabel* getTimeLabel() const { return timeLabel; }
    SmButton* getButton() const { return button; }
    SmProgress* getBar() const { return bar; }
    // The watch-video button's press: ignored within 2 s of the last accepted press.
    void watch();

    void onEnter() override;
    void onExit() override;

private:
    void build();
    void step(float dt);

    Info* research = nullptr;
    int64_t total = 0;
    int64_t shown = -1;
    double lastPress = -1e9;
    SmProgress* bar = nullptr;
    SmLabel* timeLabel = nullptr;
    SmButton* button = nullptr;
    skeleton::SkeletonAnimation* animation = nullptr;
};
