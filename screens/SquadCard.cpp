// One definition on the squad screens.
#include "screens/SquadCard.h"

#include "battle/units/Info.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "screens/Research.h"
#include "screens/SquadSelection.h"
#include "ui/EntryWidgets.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmSprite.h"

using engine::Size;
using engine::Vec2;

namespace {
constexpr int kFrameImage = 290, kAddImage = 479;
const engine::Color3B kSelectedColour{80, 230, 80}, kFocusColour{250, 210, 60};
const Vec2 kCentre(0.5f, 0.5f);
}  // namespace

SquadCard* SquadCard::create(const Size& size) {
    // The card is autoreleased, so the caller has to add it to a parent or retain it before the
    // current frame's pool is emptied.
    auto* c = new SquadCard();
    c->autorelease();
    c->initCard(size);
    return c;
}

bool SquadCard::initCard(const Size& size) {
    type = PLAIN;
    ready();
    setContentSize(size);
    SuperManager* m = SuperManager::getInstance();
    const std::string frameImage = m->getImage(kFrameImage);
    const float w = size.width, h = size.height;
    const Vec2 mid(w / 2, h / 2);
    // The looks sit behind the frame and show as a coloured rim around it.
    focusLook = entry::addScale9Sprite(this, frameImage, Size(w + entry::scalef(30), h + entry::scalef(30)), mid, kCentre);
    focusLook->setColor(kFocusColour);
    focusLook->setVisible(false);
    // Added after the focus look and smaller than it: 14 extra units leave a rim of 7 on each side
    // against 15, so a card with both looks shows green inside yellow.
    selectedLook = entry::addScale9Sprite(this, frameImage, Size(w + entry::scalef(14), h + entry::scalef(14)), mid, kCentre);
    selectedLook->setColor(kSelectedColour);
    selectedLook->setVisible(false);
    frame = entry::addScale9Sprite(this, frameImage, size, mid, kCentre);
    icon = entry::addSprite(this, "", Vec2(w / 2, h * 0.56f), kCentre);
    cardsLabel = entry::addLabelSTF(this, "", "", entry::scalef(28), Vec2(w / 2, h - entry::scalef(24)), 0xFFFFFF, kCentre);
    levelLabel = entry::addLabelSTF(this, "", "", entry::scalef(30), Vec2(w / 2, entry::scalef(30)), 0xFFE9BA, kCentre);
    // Where a building's cards text would be: a running research is never at "MAX".
    timeLabel = entry::addLabelSTF(this, "", "", entry::scalef(26), Vec2(w / 2, h - entry::scalef(24)), 0x8CE6FF, kCentre);
    timeLabel->setVisible(false);
    addMark = entry::addSprite(this, m->getImage(kAddImage), Vec2(w - entry::scalef(24), h - entry::scalef(24)), kCentre);
    addMark->setFit(SmSprite::INSIDE, Size(entry::scalef(56), entry::scalef(56)));
    addMark->setVisible(false);
    // Comes last because it writes to the icon, the frame and the labels built above. A new card
    // is therefore an empty slot until its owner fills it.
    setInfo(nullptr, 0);
    return true;
}

// Resets everything that depends on the definition, so a recycled card keeps no text or icon of
// its former one. The add mark and the two looks are left as they were; whoever re-fills the card
// sets those.
void SquadCard::setInfo(Info* i, int k) {
    info = i;
    kind = k;
    icon->setImage(info ? entry::formatString("squad_ic_%s.png", info->getKey()) : std::string());
    // The icon is fitted into a square of 70% of the card's width: a width of 150 gives a side of
    // 105.
    const float side = getContentSize().width * 0.7f;
    icon->setFit(SmSprite::INSIDE, Size(side, side));
    icon->setVisible(info != nullptr);
    frame->setOpacity(info ? 255 : 120);
    refresh();
}

void SquadCard::refresh() {
    levelLabel->setString(info ? levelText(info, kind) : std::string());
    cardsLabel->setString(info ? cardsText(info, kind) : std::string());
    // -1 means that no countdown is on display. Without this reset, a re-filled card whose new
    // research has the same seconds left would skip the text, and one without research would look
    // as if its own had just ended.
    shownSeconds = -1;
    updateTime();
}

void SquadCard::updateTime() {
    const bool running = info && kind == SquadSelection::TOWER && Research::isRunning(info);
    timeLabel->setVisible(running);
    if (!running) {
        // True only on the first call after a countdown was shown, so the two labels are rewritten
        // once and not on every frame.
        if (shownSeconds != -1) {
            // The research just ended: the level went up.
            shownSeconds = -1;
            levelLabel->setString(levelText(info, kind));
            cardsLabel->setString(cardsText(info, kind));
        }
        return;
    }
    const int64_t left = Research::remaining(info);
    // This runs every frame while the displayed value changes once a second, so the label is
    // rebuilt only for a new second.
    if (left == shownSeconds) return;
    shownSeconds = left;
    timeLabel->setString(timeText(left));
}

// The countdown ticks only while the card is on stage. shownSeconds survives an exit, so a
// research that ends meanwhile is noticed by the first update after the return.
void SquadCard::onEnter() {
    SmButton::onEnter();
    scheduleUpdate();
}

void SquadCard::onExit() {
    unscheduleUpdate();
    SmButton::onExit();
}

void SquadCard::update(float) {
    if (info && kind == SquadSelection::TOWER) updateTime();
}

void SquadCard::setAddMark(bool on) { addMark->setVisible(on); }
bool SquadCard::hasAddMark() const { return addMark->isVisible(); }
void SquadCard::setSelectedLook(bool on) { selectedLook->setVisible(on); }
bool SquadCard::isSelectedLook() const { return selectedLook->isVisible(); }
void SquadCard::setFocusLook(bool on) { focusLook->setVisible(on); }
bool SquadCard::isFocusLook() const { return focusLook->isVisible(); }

// --- texts ---

std::string SquadCard::levelText(Info* info, int kind) {
    if (!info || kind == SquadSelection::SKILL) return "";
    // Levels are stored from 0 and shown from 1: a stored 0 reads "Level 1".
    return entry::formatString("Level %d", info->getUpgradeLevel() + 1);
}

std::string SquadCard::cardsText(Info* info, int kind) {
    if (!info) return "";
    switch (kind) {
        case SquadSelection::HERO: return Research::heroMaxed(info) ? "MAX" : entry::formatString("%d/%d", info->getRemain(), info->getNeed());
        // With five research steps, stored level 5 gives "MAX" here while levelText says "Level
        // 6".
        case SquadSelection::TOWER: return info->getUpgradeLevel() >= info->steps->size() ? "MAX" : "";
        default: return entry::formatString("x%d", info->getRemain());
    }
}

std::string SquadCard::timeText(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    // 3725 seconds give h = 1, m = 125 / 60 = 2 and s = 5, so "1h 2m 5s"; 59 seconds give "0m
    // 59s".
    const long long h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    if (h > 0) return entry::formatString("%lldh %lldm %llds", h, m, s);
    return entry::formatString("%lldm %llds", m, s);
}
