// The end of an arena match as the server decided it (push 44).
#include "screens/PvPResult.h"

#include <climits>

#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Saturate.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "screens/LoadingLayer.h"
#include "screens/PlayScreen.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
// Shows the outcome of a match from the server's reply and offers the way back to the arena.
// create only sets how the popup behaves; show builds the contents, and its two buttons lead to
// pressContinue and pressShare. Call show once per popup, since each call adds a fresh set of
// labels and buttons. The share action is kept outside the popups, so one setShare serves later
// results too.
constexpr int kBackground = 178, kButtonImage = 181, kGemImage = 495;
constexpr int kGreen = 0x00FF32, kRed = 0xFF0000, kTextColour = 0xFFE9BA;
constexpr float kWidth = 1000, kHeight = 760;
const Vec2 kCentre(0.5f, 0.5f);
float s(float v) { return entry::scalef(v); }

// A static inside the function is created at the first call, so setShare does not depend on the
// order of static initialisation. It is returned by reference: setShare writes it and pressShare
// reads it.
std::function<void()>& shareHook() {
    static std::function<void()> hook;
    return hook;
}
}  // namespace

PvPResult* PvPResult::create() {
    auto* p = new PvPResult();
    p->autorelease();
    p->setCanBack(false);
    p->setCanDismiss(false);
    p->setCloudOpacity(200);
    return p;
}

void PvPResult::setShare(std::function<void()> share) { shareHook() = std::move(share); }

std::string PvPResult::changeText(long long addElo) {
    // -LLONG_MIN does not fit in a long long, so that one value is shown as LLONG_MAX instead of
    // being negated.
    const long long magnitude = addElo < 0 ? (addElo == LLONG_MIN ? LLONG_MAX : -addElo) : addElo;
    return entry::formatString("%c %lld", addElo >= 1 ? '+' : '-', magnitude);
}

void PvPResult::show(Obj* reply) {
    if (!reply) return;
    SuperManager* m = SuperManager::getInstance();
    const char* panel = m->getImage(kBackground);
    setBackground(panel ? panel : "", engine::Size(s(kWidth), s(kHeight)));
    win = reply->getInt("isWin", 0) != 0;
    if (auto* look = SkeletonLoader::getInstance()->getSkeleton(win ? "pvp_win" : "pvp_lose")) {
        look->setPosition(Vec2(0, s(200)));
        look->setAnimation(0, "animation", false);
        addChild(look);
    }
    SmAudioManager::getInstance()->playSound(win ? "battle_win" : "battle_lose");
    Manager::getInstance()->setGem(reply->getInt64("gem", -1));

    const long long after = reply->getInt64("elo", 0), added = reply->getInt64("addElo", 0);
    entry::addLabelSTF(this, "ELO:", "", s(44), Vec2(s(-300), s(-20)), kTextColour, Vec2(0, 0.5f));
    // The reply's elo is the rating after the match, so the change is taken off again: 1512 with
    // addElo 12 gives 1500, and so does 1495 with -5.
    elo = entry::addLabelSTF(this, entry::formatMoney(engine::saturatingAdd(after, -added), 7), "", s(44), Vec2(s(-90), s(-20)),
                             kTextColour, Vec2(0, 0.5f));
    // The same limit as for the sign in changeText, so a change of 0 is red with a minus.
    changeColour = added >= 1 ? kGreen : kRed;
    change = entry::addLabelSTF(this, changeText(added), "", s(44), Vec2(s(170), s(-20)), changeColour, Vec2(0, 0.5f));
    entry::addLabelSTF(this, "GEM:", "", s(44), Vec2(s(-300), s(-110)), kTextColour, Vec2(0, 0.5f));
    gem = entry::addLabelSTF(this, entry::formatString("%lld", reply->getInt64("addGem", 0)), "", s(44), Vec2(s(-90), s(-110)),
                             kGreen, Vec2(0, 0.5f));
    // Placed by the gem label's width, so that label must exist first. The text starts at -90 and
    // the icon at width - 60, a gap of 30 units.
    SmSprite* icon = entry::addSprite(this, m->getImage(kGemImage) ? m->getImage(kGemImage) : "",
                                      Vec2(s(-80) + gem->getContentSize().width + s(20), s(-110)), Vec2(0, 0.5f));
    icon->setFit(SmSprite::INSIDE, engine::Size(s(56), s(56)));
    const char* captions[2] = {"Continue", "Share"};
    for (int i = 0; i < 2; ++i) {
        auto* b = entry::withCaption(entry::addButton(this, m->getImage(kButtonImage) ? m->getImage(kButtonImage) : "",
                                                      Vec2(s(180) * (i == 0 ? -1 : 1), s(-kHeight / 2 + 100)), kCentre),
                                     captions[i], s(40));
        b->setOnClick([this, i] { i == 0 ? pressContinue() : pressShare(); });
    }
    SmPopup::show();
}

void PvPResult::pressContinue() {
    if (answered) return;  // a second tap during the hide goes nowhere
    answered = true;
    // Keeps the popup alive until the method ends, in case hide drops the last other reference.
    engine::RefPtr<PvPResult> self(this);
    hide();
    if (PlayScreen* screen = PlayScreen::getInstance()) {
        screen->showWorld();
        LoadingLayer::getInstance()->show(0, false, false);
        screen->request(kArenaInfo, nullptr);
    }
}

void PvPResult::pressShare() {
    // Calling an empty std::function throws, hence the test. answered is left alone: Share neither
    // closes the popup nor blocks Continue.
    if (shareHook()) shareHook()();
}

const std::string& PvPResult::getEloText() const { return elo->getString(); }
const std::string& PvPResult::getChangeText() const { return change->getString(); }
const std::string& PvPResult::getGemText() const { return gem->getString(); }
