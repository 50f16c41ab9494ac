// The squad screen of one kind (buildings, heroes or skills).
#include "screens/SquadUpgrade.h"

#include <algorithm>

#include "battle/units/Info.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/EventCodes.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "core/SmEvent.h"
#include "core/SuperManager.h"
#include "screens/ConfirmPopup.h"
#include "screens/GameScreen.h"
#include "screens/HeroPopup.h"
#include "screens/Research.h"
#include "screens/ShopPopup.h"
#include "screens/SquadCard.h"
#include "screens/SquadSelection.h"
#include "screens/UpgradeDetails.h"
#include "ui/EntryWidgets.h"
#include "screens/TutorialFlow.h"
#include "screens/TutorialLayer.h"
#include "ui/SmButton.h"
#include "ui/SmGridView.h"
#include "ui/SmLabel.h"
#include "ui/SmTouchGroup.h"

using engine::Size;
using engine::Vec2;

namespace {
constexpr int kBackground = 178, kCloseImage = 219, kButtonImage = 181, kVideoImage = 514, kListImage = 107;
// Client texts: the kinds' titles, and the captions of the details button.
constexpr int kTitleText[3] = {72, 51, 36};
constexpr int kUpgradeText = 19, kResearchText = 53;
// The pitch leaves 30 units between cards 190 wide, and a row is 25 units taller than a card.
// Changing the card size means changing these two along with it.
constexpr float kCardW = 190, kCardH = 240, kSlotPitch = 220, kRowH = 265;
const Vec2 kCentre(0.5f, 0.5f);

const char* const kFullText = "All slots are full!";
const char* const kNoSkillText = "You do not have any skill remaining, do you want to buy some skills?";

Size cardSize() { return Size(entry::scalef(kCardW), entry::scalef(kCardH)); }
}  // namespace

SquadUpgrade* SquadUpgrade::create() {
    auto* p = new SquadUpgrade();
    p->autorelease();
    p->initUpgrade();
    return p;
}

SquadUpgrade::~SquadUpgrade() {
    // The grid was made with this screen as its adapter, and a child is only let go by the base
    // class, after this class's own members are gone. Detaching first keeps the grid from asking a
    // half-destroyed screen for items.
    if (grid) grid->setAdapter(nullptr);
}

bool SquadUpgrade::initUpgrade() {
    SuperManager* m = SuperManager::getInstance();
    setBackground(m->getImage(kBackground), Size(entry::scalef(1840), entry::scalef(1040)));
    setHideBelow(true);
    title = entry::addLabelSTF(this, "", "", entry::scalef(50), Vec2(0, entry::scalef(465)), 0xFFE9BA, kCentre);
    closeButton = addCloseButton(m->getImage(kCloseImage), Vec2(entry::scalef(860), entry::scalef(460)));

    slotRow = SmTouchGroup::create();
    addNode(slotRow, Vec2(0, entry::scalef(270)), kCentre);

    // The list on a darker ground, apart from the squad's slots above it.
    entry::addScale9Sprite(this, m->getImage(kListImage), Size(entry::scalef(1240), entry::scalef(560)),
                           Vec2(-entry::scalef(260), -entry::scalef(215)), kCentre);
    // Size and centre match the dark sprite added just before, so the two have to be changed
    // together.
    grid = SmGridView::create(this, Size(entry::scalef(1240), entry::scalef(560)));
    grid->setItemPad(entry::scalef(20), entry::scalef(15));
    grid->setPadding(entry::scalef(15), 0, entry::scalef(15), 0);
    grid->setClipable(true);
    addNode(grid, Vec2(-entry::scalef(260), -entry::scalef(215)), kCentre);

    const float panelX = entry::scalef(660);
    nameLabel = entry::addLabelSTF(this, "", "", entry::scalef(44), Vec2(panelX, entry::scalef(40)), 0xFFFFFF, kCentre);
    levelLabel = entry::addLabelSTF(this, "", "", entry::scalef(34), Vec2(panelX, -entry::scalef(20)), 0xFFE9BA, kCentre);
    detailsButton = entry::withCaption(entry::addButton(this, m->getImage(kButtonImage), Vec2(panelX, -entry::scalef(130)), kCentre), "",
                                       entry::scalef(40));
    // The closure reads `focused` through the screen at tap time, so one handler serves whichever
    // definition the panel shows by then.
    detailsButton->setOnClick([this] { openDetails(focused); });
    videoButton = entry::addButton(this, m->getImage(kVideoImage), Vec2(panelX, -entry::scalef(340)), kCentre);
    videoButton->setOnClick([this] {
        if (focused) GameScreen::requestVideoReward(0, focused->getName());
    });
    videoLabel = SmLabel::createSTF("", "", entry::scalef(36));
    // In the button's own coordinates, half its width centres the text and the negative y puts it
    // below the picture.
    videoLabel->setPosition(Vec2(videoButton->getContentSize().width / 2, -entry::scalef(20)));
    videoButton->addChild(videoLabel);
    // Hidden until updateAds() finds a running research on the focused building.
    videoButton->setVisible(false);
    return true;
}

