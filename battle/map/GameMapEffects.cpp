// GameMap: coins, after-images and the red flash.
#include <string>

#include "battle/map/BattleHost.h"
#include "battle/map/GameMap.h"
#include "battle/map/GameSelector.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "battle/units/Tower.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/actions/Easing.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/text/Label.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace {
constexpr float kShadowInterval = 0.25f;
constexpr int kCoinImage = 490;
}  // namespace

// Leaves a fading copy behind a unit, at most one per 0.25 s of game time for each unit. After a
// copy at 10.0, a request at 10.2 is ignored and one at 10.25 passes.
void GameMap::requestShadow(GameObject* unit) {
    if (!unit || !unit->isOnMap()) return;
    auto it = shadowTimes.find(unit->getSerial());
    if (it != shadowTimes.end() && gameTime - it->second < kShadowInterval) return;
    // Keyed by serial number, so no unit pointer is kept. The time is stored before cloning, so a
    // failed clone also waits out the interval.
    shadowTimes[unit->getSerial()] = gameTime;
    skeleton::SkeletonAnimation* copy = unit->clone();
    if (!copy) return;
    copy->setPosition(unit->getPosition());
    copy->setOpacity(120);
    // One level below the unit, so the copy is drawn behind it.
    addChild(copy, unit->getLocalZOrder() - 1);
    runOn(normalActions, copy, engine::Sequence::create({engine::FadeOut::create(0.5f), engine::RemoveSelf::create()}));
}

// The balance and onCoin are updated at once; the floating label is only for show. An amount of 0
// does nothing.
void GameMap::addMoreCoin(int coins, const engine::Vec2& point) {
    if (coins == 0) return;
    host->changeCoin(coins);
    onCoin(coins);
    auto* holder = engine::Node::create();
    // Lets the fade on the holder reach the text and the icon.
    holder->setCascadeOpacityEnabled(true);
    holder->setScale(0.7f);
    holder->setPosition(point);
    auto* text = engine::Label::createWithSystemFont("+" + std::to_string(coins), "", entry::scalef(40));
    text->setColor(engine::Color3B(255, 234, 187));
    holder->addChild(text);
    const char* icon = SuperManager::getInstance()->getImage(kCoinImage);
    // An empty path means there is no picture, and the text then appears alone.
    if (*icon) {
        auto* sprite = engine::Sprite::create(icon);
        if (sprite) {
            sprite->setAnchorPoint(engine::Vec2(0, 0.5f));
            sprite->setScale(0.75f);
            sprite->setPosition(engine::Vec2(text->getContentSize().width + entry::scalef(7),
                                             text->getContentSize().height / 2));
            holder->addChild(sprite);
        }
    }
    addChild(holder, kCoinDepth);
    // The rise takes 2 s and the fade 1.5 + 0.5 s, so both end together just before the holder
    // removes itself.
    auto* rise = engine::EaseSineOut::create(engine::MoveBy::create(2, engine::Vec2(0, entry::scalef(75))));
    auto* fade = engine::Sequence::create({engine::DelayTime::create(1.5f), engine::FadeOut::create(0.5f)});
    runOn(normalActions, holder,
          engine::Sequence::create({engine::Spawn::create({rise, fade}), engine::RemoveSelf::create()}));
}

void GameMap::onCoinChanged(int coins) {
    // Passes a new balance to the ring, if one exists, and to each tower on the map, so that what
    // they offer follows what the player can afford.
    if (selector) selector->onGoldChanged();
    forEach(Info::kBuilding, [coins](GameObject* unit) {
        if (auto* tower = dynamic_cast<Tower*>(unit)) tower->checkUpgrade(coins);
    });
}

void GameMap::showRed() {
    // The tag is the lock: 0 means a flash is under way and further calls are ignored. The last
    // callback sets -1 after 0.2 + 0.6 + 0.5 = 1.3 s, so the half-second pause keeps repeated hits
    // from flashing without a break.
    if (!redFlash || redFlash->getTag() == 0) return;
    redFlash->setOpacity(0);
    redFlash->setVisible(true);
    redFlash->setTag(0);
    engine::Node* flash = redFlash;
    runOn(normalActions, flash,
          engine::Sequence::create({engine::FadeIn::create(0.2f), engine::FadeOut::create(0.6f),
                                    engine::DelayTime::create(0.5f), engine::Hide::create(),
                                    engine::CallFunc::create([flash] { flash->setTag(-1); })}));
}
