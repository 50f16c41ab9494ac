// One achievement card.
#include "screens/AchievementItem.h"

#include <algorithm>

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "screens/LoadingLayer.h"
#include "screens/TaskPopup.h"
#include "screens/WorldMapImages.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmProgress.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
// Builds one card's widgets once in init() and fills them from an entry in format(). The grid
// reuses cards for other entries, so format() has to set everything that differs between entries,
// including what is hidden. Entry status 1 swaps the progress bar for a collect button, which
// sends the id that format() stored.
constexpr int kCard = 359, kRewardBack = 360, kStarOff = 366, kStarOn = 367, kBarBack = 374, kBar = 373, kButton = 383;
constexpr int kGoldIcon = 382, kGemIcon = 381, kCollectText = 20, kCollectRequest = 2;
constexpr int kNameColour = 0xFFE9BA, kDescColour = 0xFFEABB, kRewardColour = 0xFFEBB9, kCaptionColour = 0xFDCD00;
const Vec2 kCentre(0.5f, 0.5f), kLeft(0, 0.5f);

Vec2 at(float x, float y) { return Vec2(entry::scalef(x), entry::scalef(y)); }
}  // namespace

void AchievementItem::init(const engine::Size& size) {
    setContentSize(size);
    setAnchorPoint(kCentre);
    // at() scales its arguments, so the width is first taken back to unscaled units; using
    // size.width directly would scale it twice.
    const float w = entry::unscalef(size.width);
    entry::addScale9Sprite(this, worldMapImage(kCard), size, Vec2(0, 0), Vec2(0, 0));
    entry::addSprite(this, worldMapImage(kRewardBack), at(w / 2, 180), kCentre);
    name = entry::addLabelSTF(this, "", "", entry::scalef(42), at(w / 2, 625), kNameColour, kCentre);
    desc = entry::addLabelSTF(this, "", "", entry::scalef(35), at(w / 2, 510), kDescColour, kCentre);
    desc->setMaxLineWidth(entry::scalef(360));
    desc->setAlignment(engine::TextHAlignment::Center);
    for (int k = 0; k < 3; ++k) {
        stars[k] = SmCheckbox::create(worldMapImage(kStarOff), worldMapImage(kStarOn), nullptr, Vec2(-0.5f, -0.5f), kCentre);
        stars[k]->setEnable(false);
        // On a card 477 wide the stars stand at x 108.5, 238.5 and 368.5.
        entry::addNode(this, stars[k], at(w / 2 + (k - 1) * 130, 355), kCentre);
    }
    entry::addLabelSTF(this, "Reward", "", entry::scalef(35), at(75, 180), kRewardColour, kLeft);
    award = entry::addLabelSTF(this, "", "", entry::scalef(40), at(280, 180), kRewardColour, kLeft);
    awardIcon = entry::addSprite(this, "", at(240, 175), kCentre);
    awardIcon->setScale(0.8f);
    bar = SmProgress::createBar(worldMapImage(kBar), worldMapImage(kBarBack));
    entry::addNode(this, bar, at(w / 2, 70), kCentre);
    progressText = entry::addLabelSTF(this, "", "", entry::scalef(32), at(w / 2, 75), 0xFFFFFF, kCentre);
    auto* caption = SmLabel::createSTF(SuperManager::getInstance()->getClientString(kCollectText), "", entry::scalef(40));
    caption->setColor(engine::Color3B::fromRGB(kCaptionColour));
    collect = SmButton::create(worldMapImage(kButton), "", caption, Vec2(-0.5f, -0.5f), kCentre);
    entry::addNode(this, collect, at(w / 2, 75), kCentre);
    // The handler reads id when clicked rather than keeping a copy, so a reused card collects the
    // achievement it shows now.
    collect->setOnClick([this] {
        Obj* p = Obj::create(Obj::Map);
        p->add("achievementId", id);
        TaskPopup::send(kCollectRequest, p);
        LoadingLayer::getInstance()->show(0, false, false);
    });
}

void AchievementItem::format(Obj* entry) {
    data = entry;
    id = entry->getInt("id", 0);
    name->setString(entry->getString("name", ""));
    desc->setString(entry->getString("desc", ""));
    award->setString("x" + entry->getString("award", ""));
    awardIcon->setImage(worldMapImage(entry->getInt("awardType", 0) == 1 ? kGoldIcon : kGemIcon));
    // A negative goal becomes 0, which keeps the bounds of the clamp below in order, as std::clamp
    // requires. Progress 12 of 10 then shows as "10/10", and a goal of 0 as "0/0".
    const long long goal = std::max(0LL, entry->getInt64("goal", 0));
    const long long progress = std::clamp(entry->getInt64("progress", 0), 0LL, goal);
    progressText->setString(entry::formatString("%lld/%lld", progress, goal));
    // The bar takes a fraction from 0 to 1, so 5 of 10 gives 0.5; a goal of 0 gives an empty bar
    // instead of a division by zero.
    bar->setPercent(goal > 0 ? float(double(progress) / double(goal)) : 0.0f, false);
    const int level = entry->getInt("level", 0);
    // Level 2 lights the first two stars. Each star is set either way, which clears those left lit
    // by the card's former entry.
    for (int k = 0; k < 3; ++k) stars[k]->setSelected(k < level);
    const bool waiting = entry->getInt("status", 0) == 1;
    // The button and the bar with its text share the same spot at the foot of the card, so the two
    // groups are switched in opposite ways and never overlap.
    collect->setVisible(waiting);
    collect->setEnable(waiting);
    progressText->setVisible(!waiting);
    bar->setVisible(!waiting);
}