// Sets the state first (kind, candidates, slots), then the slot cards, then the focus, and only
// then reloads the grid, because the cards are filled from all of these. Calling it again on the
// same screen switches the kind.
void SquadUpgrade::show(int index, Info* info) {
    // The kind indexes the title and slot count tables, so it is forced into 0..2; an index of 5
    // shows kind 2.
    kind = std::clamp(index, 0, 2);
    const auto k = static_cast<SquadSelection::Index>(kind);
    title->setString(kindTitle(kind));
    infos = SquadSelection::candidates(k);
    slots = SquadSelection::getInstance().getSelected(k, false);
    // Pads the selection with nulls up to the kind's slot count, which lets the later code treat
    // null as an empty slot and read slots[0] without a size check.
    slots.resize(SquadSelection::kSlots[kind], nullptr);

    // One card per slot of this kind, made again when the kind changes.
    if (int(slotCards.size()) != SquadSelection::kSlots[kind]) {
        slotRow->removeAllChildren();
        // The vector holds bare pointers to cards owned by the row, so it has to be cleared
        // together with the row's children.
        slotCards.clear();
        const int n = SquadSelection::kSlots[kind];
        for (int i = 0; i < n; ++i) {
            SquadCard* c = SquadCard::create(cardSize());
            // Centres the row on x = 0: three slots give factors -1, 0 and 1, so -220, 0 and 220
            // before scaling; four give -330, -110, 110 and 330.
            c->setPosition(Vec2((i - (n - 1) / 2.0f) * entry::scalef(kSlotPitch), 0));
            // Captures the slot's number and not its definition, since the definitions move
            // between the cards as slots are filled and packed.
            c->setOnClick([this, i] { tapSlot(i); });
            slotRow->addChild(c);
            slotCards.push_back(c);
        }
    }
    showSlots();
    focused = nullptr;
    // A definition outside this kind's candidates counts as not given, because `kind` decides how
    // the panel and the details popup treat the focus. With no slot filled and no candidates the
    // focus becomes null, which the panel accepts.
    if (!info || std::find(infos.begin(), infos.end(), info) == infos.end()) info = slots[0] ? slots[0] : infos.empty() ? nullptr : infos[0];
    focus(info);
    // Comes after focus() because getItem() and fill() read `infos` and `focused` for the cards
    // they set up.
    grid->setState(SmScrollView::Reload);
    SmPopup::show();
    if (kind == SquadSelection::TOWER) TutorialFlow::buildingsShown(this);
}

std::string SquadUpgrade::kindTitle(int index) {
    return SuperManager::getInstance()->getClientString(kTitleText[std::clamp(index, 0, 2)]);
}

// --- slots ---

