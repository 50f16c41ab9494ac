// The arena popup: the rating, the bet choice and the fight button.
#include "screens/PvPPopup.h"

#include <algorithm>

#include "battle/units/Manager.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "net/SIOManager.h"
#include "platform/engine/base/Saturate.h"
#include "screens/GameScreen.h"
#include "screens/LoadingLayer.h"
#include "screens/PlayScreen.h"
#include "screens/PvPItem.h"
#include "screens/PvPPlayer.h"
#include "screens/PvPStart.h"
#include "screens/ShopGuards.h"
#include "screens/SquadPopup.h"
#include "ui/EntryWidgets.h"
#include "ui/SmAvatar.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScreen.h"
#include "ui/SmSegmentLabel.h"
#include "ui/SmSprite.h"
#include "ui/SmTouchGroup.h"

using engine::Vec2;

namespace {
// Turns the arena reply into a two-tab panel and the bet choice into one match request. build
// creates the widgets once; show(reply) then fills the list, the price, the tax and the bets at
// each opening. A bet's amount lives in its checkbox's code, where toggleBet keeps at most one box
// chosen and getBet reads it for fight. fight locks the button and sets pending; onNetworkEvent
// undoes both, stores the balances and hands a good reply to PvPStart.
constexpr int kBackground = 178, kButtonImage = 181, kCloseImage = 219, kGoldImage = 342, kGemImage = 495,
              kDefaultAvatar = 476;
constexpr const char* kTab = "pvp_tab.png";
constexpr const char* kTabOn = "pvp_tab_on.png";
constexpr const char* kBet = "pvp_bet.png";
constexpr const char* kBetOn = "pvp_bet_on.png";
constexpr const char* kFrame = "world_avatar2.png";
constexpr const char* kNote = "You will be awarded betting Gems if you win the match or\nyou will lose your betting Gems";
constexpr int kTextColour = 0xFFE9BA;
constexpr float kWidth = 1500, kHeight = 860;
const Vec2 kCentre(0.5f, 0.5f);

float s(float v) { return entry::scalef(v); }
// A place on a tab's layer, given from the panel's centre.
Vec2 L(float x, float y) { return Vec2(x + s(kWidth) / 2, y + s(kHeight) / 2); }

// A null name becomes an empty string, because building a std::string from null is undefined.
std::string image(int index) {
    const char* name = SuperManager::getInstance()->getImage(index);
    return name ? name : "";
}

// `size` is in design units and scaled here, but `at` must come already scaled.
SmLabel* text(engine::Node* parent, const std::string& t, float size, const Vec2& at, const Vec2& anchor = kCentre) {
    return entry::addLabelSTF(parent, t, "", s(size), at, kTextColour, anchor);
}

// A row of a caption, a value and an icon, centred on `at`; returns the value's label.
SmLabel* segment(engine::Node* parent, const std::string& caption, int icon, const Vec2& at) {
    // Nothing refreshes the row here, so the label returned should be changed through setValue and
    // not by setString alone.
    auto* row = SmSegmentLabel::create();
    row->setAnchorPoint(kCentre);
    row->setPosition(at);
    parent->addChild(row);
    if (!caption.empty()) {
        auto* l = SmLabel::createSTF(caption + " ", "", s(34));
        l->setTextColor(engine::Color4B(0xFF, 0xE9, 0xBA, 0xFF));
        row->addChild(l);
    }
    auto* value = SmLabel::createSTF("", "", s(34));
    row->addChild(value);
    // A negative icon means none, as for the bet tax row.
    if (icon >= 0) {
        auto* i = SmSprite::create(image(icon));
        i->setFit(SmSprite::INSIDE, engine::Size(s(48), s(48)));
        row->addChild(i);
    }
    return value;
}

// A segment's value: the row lays itself out again.
void setValue(SmLabel* value, const std::string& text) {
    value->setString(text);
    // The value sits between the caption and the icon, so a longer text has to push the icon
    // aside.
    if (auto* row = dynamic_cast<SmSegmentLabel*>(value->getParent())) row->refresh();
}

void send(int id, Obj* params) {
    if (PlayScreen* screen = PlayScreen::getInstance()) screen->request(id, params);
    else sendData(id, params);
}

}  // namespace

PvPPopup* PvPPopup::instance_ = nullptr;

PvPPopup* PvPPopup::getInstance() {
    // The reference from new is kept for instance_ and given back in destroyInstance, so hiding
    // the popup does not free it.
    if (!instance_) {
        instance_ = new PvPPopup();
        instance_->build();
    }
    return instance_;
}

void PvPPopup::destroyInstance() {
    if (!instance_) return;
    PvPPopup* p = instance_;
    // Cleared before the removal, so a getInstance during it builds a new popup instead of
    // returning the one on its way out.
    instance_ = nullptr;
    if (SmScreen* screen = SmScreen::current()) screen->removePopup(p);
    p->release();
}

