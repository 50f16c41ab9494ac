// One row of the arena's top list.
#include "screens/PvPItem.h"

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
// Creates the widgets of a list row in init with empty texts, then fills them from a record in
// format. init must run first, because format and the getters use the widgets it creates. format
// sets the place, name, rating, picture and highlight on each call, so a row given another record
// keeps nothing of the last one.
constexpr int kHighlight = 107, kDefaultAvatar = 475;
constexpr const char* kFrame = "world_avatar2.png";
constexpr int kTextColour = 0xFFE9BA;
const engine::Vec2 kMiddleLeft(0, 0.5f);
}  // namespace

void PvPItem::init(const engine::Size& size) {
    auto s = [](float v) { return entry::scalef(v); };
    setContentSize(size);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));  // the grid places its items by their centres
    const float mid = size.height / 2;
    SuperManager* m = SuperManager::getInstance();
    highlight = entry::addScale9Sprite(this, m->getImage(kHighlight), size, engine::Vec2(0, 0), engine::Vec2(0, 0));
    highlight->setVisible(false);
    place = entry::addLabelSTF(this, "", "", s(32), engine::Vec2(s(20), mid), kTextColour, kMiddleLeft);
    // The picture is 12 design units smaller than the row is high, which leaves 6 above and below;
    // the popup's 90-unit rows get a 78-unit picture.
    avatar = SmAvatar::create(size.height - s(12), kFrame, s(6));
    avatar->setPosition(engine::Vec2(s(120), mid));
    avatar->setEnable(false);
    addChild(avatar);
    name = entry::addLabelSTF(this, "", "", s(32), engine::Vec2(s(190), mid), kTextColour, kMiddleLeft);
    // Anchored at its right edge, so a longer rating grows to the left and stays under the popup's
    // Elo heading.
    elo = entry::addLabelSTF(this, "", "", s(32), engine::Vec2(size.width - s(30), mid), kTextColour, engine::Vec2(1, 0.5f));
}

void PvPItem::format(Obj* record, int index) {
    const long long uid = record->getInt64("uid", 0);
    place->setString(std::to_string(index + 1));
    name->setString(formatName(record->getString("name", ""), uid));
    elo->setString(entry::formatMoney(record->getInt64("elo", 0), 7));
    const char* fallback = SuperManager::getInstance()->getImage(kDefaultAvatar);
    const std::string address = record->getString("avatar", "");
    if (address.empty()) avatar->getPicture()->setImage(fallback ? fallback : "");
    else avatar->setImage(address, fallback ? fallback : "");
    // Set both ways, since this row may have shown the player's own record before. A record
    // without a uid counts as uid 0.
    highlight->setVisible(uid == SuperManager::getInstance()->getUID());
}

const std::string& PvPItem::getNameText() const { return name->getString(); }
const std::string& PvPItem::getEloText() const { return elo->getString(); }
bool PvPItem::isHighlighted() const { return highlight->isVisible(); }