bool SquadUpgrade::add(SquadCard* card) {
    Info* info = card ? card->getInfo() : nullptr;
    // A definition already in a slot is refused without a hint; the hint is kept for a full squad.
    if (!info || std::find(slots.begin(), slots.end(), info) != slots.end()) return false;
    auto empty = std::find(slots.begin(), slots.end(), nullptr);
    SquadSelection& selection = SquadSelection::getInstance();
    // The test for an empty slot comes first, so with a full squad the store is not touched at
    // all.
    bool taken = empty != slots.end() && selection.setSelected(info, true) != SquadSelection::Result::SlotsFull;
    if (!taken && empty != slots.end()) {
        // The store counts selections no slot shows (a hero the player no longer owns): they give
        // way to the one the player picks rather than block a slot that looks empty.
        for (Info* c : infos)
            if (selection.isSelected(c) && std::find(slots.begin(), slots.end(), c) == slots.end()) selection.setSelected(c, false);
        // One second try after the hidden selections are cleared. If it fails too, the player gets
        // the same hint as with a full squad.
        taken = selection.setSelected(info, true) != SquadSelection::Result::SlotsFull;
    }
    if (!taken) {
        GameScreen::showHintOnCurrent(kFullText);
        return false;
    }
    *empty = info;
    card->setAddMark(false);
    card->setSelectedLook(true);
    // Slots in catalogue order, the empty ones last: the order the battle bars use.
    auto rank = [this](Info* i) { return i ? int(std::find(infos.begin(), infos.end(), i) - infos.begin()) : int(infos.size()); };
    // With candidates A, B, C and slots [A, C, null], adding B gives [A, C, B] with ranks 0, 2, 1,
    // which sorts to [A, B, C]. An empty slot ranks as infos.size(), behind each candidate.
    std::stable_sort(slots.begin(), slots.end(), [&](Info* a, Info* b) { return rank(a) < rank(b); });
    showSlots();
    play("fly_card");
    return true;
}

bool SquadUpgrade::remove(Info* info) {
    // Null is turned away before the search, since std::find would otherwise match an empty slot.
    auto it = info ? std::find(slots.begin(), slots.end(), info) : slots.end();
    if (it == slots.end()) return false;
    *it = nullptr;
    play("player_kick");
    SquadSelection::getInstance().setSelected(info, false);
    // The card may be scrolled out of the grid. Then there is nothing to redraw here, and fill()
    // reads the store when the definition gets a card again.
    if (SquadCard* card = findListCard(info)) {
        card->setSelectedLook(false);
        card->setAddMark(isAddable(info));
    }
    // Closes the gap without reordering the rest: [A, null, C] becomes [A, C, null].
    std::stable_partition(slots.begin(), slots.end(), [](Info* i) { return i != nullptr; });
    showSlots();
    return true;
}

// The focus moves on each tap that has a definition, whatever follows. The order of the later
// checks matters: a selected skill with no uses left returns before the offer to buy, which is
// meant for skills still outside the squad.
void SquadUpgrade::tapCard(SquadCard* card) {
    Info* info = card ? card->getInfo() : nullptr;
    if (!info) return;
    focus(info);
    if (SquadSelection::getInstance().isSelected(info)) {
        openDetails(info);
        return;
    }
    if (kind == SquadSelection::SKILL && info->getRemain() == 0) {
        // The closure runs later, from the confirmation, and uses this screen and the definition,
        // so both must still exist then. Without a hook it opens the shop on its skills.
        ConfirmPopup::create()->showConfirm(kNoSkillText, [this, info] {
            if (onBuySkill) onBuySkill(info);
            else ShopPopup::getInstance()->wantToShow(ShopPopup::SKILL);
        });
        return;
    }
    if (!isAddable(info)) return;
    add(card);
}

void SquadUpgrade::tapSlot(int i) {
    // An empty slot or a number out of range does nothing. Since remove() packs the slots, a
    // second tap on the same slot takes out the definition that moved into it.
    if (i >= 0 && i < int(slots.size()) && slots[i]) remove(slots[i]);
}

void SquadUpgrade::showSlots() {
    for (size_t i = 0; i < slotCards.size(); ++i) {
        Info* info = i < slots.size() ? slots[i] : nullptr;
        slotCards[i]->setInfo(info, kind);
        slotCards[i]->setSelectedLook(info != nullptr);
        // The null check keeps empty slots unlit when nothing is focused, as two null pointers
        // would compare equal.
        slotCards[i]->setFocusLook(info && info == focused);
    }
}

// Ownership is only asked of heroes. For them `info` must not be null; for the other kinds it is
// not read.
bool SquadUpgrade::isAddable(Info* info) const { return kind != SquadSelection::HERO || info->isBought(); }

// --- focus and panel ---

void SquadUpgrade::focus(Info* info) {
    focused = info;
    // Only cards currently in the grid can be updated here; one laid out later takes its focus
    // look from fill().
    for (const auto& node : grid->getContents())
        if (auto* card = dynamic_cast<SquadCard*>(node.get())) card->setFocusLook(info && card->getInfo() == info);
    for (SquadCard* card : slotCards) card->setFocusLook(info && card->getInfo() == info);
    showPanel();
}

