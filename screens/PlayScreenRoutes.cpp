// The level screen's routing of what arrives while it is current: manager events (the balances,
// stars, research, the lost arena connection) and server replies (tasks, achievements, rewards,
// packs, friends, the shop, the wheel, leaderboards, the arena, the social link). The root screen
// has offered each to the open popups first; what is not consumed here goes on to it.
#include <algorithm>

#include "battle/map/GameMap.h"
#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EventCodes.h"
#include "core/SmEvent.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Saturate.h"
#include "screens/GameWorld.h"
#include "screens/GameWorldBar.h"
#include "screens/LoadingLayer.h"
#include "screens/PlayPopups.h"
#include "screens/PlayScreen.h"

namespace {
// Replies routed here besides the screen's own requests.
enum Reply {
    kCollectAchievement = 2, kCollectTask = 5, kMapFriends = 16, kVideoGold = 30, kSeasonRank = 31,
    kSeasonRewards = 32, kEventRank = 35, kEventRewards = 36, kArenaInfo = 42, kArenaFound = 43,
    kSocialLink = 998
};
constexpr float kOutcomeHold = 3;      // seconds the queue waits while the arena result shows
constexpr float kAfterLinkDelay = 1.5f;  // the friend list is asked for after the link settles

bool nonEmpty(Obj* o) { return o && (o->is(Obj::Map) || o->is(Obj::Array)) && !o->empty(); }
}  // namespace

void PlayScreen::hideLoading() { LoadingLayer::getInstance()->hide(false); }

bool PlayScreen::fail(Obj* reply) {
    hideLoading();
    notify(reply, true);
    return true;
}

// --- manager events ---

bool PlayScreen::onEvent(SmEvent* event) {
    Manager* economy = Manager::getInstance();
    PlayPopups& popups = PlayPopups::get();
    switch (event->getCode()) {
        case EventCode::kGemsChanged:
            if (world) world->getGem()->setValue(economy->getGem());
            refreshHud();
            return false;
        case EventCode::kGoldChanged:
            if (world) world->getGold()->setValue(economy->getGold());
            return false;
        case EventCode::kEnergyChanged:
            if (world) world->update(0);  // the energy bar with its icon and refill button
            return false;
        case EventCode::kStarsChanged:
            if (world) {
                if (event->getFlag() != 0) world->setNeedFocus(true);
                world->onChanged();
            }
            return false;
        case EventCode::kResearchFinished: {
            popups.refreshFastAds();
            const std::string& name = event->getText();
            if (Info* unit = name.empty() ? nullptr : UnitCatalogue::getInfo(name)) popups.showUpgradeDone(unit);
            return false;
        }
        case EventCode::kSocketClosed:
            if (!online && !popups.isArenaStartShowing()) return false;
            leaveMatch();
            return true;
        default:
            return false;
    }
}

void PlayScreen::leaveMatch() {
    showHint(kLeftMatchText);
    hideAllPopup();
    PlayPopups::get().hideArenaStart();
    LoadingLayer::getInstance()->hide(true);
    showWorld();
    SuperManager::getInstance()->clearEvents();  // host events stay queued
}

// --- server replies ---

bool PlayScreen::onNetworkEvent(int ec, int code, Obj* reply) {
    if (replyObserver) replyObserver(code, ec, reply);
    Manager* economy = Manager::getInstance();
    PlayPopups& popups = PlayPopups::get();
    switch (code) {
        case kResultRequest:
            onResult(ec, reply);
            return true;
        case kArenaOutcomePush:
            onArenaEnd(ec, reply);
            return true;
        case kArenaResultRequest:
            // A refused arena result brings no outcome push: without this the player would sit
            // on a finished battlefield that has no pause button.
            if (ec == 0 || !online || serverDecided) return false;
            leaveMatch();
            return true;
        case kAchievements:
            onAchievements(ec, reply);
            return true;
        case kCollectAchievement:  // its error needs no word: the popup that asked shows it
            if (long long add = reply->getInt64("addGold", 0)) {
                economy->setGold(reply->getInt64("gold", -1));
                notifyAddGold(add, 0);
            }
            if (long long add = reply->getInt64("addGem", 0)) {
                economy->setGem(reply->getInt64("gem", -1));
                notifyAddGem(add, 0);
            }
            return true;
        case kTasks:
            if (ec != 0) return fail(reply);
            hideLoading();
            popups.showDailyTasks(reply);
            return true;
        case kCollectTask:
            if (ec != 0) return fail(reply);
            hideLoading();
            if (long long add = reply->getInt64("addGold", 0)) {
                economy->setGold(reply->getInt64("gold", -1));
                notifyAddGold(add, 0);
            } else {
                economy->setGem(reply->getInt64("gem", -1));
                notifyAddGem(reply->getInt64("addGem", 0), 0);
            }
            send(kTasks, nullptr);
            return true;
        case kRewardCount:
            onRewardCount(reply);
            return true;
        case kNewPacks:
            if (ec != 0) return fail(reply);
            if (world) world->showNewPack(reply);
            return true;
        case kMapFriends:
            if (world) world->onFriendReply(ec == 0 ? reply : nullptr);
            return true;
        case kFriendList:
            if (ec != 0) return fail(reply);
            hideLoading();
            popups.showFriends(reply->at("friends"), reply->getInt("current", 0), reply->getInt("goal", 0));
            return true;
        case kShopData:
            onShopData(ec, reply);
            return true;
        case kVideoGold:
            hideLoading();
            if (ec == 0) {
                economy->setGold(reply->getInt64("gold", -1));
                notifyAddGold(reply->getInt64("addGold", 0), 0);
            }
            if (world) world->setRewardTime(reply->getInt64("waitAds", 0));
            return true;
        case kSeasonRank: case kSeasonRewards: case kEventRank: case kEventRewards:
            if (ec != 0) return fail(reply);
            popups.onTopReply(ec, code, reply);
            return true;
        case kWheelData:
            onWheelData(ec, reply);
            return true;
        case kArenaInfo:
            if (ec != 0) return fail(reply);
            hideLoading();
            popups.showArena(reply);
            return true;
        case kArenaFound:
            // Reached here only when the matchmaking screen was not showing: it takes the push
            // only for a search of the player's own.
            if (ec != 0) return fail(reply);
            hideLoading();
            popups.showArenaStart(reply);
            return true;
        case kSocialLink:
            // The root screen installs the linked profile after this, and shows a failure.
            if (ec == 0 && isProfile(reply)) onSocialLinked(reply);
            return false;
        default:
            return false;
    }
}

