#pragma once
#include <functional>
#include <memory>

class Info;
class Obj;

// The meta-game popups the level screen opens from what arrives while it is current (tasks,
// achievements, the rating prompt, rank rewards, the friend list, the shop, the wheel, the arena,
// research done, the video and daily popups). The level screen reaches them only through this
// one object; each call does nothing until the popups install an implementation (tests install
// a spy). Main thread only; the installed object lives until it is replaced.
class PlayPopups {
public:
    virtual ~PlayPopups() = default;

    // The installed popups (a do-nothing one until install is called).
    static PlayPopups& get();
    // Null puts the do-nothing one back.
    static void install(std::shared_ptr<PlayPopups> popups);

    // --- tasks and achievements (replies 1, 3, 4) ---
    virtual void showAchievements(Obj* reply) {}
    virtual void setAchievementsDone(Obj* list) {}
    virtual bool isAchievementDoneShowing() { return false; }
    virtual void checkRate() {}
    virtual void showDailyTasks(Obj* list) {}
    virtual bool isTaskPopupShowing() { return false; }
    virtual void setTaskCount(int count) {}
    // A rank reward to claim with request `claimCode` (33 season, 37 purchase rank, 47 gift).
    virtual void showTopReward(int claimCode, Obj* award) {}

    // --- friends and leaderboards (replies 17, 31, 32, 35, 36) ---
    virtual void showFriends(Obj* friends, int current, int goal) {}
    virtual void onTopReply(int ec, int code, Obj* reply) {}

    // --- shop and wheel (replies 25, 38) ---
    virtual void onShopListing(Obj* reply) {}
    virtual void showWheel(Obj* reply) {}

    // --- arena (replies 42, 43, 44) ---
    virtual void showArena(Obj* reply) {}
    virtual void hideArena() {}
    virtual void showArenaStart(Obj* reply) {}
    virtual void hideArenaStart() {}
    // True while the matchmaking popup waits for an opponent.
    virtual bool isArenaStartShowing() { return false; }
    virtual void showArenaResult(Obj* reply) {}

    // --- research and videos (event -105, the start of a session) ---
    virtual void showUpgradeDone(Info* unit) {}
    // The world map looks for researches that ended since it last looked.
    virtual void checkResearch() {}
    virtual void refreshFastAds() {}
    virtual void showWalkthrough(int number) {}
    virtual void showAds(Obj* popup) {}
    // Opens the daily reward popup; true when it shows, and then `onClose` runs once when it
    // closes. False (nothing to collect, or no popup) leaves `onClose` unused.
    virtual bool showDaily(std::function<void()> onClose) { return false; }
};
