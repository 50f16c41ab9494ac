// Starts the game as a player meets it.
#include "screens/PlayFlow.h"

#include "platform/engine/io/UserDefault.h"

#include <cstdio>
#include <thread>

#include "battle/map/AutoDefence.h"
#include "battle/map/GameMap.h"
#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "core/Obj.h"
#include "net/GameManager.h"
#include "net/SIOManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/input/EventDispatcher.h"
#include "screens/ConfirmPopup.h"
#include "screens/FinishPopup.h"
#include "screens/GameLevel.h"
#include "screens/GameWorld.h"
#include "screens/PlayScreen.h"
#include "screens/PlayScreenResults.h"
#include "screens/Research.h"
#include "screens/SplashScreen.h"
#include "screens/SquadCard.h"
#include "screens/SquadPopup.h"
#include "screens/SquadSelection.h"
#include "screens/SquadUpgrade.h"
#include "screens/StarSelector.h"
#include "screens/TutorialLayer.h"
#include "screens/UpgradeDetails.h"
#include "ui/SmGridView.h"
#include "ui/SmSprite.h"

namespace {
float frameTime = 1.0f / 60;
// Limits for runUntil() in wall-clock seconds, not game time.
constexpr double kSplashSeconds = 90, kLoadSeconds = 60, kBattleSeconds = 300, kReplySeconds = 30, kTapSeconds = 2,
                 kVideoSeconds = 30;

using Log = std::function<void(const std::string&)>;
using Clock = std::chrono::steady_clock;

// Set by playGameHeadless() for the length of its run; empty otherwise.
std::function<void()> afterEachFrame;

void frame() {
    engine::Director::getInstance()->mainLoop(frameTime);
    if (afterEachFrame) afterEachFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // the loaders' and network threads
}

// Half a second of game time: a popup's entrance plays out before the player answers it.
void glance() {
    for (int i = 0; i < 30; ++i) frame();
}

// Runs frames until done() or the wall-clock limit.
bool runUntil(const std::function<bool()>& done, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so one that already holds runs no frame, and one
    // met by the last frame still counts even if the limit has just passed.
    while (!done()) {
        if (Clock::now() > end) return false;
        frame();
    }
    return true;
}

std::string shorten(const std::string& text, size_t n = 300) {
    return text.size() > n ? text.substr(0, n) + "..." : text;
}

std::string seconds(Clock::time_point since) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", std::chrono::duration<double>(Clock::now() - since).count());
    return text;
}

// Puts the flag's state into words for the log. The type decides; stars are looked up only for a
// won level.
std::string flagState(const GameLevel* flag) {
    switch (flag->getLevelType()) {
        case GameLevel::WON: {
            // The stars the flag shows: its picture is "world_<n>star.png".
            int stars = 0;
            // The number is read out of the picture's name: "world_2star.png" gives 2. Hidden
            // stars or a name of another form leave the count at 0.
            if (flag->getStars()->isVisible()) std::sscanf(flag->getStars()->getName().c_str(), "world_%dstar", &stars);
            return "won " + std::to_string(stars) + (stars == 1 ? " star" : " stars");
        }
        case GameLevel::CURRENT: return "current";
        case GameLevel::LOCKED: return "locked";
        default: return "not shown yet";
    }
}

// One line: every flag with its state, as the map shows it.
std::string describeWorld(const GameWorld* world) {
    std::string line = "world map: " + std::to_string(world->size()) + " flags:";
    // Flags are numbered from 1 in the log, while levelAt() counts from 0.
    for (int i = 0; i < world->size(); ++i)
        line += (i ? ", " : " ") + std::to_string(i + 1) + " " + flagState(world->levelAt(i));
    return line;
}

bool isOpen(const GameLevel* flag) {
    // A null flag counts as closed, so callers can pass levelAt() results unchecked.
    return flag && (flag->getLevelType() == GameLevel::WON || flag->getLevelType() == GameLevel::CURRENT);
}

StarSelector* choiceFor(PlayScreen* screen, int index) {
    StarSelector* choice = screen->getStarSelector();
    // A choice that is hidden or belongs to another level counts as none, so a leftover one is not
    // mistaken for the one asked for.
    return choice && choice->isShowing() && choice->getLevelIndex() == index ? choice : nullptr;
}

