// The end of an offline battle.
#include "screens/FinishPopup.h"

#include <algorithm>

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "screens/LoadingLayer.h"
#include "screens/VideoAds.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

namespace {
constexpr int kTextColour = 0xFFEABB;
constexpr int kPanelImage = 178, kButtonImage = 181, kGoldImage = 342, kVideoButtonImage = 181, kVideoImage = 514;
}

// The fields are set before build(), which reads them to choose the title, the star picture and
// the offers. Stars are kept within 0 to 3 and negative gold counts as 0.
FinishPopup* FinishPopup::show(int stars, int level, int gold, Answer onAnswer) {
    auto* p = new FinishPopup();
    p->autorelease();
    p->stars = std::clamp(stars, 0, 3);
    p->level = level;
    p->gold = std::max(0, gold);
    p->onAnswer = std::move(onAnswer);
    p->setCanDismiss(false);
    p->build();
    SmAudioManager::getInstance()->playSound(p->isWin() ? "win" : "lose");
    // The base is named because the static show() of this class hides the inherited one.
    p->SmPopup::show();
    return p;
}

// The first match wins. A last level gives AllClear whatever the stars; a loss or a result no
// better than before stays on the map. A better result with 2 stars suggests a harder try unless
// that is turned off; with 3 it goes to the next level.
FinishPopup::Next FinishPopup::nextAfter(bool lastLevel, bool better, int stars, bool hideSuggest) {
    if (lastLevel) return Next::AllClear;
    if (stars <= 0 || !better) return Next::WorldOnly;
    if (stars <= 2 && !hideSuggest) return Next::SuggestHarder;
    return Next::NextLevel;
}

void FinishPopup::build() {
    const float w = entry::scalef(900), h = entry::scalef(700);
    setContentSize(engine::Size(w, h));
    setBound(engine::Rect(-w / 2, -h / 2, w, h));
    const char* panel = SuperManager::getInstance()->getImage(kPanelImage);
    if (panel) setBackground(panel, engine::Size(w, h));
    title = isWin() ? "win" : "lose";
    // Title, level, the stars' picture, the gold won.
    const std::string lines[] = {title, "Level " + std::to_string(level), "", entry::formatMoney3(gold, 6)};
    float y = h / 2 - entry::scalef(80);
    for (const std::string& text : lines) {
        if (text.empty()) {
            auto* picture = SmSprite::create(entry::formatString("%dsao.png", stars));
            picture->setPosition(engine::Vec2(0, y));
            addChild(picture);
        } else {
            auto* l = SmLabel::createSTF(text, "", entry::scalef(44));
            l->setPosition(engine::Vec2(0, y));
            addChild(l);
            // Compares addresses, not texts, so only the gold line gets the coin, even if another
            // line had the same text.
            if (&text == &lines[3]) {
                // The gold won, after the coin.
                auto* coin = SmSprite::create(SuperManager::getInstance()->getImage(kGoldImage));
                coin->setFit(SmSprite::INSIDE, entry::scalef(56, 56));
                // The label is centred, so half its width leads to its left edge, and the coin
                // sits 40 further left however long the amount is.
                coin->setPosition(engine::Vec2(-l->getContentSize().width / 2 - entry::scalef(40), y));
                addChild(coin);
            }
        }
        y -= entry::scalef(100);
    }
    // The loop leaves y at -130, so the tip or the video button goes to -120, above the lower
    // buttons at -260. The tip needs a loss and the button a win, so they cannot meet there.
    if (!isWin()) {
        // A tip for the next try.
        lostHint = LoadingLayer::pickLostHint();
        if (!lostHint.empty()) {
            auto* l = SmLabel::createSTF(lostHint, "", entry::scalef(30));
            l->setMaxLineWidth(w - entry::scalef(120));
            l->setAlignment(engine::TextHAlignment::Center);
            l->setPosition(engine::Vec2(0, y + entry::scalef(10)));
            addChild(l);
        }
    }
    // A win without gold has nothing to double, so video stays null, and answer() checks for that.
    if (isWin() && gold > 0) {
        // A rewarded video doubles the gold won (the server pays it when the video is done).
        video = SmButton::create(entry::scalef(340, 90), SuperManager::getInstance()->getImage(kVideoButtonImage), "", "DOUBLE GOLD", "",
                                 entry::scalef(30), kTextColour, engine::Vec2(-0.58f, -0.5f), engine::Vec2(0.5f, 0.5f));
        video->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        video->setPosition(engine::Vec2(0, y + entry::scalef(10)));
        auto* film = SmSprite::create(SuperManager::getInstance()->getImage(kVideoImage));
        film->setFit(SmSprite::INSIDE, entry::scalef(64, 64));
        film->setPosition(engine::Vec2(entry::scalef(48), entry::scalef(45)));
        video->addChild(film, 1);
        video->setOnClick([this] { answer(VIDEO); });
        addChild(video);
    }
    const char* captions[] = {"CONTINUE", "SHARE"};
    for (int i = 0; i < 2; ++i) {
        auto* b = SmButton::create(entry::scalef(260, 90), SuperManager::getInstance()->getImage(kButtonImage), "", captions[i], "", entry::scalef(32), kTextColour,
                                   engine::Vec2(-0.5f, -0.5f), engine::Vec2(0.5f, 0.5f));
        b->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        b->setPosition(engine::Vec2(entry::scalef(300) * (i == 0 ? -0.5f : 0.5f), -h / 2 + entry::scalef(90)));
        // The loop index is also the answer: 0 is CONTINUE and 1 is SHARE, so the captions must
        // keep this order.
        b->setOnClick([this, i] { answer(i); });
        addChild(b);
    }
}

// Only CONTINUE closes the popup. SHARE and VIDEO leave it open, so the callback can run several
// times before the final CONTINUE.
void FinishPopup::answer(int choice) {
    if (choice == CONTINUE) {
        // Once: a second tap during the hide must not move the player on twice.
        if (answered) return;
        answered = true;
        // Hiding may drop the last other reference to the popup. This one keeps it alive until the
        // end of the block, and the copied callback does not depend on the popup's own member.
        engine::RefPtr<FinishPopup> self(this);
        Answer cb = onAnswer;
        hide();
        if (cb) cb(CONTINUE);
        return;
    }
    if (choice == VIDEO) {
        // One video per battle: the offer goes once it is taken.
        if (!video || !video->isVisible()) return;
        // The hidden button also serves as the record that the offer was taken: the check above
        // turns down any later VIDEO answer.
        video->setVisible(false);
        video->setEnable(false);
        showVideoAds(AdsAction::DoubleGold, std::to_string(gold), true);
    }
    // VIDEO arrives here too, after its video is asked for, so the callback learns of it as well
    // as of SHARE.
    if (onAnswer) onAnswer(choice);
}

// Returns false in both cases, since the closing is done by answer(). Going through it means that
// Back and a tap on the button share the same guard against a second CONTINUE.
bool FinishPopup::requestBack(bool outside) {
    if (!outside) answer(CONTINUE);
    return false;
}
