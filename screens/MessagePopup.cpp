// The shared one-button message.
#include "screens/MessagePopup.h"

#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"

using engine::Vec2;

namespace {
constexpr int kBackground = 178, kButtonImage = 181;
const Vec2 kCentre(0.5f, 0.5f);
}  // namespace

// Builds a fresh popup for each message and shows it at once. It is autoreleased, so the caller
// does not own the returned pointer.
MessagePopup* MessagePopup::show(const std::string& title, const std::string& message, const std::string& buttonText,
                                 Action action) {
    SuperManager* m = SuperManager::getInstance();
    auto* p = new MessagePopup();
    p->autorelease();
    p->setBackground(m->getImage(kBackground), engine::Size(entry::scalef(900), entry::scalef(560)));
    p->titleLabel = entry::addLabelSTF(p, title, "", entry::scalef(47), Vec2(0, entry::scalef(210)), 0xFFE9BA, kCentre);
    p->messageLabel = entry::addLabelSTF(p, message, "", entry::scalef(40), Vec2(0, entry::scalef(30)), 0xFFEABB, kCentre);
    p->messageLabel->setMaxLineWidth(entry::scalef(690));
    p->messageLabel->setAlignment(engine::TextHAlignment::Center);
    // The text is set again now that the width and alignment are known, so that its lines are laid
    // out with them.
    p->messageLabel->setString(message);
    p->button = entry::addButton(p, m->getImage(kButtonImage), buttonText, "", entry::scalef(42), 0xFFFFFF,
                                 Vec2(0, -entry::scalef(190)), kCentre);
    // Captures a plain pointer, not a counted one: the popup holds the button, and a counted
    // pointer back would keep both alive for good.
    p->button->setOnClick([p] { p->press(); });
    p->action = std::move(action);
    p->SmPopup::show();
    return p;
}

std::string MessagePopup::getMessage() const { return messageLabel->getString(); }

void MessagePopup::press() {
    // Keeps the popup alive through hide() and the action, even if hiding drops the last other
    // reference.
    engine::RefPtr<MessagePopup> self(this);
    // Copied before hiding, so the call below does not depend on the popup's own member.
    Action a = action;
    // Hidden first, so an action that opens another popup does so after this one has gone. An
    // empty action just closes the message.
    hide();
    if (a) a();
}