// A battle the energy did not cover asks whether to watch a video for energy: yes, and wait
// for the host's video to refill it. False when there was no such question or no refill.
bool watchVideoForEnergy(PlayScreen* screen, const Log& log) {
    const auto& popups = screen->getPopups();
    // Only the last popup in the list is looked at, and it is recognised by its text, since other
    // questions use the same popup class.
    auto* ask = popups.empty() ? nullptr : dynamic_cast<ConfirmPopup*>(popups.back());
    if (!ask || ask->getContentText() != PlayScreen::kEnergyText) return false;
    // Taken before the answer, because the wait below is for any rise above it, not for a given
    // amount.
    const int before = Manager::getInstance()->getEnergy();
    log("energy " + std::to_string(before) + ": \"" + ask->getContentText() + "\" yes");
    ask->pressRight();
    if (!runUntil([&] { return Manager::getInstance()->getEnergy() > before; }, kVideoSeconds)) {
        log("energy: the video did not refill it");
        return false;
    }
    log("energy: " + std::to_string(Manager::getInstance()->getEnergy()) + " after the video");
    return true;
}

// Once between battles, through the real screens: the owned heroes and the skills with uses
// left join the squad (the squad popup, its upgrade screen, a tap per card), and the first
// research step the gold pays for is started (the research popup, request 22).
void squadAndResearch(PlayScreen* screen, const Log& log) {
    SquadPopup* squad = SquadPopup::getInstance();
    squad->show();
    // One frame after each popup change lets the screens settle before their cards are looked up.
    frame();
    for (auto kind : {SquadSelection::HERO, SquadSelection::SKILL}) {
        squad->showUpgrade(kind);
        frame();
        SquadUpgrade* upgrade = squad->getUpgrade();
        for (Info* info : SquadSelection::candidates(kind)) {
            const bool usable = kind == SquadSelection::HERO ? info->isBought() : info->getRemain() > 0;
            // Already selected units are skipped, so only new members are added and logged.
            if (!usable || SquadSelection::getInstance().isSelected(info)) continue;
            // Without an upgrade screen or a card for the unit, it is passed over silently.
            SquadCard* card = upgrade ? upgrade->findListCard(info) : nullptr;
            if (card && upgrade->add(card)) log("squad: " + info->getName() + " joins the squad");
        }
        screen->hideAllPopup();
        frame();
    }
    // Research looks only at towers in the squad and takes the first one that passes every check
    // below.
    for (Info* building : SquadSelection::getInstance().getSelected(SquadSelection::TOWER)) {
        const int u = building->getUpgradeLevel();
        Obj* step = Research::stepAt(building, u);
        // u is the index of the next step: a building at level 2 with 3 steps can still start step
        // index 2, logged as step 3, and at level 3 it is skipped.
        if (!step || !building->steps || u >= building->steps->size() || Research::isRunning(building)) continue;
        if (Manager::getInstance()->getGold() < step->getInt64("gold", 0)) continue;
        UpgradeDetails* details = UpgradeDetails::getInstance();
        details->show(building);
        frame();
        details->start(u);
        // The request is over once it is no longer pending. Whether it worked is read from
        // isRunning(), so a reply that started nothing logs no line.
        if (!runUntil([&] { return !details->isPending(); }, kReplySeconds)) {
            log("research: " + building->getName() + ": no reply");
        } else if (Research::isRunning(building)) {
            log("research: " + building->getName() + " step " + std::to_string(u + 1) + " started for " +
                std::to_string(step->getInt64("gold", 0)) + " gold, " + Research::formatTime(Research::remaining(building)) +
                " left; player gold " + std::to_string(Manager::getInstance()->getGold()));
        }
        screen->hideAllPopup();
        frame();
        // One attempt per call, whatever its outcome; later buildings are not tried.
        break;
    }
}

