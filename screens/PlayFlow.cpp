#include "screens/PlayFlow.h"

#include <chrono>
#include <thread>

#include "battle/map/AutoDefence.h"
#include "battle/map/GameMap.h"
#include "battle/units/Manager.h"
#include "core/EntryFormat.h"
#include "core/Obj.h"
#include "core/SmEvent.h"
#include "core/SmEventTarget.h"
#include "net/GameManager.h"
#include "net/SIOManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/scene/Scene.h"
#include "screens/FinishPopup.h"
#include "screens/PlayScreen.h"
#include "screens/PlayScreenResults.h"
#include "screens/StarSelector.h"
#include "screens/TutorialLayer.h"

namespace {
constexpr float kDt = 1.0f / 60;
constexpr double kLoginSeconds = 20, kLoadSeconds = 60, kBattleSeconds = 300, kReplySeconds = 30;

using Log = std::function<void(const std::string&)>;

void frame() {
    engine::Director::getInstance()->mainLoop(kDt);
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // the loaders' and network threads
}

// Runs frames until done() or the wall-clock limit.
bool runUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        frame();
    }
    return true;
}

std::string shorten(const std::string& text, size_t n = 300) {
    return text.size() > n ? text.substr(0, n) + "..." : text;
}

// The log-in's reply, before the level screen is current.
struct LoginTarget : SmEventTarget {
    bool done = false;
    int ec = 0;
    void processEvent(SmEvent* e) override {
        if (e->getCode() != kLoginRequest) return;
        Obj* reply = e->getObj();
        ec = reply ? reply->getInt("ec", 0) : -1;
        done = true;
        if (ec != 0 || !reply) return;
        GameManager* gm = GameManager::getInstance();
        gm->setSession(reply->getString("session", ""));
        gm->setUID(reply->getInt("uid", 0));
        const std::string socketUrl = reply->getString("socketUrl", "");
        if (!socketUrl.empty()) {
            SIOManager::getInstance()->close();
            SIOManager::getInstance()->setUrl(socketUrl);
        }
        Manager::getInstance()->setData(reply);
        if (reply->contain("gold")) Manager::getInstance()->setGold(reply->getInt64("gold", 0));
        if (reply->contain("gem")) Manager::getInstance()->setGem(reply->getInt64("gem", 0));
    }
};

bool logIn(const Log& log) {
    GameManager* gm = GameManager::getInstance();
    if (!gm->getSession().empty()) return true;
    LoginTarget target;
    gm->setScreen(&target);
    sendLogin(false);
    log("login: sent");
    const bool answered = runUntil([&] {
        gm->step(kDt);
        return target.done;
    }, kLoginSeconds);
    gm->setScreen(nullptr);
    if (!answered || target.ec != 0) {
        log(answered ? "login: failed, ec " + std::to_string(target.ec) : "login: no reply");
        return false;
    }
    log("login: ok, uid " + std::to_string(gm->getUID()));
    return true;
}

// The scripted defence: towers on free spots as the coins allow, and the first wave called as
// soon as it is announced (the later ones come on their own timers).
void defend(GameMap* map) {
    for (const DefenceCommand& c : autodefence::next(map, false)) autodefence::execute(map, c);
}
}  // namespace

