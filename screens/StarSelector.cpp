// The difficulty choice before a battle.
#include "screens/StarSelector.h"

#include <algorithm>

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "screens/TutorialFlow.h"
#include "screens/TutorialLayer.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScale9Sprite.h"
#include "ui/SmSprite.h"

namespace {
constexpr const char* kFont = "";  // the system font
constexpr int kTextColour = 0xFFEABB, kPanelImage = 178, kButtonImage = 181, kFrameImage = 34;
constexpr const char* kStarImage = "world_icon_star2.png";
const engine::Color3B kUnearned{70, 70, 70};
}  // namespace

// The fields are set before build(), which reads them for the title, the picture, the stars and
// the state of the buttons. Out-of-range values are pulled in: a negative level becomes 0, and
// stars end up in 0..3.
StarSelector* StarSelector::show(int levelIndex, int stars, const std::string& background, Choose onChoose) {
    auto* p = new StarSelector();
    p->autorelease();
    p->levelIndex = std::max(0, levelIndex);
    p->stars = std::clamp(stars, 0, 3);
    p->thumbnail = thumbnailOf(background);
    p->onChoose = std::move(onChoose);
    p->build();
    // The first level's easy button is the tutorial's next step: no way round it meanwhile.
    if (p->levelIndex == 0 && TutorialLayer::getInstance()->hasAction(TutorialLayer::EASY_MODE)) {
        p->setCanDismiss(false);
        p->setCanBack(false);
    }
    // The base must be named, because the static show() of this class hides the inherited one.
    p->SmPopup::show();
    // Needs build() to have run, since that is what fills `buttons`.
    TutorialFlow::difficultyShown(p->buttons[0]);
    return p;
}

std::string StarSelector::thumbnailOf(const std::string& background) {
    if (background.empty()) return "";
    const size_t dot = background.rfind('.');
    const size_t slash = background.rfind('/');
    // A dot only starts an extension when it follows the last slash. "maps.v2/x" has its dot in
    // the folder, so the whole name is kept and gives "maps.v2/x_thumb.jpg".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? background.substr(0, dot) : background) + "_thumb.jpg";
}

void StarSelector::build() {
    const float w = entry::scalef(900), h = entry::scalef(600);
    SuperManager* m = SuperManager::getInstance();
    setBackground(m->getImage(kPanelImage), engine::Size(w, h));
    // The index counts from 0 and the title from 1, so index 0 reads "STAGE 1".
    title = "STAGE " + std::to_string(levelIndex + 1);
    auto* titleLabel = SmLabel::createSTF(title, "", entry::scalef(48));
    titleLabel->setPosition(engine::Vec2(0, h / 2 - entry::scalef(60)));
    addChild(titleLabel);
    // The level's picture on the left in a frame, the stars earned on the right.
    const engine::Size frame = entry::scalef(420, 240);
    const engine::Vec2 picturePlace(-entry::scalef(190), entry::scalef(55));
    // 16 units larger than the picture in both directions, so 8 show on each side. It is added
    // before the picture so that it lies behind it.
    auto* border = SmScale9Sprite::create(m->getImage(kFrameImage), engine::Size(frame.width + entry::scalef(16), frame.height + entry::scalef(16)));
    border->setPosition(picturePlace);
    addChild(border);
    picture = SmSprite::create(thumbnail);
    picture->setFit(SmSprite::COVER, frame);
    picture->setPosition(picturePlace);
    addChild(picture);
    for (int i = 0; i < 3; ++i) {
        // The stars earned on the level, the others dark.
        auto* mark = SmSprite::create(kStarImage);
        mark->setFit(SmSprite::INSIDE, entry::scalef(90, 90));
        mark->setPosition(engine::Vec2(entry::scalef(130) + entry::scalef(105) * i, entry::scalef(55)));
        // With 2 stars, marks 0 and 1 keep their colours and mark 2 is darkened.
        if (i >= stars) mark->setColor(kUnearned);
        addChild(mark);
        const std::string name = i == 0 ? "EASY" : i == 1 ? "NORMAL" : "HARD";
        auto* b = SmButton::create(entry::scalef(240, 90), m->getImage(kButtonImage), "", name, kFont, entry::scalef(32),
                                   kTextColour, engine::Vec2(-0.5f, -0.5f), engine::Vec2(0.5f, 0.5f));
        b->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // Puts the buttons at x = -280, 0 and 280 before scaling.
        b->setPosition(engine::Vec2(entry::scalef(280) * (i - 1), -entry::scalef(150)));
        b->setState(isChoiceEnabled(i));
        b->setOnClick([this, i] { choose(i); });
        addChild(b);
        buttons[i] = b;
    }
}

// The first button is open even with 0 stars; 1 star opens NORMAL and 2 open HARD.
bool StarSelector::isChoiceEnabled(int button) const { return button >= 0 && button < 3 && stars >= button; }

void StarSelector::choose(int button) {
    // Checked again because choose() is public and can be called without the button.
    if (!isChoiceEnabled(button)) return;
    // hide() may drop the last reference to the popup. This one keeps it alive until the callback
    // has returned.
    engine::RefPtr<StarSelector> self(this);
    Choose cb = onChoose;
    TutorialLayer::getInstance()->onAction(TutorialLayer::EASY_MODE);
    hide();
    // Button 0 stands for difficulty 1. The callback runs after hide(), so it can open another
    // screen.
    if (cb) cb(button + 1);
}
