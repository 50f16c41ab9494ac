// The friends who reached one level, as a stack of avatars on the world map.
#include "screens/GameWorldFriend.h"

#include "core/EntryScale.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/actions/Easing.h"
#include "ui/SmAvatar.h"
#include "ui/SmButton.h"

namespace {
// Shows one group of avatars in two layouts, a diagonal stack and a horizontal row, and slides
// them between the two. The toggle's visibility is the only record of the current layout: taps
// reach show() or hide(), which test it before move() animates the avatars and flips it.
engine::Vec2 stacked(size_t n) { return engine::Vec2(entry::scalef(5.0f * n), entry::scalef(-5.0f * n)); }
engine::Vec2 inRow(size_t n) { return engine::Vec2(entry::scalef(95.0f * n), 0); }
}  // namespace

GameWorldFriend* GameWorldFriend::create() {
    auto* g = new GameWorldFriend();
    g->autorelease();
    g->toggle = SmButton::create(entry::scalef(100, 100));
    g->toggle->setFastMode(true);
    g->toggle->setOnClick([g] { g->show(); });
    g->addChild(g->toggle, 32);
    return g;
}

GameWorldFriend::~GameWorldFriend() {
    for (SmAvatar* a : avatars) a->release();
}

void GameWorldFriend::add(SmAvatar* avatar) {
    if (!avatar) return;
    avatar->retain();
    // The count before the push is the new avatar's slot: the third gets n = 2, stacked at (10,
    // -10) and in the row at (190, 0) design units.
    size_t n = avatars.size();
    avatars.push_back(avatar);
    avatar->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    avatar->setPosition(stacked(n));
    // In the stack the toggle takes the taps; move() enables the avatars when the row opens.
    avatar->setEnable(false);
    avatar->setFastMode(true);
    avatar->setOnClick([this] { hide(); });
    // Later avatars lie behind the earlier ones.
    addChild(avatar, -int(n));
}

bool GameWorldFriend::isExpanded() const { return !toggle->isVisible(); }

void GameWorldFriend::show() {
    if (!isExpanded()) move(true);
}

void GameWorldFriend::hide() {
    if (isExpanded()) move(false);
}

void GameWorldFriend::move(bool expand) {
    for (size_t n = 0; n < avatars.size(); ++n) {
        SmAvatar* a = avatars[n];
        a->setEnable(expand);
        // A slide still running from the previous move would otherwise compete with the new one
        // for the position.
        a->stopAllActions();
        if (expand) a->runAction(engine::EaseSineOut::create(engine::MoveTo::create(0.2f, inRow(n))));
        else a->runAction(engine::EaseSineIn::create(engine::MoveTo::create(0.15f, stacked(n))));
    }
    toggle->setVisible(!expand);
}