bool playLevelsHeadless(int firstLevel, int count, std::function<void(const std::string& line)> log) {
    if (!log) log = [](const std::string&) {};
    if (!logIn(log)) return false;

    auto* director = engine::Director::getInstance();
    auto* scene = engine::Scene::create();
    PlayScreen* screen = PlayScreen::create();
    engine::RefPtr<PlayScreen> hold(screen);
    scene->addChild(screen);
    if (director->getRunningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
    GameManager::getInstance()->setScreen(screen);
    frame();
    // Nobody is there to follow the guided first steps.
    if (!TutorialLayer::getInstance()->getPending().empty()) {
        TutorialLayer::getInstance()->skip();
        log("tutorial: skipped");
    }
    if (!screen->getResults().loadMessage().empty()) log("results: " + screen->getResults().loadMessage());
    if (!screen->getResults().empty())
        log("results: " + std::to_string(screen->getResults().size()) + " unconfirmed from before, sent first");

    const Log* out = &log;
    const PlayScreen::Sender send = [out](int id, Obj* params) {
        (*out)("send " + std::to_string(id) + ": " + shorten(params ? params->toString() : "{}"));
        sendData(id, params);
    };
    screen->setSender(send);
    bool answered = false;
    screen->setReplyObserver([out, &answered](int code, int ec, Obj* reply) {
        (*out)("reply " + std::to_string(code) + " (ec " + std::to_string(ec) + "): " + shorten(reply->toString()));
        if (code == PlayScreen::kResultRequest) answered = true;
    });
    log("levels: " + std::to_string(screen->getLevelCount()) + " in " + PlayScreen::kLevelList);

    bool allOk = screen->getLevelCount() > 0;
    for (int n = 0; n < count && allOk; ++n) {
        const int level = firstLevel + n;
        if (level < 1 || level > screen->getLevelCount()) {
            log("level " + std::to_string(level) + ": not in the list");
            allOk = false;
            break;
        }
        screen->requestStart(level - 1, false);
        StarSelector* choice = screen->getStarSelector();
        if (!choice) {
            log("level " + std::to_string(level) + ": no difficulty choice");
            allOk = false;
            break;
        }
        log(choice->getTitle() + ": stars " + std::to_string(choice->getStars()) + ", energy " +
            std::to_string(Manager::getInstance()->getEnergy()) + ", difficulty 1 chosen");
        choice->choose(0);
        if (!screen->getGameMap() || screen->isWorldShowing() == screen->isBattleReady()) {
            if (!screen->getGameMap()) {
                log("level " + std::to_string(level) + ": refused (energy " +
                    std::to_string(Manager::getInstance()->getEnergy()) + ")");
                allOk = false;
                break;
            }
        }
        if (!runUntil([&] { return screen->isBattleReady() || !screen->getLoadError().empty(); }, kLoadSeconds)) {
            log("level " + std::to_string(level) + ": did not load");
            allOk = false;
            break;
        }
        if (!screen->getLoadError().empty()) {
            log("level " + std::to_string(level) + ": " + screen->getLoadError());
            allOk = false;
            break;
        }
        log("level " + std::to_string(level) + ": loaded, coins " + std::to_string(screen->getCoin()));
        screen->setSpeedUp(true);
        answered = false;
        GameMap* map = screen->getGameMap();
        const bool decided = runUntil(
            [&] {
                defend(screen->getGameMap());
                return screen->getGameMap() != map || map->isFinished();
            },
            kBattleSeconds);
        if (!decided) {
            log("level " + std::to_string(level) + ": not decided in time");
            allOk = false;
            break;
        }
        log("level " + std::to_string(level) + ": " + (map->isWon() ? "won" : "lost") + ", waves " +
            std::to_string(screen->getWaveValue()) + "/" + std::to_string(screen->getWaveTotal()));
        if (!runUntil([&] { return answered && !screen->isWaitingForResult(); }, kReplySeconds) ||
            !screen->getFinishPopup() || !screen->getFinishPopup()->isShowing()) {
            log("level " + std::to_string(level) + ": the result was not answered" +
                (screen->getRetryPopup() ? " (retry offered; the result is kept for the next run)" : ""));
            allOk = false;
            break;
        }
        FinishPopup* finish = screen->getFinishPopup();
        log("finish: " + finish->getTitle() + ", level " + std::to_string(finish->getLevel()) + ", stars " +
            std::to_string(finish->getStars()) + ", gold " + std::to_string(finish->getGold()) + ", player gold " +
            std::to_string(Manager::getInstance()->getGold()));
        finish->answer(FinishPopup::CONTINUE);
        frame();
    }
    screen->setReplyObserver(nullptr);
    screen->setSender(nullptr);
    screen->hideAllPopup();
    GameManager::getInstance()->setScreen(nullptr);
    return allOk;
}