void PvPPopup::build() {
    setBackground(image(kBackground), engine::Size(s(kWidth), s(kHeight)));
    text(this, "ARENA", 56, Vec2(0, s(kHeight / 2 - 60)));
    addCloseButton(image(kCloseImage), Vec2(s(kWidth / 2 - 70), s(kHeight / 2 - 70)));
    const char* captions[2] = {"Top 10", "BATTLE"};
    for (int i = 0; i < 2; ++i) {
        tabs[i] = SmCheckbox::create(entry::scalef(240, 80), kTab, kTabOn, captions[i], "", s(34), kTextColour, Vec2(-0.5f, -0.5f), kCentre);
        tabs[i]->setAnchorPoint(kCentre);
        // Tab 0 is centred at -750 + 170 = -580 and tab 1 at -320, both measured from the panel's
        // centre in design units.
        tabs[i]->setPosition(Vec2(s(-kWidth / 2 + 170 + 260 * i), s(kHeight / 2 - 150)));
        tabs[i]->setOnClick([this, i] { showLayer(i); });
        addChild(tabs[i]);
        // Touch groups the size of the panel, so that their buttons take taps.
        auto* layer = SmTouchGroup::create();
        layer->setContentSize(engine::Size(s(kWidth), s(kHeight)));
        layer->setPosition(Vec2(0, 0));
        addChild(layer);
        layers[i] = layer;
    }
    buildTop(layers[TOP]);
    buildBattle(layers[BATTLE]);
    // Has to come last: showLayer uses both tabs, both layers and the card that buildBattle
    // creates.
    showLayer(BATTLE);
}

void PvPPopup::buildTop(engine::Node* layer) {
    const engine::Size view(s(1300), s(560));
    // The headings follow the row's own layout: the grid's left edge is at -650, and PvPItem puts
    // the name 190 further right and the rating 30 short of the right edge. Change them together.
    text(layer, "NAME", 34, L(s(-650 + 190), s(200)), Vec2(0, 0.5f));
    text(layer, "Elo", 34, L(s(650 - 30), s(200)), Vec2(1, 0.5f));
    grid = SmAutoGridView<PvPItem>::create(view, engine::Size(view.width, s(90)));
    grid->setPadding(s(90), 0, 0, 0);
    grid->setAnchorPoint(kCentre);
    grid->setPosition(L(0, s(-60)));
    layer->addChild(grid);
}

void PvPPopup::buildBattle(engine::Node* layer) {
    // The player's card, at the left.
    card = engine::Node::create();
    layer->addChild(card);
    avatar = SmAvatar::create(s(220), kFrame, s(15));
    // L moves the origin from the panel's centre to the layer's corner: (-490, 60) becomes (750 -
    // 490, 430 + 60) = (260, 490) in design units.
    avatar->setPosition(L(s(-490), s(60)));
    avatar->setEnable(false);
    card->addChild(avatar);
    name = text(card, "", 38, L(s(-490), s(-90)));
    uid = text(card, "", 30, L(s(-490), s(-145)));
    // Price, tax, the bets and their note, at the right.
    const float x = s(180);
    price = segment(layer, "Battle tax in your rank is:", kGoldImage, L(x, s(230)));
    tax = segment(layer, "Bet Tax:", -1, L(x, s(165)));
    text(layer, "BET", 44, L(x, s(95)));
    SmLabel* note = text(layer, kNote, 26, L(x, s(25)));
    note->setAlignment(engine::TextHAlignment::Center);
    for (int i = 0; i < 3; ++i) {
        bets[i] = SmCheckbox::create(entry::scalef(230, 130), kBet, kBetOn, "", "", s(30), kTextColour, Vec2(-0.5f, -0.5f), kCentre);
        bets[i]->setAnchorPoint(kCentre);
        // The centres are at -90, 180 and 450, so boxes 230 wide leave gaps of 40.
        bets[i]->setPosition(L(x + s(270) * (i - 1), s(-115)));
        bets[i]->setOnClick([this, i] { toggleBet(i); });
        layer->addChild(bets[i]);
        text(bets[i], "BET", 30, Vec2(s(115), s(95)));
        betTexts[i] = segment(bets[i], "", kGemImage, Vec2(s(115), s(40)));
    }
    auto* squad = entry::withCaption(entry::addButton(layer, image(kButtonImage), L(x - s(200), s(-300)), kCentre), "SQUAD", s(40));
    squad->setOnClick([] { SquadPopup::getInstance()->show(); });
    fightButton = entry::withCaption(entry::addButton(layer, image(kButtonImage), L(x + s(200), s(-300)), kCentre), "FIGHT", s(40));
    fightButton->setOnClick([this] { fight(); });
}

