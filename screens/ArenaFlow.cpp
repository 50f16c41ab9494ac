// One arena match played headless through the game's own screens against the game server, as a player would.
#include "screens/ArenaFlow.h"

#include "battle/map/AutoDefence.h"
#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"
#include "battle/units/Manager.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "net/SIOManager.h"
#include "screens/GameWorld.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/input/EventDispatcher.h"
#include "screens/PlayFlow.h"
#include "screens/PlayScreen.h"
#include "screens/PvPPlayer.h"
#include "screens/PvPPopup.h"
#include "screens/PvPResult.h"
#include "screens/PvPStart.h"
#include "screens/TutorialLayer.h"
#include "ui/SmButton.h"

namespace {
constexpr double kReplySeconds = 30, kLoadSeconds = 60, kBattleSeconds = 600, kOutcomeSeconds = 200;

using Log = std::function<void(const std::string&)>;

std::string balances() {
    Manager* m = Manager::getInstance();
    return "gold " + std::to_string(m->getGold()) + ", gems " + std::to_string(m->getGem());
}

PvPResult* shownResult(PlayScreen* screen) {
    for (SmPopup* p : screen->getPopups())
        if (auto* r = dynamic_cast<PvPResult*>(p); r && r->isShowing()) return r;
    return nullptr;
}

// Waits for the arena popup (reply 42) and prints what it offers.
bool arenaShows(const Log& log) {
    PvPPopup* arena = PvPPopup::getInstance();
    if (!runGameUntil([&] { return arena->isShowing(); }, kReplySeconds)) {
        log("arena: the arena did not open");
        return false;
    }
    log("arena: open, price " + std::to_string(arena->getPvpPrice()) + " gold, bets " +
        std::to_string(arena->getBetAmount(0)) + "/" + std::to_string(arena->getBetAmount(1)) + "/" +
        std::to_string(arena->getBetAmount(2)) + ", tax " + arena->getTaxText() + "; player " + balances());
    return true;
}
}  // namespace

bool playArenaHeadless(const ArenaPlan& plan, std::function<void(const std::string& line)> log) {
    if (!log) log = [](const std::string&) {};
    PlayScreen* screen = reachLevelScreen(log);
    if (!screen) return false;
    engine::RefPtr<PlayScreen> hold(screen);
    runGameUntil([] { return true; }, 1);
    if (!TutorialLayer::getInstance()->getPending().empty()) TutorialLayer::getInstance()->skip();
    auto stopHere = [&](const char* stage) {
        if (plan.stopAt != stage) return false;
        log(std::string("arena: stopping at ") + stage);
        return true;
    };
    bool reported = false;
    screen->setSender([&reported](int id, Obj* params) {
        if (id == PlayScreen::kArenaResultRequest) reported = true;
        sendData(id, params);
    });
    struct Restore {
        PlayScreen* screen;
        ~Restore() { screen->setSender(nullptr); }
    } restore{screen};
    log("arena: player uid " + std::to_string(SuperManager::getInstance()->getUID()));
    // A tap on the world map's ARENA button.
    SmButton* button = screen->getWorld()->getArenaButton();
    const engine::Size size = button->getContentSize();
    engine::Director::getInstance()->getEventDispatcher()->tap(
        button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
    if (!arenaShows(log)) return false;
    PvPPopup* arena = PvPPopup::getInstance();
    if (plan.bet > 0) {
        for (int i = 0; i < 3; ++i)
            if (arena->getBetAmount(i) == plan.bet) arena->toggleBet(i);
        if (arena->getBet() != plan.bet) {
            log("arena: no bet of " + std::to_string(plan.bet) + " on offer");
            return false;
        }
    }
    log("arena: FIGHT with a bet of " + std::to_string(arena->getBet()));
    arena->fight();
    PvPStart* start = PvPStart::getInstance();
    if (!runGameUntil([&] { return !arena->isPending(); }, kReplySeconds) || start->getPhase() != PvPStart::SEARCHING) {
        log("arena: not queued; player " + balances());
        return false;
    }
    log("arena: searching; player " + balances());
    if (stopHere("searching")) return true;
    if (!runGameUntil([&] { return start->getPhase() != PvPStart::SEARCHING; }, plan.searchSeconds) ||
        start->getPhase() != PvPStart::FOUND) {
        log("arena: no opponent");
        return false;
    }
    PvPPlayer* them = start->getOpponentCard();
    log("arena: opponent " + them->getNameText() + ", " + them->getEloText() + ", match " + screen->getGameId() +
        "; my " + start->getPlayerCard()->getEloText());
    if (stopHere("opponent")) return true;

    // The battle starts by itself three seconds later (of the wall clock, as the server counts
    // them); a match voided meanwhile goes back.
    runGameUntil([&] { return !start->inMatchmaking(); }, kLoadSeconds, true);
    // At the wall clock's pace too: the level loads behind the loading layer, whose time-out
    // counts game time; unpaced frames ran it out during the load, and the time-out's new
    // log-in left the battle behind a new screen, never stepped again.
    if (!runGameUntil([&] { return screen->isBattleReady() || (!start->inMatchmaking() && !screen->getOnline()); },
                      kLoadSeconds, true) ||
        !screen->isBattleReady()) {
        log("arena: no battle; player " + balances());
        return false;
    }
    log("arena: battle on level " + std::to_string(screen->getLevelIndex() + 1) + " at difficulty " +
        std::to_string(screen->getDifficulty()));
    if (stopHere("battle")) return true;
    GameMap* map = screen->getGameMap();
    // Given up, the battlefield stays undefended until the monsters take the Town Center: a battle
    // its replay gives again, as the server checks.
    const bool ended = runGameUntil(
        [&] {
            if (screen->getGameMap() != map || !screen->getOnline() || map->isFinished()) return true;
            if (!plan.lose)
                for (const BattleCommand& c : autodefence::next(map)) autodefence::execute(map, c);
            return false;
        },
        kBattleSeconds);
    if (!ended) {
        log("arena: the battle did not end");
        return false;
    }
    if (screen->getGameMap() == map && map->isFinished())
        log(std::string("arena: battle ") + (map->isWon() ? "won" : "lost") + ", coins " + std::to_string(screen->getCoin()));
    // The report goes out after the end-of-battle sweep.
    if (runGameUntil([&] { return reported || shownResult(screen) || !screen->getOnline(); }, 15) && reported)
        log("arena: reported");
    if (stopHere("reported")) return true;
    PvPResult* result = nullptr;
    // The other player may still be fighting: the wait runs at the wall clock's pace, as the
    // screen's own time-out for the outcome counts it on a device.
    if (!runGameUntil([&] { return (result = shownResult(screen)) != nullptr || !screen->getOnline(); }, kOutcomeSeconds, true) ||
        !result) {
        log("arena: no result, the match was left; player " + balances());
        return false;
    }
    log(std::string("arena: result ") + (result->isWin() ? "won" : "lost") + ", elo " + result->getEloText() + " " +
        result->getChangeText() + ", gems won " + result->getGemText() + "; player " + balances());
    result->pressContinue();
    if (!arenaShows(log)) return false;
    return true;
}
