// The arena's matchmaking screen.
#include "screens/PvPStart.h"

#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "core/EntryScale.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "net/SIOManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/base/Scheduler.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "screens/GameWorld.h"
#include "screens/LoadingLayer.h"
#include "screens/PlayScreen.h"
#include "screens/PvPEnemy.h"
#include "screens/PvPPlayer.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmScreen.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
// Runs the wait between FIGHT and the battle as a small state machine: IDLE, SEARCHING, FOUND.
// show starts the search, onFound moves on when the server's push names both players, and update
// measures the current phase in elapsed. A search that lasts too long is cancelled like a tap on
// CANCEL; a found match starts its level after a delay. Both ways go through close, back to IDLE.
// onFound, cancel and update check phase first, so a late push or tap does not restart anything.
constexpr const char* kBackground = "pvp_bg.png";
constexpr int kButtonImage = 179;
constexpr int kArenaLevel = 30;  // the arena's level index
constexpr int kArenaInfo = 42;
// Only its address matters. As the target is not this node, the reopening survives the hide that
// drops the node's own callbacks.
int reopenKey;  // the scheduler's target for the arena's reopening

float s(float v) { return entry::scalef(v); }

// Leaves the stars to the caller: the player's come from the world, the opponent's from the
// record.
void fill(PvPPlayer* card, Obj* p) {
    card->setName(p->getString("name", ""), p->getInt64("uid", 0));
    card->setAvatar(p->getString("avatar", ""));
    card->setElo(p->getInt("elo", 0));
}
}  // namespace

PvPStart* PvPStart::instance_ = nullptr;

PvPStart* PvPStart::getInstance() {
    if (!instance_) {
        instance_ = new PvPStart();
        instance_->build();
    }
    return instance_;
}

void PvPStart::destroyInstance() {
    if (!instance_) return;
    PvPStart* p = instance_;
    instance_ = nullptr;
    if (SmScreen* screen = SmScreen::current()) screen->removePopup(p);
    p->release();
}

void PvPStart::build() {
    setCanBack(false);
    setCanDismiss(false);
    setCloudOpacity(255);  // a screen of its own: the map does not show through
    const engine::Size screen = engine::Director::getInstance()->getWinSize();
    setContentSize(screen);
    setBound(engine::Rect(-screen.width / 2, -screen.height / 2, screen.width, screen.height));
    auto* bg = SmSprite::create(kBackground);
    bg->setFit(SmSprite::COVER, screen);
    bg->setPosition(Vec2(0, 0));
    // Order -1 keeps it behind the children added later at the default order.
    addChild(bg, -1);
    // The effect may be missing; show tests the pointer again before it animates it.
    if ((effect = SkeletonLoader::getInstance()->getSkeleton("pvpfx"))) {
        effect->setPosition(Vec2(0, s(40)));
        addChild(effect);
    }
    left = PvPPlayer::create();
    left->setPosition(Vec2(-screen.width / 4, s(20)));
    addChild(left);
    right = PvPPlayer::create();
    right->setPosition(Vec2(screen.width / 4, s(20)));
    addChild(right);
    cancelButton = entry::withCaption(
        entry::addButton(this, SuperManager::getInstance()->getImage(kButtonImage), Vec2(0, -screen.height / 2 + s(110)), Vec2(0.5f, 0.5f)),
        "CANCEL", s(40));
    cancelButton->setOnClick([this] { cancel(); });
}

void PvPStart::show(Obj* reply) {
    if (!reply) return;
    me = reply;
    phase = SEARCHING;
    elapsed = 0;
    fill(left, reply);
    GameWorld* world = GameWorld::getInstance();
    left->setStar(starCount(world ? world->size() : 0));
    // The cards are reused, so the last opponent has to be wiped. The button is brought back below
    // because onFound hides it.
    right->showEmpty();
    cancelButton->setVisible(true);
    cancelButton->setEnable(true);
    if (effect) effect->setAnimation(0, "animation", true);
    SmPopup::show();
    scheduleUpdate();  // a hide's removal drops the node's callbacks
}

bool PvPStart::onNetworkEvent(int ec, int code, Obj* reply) {
    if (code != kFoundPush) return false;
    // The push counts as handled even when onFound turns it down.
    onFound(ec, reply);
    return true;
}

bool PvPStart::onFound(int ec, Obj* reply) {
    if (phase != SEARCHING || !me) return false;  // no search of ours: someone else's match
    LoadingLayer::getInstance()->hide(false);
    if (ec != 0) {
        if (auto* screen = dynamic_cast<GameScreen*>(SmScreen::current())) screen->notify(reply, true);
        close();
        return true;
    }
    const long long mine = SuperManager::getInstance()->getUID();
    Obj* p1 = reply->at("player1");
    Obj* p2 = reply->at("player2");
    const std::string gameId = reply->getString("gameId", "");
    const bool ok1 = p1 && p1->is(Obj::Map), ok2 = p2 && p2->is(Obj::Map);
    // An unusable push leaves the phase at SEARCHING, so a later one or the timeout can still end
    // the search.
    if (gameId.empty() || !ok1 || !ok2) return false;
    Obj* opponent;
    // A missing uid reads as -1. With own uid 7, player1 7 and player2 9, the first test fails and
    // the second picks player2.
    if (p2->getInt64("uid", -1) == mine) opponent = p1;
    else if (p1->getInt64("uid", -1) == mine) opponent = p2;
    else return false;  // a match the player is not in
    if (!isShowing()) {
        SmPopup::show();
        scheduleUpdate();
    }
    phase = FOUND;
    // From here elapsed counts towards the start of the battle, not the search timeout.
    elapsed = 0;
    cancelButton->setVisible(false);
    cancelButton->setEnable(false);
    fill(right, opponent);
    right->setStar(opponent->getInt("star", 0));
    if (PlayScreen* screen = PlayScreen::getInstance()) {
        screen->joinMatch(gameId);
        screen->getEnemy()->setData(formatName(opponent->getString("name", ""), opponent->getInt64("uid", 0)), opponent->getInt("elo", 0));
    }
    SmAudioManager::getInstance()->playSound("battle_vs");
    return true;
}

void PvPStart::cancel() {
    if (phase != SEARCHING) return;
    // The server sees the player go (as when the app goes to the background) and gives the
    // entry back; the arena opens again with the balances after that.
    SIOManager::getInstance()->close();
    close();
    engine::Director::getInstance()->getScheduler()->scheduleOnce(&reopenKey, "reopen", kReopenDelay, [](float) {
        // Looked up when the delay ends, because the screen may have gone by then.
        if (PlayScreen* screen = PlayScreen::getInstance()) {
            LoadingLayer::getInstance()->show(0, false, false);
            screen->request(kArenaInfo, nullptr);
        }
    });
}

void PvPStart::close() {
    // The phase changes before hide, so update and cancel do nothing from then on.
    phase = IDLE;
    me = nullptr;
    if (isShowing()) hide();
}

void PvPStart::update(float dt) {
    if (phase == IDLE) return;
    elapsed += dt;
    if (phase == SEARCHING && elapsed > kSearchTimeout) {
        cancel();
    } else if (phase == FOUND && elapsed >= kStartDelay) {
        // close resets the phase first, so the next update cannot request the start a second time.
        close();
        if (PlayScreen* screen = PlayScreen::getInstance()) screen->requestStart(kArenaLevel, true);
    }
}
