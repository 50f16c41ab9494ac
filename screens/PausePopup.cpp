// The battle's pause menu.
#include "screens/PausePopup.h"

#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"

namespace {
constexpr int kTextColour = 0xFFEABB, kPanelImage = 178, kButtonImage = 181;
// In the order of Answer: build() passes a caption's index to answer() as the choice, so the two
// must change together.
const char* const kCaptions[] = {"RESUME", "RESTART", "SETTINGS", "QUIT"};
}  // namespace

PausePopup* PausePopup::show(Callback onAnswer) {
    auto* p = new PausePopup();
    p->autorelease();
    p->onAnswer = std::move(onAnswer);
    p->setCanDismiss(false);
    p->build();
    // Qualified because the static show(Callback) of this class hides the inherited one.
    p->SmPopup::show();
    return p;
}

void PausePopup::build() {
    const float w = entry::scalef(600), h = entry::scalef(700);
    SuperManager* m = SuperManager::getInstance();
    setBackground(m->getImage(kPanelImage), engine::Size(w, h));
    auto* title = SmLabel::createSTF("PAUSED", "", entry::scalef(47));
    title->setColor(engine::Color3B::fromRGB(0xFFE9BA));
    title->setPosition(engine::Vec2(0, h / 2 - entry::scalef(70)));
    addChild(title);
    for (int i = 0; i < 4; ++i) {
        auto* b = SmButton::create(entry::scalef(360, 100), m->getImage(kButtonImage), "", kCaptions[i], "", entry::scalef(40), kTextColour,
                                   engine::Vec2(-0.5f, -0.5f), engine::Vec2(0.5f, 0.5f));
        b->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // The rows are centred at 130, 5, -120 and -245, so the last button ends at -295, inside
        // the panel's lower edge at -350.
        b->setPosition(engine::Vec2(0, entry::scalef(130) - entry::scalef(125) * i));
        b->setOnClick([this, i] { answer(i); });
        addChild(b);
        buttons[i] = b;
    }
}

void PausePopup::answer(int choice) {
    if (choice < RESUME || choice > QUIT) return;
    // The popup may go with its own hide: hold it until the answer has run.
    engine::RefPtr<PausePopup> self(this);
    Callback cb = onAnswer;
    // SETTINGS leaves the menu up and can be answered repeatedly. The other choices count only
    // while it shows, so a second tap on QUIT does not run the callback again.
    if (choice != SETTINGS) {
        if (!isShowing()) return;  // answered once already
        hide();
    }
    if (cb) cb(choice);
}

// Back goes through answer() rather than a bare hide(), so the callback hears RESUME and can
// continue the battle.
bool PausePopup::requestBack(bool outside) {
    if (!outside) answer(RESUME);
    return false;
}