void PvPPopup::show(Obj* reply) {
    if (!reply) return;
    setRank(reply->at("data"));
    setValue(tax, reply->getString("tax", "") + "%");
    pvpPrice = reply->getInt("pvpPrice", 0);
    setValue(price, entry::formatString("%d", pvpPrice));
    Obj* range = reply->at("betRange");
    for (int i = 0; i < 3; ++i) {
        // An amount the server cannot mean (missing, negative) is no bet to offer.
        const long long v = range && range->is(Obj::Array) ? range->getInt64(i) : 0;
        // An amount above the int range is clamped to the largest int. With a betRange of [10, 50,
        // -5] the boxes get 10, 50 and 0, and the last one is disabled.
        amounts[i] = v > 0 ? engine::saturatingInt(v) : 0;
        setValue(betTexts[i], std::to_string(amounts[i]));
        bets[i]->code = amounts[i];
        // A bet chosen at the last opening is not carried over.
        bets[i]->setSelected(false);
        bets[i]->setEnable(amounts[i] > 0);
    }
    // The balances, when the reply carries them (after a match that gave an entry back).
    Manager::getInstance()->setGold(reply->getInt64("gold", -1));
    Manager::getInstance()->setGem(reply->getInt64("gem", -1));
    refreshPlayer();
    showLayer(BATTLE);
    SmPopup::show();
}

void PvPPopup::refreshPlayer() {
    SuperManager* m = SuperManager::getInstance();
    std::string shown;
    if (Obj* profile = Manager::getInstance()->getData(); profile && profile->is(Obj::Map)) shown = profile->getString("name", "");
    name->setString(formatName(shown, m->getUID()));
    uid->setString(entry::formatString2("UID: %06d", m->getUID()));
    // The default picture goes in first, so it stays when there is no avatar map.
    avatar->getPicture()->setImage(image(kDefaultAvatar));
    if (Obj* ref = m->at("avatar"); ref && ref->is(Obj::Map)) avatar->setImage(ref, image(kDefaultAvatar), true);
}

void PvPPopup::showLayer(int index) {
    // An index other than TOP falls back to BATTLE, so tab is a valid index for both arrays.
    tab = index == TOP ? TOP : BATTLE;
    for (int i = 0; i < 2; ++i) {
        tabs[i]->setSelected(i == tab);
        layers[i]->setVisible(i == tab);
    }
    card->setVisible(tab == BATTLE);
}

void PvPPopup::setRank(Obj* list) {
    // Cleared even when the list is null or not an array, which leaves the grid empty. Entries
    // that are not maps are dropped, so later ones move up.
    grid->data.clear();
    if (list && list->is(Obj::Array))
        for (int i = 0; i < list->size(); ++i)
            if (Obj* row = list->at(i); row && row->is(Obj::Map)) grid->data.emplace_back(row);
    grid->setState(SmScrollView::Reload);
    if (grid->onDataChanged) grid->onDataChanged();
}

void PvPPopup::toggleBet(int index) {
    if (index < 0 || index >= 3 || !bets[index]->isEnable()) return;
    // Read before the loop, which overwrites the selection. A tap on bet 1 while it is chosen
    // gives false and clears all three; a tap on bet 2 then selects it alone.
    const bool on = !bets[index]->isSelected();
    for (int i = 0; i < 3; ++i) bets[i]->setSelected(i == index && on);
}

int PvPPopup::getBet() const {
    for (SmCheckbox* b : bets)
        if (b->isSelected() && b->isEnable()) return std::max(0, b->code);
    return 0;
}

void PvPPopup::fight() {
    if (pending) return;  // the first FIGHT's reply is still to come
    // Short of gold or gems: the shop's question, and nothing is sent.
    if (requireBuyGold(pvpPrice)) return;
    const int bet = getBet();
    if (requireBuyGem(bet)) return;
    pending = true;
    fightButton->setState(false);
    LoadingLayer::getInstance()->show(0, false, false);
    Obj* params = new Obj(Obj::Map);
    params->add("bet", bet);
    params->autorelease();
    send(kFightRequest, params);
}

bool PvPPopup::onNetworkEvent(int ec, int code, Obj* reply) {
    if (code != kFightRequest) return false;
    // Unlocked before ec is looked at, so the player can try again after an error, with the popup
    // still open.
    pending = false;
    fightButton->setState(true);
    LoadingLayer::getInstance()->hide(false);
    // What the server holds now, success or not (a missing field leaves the balance as it is).
    Manager::getInstance()->setGold(reply->getInt64("gold", -1));
    Manager::getInstance()->setGem(reply->getInt64("gem", -1));
    if (ec != 0) {
        if (auto* screen = dynamic_cast<GameScreen*>(SmScreen::current())) screen->notify(reply, true);
        return true;
    }
    hide();
    PvPStart::getInstance()->show(reply);
    SmAudioManager::getInstance()->playSound("battle_click");
    return true;
}

// The value with its percent sign, such as 5%; the caption is a label of its own.
const std::string& PvPPopup::getTaxText() const { return tax->getString(); }
const std::string& PvPPopup::getPriceText() const { return price->getString(); }
const std::string& PvPPopup::getPlayerName() const { return name->getString(); }
