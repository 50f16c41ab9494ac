// A row of the friends popup.
#include "screens/FriendItem.h"

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "ui/EntryWidgets.h"
#include "ui/SmAvatar.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmSprite.h"

namespace {
constexpr int kRowImage = 474, kDefaultAvatar = 475, kButtonImage = 60;
constexpr const char* kFrame = "world_avatar2.png";
constexpr int kWarm = 0xFFEABB;
constexpr size_t kMaxName = 32;  // characters shown of a name from the server or the kit
const engine::Vec2 kLeft(0, 0.5f), kCentre(0.5f, 0.5f);

// A name as a label shows it: at most kMaxName code points, whole UTF-8 sequences only, and
// nothing of a broken sequence.
std::string shownName(const std::string& s) {
    std::string out;
    size_t count = 0;
    for (size_t i = 0; i < s.size() && count < kMaxName;) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence: 0x41 is 1, 0xC3 is 2, 0xE2 is 3 and 0xF0
        // is 4. A continuation byte such as 0x80 cannot start one and gives 0.
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool whole = len > 0 && i + len <= s.size();
        // Each following byte must have the top bits 10. The length check before it keeps s[i + k]
        // inside the string when the name is cut off in mid-sequence.
        for (size_t k = 1; whole && k < len; ++k) whole = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (!whole) {
            // Moves on by one byte and not by the expected length, so the text after a broken
            // sequence survives: C3 41 loses C3 and keeps "A".
            ++i;  // a stray byte is dropped
            continue;
        }
        if (len > 1 || c >= 0x20) out.append(s, i, len);  // control characters dropped
        i += len;
        // Counts code points and not bytes, so 32 letters of two bytes each still fit. A dropped
        // control character counts as well, a stray byte does not.
        ++count;
    }
    return out;
}
}  // namespace

FriendItem* FriendItem::create(const engine::Size& size) {
    auto* f = new FriendItem();
    f->autorelease();
    f->init(size);
    return f;
}

// Builds the row once with empty texts; format() fills it and chooses which widgets show.
void FriendItem::init(const engine::Size& size) {
    SuperManager* m = SuperManager::getInstance();
    setContentSize(size);
    setAnchorPoint(kCentre);  // the grid places its items by their centres
    entry::addScale9Sprite(this, m->getImage(kRowImage), size, engine::Vec2(size.width / 2, size.height / 2), kCentre);
    // The square avatar leaves 20 above and below. With the same margin on its left and right, the
    // texts start at 40 + side: a row 160 high gives a side of 120 and texts from x = 160.
    const float side = size.height - entry::scalef(40);
    avatar = SmAvatar::create(side, kFrame, entry::scalef(6));
    avatar->setAnchorPoint(kCentre);
    avatar->setPosition(engine::Vec2(entry::scalef(20) + side / 2, size.height / 2));
    avatar->setEnable(false);
    addChild(avatar);
    const float x = entry::scalef(40) + side;
    name = entry::addLabelSTF(this, "", "", entry::scalef(38), engine::Vec2(x, size.height * 0.7f), 0xFFFFFF, kLeft);
    level = entry::addLabelSTF(this, "", "", entry::scalef(32), engine::Vec2(x, size.height * 0.3f), kWarm, kLeft);
    // Anchored at its right edge, so a longer text grows to the left and stays in the row. It
    // shares this corner with the invite button; format() shows one of the two.
    star = entry::addLabelSTF(this, "", "", entry::scalef(32), engine::Vec2(size.width - entry::scalef(30), size.height * 0.3f),
                              kWarm, engine::Vec2(1, 0.5f));
    invite = entry::withCaption(SmButton::create(entry::scalef(200, 80), m->getImage(kButtonImage), "", nullptr,
                                                 engine::Vec2(-0.5f, -0.5f), kCentre),
                                "INVITE", entry::scalef(32));
    invite->setAnchorPoint(kCentre);
    invite->setPosition(engine::Vec2(size.width - entry::scalef(130), size.height * 0.3f));
    addChild(invite);
}

// Can be called again on the same row for another friend, so each path sets the texts and the
// visibility anew. A null or non-map entry leaves an empty name and hides the level, the stars and
// the button.
void FriendItem::format(Obj* entry, int tab) {
    data = entry;
    if (!entry || !entry->is(Obj::Map)) {
        name->setString("");
        level->setVisible(false);
        star->setVisible(false);
        invite->setVisible(false);
        return;
    }
    name->setString(shownName(entry->getString("name", "")));
    // The default picture until the friend's own arrives (or when it has none).
    const std::string picture = entry->getString("avatar", "");
    const char* fallback = SuperManager::getInstance()->getImage(kDefaultAvatar);
    // Set even when the friend has a picture, so a reused row does not keep showing the previous
    // friend while the new one loads.
    avatar->getPicture()->setImage(fallback ? fallback : "");
    if (!picture.empty()) avatar->setImage(picture, fallback ? fallback : "");
    const bool inviting = tab == 1;
    invite->setVisible(inviting);
    // An invited friend keeps the button in view, but disabled. A missing "invited" counts as not
    // yet invited.
    invite->setEnable(inviting && entry->getInt("invited", 0) == 0);
    level->setVisible(!inviting);
    star->setVisible(!inviting);
    if (!inviting) {
        // The parameter entry does not hide the namespace here, because the lookup of a name
        // before :: ignores variables.
        level->setString(entry::formatString("Level %d", entry->getInt("level", 0)));
        star->setString(entry->getString("star", ""));
    }
}
