// A chest opening.
#include "screens/ChestPopup.h"

#include <algorithm>

#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/EventCodes.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/actions/Easing.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/skeleton/SkeletonData.h"
#include "screens/ChestInfo.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScreen.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
// Runs a chest opening as a chain of timed steps. create() prepares a screen-wide button that
// stays disabled, and openChest() copies the reply, starts the animation and schedules
// showResult(). That method adds the items, then half a second later enables the button and hands
// the reply's totals to Manager. A tap leads to collect(), which sends the items away and hides
// the popup last. The flags resultShown and collected let each of these two stages run once.
constexpr int kGemIcon = 495, kGoldIcon = 497;
constexpr int kPerRow = 3;
constexpr int kHintTag = 77;
constexpr float kPitchX = 300, kPitchY = 300, kTopY = 180;
const Vec2 kCentre(0.5f, 0.5f);
float s(float v) { return entry::scalef(v); }
}  // namespace

ChestPopup* ChestPopup::create() {
    auto* p = new ChestPopup();
    p->autorelease();
    p->setCloudOpacity(200);
    p->setCanBack(false);
    p->setCanDismiss(false);
    p->setTransitionEffect(nullptr, nullptr);
    const engine::Size screen = entry::ScreenSize();
    // The rectangle is centred on the popup's origin and covers the whole screen.
    p->setBound(engine::Rect(-screen.width / 2, -screen.height / 2, screen.width, screen.height));
    p->tapArea = SmButton::create(screen);
    p->tapArea->setAnchorPoint(kCentre);
    p->tapArea->setSoundOn(false);
    p->tapArea->setEnable(false);
    // The button is a child of the popup, so a counted reference captured here would form a cycle
    // and keep both alive.
    p->tapArea->setOnClick([p] { p->collect(); });
    // Order 10 keeps the tap area above the items, which are added at order 2.
    p->addChild(p->tapArea, 10);
    return p;
}

void ChestPopup::openChest(Obj* r) {
    // Its own copy: the result shows after the reply's handlers are done with it.
    Obj* copy = r && r->is(Obj::Map) ? new Obj(r) : new Obj();
    reply = copy;
    // The RefPtr took its own reference on assignment; this drops the one from new, leaving reply
    // as the sole owner.
    copy->release();
    std::string name = reply->getString("chestName", "");
    // "name" is read only when "chestName" is missing or empty.
    if (name.empty()) name = reply->getString("name", "");
    kind = ChestInfo::kindOf(name);
    static const char* const kSounds[] = {"open chest_common", "open chest_silver", "open chest_mystic"};
    SmAudioManager::getInstance()->playSound(kSounds[kind]);
    show();
    // This delay stays in force when there is no skeleton or its animation is not found.
    float wait = kNoAnimation;
    auto* anim = SkeletonLoader::getInstance()->getSkeleton(entry::formatString("chest%d", kind + 1));
    if (anim) {
        anim->setAnimation(0, "animation", false);
        // With kResultEarly at 2, a 5-second opening gives a wait of 3 seconds and a 1.5-second
        // one gives 0.
        const auto* a = anim->getData() ? anim->getData()->findAnimation("animation") : nullptr;
        // A short opening shows the result when it ends, not before it starts.
        if (a) wait = std::max(0.0f, a->getDuration() - kResultEarly);
        chest = anim;
    } else {
        // Without the animation the chest's picture opens with a small jump.
        SmSprite* sprite = SmSprite::create(entry::formatString("shop_chest%d.png", kind + 1));
        sprite->setFit(SmSprite::INSIDE, engine::Size(s(360), s(360)));
        // The second factor is the inverse of the first, so the picture returns to the scale that
        // setFit() gave it.
        sprite->runAction(engine::Sequence::create({engine::ScaleBy::create(0.2f, 1.15f), engine::ScaleBy::create(0.2f, 1 / 1.15f)}));
        chest = sprite;
    }
    chest->setPosition(Vec2(0, -s(240)));
    addChild(chest);
    // If showResult() was already called to skip the opening, this later call returns at its
    // guard.
    runAction(engine::Sequence::create({engine::DelayTime::create(wait), engine::CallFunc::create([this] { showResult(); })}));
}

