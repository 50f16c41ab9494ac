// Levelling up one hero with gold and cards.
#include "screens/HeroPopup.h"

#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/EventCodes.h"
#include "core/Obj.h"
#include "core/SmEvent.h"
#include "core/SuperManager.h"
#include "screens/GameScreen.h"
#include "screens/LoadingLayer.h"
#include "screens/Research.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScreen.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
// Shows a hero's current and next level side by side and asks the server for the level-up. One
// popup is built on first use and refilled for each hero. A tap runs levelUp(), which checks cards
// and gold and sends the request; the pending flag then blocks further taps until the reply.
// Replies and hero changes only set needRefresh, and update() redraws on a later frame while the
// popup is showing.
constexpr int kBackground = 178, kButtonImage = 181, kGoldImage = 342, kCloseImage = 219;
const Vec2 kCentre(0.5f, 0.5f);
}  // namespace

HeroPopup* HeroPopup::instance_ = nullptr;

HeroPopup* HeroPopup::getInstance() {
    if (!instance_) {
        instance_ = new HeroPopup();
        instance_->build();
    }
    return instance_;
}

void HeroPopup::destroyInstance() {
    if (!instance_) return;
    HeroPopup* p = instance_;
    // Cleared first, so that code running during the removal no longer finds this popup through
    // the static pointer.
    instance_ = nullptr;
    if (SmScreen* s = SmScreen::current()) s->removePopup(p);
    p->release();
}

const std::vector<std::string>& HeroPopup::statKeys() {
    static const std::vector<std::string> keys = {"hp", "damageMax", "armor", "resist", "speed"};
    return keys;
}

void HeroPopup::build() {
    SuperManager* m = SuperManager::getInstance();
    auto s = [](float v) { return entry::scalef(v); };
    setBackground(m->getImage(kBackground), engine::Size(s(1100), s(800)));
    title = entry::addLabelSTF(this, "", "", s(50), Vec2(0, s(330)), 0xFFE9BA, kCentre);
    // Column 0 on the left holds the current level, column 1 on the right the next; the same
    // number is later added to the hero's level.
    for (int c = 0; c < 2; ++c) {
        float x = c == 0 ? -s(250) : s(250);
        levels[c] = entry::addLabelSTF(this, "", "", s(42), Vec2(x, s(240)), 0xFFE9BA, kCentre);
        // Rows are 60 units apart: five stats run from y = 170 down to -70, which leaves room for
        // the card line at -145.
        for (size_t k = 0; k < statKeys().size(); ++k)
            stats[c].push_back(entry::addLabelSTF(this, "", "", s(36), Vec2(x, s(170) - s(60) * k), 0xF5E0A7, kCentre));
    }
    cards = entry::addLabelSTF(this, "", "", s(38), Vec2(0, -s(145)), 0xFFFFFF, kCentre);
    SmSprite* gold = entry::addSprite(this, m->getImage(kGoldImage), Vec2(-s(20), -s(215)), Vec2(1, 0.5f));
    gold->setFit(SmSprite::INSIDE, engine::Size(s(56), s(56)));
    price = entry::addLabelSTF(this, "", "", s(40), Vec2(0, -s(215)), 0xFFE9BA, Vec2(0, 0.5f));
    button = entry::withCaption(entry::addButton(this, m->getImage(kButtonImage), Vec2(0, -s(330)), kCentre), "LEVEL UP", s(42));
    button->setOnClick([this] { levelUp(); });
    addCloseButton(m->getImage(kCloseImage), Vec2(s(500), s(350)));
    scheduleUpdate();
}

void HeroPopup::show(Info* h) {
    hero = h;
    // A request still covered by the loading layer is on its way; otherwise its reply came while
    // the popup was away and nothing is pending any more.
    if (!LoadingLayer::getInstance()->isShowing()) pending = false;
    if (Research::heroMaxed(h)) {
        if (isShowing()) hide();
        return;
    }
    // The texts are filled before the popup appears, so the previous hero's figures are not shown.
    refresh();
    SmPopup::show();
}

