// The choice between two progressions of one account.
#include "screens/ConnectConfict.h"

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "screens/GameScreen.h"
#include "screens/LoadingLayer.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScreen.h"

using engine::Vec2;

namespace {
constexpr int kBackground = 178, kButtonImage = 181;
// Used as the anchor of the labels and buttons below, so their coordinates name the widget's
// middle.
const Vec2 kCentre(0.5f, 0.5f);

// Gives one panel its four lines, such as "Level 12", "star 340", "gold 5000" and "gem 20". A null
// player or one that is not a map gives "-", and a missing field reads as 0.
std::string describe(Obj* player) {
    if (!player || !player->is(Obj::Map)) return "-";
    return entry::formatString("Level %d", player->getInt("level", 0)) + "\n" +
           entry::formatString("star %lld", player->getInt64("star", 0)) + "\n" +
           entry::formatString("gold %lld", player->getInt64("gold", 0)) + "\n" +
           entry::formatString("gem %lld", player->getInt64("gem", 0));
}
}  // namespace

ConnectConfict* ConnectConfict::instance_ = nullptr;

ConnectConfict* ConnectConfict::getInstance() {
    if (!instance_) {
        instance_ = new ConnectConfict();
        instance_->build();
    }
    return instance_;
}

// The static pointer is cleared before the removal, so a getInstance call made meanwhile builds a
// new popup instead of returning the one being dropped. The release comes last because the removal
// still uses the object.
void ConnectConfict::destroyInstance() {
    if (!instance_) return;
    ConnectConfict* c = instance_;
    instance_ = nullptr;
    // Its screen may be gone; only the current one can still hold it.
    if (SmScreen* s = SmScreen::current()) s->removePopup(c);
    c->release();
}

ConnectConfict::ConnectConfict() = default;

void ConnectConfict::build() {
    SuperManager* m = SuperManager::getInstance();
    // The popup gets no close button either, so the two CHOOSE buttons are the way out that build
    // gives the player.
    setCanDismiss(false);
    setBackground(m->getImage(kBackground), engine::Size(entry::scalef(1300), entry::scalef(800)));
    entry::addLabelSTF(this, "CONFLICT", "", entry::scalef(50), Vec2(0, entry::scalef(340)), 0xFFE9BA, kCentre);
    entry::addLabelSTF(this, "Oops! There are 2 progressions in your\naccount, please choose one.", "", entry::scalef(40),
                       Vec2(0, entry::scalef(240)), 0xFFEABB, kCentre);
    const char* titles[2] = {"CURRENT DEVICE", "OTHER DEVICE"};
    for (int i = 0; i < 2; ++i) {
        const float x = entry::scalef(i == 0 ? -320 : 320);
        entry::addLabelSTF(this, titles[i], "", entry::scalef(42), Vec2(x, entry::scalef(130)), 0xFFE9BA, kCentre);
        panels[i] = entry::addLabelSTF(this, "", "", entry::scalef(38), Vec2(x, -entry::scalef(20)), 0xFFEABB, kCentre);
        SmButton* b = entry::addButton(this, m->getImage(kButtonImage), "CHOOSE", "", entry::scalef(42), 0xFFFFFF,
                                       Vec2(x, -entry::scalef(250)), kCentre);
        // The choice number runs against the column order: the left column (i = 0) sends 2 and the
        // right one (i = 1) sends 1. Keep it in step with the titles and with the panels filled in
        // showChoose.
        const int choice = i == 0 ? 2 : 1;
        b->setOnClick([this, choice] { choose(choice); });
    }
    entry::addLabelSTF(this, "RECOMMEND", "", entry::scalef(32), Vec2(-entry::scalef(320), -entry::scalef(330)), 0x9CFF6B,
                       kCentre);
}

// Both panels are rewritten on each call, so nothing stays from an earlier reply. A null reply
// shows "-" twice and still opens the popup.
void ConnectConfict::showChoose(Obj* reply) {
    panels[0]->setString(describe(reply ? reply->at("currentPlayer") : nullptr));
    panels[1]->setString(describe(reply ? reply->at("conflictPlayer") : nullptr));
    show();
}

std::string ConnectConfict::panelText(int panel) const {
    return panel >= 0 && panel < 2 ? panels[panel]->getString() : std::string();
}

// The extra reference keeps the popup, and with it the button whose handler is running, alive
// until the return, even if hide drops the last other one. The login call gets 1 as its first
// argument here, where ConnectPopup passes 0.
void ConnectConfict::choose(int choice) {
    engine::RefPtr<ConnectConfict> self(this);
    hide();
    GameScreen::callLoginFacebook(1, choice);
    LoadingLayer::getInstance()->show(0, false, false);
}