void PlayScreen::onAchievements(int ec, Obj* reply) {
    if (ec != 0) {
        fail(reply);
        return;
    }
    PlayPopups& popups = PlayPopups::get();
    Obj* list = reply->at("achievements");
    if (reply->getInt("onlyAward", 0) != 0) {
        // After a battle: the achievements it completed, then perhaps the rating prompt.
        if (nonEmpty(list)) popups.setAchievementsDone(list);
        if (!popups.isAchievementDoneShowing() && Manager::getInstance()->getLevel() > 8) popups.checkRate();
        return;
    }
    hideLoading();
    if (nonEmpty(list)) popups.showAchievements(reply);
}

void PlayScreen::onRewardCount(Obj* reply) {
    PlayPopups& popups = PlayPopups::get();
    const int count = reply->getInt("count", -1);
    if (count >= 0 && !popups.isTaskPopupShowing()) {
        popups.setTaskCount(count);
        if (world && worldShowing) world->updateTaskCount(count);
    }
    if (Obj* award = reply->at("topAward"); nonEmpty(award)) popups.showTopReward(33, award);
    if (Obj* award = reply->at("topIAPAward"); nonEmpty(award)) popups.showTopReward(37, award);
}

void PlayScreen::onShopData(int ec, Obj* reply) {
    const bool forStart = waitShop;
    waitShop = false;
    hideLoading();
    if (ec != 0) {
        notify(reply, true);
        return;
    }
    Obj* special = reply->at("special");
    const long long seconds = special && special->is(Obj::Map) ? special->getInt64("remainTime", 0) : 0;
    // Saturated: a remaining time from the server must not overflow into the past.
    const long long ms = seconds > (1LL << 53) ? (1LL << 53) : seconds < 0 ? 0 : seconds * 1000;
    if (world) world->setPromotionTime(ms);
    // The listing of the start only sets the promotion timer; a later one is the shop's.
    if (!forStart) PlayPopups::get().onShopListing(reply);
}

void PlayScreen::onWheelData(int ec, Obj* reply) {
    if (waitSpin) {
        // The automatic look at the start: the wheel opens only when a spin is left.
        waitSpin = false;
        if (ec != 0) return;
        // Saturated: two server counts at the top of their range must not wrap.
        const long long spins = engine::saturatingAdd(reply->getInt64("spinRemain", 0), reply->getInt64("adsSpinCount", 0));
        if (spins <= 0) return;
    } else if (ec != 0) {
        fail(reply);
        return;
    }
    hideLoading();
    PlayPopups::get().showWheel(reply);
}

void PlayScreen::joinMatch(const std::string& id) {
    gameId = id;
    serverDecided = false;
    arenaReported = false;
    arenaWait = 0;
}

bool PlayScreen::isForMatch(Obj* reply) {
    if (serverDecided || gameId.empty()) return false;
    if (!online && !PlayPopups::get().isArenaStartShowing()) return false;
    Obj* id = reply ? reply->at("gameId") : nullptr;
    return !id || !id->is(Obj::String) || id->getStringRef() == gameId;
}

void PlayScreen::onArenaEnd(int ec, Obj* reply) {
    // An outcome for no match of this player's (a stale or foreign push, a second outcome)
    // must not stop a battle or show a result.
    if (!isForMatch(reply)) return;
    PlayPopups& popups = PlayPopups::get();
    serverDecided = true;
    if (ec != 0) {
        // A match that could not be played: the server gave the entry back and says so.
        Manager* economy = Manager::getInstance();
        economy->setGold(reply->getInt64("gold", -1));
        economy->setGem(reply->getInt64("gem", -1));
        popups.hideArenaStart();
        if (online) {
            hideAllPopup();
            showWorld();
        }
        fail(reply);
        return;
    }
    hideLoading();
    popups.hideArenaStart();
    // The server decided the match: stop what still plays without reporting it.
    if (gameMap && !gameMap->isFinished()) gameMap->forceStop();
    SuperManager::getInstance()->delay(kOutcomeHold);
    popups.showArenaResult(reply);
}

void PlayScreen::onSocialLinked(Obj* reply) {
    hideAllPopup();
    showWorld();
    Obj* levels = reply->at("levelArray");
    const int count = levels && levels->is(Obj::Array) ? levels->size() : 0;
    if (world && count != world->size()) world->setNeedFocus(true);
    if (long long add = reply->getInt64("addGem", 0)) {
        Manager::getInstance()->setGem(reply->getInt64("gem", -1));
        notifyAddGem(add, 0);
    }
    runLater(kAfterLinkDelay, [this] {
        LoadingLayer::getInstance()->show(0, false, false);
        send(kFriendList, nullptr);
        if (world) {
            world->updateFacebook();
            world->updateFriend(true);
        }
    });
}