void HeroPopup::refresh() {
    needRefresh = false;
    // A level-up may have been the hero's last; with no next level left to show, the popup closes.
    if (Research::heroMaxed(hero)) {
        if (isShowing()) hide();
        return;
    }
    title->setString(hero->getName());
    for (int c = 0; c < 2; ++c) {
        levels[c]->setString(getLevelText(c));
        for (size_t k = 0; k < statKeys().size(); ++k) stats[c][k]->setString(getStatText(c, static_cast<int>(k)));
    }
    price->setString(getPriceText());
    cards->setString(getCardText());
    // Only a pending request disables the button. With too few cards or too little gold it stays
    // active, so that a tap can explain what is lacking.
    button->setState(!pending);
}

std::string HeroPopup::getLevelText(int column) const {
    if (!hero) return "";
    // Stored levels count from 0: upgradeLevel 4 gives "Level 5" on the left and "Level 6" on the
    // right.
    return entry::formatString("Level %d", hero->upgradeLevel + 1 + column);
}

std::string HeroPopup::getStatText(int column, int stat) const {
    if (!hero || stat < 0 || stat >= static_cast<int>(statKeys().size())) return "";
    const std::string& key = statKeys()[stat];
    // Here the level goes in as stored, without the 1 added for display: upgradeLevel 4 reads the
    // stat at 4 and at 5.
    return key + ": " + std::to_string(hero->getInt(key, hero->upgradeLevel + column));
}

std::string HeroPopup::getPriceText() const {
    Obj* step = Research::heroStep(hero);
    // Without a next step the price is left blank.
    return step ? entry::formatMoney(step->getInt64("gold", 0), 6) : "";
}

std::string HeroPopup::getCardText() const {
    if (!hero) return "";
    return entry::formatString("%d/%d", hero->getRemain(), hero->getNeed());
}

void HeroPopup::levelUp() {
    // A second tap before the reply would send the same level-up twice.
    if (pending || !hero) return;
    if (Research::heroMaxed(hero)) {
        hide();
        return;
    }
    Obj* step = Research::heroStep(hero);
    // Cards are checked before gold, so a player short of both sees only the card hint.
    if (hero->getRemain() < hero->getNeed()) {
        GameScreen::showHintOnCurrent("Not enough cards!");
        return;
    }
    if (Manager::getInstance()->getGold() < step->getInt64("gold", 0)) {
        GameScreen::showHintOnCurrent("Not enough gold!");
        return;
    }
    Obj* p = new Obj();
    // Only the hero's id is sent. Neither gold nor cards are reduced here; the figures change once
    // the reply has been applied.
    p->add("hero", hero->getNameID());
    // Set before the request goes out, so a reply handled during the send would still find the
    // flag to clear.
    pending = true;
    button->setState(false);
    LoadingLayer::getInstance()->show(0, false, false);
    Research::send(Research::kLevelUpHero, p);
    p->release();
}

bool HeroPopup::onNetworkEvent(int ec, int code, Obj* reply) {
    if (code != Research::kLevelUpHero) return false;
    // Success or failure, the request is over; the root screen applies the reply after us.
    pending = false;
    button->setState(true);
    // Redrawing now would still show the old level, as the reply is not yet applied; update() does
    // it afterwards.
    needRefresh = true;
    // Returning false leaves the reply unclaimed, so the root screen still receives it.
    return false;
}

bool HeroPopup::onEvent(SmEvent* event) {
    // Several changes before the next update end in a single redraw.
    if (event->getCode() == EventCode::kHeroChanged) needRefresh = true;
    return false;
}

void HeroPopup::update(float) {
    // While the popup is hidden the flag stays set; show() refreshes anyway and clears it.
    if (needRefresh && isShowing()) refresh();
}