void SquadUpgrade::showPanel() {
    nameLabel->setString(focused ? focused->getName() : std::string());
    levelLabel->setString(SquadCard::levelText(focused, kind));
    // Skills get no button because openDetails() has no popup for them.
    const bool details = focused && kind != SquadSelection::SKILL;
    detailsButton->setVisible(details);
    if (details)
        detailsButton->setText(SuperManager::getInstance()->getClientString(kind == SquadSelection::HERO ? kUpgradeText : kResearchText));
    // Called directly so the video button is right at once and does not wait for the next frame.
    updateAds();
}

void SquadUpgrade::updateAds() {
    // `focused` is tested first, so Research is not asked about a null definition.
    const bool running = focused && kind == SquadSelection::TOWER && Research::isRunning(focused);
    videoButton->setVisible(running);
    if (!running) return;
    Obj* step = Research::currentStep(focused);
    // "ads" is in seconds and the division drops the rest: 1800 gives 30, 119 gives 1. No current
    // step gives 0.
    const int minutes = step ? step->getInt("ads", 0) / 60 : 0;
    // Runs every frame: the label is laid out again only when its text changes.
    const std::string text = entry::formatString("-%d Mins", minutes);
    if (text != videoLabel->getString()) videoLabel->setString(text);
}

// Goes by the screen's kind, not the definition's, and does nothing for skills. So a tap on a
// skill already in the squad only focuses it.
void SquadUpgrade::openDetails(Info* info) {
    if (!info) return;
    if (kind == SquadSelection::TOWER) TutorialLayer::getInstance()->onAction(TutorialLayer::UPGRADE_ARCHER);
    if (kind == SquadSelection::HERO) HeroPopup::getInstance()->show(info);
    else if (kind == SquadSelection::TOWER) UpgradeDetails::getInstance()->show(info);
}

// --- list ---

SquadCard* SquadUpgrade::findListCard(const Info* info) const {
    if (!info) return nullptr;
    for (const auto& node : grid->getContents())
        if (auto* card = dynamic_cast<SquadCard*>(node.get()))
            if (card->getInfo() == info) return card;
    return nullptr;
}

void SquadUpgrade::fill(SquadCard* card, Info* info) {
    card->setInfo(info, kind);
    const bool selected = SquadSelection::getInstance().isSelected(info);
    card->setSelectedLook(selected);
    // The "add" mark and the selected look exclude each other; a hero not yet owned has neither.
    card->setAddMark(!selected && isAddable(info));
    card->setFocusLook(info == focused);
}

engine::Node* SquadUpgrade::getItem(int index, engine::Node* reuse) {
    if (index < 0 || index >= int(infos.size())) return nullptr;
    // The cast gives null both for no node and for a node of another type, and either way a new
    // card is made.
    auto* card = dynamic_cast<SquadCard*>(reuse);
    if (!card) {
        card = SquadCard::create(cardSize());
        // Captures the card, not the index: the grid hands cards back for other entries, and
        // tapCard() reads the definition the card holds at that moment.
        card->setOnClick([this, card] { tapCard(card); });
    }
    fill(card, infos[index]);
    return card;
}

float SquadUpgrade::getItemSize() { return entry::scalef(kCardW); }
float SquadUpgrade::getGroupSize() { return entry::scalef(kRowH); }

// --- events and frames ---

bool SquadUpgrade::onEvent(SmEvent* event) {
    const int code = event->getCode();
    if (code == EventCode::kResearchFinished || code == EventCode::kHeroChanged || code == EventCode::kSkillBought) {
        // Refills the cards in place, as ownership, levels or remaining uses may have changed.
        // `infos` and `slots` stay as they are; only show() reads them afresh.
        for (const auto& node : grid->getContents())
            if (auto* card = dynamic_cast<SquadCard*>(node.get())) fill(card, card->getInfo());
        showSlots();
        showPanel();
    }
    return false;  // the screen and the popups below may want it too
}

void SquadUpgrade::onEnter() {
    SmPopup::onEnter();
    // The per-frame update lets the video button appear and vanish with the research while the
    // screen is open. onExit() ends it.
    scheduleUpdate();
}

void SquadUpgrade::onExit() {
    unscheduleUpdate();
    SmPopup::onExit();
}

void SquadUpgrade::update(float) { updateAds(); }

void SquadUpgrade::play(const std::string& name) {
    // A sound hook replaces the audio manager entirely; the two do not both play.
    if (sound) sound(name);
    else SmAudioManager::getInstance()->playSound(name);
}
