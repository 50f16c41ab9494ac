// One player's card in the arena's matchmaking screen.
#include "screens/PvPPlayer.h"

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "ui/EntryWidgets.h"
#include "ui/SmAvatar.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

namespace {
// Builds a card whose parts start blank, hidden or with the default picture and are filled in by
// the setters. create ends in showEmpty, so a new card already has the searching look, and setStar
// and setElo switch their parts on again. The matchmaking screen keeps two such cards and calls
// showEmpty on the opponent's before a search. formatName is shared with the list row and the
// popup, so a nameless player reads the same there.
constexpr int kDefaultAvatar = 476;
constexpr const char* kFrame = "world_avatar2.png";
constexpr const char* kStar = "world_icon_star2.png";
constexpr int kTextColour = 0xFFE9BA;
const engine::Vec2 kCentre(0.5f, 0.5f);

std::string defaultAvatar() {
    const char* name = SuperManager::getInstance()->getImage(kDefaultAvatar);
    return name ? name : "";
}
}  // namespace

std::string formatName(const std::string& name, long long uid) {
    if (!name.empty()) return name;
    // Zeros pad the uid to six digits and longer ones stay whole: 42 gives PLAYER000042, 1234567
    // gives PLAYER1234567.
    return entry::formatString2("PLAYER%06lld", uid);
}

PvPPlayer* PvPPlayer::create() {
    auto* p = new PvPPlayer();
    p->autorelease();
    auto s = [](float v) { return entry::scalef(v); };
    const float w = s(kWidth), h = s(kHeight);
    p->setContentSize(engine::Size(w, h));
    p->setAnchorPoint(kCentre);
    p->avatar = SmAvatar::create(s(240), kFrame, s(15));
    p->avatar->setPosition(engine::Vec2(w / 2, h - s(150)));
    p->avatar->setEnable(false);  // a picture, not a button
    p->addChild(p->avatar);
    p->name = entry::addLabelSTF(p, "", "", s(40), engine::Vec2(w / 2, h - s(320)), kTextColour, kCentre);
    // The icon's right edge lies 20 units left of the centre and the number starts at the centre,
    // so the gap does not depend on the number's length.
    p->starIcon = entry::addSprite(p, kStar, engine::Vec2(w / 2 - s(20), h - s(390)), engine::Vec2(1, 0.5f));
    p->starIcon->setFit(SmSprite::INSIDE, engine::Size(s(44), s(44)));
    p->stars = entry::addLabelSTF(p, "", "", s(36), engine::Vec2(w / 2, h - s(390)), kTextColour, engine::Vec2(0, 0.5f));
    p->elo = entry::addLabelSTF(p, "", "", s(36), engine::Vec2(w / 2, h - s(460)), kTextColour, kCentre);
    p->showEmpty();
    return p;
}

void PvPPlayer::setName(const std::string& n, long long uid) { name->setString(formatName(n, uid)); }

void PvPPlayer::setAvatar(const std::string& address) {
    if (address.empty()) avatar->getPicture()->setImage(defaultAvatar());
    else avatar->setImage(address, defaultAvatar());
}

void PvPPlayer::setStar(int n) {
    stars->setString(std::to_string(n));
    stars->setVisible(true);
    starIcon->setVisible(true);
}

void PvPPlayer::setElo(int n) {
    elo->setString(entry::formatString("Elo: %d", n));
    elo->setVisible(true);
}

void PvPPlayer::showEmpty() {
    avatar->getPicture()->setImage(defaultAvatar());
    name->setString("");
    // Only hides the stars and rating: getStarText and getEloText still return the last text set.
    stars->setVisible(false);
    starIcon->setVisible(false);
    elo->setVisible(false);
}

const std::string& PvPPlayer::getNameText() const { return name->getString(); }
const std::string& PvPPlayer::getStarText() const { return stars->getString(); }
const std::string& PvPPlayer::getEloText() const { return elo->getString(); }
// setName alone ends the empty state, since formatName gives a text even for an empty name. The
// stars are not looked at.
bool PvPPlayer::isEmpty() const { return name->getString().empty() && !elo->isVisible(); }
