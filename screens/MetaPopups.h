#pragma once
#include "screens/GameWorld.h"
#include "screens/PlayPopups.h"

// The game's own meta-game popups behind the level screen's PlayPopups seam, and the world-map
// buttons that open them. Each group keeps its members in its own file, so a group's popups and
// routes live together: MetaPopupsShop.cpp (shop, chests, wheel, packs, videos for gold and
// energy), MetaPopupsDaily.cpp (daily reward, tasks, achievements), MetaPopupsArena.cpp,
// MetaPopupsFriends.cpp (friends, leaderboards, top rewards), MetaPopupsSettings.cpp (settings,
// rating, walkthrough, promotions, encyclopedia). Main thread only.
class MetaPopups : public PlayPopups {
public:
    // Puts the game's popups behind PlayPopups::get() (the level screen calls it when built).
    static void installForGame();
    // A world-map button other than SQUAD: the group that owns it opens its popup or sends its
    // request. False when no group handles the button.
    static bool onWorldButton(GameWorld::Button button, Obj* data);

    // --- tasks and achievements (MetaPopupsDaily.cpp) ---
    void showAchievements(Obj* reply) override;
    void setAchievementsDone(Obj* list) override;
    bool isAchievementDoneShowing() override;
    void showDailyTasks(Obj* list) override;
    bool isTaskPopupShowing() override;
    void setTaskCount(int count) override;
    bool showDaily(std::function<void()> onClose) override;

    // --- friends and leaderboards (MetaPopupsFriends.cpp) ---
    void showTopReward(int claimCode, Obj* award) override;
    void showFriends(Obj* friends, int current, int goal) override;
    void onTopReply(int ec, int code, Obj* reply) override;

    // --- shop and wheel (MetaPopupsShop.cpp) ---
    void onShopListing(Obj* reply) override;
    void showWheel(Obj* reply) override;

    // --- arena (MetaPopupsArena.cpp) ---
    void showArena(Obj* reply) override;
    void hideArena() override;
    void showArenaStart(Obj* reply) override;
    void hideArenaStart() override;
    bool isArenaStartShowing() override;
    void showArenaResult(Obj* reply) override;

    // --- settings, rating, walkthrough, promotions, research done (MetaPopupsSettings.cpp) ---
    void checkRate() override;
    void showUpgradeDone(Info* unit) override;
    void checkResearch() override;
    void refreshFastAds() override;
    void showWalkthrough(int number) override;
    void showAds(Obj* popup) override;

private:
    // Each group's share of onWorldButton, in its own file.
    static bool shopButton(GameWorld::Button button, Obj* data);
    static bool dailyButton(GameWorld::Button button, Obj* data);
    static bool arenaButton(GameWorld::Button button, Obj* data);
    static bool friendsButton(GameWorld::Button button, Obj* data);
    static bool settingsButton(GameWorld::Button button, Obj* data);
};
