// The rewarded-video button of the world map.
#include "screens/RewardButton.h"

#include <cstdio>

#include "core/EntryScale.h"
#include "screens/GameCounter.h"
#include "screens/WorldMapImages.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

namespace {
// Builds a button with a badge and a label, and lets a child GameCounter drive both the text and
// the enabled state. It stays hidden until setTime gives it a time of 0 or more.
constexpr int kButtonImage = 514, kBadgeImage = 515;
}

RewardButton* RewardButton::create() {
    auto* b = new RewardButton();
    b->autorelease();
    b->setImage(worldMapImage(kButtonImage), NORMAL);
    b->ready();
    engine::Vec2 at(entry::scalef(140), entry::scalef(145));
    b->badge = SmSprite::create(worldMapImage(kBadgeImage));
    b->badge->setPosition(at);
    b->addChild(b->badge);
    b->label = addText(b, "", entry::scalef(23), at + engine::Vec2(entry::scalef(0), entry::scalef(4)),
                       engine::Vec2(0.5f, 0.5f));
    b->counter = GameCounter::create([b](int s, int) {
        b->label->setString(formatTime(s));
        if (s == 0) b->setEnable(true);
    });
    b->addChild(b->counter);
    b->setVisible(false);
    return b;
}

void RewardButton::setTime(int64_t ms) {
    // Disabled before the counter starts, so that the counter's report of 0 seconds can enable the
    // button and is not undone here.
    setEnable(false);
    setVisible(ms >= 0);
    if (ms >= 0) counter->start(ms, ms);
    else counter->stop();
}

// 3725 gives "1:02:05"; the hours are not padded.
std::string RewardButton::formatTime(int s) {
    if (s == 0) return "Watch";
    char text[48];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return text;
}