void ChestPopup::addItem(const std::string& image, const std::string& text, const std::string& what) {
    // The number of items so far is the new item's place in the grid, so items must be added in
    // display order.
    const int pos = int(items.size());
    const int row = pos / kPerRow, col = pos % kPerRow;
    auto* item = engine::Node::create();
    item->setContentSize(entry::scalef(220, 260));
    item->setAnchorPoint(kCentre);
    SmSprite* frame = entry::addSprite(item, "chest_card.png", Vec2(s(110), s(150)), kCentre);
    frame->setFit(SmSprite::INSIDE, engine::Size(s(200), s(200)));
    SmSprite* icon = entry::addSprite(item, image, Vec2(s(110), s(150)), kCentre);
    icon->setFit(SmSprite::INSIDE, engine::Size(s(160), s(160)));
    entry::addLabelSTF(item, text, "", s(42), Vec2(s(110), s(25)), 0xFFFFFF, kCentre);
    // Columns are centred on x = 0: for three per row they lie at -300, 0 and 300 before scaling.
    // The fifth item has pos 4, so row 1 and column 1, which puts it at (0, -120).
    const Vec2 place((float(col) - (kPerRow - 1) / 2.0f) * s(kPitchX), s(kTopY) - float(row) * s(kPitchY));
    // The item starts 120 below its place, transparent and small; the action below brings it to
    // its final state.
    item->setPosition(place - Vec2(0, s(120)));
    item->setOpacity(0);
    item->setScale(0.3f);
    // Without this the fades would change only the container and not its frame, icon and label.
    item->setCascadeOpacityEnabled(true);
    addChild(item, 2);
    // Each item starts 0.05 seconds after the one before, so pos 4 waits 0.2 seconds.
    item->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.05f * pos),
         engine::Spawn::create({engine::FadeIn::create(0.3f), engine::ScaleTo::create(0.3f, 1), engine::MoveTo::create(0.3f, place)})}));
    items.push_back(item);
    itemTexts.push_back(what);
}

void ChestPopup::showResult() {
    // Both the timer and an outside caller can get here; a second pass would add every item again.
    if (resultShown) return;
    resultShown = true;
    SuperManager* m = SuperManager::getInstance();
    if (Obj* cards = reply->at("cards"); cards && cards->is(Obj::Map)) {
        for (const auto& kv : cards->getMap()) {
            Info* hero = UnitCatalogue::getHeroInfo(kv.first);
            // A null value counts as 0 and is skipped below; the clamp keeps the cast to int in
            // range.
            const int n = kv.second ? int(std::clamp(kv.second->getInt64(), 0LL, 999999LL)) : 0;
            if (!hero || n < 1) continue;  // a hero this game does not know is left out
            const std::string icon = entry::formatString("squad_ic_%s.png", hero->getKey().c_str());
            addItem(icon, entry::formatString("x%d", n), icon + " x" + std::to_string(n));
        }
    }
    // These are the amounts won, used for display only. The new balances are the separate "gem"
    // and "gold" totals read below.
    const long long addGem = reply->getInt64("addGem", 0), addGold = reply->getInt64("addGold", 0);
    if (addGem > 0) addItem(m->getImage(kGemIcon), entry::formatMoney(addGem, 9), "gem " + std::to_string(addGem));
    if (addGold > 0) addItem(m->getImage(kGoldIcon), entry::formatMoney(addGold, 9), "gold " + std::to_string(addGold));
    // The half second counts from now, not from the end of the last item's entrance. With seven
    // items the last one settles after 0.6 seconds, so a tap can arrive while it is still moving.
    runAction(engine::Sequence::create({engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                                            tapReady = true;
                                            tapArea->setEnable(true);
                                            SmLabel* hint = entry::addLabelSTF(this, "Tap to collect", "", s(40), Vec2(0, -s(470)),
                                                                               0xFFE9BA, kCentre);
                                            hint->setTag(kHintTag);
                                            Manager* economy = Manager::getInstance();
                                            // Totals replace the balance and are not added to it.
                                            // One missing from the reply is passed as -1, which
                                            // keeps it distinct from a real balance of 0.
                                            economy->setGem(reply->getInt64("gem", -1));
                                            economy->setGold(reply->getInt64("gold", -1));
                                            SuperManager::getInstance()->pushEvent(EventCode::kHeroChanged, "");
                                        })}));
}

void ChestPopup::collect() {
    // A second call would restart the exit actions and schedule another hide.
    if (collected) return;
    collected = true;
    tapReady = false;
    tapArea->setEnable(false);
    for (size_t i = 0; i < items.size(); ++i) {
        // An entrance still running would pull the item back to its place and full size while it
        // is leaving.
        items[i]->stopAllActions();
        items[i]->runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.02f * float(i)),
             engine::Spawn::create({engine::FadeOut::create(0.3f), engine::ScaleTo::create(0.3f, 0.1f),
                                    engine::EaseSineOut::create(engine::MoveBy::create(0.3f, Vec2(0, s(500))))})}));
    }
    if (chest) chest->runAction(engine::FadeOut::create(0.5f));
    // The hint does not exist yet if this is called before the tap is ready.
    if (engine::Node* hint = getChildByTag(kHintTag)) hint->setVisible(false);
    // The captured reference keeps the popup alive until the delayed hide has run.
    engine::RefPtr<ChestPopup> self(this);
    // The wait outlasts both the last item and the chest's 0.5-second fade: with 10 items it is
    // 0.7 seconds, while the last item is gone after 0.48.
    runAction(engine::Sequence::create({engine::DelayTime::create(0.02f * float(items.size()) + 0.5f),
                                        engine::CallFunc::create([self] { self->hide(); })}));
}
