// One day of the login calendar.
#include "screens/DailyItem.h"

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "screens/WorldMapImages.h"
#include "ui/EntryWidgets.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
constexpr int kTodayBack = 33, kDayBack = 34, kTodayMark = 31, kClaimedMark = 28;
constexpr int kGoldIcon = 32, kGemIcon = 30, kWoodenChest = 26, kMetalChest = 27;
constexpr int kDayColour = 0xFFE9BD, kGemColour = 0x67CBFD, kGoldColour = 0xFEFF99;
const Vec2 kCentre(0.5f, 0.5f);

// Positions are in unscaled units within the 190 x 200 cell, so x = 95 is its middle column.
Vec2 at(float x, float y) { return Vec2(entry::scalef(x), entry::scalef(y)); }
}  // namespace

// The item comes back autoreleased: a caller that keeps it must retain it, as DailyPopup does with
// its RefPtr list.
DailyItem* DailyItem::create(Obj* entry, int today) {
    auto* item = new DailyItem();
    item->autorelease();
    item->init(entry, today);
    return item;
}

int DailyItem::iconImage(int awardType, const std::string& chestName) {
    if (awardType == 1) return kGoldIcon;
    if (awardType == 2) return kGemIcon;
    if (awardType != 3) return -1;  // a kind this game does not know: no picture
    return chestName == "Wooden Chest" ? kWoodenChest : kMetalChest;
}

// A null entry reads as day 0 with no picture and no amount. The parameter is not called today
// because that would hide the member flag set from it.
void DailyItem::init(Obj* entry, int todayNumber) {
    setData(entry);
    const int d = entry ? entry->getInt("day", 0) : 0;
    // Set before the background and the mark, which both depend on it.
    today = d == todayNumber;
    setContentSize(entry::scalef(kWidth, kHeight));
    setUp(NINE_SLICE, worldMapImage(today ? kTodayBack : kDayBack), "", nullptr, Vec2(-0.5f, -0.5f), kCentre);
    setEnable(false);  // a day is only shown
    entry::addLabelSTF(this, entry::formatString("DAY %d", d), "", entry::scalef(30), at(95, 27), kDayColour, kCentre);
    if (today) entry::addSprite(this, worldMapImage(kTodayMark), at(95, 120), kCentre);
    const int type = entry ? entry->getInt("awardType", 0) : 0;
    const int picture = iconImage(type, entry ? entry->getString("name", "") : "");
    // For -1 no sprite is made and icon stays null.
    if (picture >= 0) icon = entry::addSprite(this, worldMapImage(picture), at(95, 120), kCentre);
    const long long award = entry ? entry->getInt64("award", 0) : 0;
    // An award of 0 or 1 shows no number and leaves amount null, which the z-order step below has
    // to test for.
    if (award > 1)
        amount = entry::addLabelSTF(this, entry::formatString("%lld", award), "", entry::scalef(27), at(125, 80),
                                    type == 2 ? kGemColour : kGoldColour, kCentre);
    // The test is strict: with today = 3, days 1 and 2 get the mark and day 3 does not. The sprite
    // is also what isClaimed looks at.
    if (d < todayNumber) claimed = entry::addSprite(this, worldMapImage(kClaimedMark), at(95, 100), kCentre);
    if (amount) amount->setLocalZOrder(1);  // the amount stays readable over the taken mark
}
