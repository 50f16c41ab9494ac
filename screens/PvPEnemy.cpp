// The opponent's bar in the battle HUD of an arena match.
#include "screens/PvPEnemy.h"

#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "ui/EntryWidgets.h"
#include "ui/SmLabel.h"
#include "ui/SmSegmentLabel.h"

namespace {
// Lays out a bar with the name on the left and a caption and number on the right. The texts start
// empty, and setData fills them in the labels made by create. The getters read those labels back,
// so the rating comes out as formatted text, not as the number passed in.
constexpr int kBackground = 474;
constexpr int kTextColour = 0xFFEABB;
constexpr float kNameWindow = 240, kNameSpeed = 1.5f;
}  // namespace

PvPEnemy* PvPEnemy::create() {
    auto* p = new PvPEnemy();
    p->autorelease();
    auto s = [](float v) { return entry::scalef(v); };
    const engine::Size size = entry::scalef(475, 65);
    p->setContentSize(size);
    p->setAnchorPoint(engine::Vec2(0, 0.5f));
    // Without the image the bar keeps its size and texts, because these are placed from size and
    // not from the background.
    if (const char* bg = SuperManager::getInstance()->getImage(kBackground))
        entry::addScale9Sprite(p, bg, size, engine::Vec2(0, 0), engine::Vec2(0, 0));
    p->name = entry::addLabelSTF(p, "", "", s(30), engine::Vec2(s(20), size.height / 2), kTextColour, engine::Vec2(0, 0.5f));
    p->name->setupMarquee(s(kNameWindow), s(kNameSpeed));
    p->rating = SmSegmentLabel::create();
    // Anchored by its right edge, so a longer number extends leftwards and keeps its margin.
    p->rating->setAnchorPoint(engine::Vec2(1, 0.5f));
    p->rating->setPosition(engine::Vec2(size.width - s(20), size.height / 2));
    p->addChild(p->rating);
    auto* caption = SmLabel::createSTF("Elo ", "", s(30));
    caption->setTextColor(engine::Color4B(0xFF, 0xEA, 0xBB, 0xFF));
    p->rating->addChild(caption);
    p->elo = SmLabel::createSTF("", "", s(30));
    p->rating->addChild(p->elo);
    return p;
}

void PvPEnemy::setData(const std::string& n, int value) {
    name->setString(n);
    name->resetMarquee();
    elo->setString(entry::formatMoney(value, 7));
    // Comes after the number is set, since a new text can change the width of that segment.
    rating->refresh();
}

const std::string& PvPEnemy::getNameText() const { return name->getString(); }
const std::string& PvPEnemy::getEloText() const { return elo->getString(); }
