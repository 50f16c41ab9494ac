// The store-rating prompt and the rules for when it may show.
#include "screens/RatePopup.h"

#include <cstdlib>
#include <ctime>

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/image/SpriteFrameCache.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/social/StoreReview.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"

namespace {
// Decides when the rating prompt may show and records the player's answer in the user defaults.
// checkToShow is the gated way in: it tests the stored flags and the day gap, stores today's day
// and then calls show, which builds the content the first time. The two buttons end in refuse and
// accept, each writing a flag that the next checkToShow reads. The last shown day lives both in
// lastDay and in the settings, and the two are written together.
constexpr int kSheet = 15, kPicture = 212, kRefuseImage = 213, kCloseImage = 214, kAcceptImage = 215;
constexpr int kMessageText = 13, kRefuseText = 14, kAcceptText = 15;
constexpr int kMessageColour = 0xFFEABB, kTitleColour = 0xFFE9BA;
constexpr const char* kDayKey = "rate";
constexpr const char* kAcceptKey = "rate_accept";
constexpr const char* kRefuseKey = "rate_refuse";
const engine::Vec2 kCentre(0.5f, 0.5f);

engine::Vec2 at(float x, float y) { return engine::Vec2(entry::scalef(x), entry::scalef(y)); }

int localDayOfYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_yday;
}

// Returned by reference so that setToday can replace the clock in place; an empty function there
// brings localDayOfYear back.
std::function<int()>& todayClock() {
    static std::function<int()> clock = localDayOfYear;
    return clock;
}

RatePopup* g_popup = nullptr;
}  // namespace

RatePopup* RatePopup::getInstance() {
    if (!g_popup) g_popup = new RatePopup();
    return g_popup;
}

// The release gives back the reference that new created. A later getInstance makes a fresh popup,
// which reads the last day from the settings again.
void RatePopup::destroyInstance() {
    if (!g_popup) return;
    g_popup->removeFromParent();
    g_popup->release();
    g_popup = nullptr;
}

void RatePopup::setToday(std::function<int()> today) { todayClock() = today ? std::move(today) : localDayOfYear; }

RatePopup::RatePopup() {
    lastDay = engine::UserDefault::getInstance()->getIntegerForKey(kDayKey, 0);
    setCanBack(false);
    setCanDismiss(false);
}

bool RatePopup::checkToShow() {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    if (settings->getBoolForKey(kAcceptKey, false)) return false;
    const int today = todayClock()();
    // The gap counts days that must be skipped: shown on day 10, the prompt is free again on day
    // 12, or on day 13 once refused.
    const int gap = settings->getBoolForKey(kRefuseKey, false) ? 2 : 1;
    // The absolute difference keeps the prompt from being blocked when the day number starts again
    // at new year: last shown on 360, day 5 gives 355.
    if (std::abs(today - lastDay) <= gap) return false;
    lastDay = today;
    settings->setIntegerForKey(kDayKey, today);
    show();
    return true;
}

void RatePopup::build() {
    loaded = true;
    SuperManager* m = SuperManager::getInstance();
    const std::string sheet = m->getPlist(kSheet);
    if (!sheet.empty()) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    setBackground(m->getImage(kPicture), engine::Size());
    entry::addLabelSTF(this, entry::getString(kAcceptText), "", entry::scalef(47), at(0, 320), kTitleColour, kCentre);
    SmLabel* message = entry::addLabelSTF(this, entry::getString(kMessageText), "", entry::scalef(40), at(0, 50), kMessageColour, kCentre);
    message->setAlignment(engine::TextHAlignment::Center);
    SmButton* no = entry::withCaption(entry::addButton(this, m->getImage(kRefuseImage), at(-200, -210), kCentre),
                                      entry::getString(kRefuseText), entry::scalef(42));
    no->setOnClick([this] { refuse(); });
    SmButton* yes = entry::withCaption(entry::addButton(this, m->getImage(kAcceptImage), at(200, -210), kCentre),
                                       entry::getString(kAcceptText), entry::scalef(42));
    yes->setOnClick([this] { accept(); });
    addCloseButton(m->getImage(kCloseImage), at(460, 285));
}

void RatePopup::show() {
    if (!loaded) build();
    SmPopup::show();
}

void RatePopup::refuse() {
    engine::UserDefault::getInstance()->setBoolForKey(kRefuseKey, true);
    hide();
}

void RatePopup::accept() {
    // Stored before the store page opens, so the prompt is retired whatever the player then does
    // there.
    engine::UserDefault::getInstance()->setBoolForKey(kAcceptKey, true);
    StoreReview::getInstance().open();
    hide();
}
