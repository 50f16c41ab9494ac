// The leaderboards' ranking and reward rows.
#include "screens/TopItem.h"

#include <algorithm>

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "screens/PvPPlayer.h"
#include "ui/EntryWidgets.h"
#include "ui/SmAvatar.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmSprite.h"

namespace {
// Builds leaderboard rows in two phases: create makes the node and calls init, which lays out the
// widgets once for a given size, and format then writes one entry into them. A row can be handed
// another entry later, so format sets its changing widgets anew and needs init to have run first.
// The event ranking's row shares all of this and supplies another icon and padding through virtual
// methods that init reads. Fields missing from an entry fall back to defaults.
constexpr int kRowImage = 474, kHighlightImage = 115, kDefaultAvatar = 475;
constexpr int kBadges[4] = {111, 109, 110, 114};
constexpr int kWarm = 0xFFE9BA;
const engine::Vec2 kLeft(0, 0.5f), kRight(1, 0.5f), kCentre(0.5f, 0.5f);
float s(float v) { return entry::scalef(v); }
}  // namespace

TopItem* TopItem::create(const engine::Size& size) {
    auto* t = new TopItem();
    t->autorelease();
    t->init(size);
    return t;
}

// init runs from here and not from a constructor because it calls pointIcon() and padding():
// inside the base constructor those calls would reach TopItem's versions, giving icon 117 and no
// padding instead of 116 and 75.
TopItem3* TopItem3::create(const engine::Size& size) {
    auto* t = new TopItem3();
    t->autorelease();
    t->init(size);
    return t;
}

void TopItem::init(const engine::Size& size) {
    SuperManager* m = SuperManager::getInstance();
    setContentSize(size);
    setAnchorPoint(kCentre);  // the grid places its items by their centres
    // x0 moves only the left-hand widgets. With a padding of 75 the badge's centre goes from 90 to
    // 165 design units and the name from 370 to 445, while the points stay tied to the right edge.
    const float mid = size.height / 2, x0 = s(padding());
    entry::addScale9Sprite(this, m->getImage(kRowImage), size, engine::Vec2(size.width / 2, mid), kCentre);
    highlight = entry::addScale9Sprite(this, m->getImage(kHighlightImage), size, engine::Vec2(size.width / 2, mid), kCentre);
    badge = entry::addSprite(this, m->getImage(kBadges[3]), engine::Vec2(x0 + s(90), mid), kCentre);
    const float badgeHeight = badge->getContentSize().height;
    // Only shrinks, leaving 5 design units free above and below: in a row 100 units high, a badge
    // of 180 gets the scale 0.5.
    if (badgeHeight > size.height - s(10)) badge->setScale((size.height - s(10)) / badgeHeight);
    rank = entry::addLabelSTF(this, "", "", std::min(s(40), size.height * 0.4f), engine::Vec2(x0 + s(90), mid), 0xFFFFFF, kCentre);
    avatar = SmAvatar::create(size.height - s(40), m->getImage(kDefaultAvatar), s(6));
    avatar->setAnchorPoint(kCentre);
    avatar->setPosition(engine::Vec2(x0 + s(260), mid));
    avatar->setEnable(false);
    addChild(avatar);
    name = entry::addLabelSTF(this, "", "", s(40), engine::Vec2(x0 + s(370), mid), kWarm, kLeft);
    entry::addSprite(this, m->getImage(pointIcon()), engine::Vec2(size.width - s(330), mid), kCentre);
    point = entry::addLabelSTF(this, "", "", s(40), engine::Vec2(size.width - s(40), mid), kWarm, kRight);
}

void TopItem::format(Obj* entry, int index) {
    SuperManager* m = SuperManager::getInstance();
    // Indexes 0, 1 and 2 have their own badges and all later ones share the last. The clamp also
    // keeps a negative index inside the array.
    badge->setImage(m->getImage(kBadges[std::clamp(index, 0, 3)]));
    const long long uid = entry->getInt64("uid", 0);
    // A missing uid reads as 0, so the first test keeps such an entry from being highlighted when
    // the manager's own uid is 0 too.
    highlight->setVisible(uid != 0 && uid == m->getUID());
    name->setString(formatName(entry->getString("name", ""), uid));
    rank->setString(entry->contain("rank") ? entry->getString("rank", "") : std::to_string(index + 1));
    const std::string address = entry->getString("avatar", "");
    // The default has to be set explicitly, or a reused row would keep the previous player's
    // picture.
    if (address.empty()) avatar->getPicture()->setImage(m->getImage(kDefaultAvatar));
    else avatar->setImage(address, m->getImage(kDefaultAvatar));
    point->setString(entry::formatMoney(entry->getInt64("point", 0), 10));
}

bool TopItem::isHighlighted() const { return highlight->isVisible(); }

TopItem2* TopItem2::create(const engine::Size& size) {
    auto* t = new TopItem2();
    t->autorelease();
    t->init(size);
    return t;
}

void TopItem2::init(const engine::Size& size) {
    SuperManager* m = SuperManager::getInstance();
    setContentSize(size);
    setAnchorPoint(kCentre);
    const float mid = size.height / 2;
    entry::addScale9Sprite(this, m->getImage(kRowImage), size, engine::Vec2(size.width / 2, mid), kCentre);
    rangePicture = entry::addSprite(this, "", engine::Vec2(s(110), mid), kCentre);
    range = entry::addLabelSTF(this, "", "", s(36), engine::Vec2(s(110), mid), 0xFFFFFF, kCentre);
    name = entry::addLabelSTF(this, "", "", s(38), engine::Vec2(s(240), mid), kWarm, kLeft);
    heroIcon = entry::addSprite(this, "", engine::Vec2(size.width - s(600), mid), kCentre);
    reward = entry::addLabelSTF(this, "", "", s(36), engine::Vec2(size.width - s(40), mid), kWarm, kRight);
}

void TopItem2::format(Obj* entry, int) {
    // The range is forced to start at 1 or later and never to end before it starts. An entry with
    // from 4 and no to gives 4 and 4, shown as "Rank 4"; from 4 and to 10 gives "Rank 4-10" and
    // the picture leaderboard_rank4_10.png.
    const int from = std::max(entry->getInt("from", 1), 1), to = std::max(entry->getInt("to", from), from);
    rangePicture->setImage(entry::formatString("leaderboard_rank%d_%d.png", from, to));
    range->setString(from == to ? entry::formatString("Rank %d", from) : entry::formatString("Rank %d-%d", from, to));
    name->setString(entry->getString("name", ""));
    std::string text;
    Info* hero = UnitCatalogue::getInfo(entry->getString("hero", ""));
    heroIcon->setVisible(hero != nullptr);
    if (hero) {
        heroIcon->setImage("squad_ic_" + hero->getKey() + ".png");
        text += entry::formatString("x%d", std::max(entry->getInt("heroCount", 1), 1));
    }
    const long long gem = entry->getInt64("gem", 0), gold = entry->getInt64("gold", 0);
    // Each part adds the gap only when something stands before it, so a hero and gold without gems
    // still read as two parts with one gap.
    if (gem > 0) text += (text.empty() ? "" : "   ") + entry::formatMoney(gem, 10) + " gems";
    if (gold > 0) text += (text.empty() ? "" : "   ") + entry::formatMoney(gold, 10) + " gold";
    reward->setString(text);
}