// The splash until the level screen is current: logo, log-in, preload. Null when the log-in
// failed (the retry question shows) or it took too long.
PlayScreen* throughSplash(const Log& log, Clock::time_point since) {
    GameManager* gm = GameManager::getInstance();
    startGame();
    log("splash: the logo, then the log-in over HTTP");
    // These flags make each stage log once, although the condition below runs before every frame.
    bool loggingIn = false, preloading = false, preloaded = false, refused = false;
    Clock::time_point preloadStart;
    PlayScreen* screen = nullptr;
    const bool reached = runUntil(
        [&] {
            // The splash may be gone by the time the level screen is current, so it is fetched
            // anew on each check.
            if (SplashScreen* splash = SplashScreen::getInstance()) {
                if (!loggingIn && splash->isLoggingIn()) {
                    loggingIn = true;
                    log("login: sent (request 997, player/login)");
                }
                if (splash->getRetryPopup()) {
                    // Returning true ends the wait early. That sets reached as well, so refused
                    // has to be tested first afterwards.
                    refused = true;
                    return true;
                }
                // The progress bar's appearance is taken as the sign that the log-in succeeded,
                // which is why the player's values are read here.
                if (!preloading && splash->getProgress()) {
                    preloading = true;
                    preloadStart = Clock::now();
                    Manager* m = Manager::getInstance();
                    log("login: ok, uid " + std::to_string(gm->getUID()) + ", gold " + std::to_string(m->getGold()) +
                        ", gems " + std::to_string(m->getGem()) + ", energy " + std::to_string(m->getEnergy()) +
                        ", level " + std::to_string(m->getLevel()));
                    log("splash: preloading " + std::to_string(SplashScreen::preloadNames().size()) +
                        " skeletons and the sounds behind the progress bar (planned for " +
                        std::to_string(static_cast<int>(splash->getExpected())) + " s of game time)");
                }
                if (preloading && !preloaded && splash->isDone()) {
                    preloaded = true;
                    log("splash: preload done in " + seconds(preloadStart));
                }
            }
            // The cast gives null while another kind of screen is current, and that keeps the wait
            // going.
            screen = dynamic_cast<PlayScreen*>(gm->getScreen());
            return screen != nullptr;
        },
        kSplashSeconds);
    if (refused) {
        log("login: failed; the splash asks to retry (is the dev server running? scripts/devserver.sh start)");
        return nullptr;
    }
    if (!reached) {
        // The flag tells a log-in that was never sent from a start that stalled later.
        log(loggingIn ? "splash: did not reach the level screen in time" : "splash: the log-in did not start");
        return nullptr;
    }
    log("level screen: the world map shows, " + seconds(since) + " after start");
    return screen;
}

// A tap on the level's flag where the screen shows it, scrolling the strip to it first as a
// player would; the difficulty choice it opens, or null.
StarSelector* tapFlag(PlayScreen* screen, int index, const Log& log) {
    GameWorld* world = screen->getWorld();
    GameLevel* flag = world->levelAt(index);
    const std::string name = "flag " + std::to_string(index + 1);
    if (!isOpen(flag)) {
        log(name + ": " + (flag ? flagState(flag) : std::string("not on the map")) + ", cannot be played");
        return nullptr;
    }
    const engine::Size view = world->getContentSize(), size = flag->getContentSize();
    // The flag's middle in world coordinates, which is where the tap goes.
    engine::Vec2 at = flag->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    // A flag whose middle lies within one flag width of either edge is scrolled to the centre.
    // With a view 1000 wide and a flag 100 wide, x = 950 is past 900; a flag at position 1500 then
    // asks for offset 1000.
    if (at.x < size.width || at.x > view.width - size.width) {
        world->getGrid()->setOffset(flag->getPositionX() - view.width / 2, false);
        frame();
        // The strip has moved, so the earlier point no longer lies on the flag.
        at = flag->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    engine::Director::getInstance()->getEventDispatcher()->tap(at);
    log("tap: " + name + " at (" + std::to_string(static_cast<int>(at.x)) + ", " +
        std::to_string(static_cast<int>(at.y)) + ")");
    StarSelector* choice = nullptr;
    // The lambda stores the choice as it tests it, so the pointer is ready when the wait succeeds.
    if (runUntil([&] { return (choice = choiceFor(screen, index)) != nullptr; }, kTapSeconds)) return choice;
    log("tap: no difficulty choice opened; " + name + " chosen directly");
    // Fallback when the tap opened nothing in time: the map is asked directly, and the result may
    // still be null.
    world->chooseLevel(index);
    return choiceFor(screen, index);
}

// The scripted defence: towers on free spots as the coins allow, and the first wave called as
// soon as it is announced (the later ones come on their own timers).
void defend(GameMap* map) {
    for (const BattleCommand& c : autodefence::next(map)) autodefence::execute(map, c);
}

const char* nextName(int next) {
    switch (static_cast<FinishPopup::Next>(next)) {
        case FinishPopup::Next::WorldOnly: return "the world map";
        case FinishPopup::Next::AllClear: return "the world map and the all-clear";
        case FinishPopup::Next::SuggestHarder: return "the world map and the harder difficulty suggested";
        case FinishPopup::Next::NextLevel: return "the world map and the next level's difficulty choice";
    }
    // Reached for a number that matches none of the listed values.
    return "the world map";
}
}  // namespace

