// The invitation to link the social account.
#include "screens/ConnectPopup.h"

#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "screens/GameScreen.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScreen.h"

using engine::Vec2;

namespace {
constexpr int kBackground = 178, kCloseImage = 179, kLinkImage = 181;
constexpr int kTitle = 62, kText = 63, kLinkText = 64, kCloseText = 2;
const Vec2 kCentre(0.5f, 0.5f);
}  // namespace

ConnectPopup* ConnectPopup::instance_ = nullptr;

// Built on the first call and kept after hiding, so the strings read in build stay as they were
// until destroyInstance.
ConnectPopup* ConnectPopup::getInstance() {
    if (!instance_) {
        instance_ = new ConnectPopup();
        instance_->build();
    }
    return instance_;
}

// The local pointer keeps the object reachable after the static one is cleared; its own reference
// is given up only once the screen has let go of it.
void ConnectPopup::destroyInstance() {
    if (!instance_) return;
    ConnectPopup* p = instance_;
    instance_ = nullptr;
    if (SmScreen* s = SmScreen::current()) s->removePopup(p);
    p->release();
}

void ConnectPopup::build() {
    SuperManager* m = SuperManager::getInstance();
    setBackground(m->getImage(kBackground), engine::Size(entry::scalef(1000), entry::scalef(600)));
    entry::addLabelSTF(this, m->getClientString(kTitle), "", entry::scalef(47), Vec2(0, entry::scalef(230)), 0xFFE9BA, kCentre);
    SmLabel* text = entry::addLabelSTF(this, "", "", entry::scalef(40), Vec2(0, entry::scalef(40)), 0xFFEABB, kCentre);
    // Long text wraps at 860, which leaves 70 on each side of the 1000-wide panel.
    text->setMaxLineWidth(entry::scalef(860));
    text->setString(m->getClientString(kText));
    SmButton* close = entry::addButton(this, m->getImage(kCloseImage), m->getClientString(kCloseText), "", entry::scalef(42),
                                       0xFFFFFF, Vec2(-entry::scalef(220), -entry::scalef(200)), kCentre);
    // Closing only hides the popup, and the instance stays ready for the next show.
    close->setOnClick([this] { hide(); });
    SmButton* link = entry::addButton(this, m->getImage(kLinkImage), m->getClientString(kLinkText), "", entry::scalef(42),
                                      0xFFFFFF, Vec2(entry::scalef(220), -entry::scalef(200)), kCentre);
    link->setOnClick([this] { connect(); });
}

// Runs inside the link button's own click handler, so the popup holds itself until the return in
// case hide drops the last other reference. It hides before the login call starts, so a popup
// opened by that call does not meet this one.
void ConnectPopup::connect() {
    engine::RefPtr<ConnectPopup> self(this);
    hide();
    GameScreen::callLoginFacebook(0, 1);
}
