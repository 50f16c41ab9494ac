// The world map's research speed-up widget.
#include "screens/FastAds.h"

#include <algorithm>

#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "screens/Research.h"
#include "screens/VideoAds.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmProgress.h"

namespace {
constexpr int kBarImage = 512, kBarBackground = 511, kButtonImage = 181;
constexpr double kPressGap = 2.0;
const engine::Vec2 kCentre(0.5f, 0.5f);
engine::Vec2 at(float x, float y) { return engine::Vec2(entry::scalef(x), entry::scalef(y)); }
}  // namespace

FastAds* FastAds::create() {
    auto* f = new FastAds();
    f->autorelease();
    f->build();
    return f;
}

void FastAds::build() {
    SuperManager* m = SuperManager::getInstance();
    setContentSize(entry::scalef(300, 170));
    setAnchorPoint(kCentre);
    animation = SkeletonLoader::getInstance()->getSkeleton("watchads");
    // The animation is optional: without its skeleton the widget still has its bar, label and
    // button.
    if (animation) {
        animation->setAnimation(0, "animation", true);
        animation->setPosition(at(150, 120));
        addChild(animation);
    }
    bar = SmProgress::createBar(m->getImage(kBarImage), m->getImage(kBarBackground));
    bar->setAnchorPoint(kCentre);
    bar->setPosition(at(150, 60));
    addChild(bar);
    timeLabel = entry::addLabelSTF(this, "", "", entry::scalef(26), at(150, 60), 0xFFFFFF, kCentre);
    button = entry::withCaption(SmButton::create(entry::scalef(170, 56), m->getImage(kButtonImage), "", nullptr,
                                                 engine::Vec2(-0.5f, -0.5f), kCentre),
                                "", entry::scalef(30));
    button->setAnchorPoint(kCentre);
    button->setPosition(at(150, 15));
    button->setOnClick([this] { watch(); });
    addChild(button);
    // Comes last because refresh() writes to the bar, the label and the button.
    refresh();
}

std::string FastAds::formatRemaining(int64_t seconds) {
    seconds = std::max<int64_t>(seconds, 0);
    // 3725 seconds give 1, 2 and 5, so "1h 2m 5s"; 59 give "0m 59s". The hours are capped before
    // the cast so that a huge value cannot overflow the int.
    const int h = int(std::min<int64_t>(seconds / 3600, 1 << 30)), mnt = int(seconds / 60 % 60), s = int(seconds % 60);
    return h > 0 ? entry::formatString("%dh %dm %ds", h, mnt, s) : entry::formatString("%dm %ds", mnt, s);
}

void FastAds::refresh() {
    research = Info::findBestUpgrade();
    // Forgets the value last drawn, so the step(0) below repaints even if the new research has as
    // many seconds left as the old one.
    shown = -1;
    setVisible(research != nullptr);
    if (!research) return;
    Obj* current = Research::currentStep(research);
    total = current ? std::max<long long>(current->getInt64("time", 0), 0) : 0;
    // "ads" is in seconds and the caption in whole minutes, rounded down: 1800 reads "-30m" and 90
    // reads "-1m".
    const int minutes = current ? std::max(current->getInt("ads", 0), 0) / 60 : 0;
    button->setText(entry::formatString("-%dm", minutes));
    step(0);
}

// Runs on the schedule set in onEnter, but repaints only when the whole seconds left have changed.
void FastAds::step(float) {
    if (!research) return;
    const int64_t remaining = Research::remaining(research);
    if (remaining == shown) return;
    shown = remaining;
    // The bar shows the share still left, so it empties as the research goes on: 900 of 3600
    // seconds give 0.25. A total of 0 gives an empty bar instead of a division by zero.
    bar->setPercent(total > 0 ? float(double(remaining) / double(total)) : 0.f, true);
    timeLabel->setString(formatRemaining(remaining));
    // The research is done, so the choice is made again: another one takes its place or the widget
    // hides.
    if (remaining <= 0) refresh();
}

void FastAds::watch() {
    const double now = entry::currentTime();
    // A press that is ignored does not move lastPress, so repeated taps cannot extend the wait.
    // The initial -1e9 lets the first press through.
    if (!research || now - lastPress < kPressGap) return;
    lastPress = now;
    showVideoAds(AdsAction::SpeedUpResearch, research->getName(), false);
}

void FastAds::onEnter() {
    SmTouchGroup::onEnter();
    // The callback captures this, so it runs only while the widget is on the scene; onExit removes
    // it by the same key.
    schedule([this](float dt) { step(dt); }, "fast-ads");
}

void FastAds::onExit() {
    unschedule("fast-ads");
    SmTouchGroup::onExit();
}