void setHeadlessFrameTime(float dt) { frameTime = dt > 0 && dt <= 0.1f ? dt : 1.0f / 60; }

SplashScreen* startGame() {
    // The follow-up screen is registered before the splash starts, so it is in place whenever the
    // splash finishes.
    SplashScreen::setNextScreen([] { return static_cast<GameScreen*>(PlayScreen::createNext()); });
    return SplashScreen::start();
}

bool playGameHeadless(int count, std::function<void(const std::string& line)> log, Clock::time_point since,
                      std::function<void()> afterFrame) {
    if (!log) log = [](const std::string&) {};
    afterEachFrame = std::move(afterFrame);
    struct Clear {
        ~Clear() { afterEachFrame = nullptr; }
    } clear;
    PlayScreen* screen = throughSplash(log, since);
    if (!screen) return false;
    engine::RefPtr<PlayScreen> hold(screen);
    frame();
    // Nobody is there to follow the guided first steps: skipped for good, so that the battle's
    // own steps (which pause it for a tap) never start either.
    if (!TutorialLayer::getInstance()->getPending().empty()) {
        TutorialLayer::getInstance()->skip();
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
        log("tutorial: skipped");
    }
    if (!screen->getResults().loadMessage().empty()) log("results: " + screen->getResults().loadMessage());
    if (!screen->getResults().empty())
        log("results: " + std::to_string(screen->getResults().size()) + " unconfirmed from before, sent first");

    const Log* out = &log;
    // A result reply counts only as the answer to a result that went out: the server may send
    // a 21 nobody asked for.
    bool answered = false, resultOut = false;
    screen->setSender([out, &resultOut](int id, Obj* params) {
        (*out)("send " + std::to_string(id) + ": " + shorten(params ? params->toString() : "{}"));
        if (id == PlayScreen::kResultRequest) resultOut = true;
        sendData(id, params);
    });
    screen->setReplyObserver([out, &answered, &resultOut](int code, int ec, Obj* reply) {
        (*out)("reply " + std::to_string(code) + " (ec " + std::to_string(ec) + "): " + shorten(reply->toString()));
        if (code == PlayScreen::kResultRequest && resultOut) {
            answered = true;
            resultOut = false;
        }
    });
    GameWorld* world = screen->getWorld();
    log(describeWorld(world));

    bool allOk = world->size() > 0;
    if (!allOk) log("world map: no levels (" + world->getLoadError() + ")");
    // Each battle is on the current flag, where the player left off (a lost level is played
    // again); once every level is won, from the first flag on.
    auto currentFlag = [world] {
        for (int i = 0; i < world->size(); ++i)
            if (world->levelAt(i)->getLevelType() == GameLevel::CURRENT) return i + 1;
        return 0;
    };
    bool firstBattle = true, metaDone = false;
    int level = 0;
    // A level lost this many times in a row is not played again: the defence cannot win it.
    constexpr int kTriesPerLevel = 3;
    int lostInARow = 0;
    for (int n = 0; n < count && allOk; ++n) {
        const int current = currentFlag();
        level = current ? current : level % world->size() + 1;
        const std::string name = "level " + std::to_string(level);
        StarSelector* choice = choiceFor(screen, level - 1);
        if (choice) {
            log("difficulty choice of " + name + ": opened by \"continue\"");
        } else {
            screen->hideAllPopup();  // a suggestion the finish led to: declined
            frame();
            choice = tapFlag(screen, level - 1, log);
        }
        if (!choice) {
            log(name + ": no difficulty choice");
            allOk = false;
            break;
        }
        log(choice->getTitle() + ": stars " + std::to_string(choice->getStars()) + ", energy " +
            std::to_string(Manager::getInstance()->getEnergy()) + ", difficulty 1 chosen");
        glance();
        const Clock::time_point chosen = Clock::now();
        choice->choose(0);
        if (!screen->getGameMap() && watchVideoForEnergy(screen, log)) {
            choice = tapFlag(screen, level - 1, log);
            if (choice) choice->choose(0);
        }
        if (!screen->getGameMap()) {
            log(name + ": refused, energy " + std::to_string(Manager::getInstance()->getEnergy()) +
                " (a battle costs 3 or more; one point comes back every 5 minutes)");
            allOk = false;
            break;
        }
        // At the wall clock's pace: the load waits on the loaders' threads, and the loading
        // layer over it times out in game time, which unpaced frames would run through.
        if (!runGameUntil([&] { return screen->isBattleReady() || !screen->getLoadError().empty(); }, kLoadSeconds, true)) {
            log(name + ": did not load");
            allOk = false;
            break;
        }
        if (!screen->getLoadError().empty()) {
            log(name + ": " + screen->getLoadError());
            allOk = false;
            break;
        }
        log(name + ": loaded in " + seconds(chosen) + ", coins " + std::to_string(screen->getCoin()));
        screen->setSpeedUp(true);
        answered = false;
        // Held: a reply (a social link, an arena outcome) may take the battlefield away mid-battle.
        engine::RefPtr<GameMap> map(screen->getGameMap());
        defend(map.get());
        frame();
        if (firstBattle) {
            firstBattle = false;
            log("first battle frame: " + seconds(since) + " after start (start-up, log-in, preload, world map, flag, level load)");
        }
        const bool decided = runUntil(
            [&] {
                defend(screen->getGameMap());
                return screen->getGameMap() != map.get() || map->isFinished();
            },
            kBattleSeconds);
        if (!decided) {
            log(name + ": not decided in time");
            allOk = false;
            break;
        }
        if (screen->getGameMap() != map.get()) {
            log(name + ": the battle was taken away by a reply (" + (map->isFinished() ? "finished" : "unfinished") + ")");
            allOk = false;
            break;
        }
        log(name + ": " + (map->isWon() ? "won" : "lost") + ", waves " + std::to_string(screen->getWaveValue()) + "/" +
            std::to_string(screen->getWaveTotal()));
        // At the wall clock's pace: the screen's reply timer counts game time, and the server
        // plays the battle again before it answers.
        if (!runGameUntil([&] { return answered && !screen->isWaitingForResult(); }, kReplySeconds, true) ||
            !screen->getFinishPopup() || !screen->getFinishPopup()->isShowing()) {
            log(name + ": the result was not answered" +
                (screen->getRetryPopup() ? " (retry offered; the result is kept for the next run)" : ""));
            allOk = false;
            break;
        }
        FinishPopup* finish = screen->getFinishPopup();
        log("finish: " + finish->getTitle() + ", level " + std::to_string(finish->getLevel()) + ", stars " +
            std::to_string(finish->getStars()) + ", gold " + std::to_string(finish->getGold()) + ", player gold " +
            std::to_string(Manager::getInstance()->getGold()));
        glance();
        finish->answer(FinishPopup::CONTINUE);
        frame();
        log("continue: " + std::string(nextName(screen->getLastNext())));
        // The new stars reach the map as a queued event, after the pause the result's reply asked for.
        const bool won = finish->getStars() > 0;
        lostInARow = won ? 0 : lostInARow + 1;
        if (lostInARow >= kTriesPerLevel) {
            log(name + ": not won in " + std::to_string(kTriesPerLevel) + " tries in a row; stopping (the scripted defence cannot win it)");
            allOk = false;
            break;
        }
        if (won && !runUntil([&] { return world->levelAt(level - 1)->getLevelType() == GameLevel::WON; }, kReplySeconds))
            log("world map: " + name + " does not show its stars");
        log(describeWorld(world));
        const int next = currentFlag();
        if (next) log("next flag: " + std::to_string(next) + (next == level ? ", played again" : ", open"));
        else log("next flag: none, every level is won");
        if (won && !metaDone && n + 1 < count) {
            metaDone = true;
            squadAndResearch(screen, log);
        }
    }
    screen->setReplyObserver(nullptr);
    screen->setSender(nullptr);
    return allOk;
}

PlayScreen* reachLevelScreen(std::function<void(const std::string& line)> log, Clock::time_point since) {
    if (!log) log = [](const std::string&) {};
    return throughSplash(log, since);
}

bool runGameUntil(const std::function<bool()>& done, double seconds, bool paced) {
    if (!paced) return runUntil(done, seconds);
    auto next = Clock::now();
    return runUntil(
        [&] {
            std::this_thread::sleep_until(next);
            next += std::chrono::microseconds(static_cast<long>(frameTime * 1e6f));
            return done();
        },
        seconds);
}
