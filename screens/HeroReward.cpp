// The popup that presents a new player's hero after the first win.
#include "screens/HeroReward.h"

#include <algorithm>

#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "screens/SquadSelection.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"

namespace {
// 0xFFEABB is the same colour as the 255, 234, 187 given to the title in build(), so the two
// values have to change together.
constexpr int kPanelImage = 178, kButtonImage = 181, kTextColour = 0xFFEABB;
constexpr float kFigureHeight = 220;  // design units
}  // namespace

// Returns null only when the candidate list is empty. With several owned heroes, the first in list
// order wins.
Info* HeroReward::heroToShow() {
    const std::vector<Info*> heroes = SquadSelection::candidates(SquadSelection::HERO);
    auto owned = std::find_if(heroes.begin(), heroes.end(), [](Info* i) { return i->isBought(); });
    if (owned != heroes.end()) return *owned;
    return heroes.empty() ? nullptr : heroes.front();
}

// The hero and the callback are stored before build(), which reads the hero for the name and the
// figure. The popup is autoreleased, so the caller gets a pointer it does not own. The call to
// SmPopup::show is qualified because this static function hides the inherited one.
HeroReward* HeroReward::show(Info* hero, std::function<void()> onClose) {
    auto* p = new HeroReward();
    p->autorelease();
    p->hero = hero;
    p->onClose = std::move(onClose);
    p->setCanDismiss(false);
    p->setCanBack(false);
    p->build();
    p->SmPopup::show();
    return p;
}

void HeroReward::build() {
    SuperManager* m = SuperManager::getInstance();
    const float w = entry::scalef(900), h = entry::scalef(640);
    setBackground(m->getImage(kPanelImage), engine::Size(w, h));
    auto* title = SmLabel::createSTF(kTitle, "", entry::scalef(46));
    title->setTextColor(engine::Color4B(255, 234, 187, 255));
    title->setPosition(engine::Vec2(0, h / 2 - entry::scalef(60)));
    addChild(title);
    const std::string name = hero ? hero->getName() : "Your hero";
    text = name + " fights beside your towers. Choose your heroes in the squad, then deploy them from the hero bar.";
    skeleton::SkeletonAnimation* figure =
        hero && hero->hasSkeletonFile() ? SkeletonLoader::getInstance()->getSkeleton(hero->getKey()) : nullptr;
    if (figure) {
        figure->setAnimation(0, "idle", true);
        // A step of zero seconds poses the skeleton at the start of "idle", so the bounds read
        // next belong to the pose that is shown.
        figure->update(0);
        const skeleton::Rect box = figure->getSkeletonBounds();
        // Scales any figure to the same height: a box 110 high with a target of 220 gives 2. A box
        // without height keeps scale 1, which avoids dividing by zero.
        const float scale = box.height > 0 ? entry::scalef(kFigureHeight) / box.height : 1;
        // The box is in unscaled skeleton units, so its offsets are multiplied by the scale. With
        // x -40, width 100 and scale 2 the box centre lies at 10, and the figure moves to -20 to
        // bring it to the middle.
        figure->setScale(scale);
        // Its feet on a line under the title, centred on its own box.
        figure->setPosition(engine::Vec2(-(box.x + box.width / 2) * scale, entry::scalef(-10) - box.y * scale));
        addChild(figure);
    }
    auto* label = SmLabel::createSTF(text, "", entry::scalef(32));
    label->setMaxLineWidth(w - entry::scalef(140));
    label->setAlignment(engine::TextHAlignment::Center);
    label->setPosition(engine::Vec2(0, -entry::scalef(95)));
    addChild(label);
    button = SmButton::create(entry::scalef(300, 90), m->getImage(kButtonImage), "", "TO THE SQUAD", "", entry::scalef(32),
                              kTextColour, engine::Vec2(-0.5f, -0.5f), engine::Vec2(0.5f, 0.5f));
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    button->setPosition(engine::Vec2(0, -h / 2 + entry::scalef(80)));
    button->setOnClick([this] { close(); });
    addChild(button);
}

void HeroReward::close() {
    // A second tap while the popup is going away ends here, so the callback cannot run twice.
    if (closed) return;
    closed = true;
    // Hiding may drop the last other reference, so this one keeps the object alive until the
    // function returns.
    engine::RefPtr<HeroReward> self(this);
    // Moved to a local so that the popup no longer holds whatever the callback captured. It runs
    // after hide(), when the caller is free to open something else.
    std::function<void()> cb = std::move(onClose);
    hide();
    if (cb) cb();
}
