#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/units/SkeletonListener.h"
#include "core/Obj.h"
#include "platform/engine/base/Ref.h"
#include "ui/SmGridAdapter.h"
#include "ui/SmScrollListener.h"
#include "ui/SmTouchGroup.h"

class Dot;
class FastAds;
class GameLevel;
class GameWorldBar;
class GameWorldFriendLayer;
class GameWorldItem;
class HeroReward;
class PromotionNode;
class RewardButton;
class SmAvatar;
class SmButton;
class SmGridView;
class SmLinear;
class WorldPlayer;
namespace skeleton {
class SkeletonAnimation;
}

// The world map between battles: a horizontal strip of world pages with the level flags, the
// current-level marker, the player's and the friends' avatars and the cloud of the page in
// view, under a fixed overlay of meta-game buttons, bars and countdowns. Owns the level list:
// the record a battle plays is at(index). Made once by the level screen, which hosts it and
// sets the hooks through which its taps reach the rest of the game. Main thread only; the
// singleton is the last one made and is cleared when it goes.
class GameWorld : public SmTouchGroup, public SmGridAdapter, public SmScrollListener, public SkeletonListener {
public:
    // The fixed buttons whose taps belong to the host (popups, videos, loading layer).
    enum Button {
        SQUAD, TASKS, LEADERBOARDS, REWARD_VIDEO, SHOP, ENCYCLOPEDIA, ARENA, DAILY, SETTINGS, FRIENDS, WHEEL,
        GEM, GOLD, ENERGY_VIDEO, ENERGY_FULL, PROMOTION, NEW_PACK, FACEBOOK_CONNECT
    };
    struct Hooks {
        // A tap on an open flag: start the difficulty choice of level `index` (0-based).
        std::function<void(int index)> onLevel;
        std::function<void(Button button, Obj* data)> onButton;
        // A failure or hint for the player.
        std::function<void(const std::string& text)> onMessage;
        // A request to the server (default: sendData).
        std::function<void(int id, Obj* params)> send;
        // The tutorial's return to battle on the second flag: the session's waiting popups first.
        std::function<void()> whenReady;
    };
    static constexpr int64_t kFriendInterval = 300000;  // ms between friend-list requests
    static constexpr int kFriendRequest = 16, kFriendListRequest = 17;
    // A new player's first win presents the hero while the start's money is still there.
    static constexpr int64_t kHeroRewardGold = 1600, kHeroRewardGems = 4;
    HeroReward* getHeroReward() const { return heroReward.get(); }

    static GameWorld* getInstance() { return instance_; }
    static GameWorld* create(const std::string& levelList = "map.dat", const std::string& pageList = "world.json");
    ~GameWorld() override;

    void setHooks(Hooks h) { hooks = std::move(h); }
    Hooks& getHooks() { return hooks; }
    // Why the level or page list could not be read ("" when both were fine).
    const std::string& getLoadError() const { return loadError; }

    // --- levels ---
    // The record at `index`, clamped to the list; null when the map has no levels.
    Obj* at(int index) const;
    // The index of the flag holding exactly this record; 0 when none does.
    int getIndex(const Obj* record) const;
    int size() const { return int(levels.size()); }
    GameLevel* levelAt(int index) const;
    GameWorldItem* getWorld(int index) const;
    const std::vector<GameLevel*>& getLevels() const { return levels; }
    void setLevels(const std::vector<GameLevel*>& list);
    // A tap on flag `index`: tutorial reports, then the host's level start. With no such
    // level it tells the player instead and returns false.
    bool chooseLevel(int index);

    // --- grid adapter and scroll listener ---
    engine::Node* getItem(int index, engine::Node* reuse) override;
    int getItemCount() override { return int(pages.size()); }
    float getItemSize() override { return pageSize.height; }
    float getGroupSize() override { return pageSize.width; }
    void onScrollChanged(bool stopped) override;
    void onSkeletonLoaded(const std::string& name) override;

    // --- showing ---
    bool isShowing() const { return getParent() != nullptr; }
    void onShow();
    void onHide() {}
    // Level states, marker, avatar and focus, while dirty and attached.
    void refresh();
    void onChanged();
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void updateIndex();
    void updateAvatar();
    void updateTaskCount(int count);

    // --- friends and side column ---
    bool isFacebookLoggedIn() const;
    void updateFacebook();
    void openFriend();
    // Asks for the friends on the map at most every kFriendInterval ms unless forced.
    void updateFriend(bool force);
    // The reply to the friend request: a failure lets the next updateFriend ask again.
    void onFriendReply(Obj* reply);
    void showNewPack(Obj* list);
    void setPromotionTime(int64_t ms);
    void setRewardTime(int64_t seconds);

    int64_t getLastUpdateFriend() const { return lastUpdateFriend; }
    void setLastUpdateFriend(int64_t t) { lastUpdateFriend = t; }
    void setNeedFocus(bool f) { needFocus = f; }
    bool getNeedFocus() const { return needFocus; }
    int getCurrentPage() const { return currentPage; }
    SmGridView* getGrid() const { return grid; }
    skeleton::SkeletonAnimation* getFlagEffect() const { return flagEffect; }
    SmAvatar* getMapAvatar() const { return mapAvatar; }
    PromotionNode* getProBtn() const { return proBtn; }
    SmButton* getNewPack() const { return newPack; }
    RewardButton* getRewardButton() const { return rewardButton; }
    FastAds* getAds() const { return ads; }
    WorldPlayer* getPlayer() const { return player; }
    GameWorldFriendLayer* getFriendLayer() const { return friendLayer; }
    SmButton* getSquad() const { return squad; }
    SmButton* getArenaButton() const { return arena; }
    Dot* getTaskDot() const { return taskDot; }
    GameWorldBar* getGem() const { return gem; }
    GameWorldBar* getGold() const { return gold; }
    GameWorldBar* getEnergy() const { return energy; }
    SmButton* getEnergyButton() const { return energyButton; }
    engine::Node* getCloud() const { return cloud; }
    // Where the current-level marker stands (hidden when every level is won).
    bool markerShown() const;

    // Fields, as the rest of the game knows them.
    std::vector<GameWorldItem*> pages;  // retained
    engine::Size pageSize;
    std::vector<GameLevel*> levels;  // retained
    SmGridView* grid = nullptr;
    skeleton::SkeletonAnimation* flagEffect = nullptr;
    SmTouchGroup* overlay = nullptr;
    SmLinear* sideColumn = nullptr;
    PromotionNode* proBtn = nullptr;
    SmButton* newPack = nullptr;
    Obj* packList = nullptr;  // retained: the packs the new-pack button offers
    SmButton* facebookButton = nullptr;
    SmButton* squad = nullptr;
    SmButton* arena = nullptr;
    Dot* taskDot = nullptr;
    RewardButton* rewardButton = nullptr;
    FastAds* ads = nullptr;
    WorldPlayer* player = nullptr;
    GameWorldBar* gem = nullptr;
    GameWorldBar* gold = nullptr;
    GameWorldBar* energy = nullptr;
    SmButton* energyButton = nullptr;
    GameWorldFriendLayer* friendLayer = nullptr;
    SmAvatar* mapAvatar = nullptr;
    engine::Node* cloud = nullptr;
    int currentPage = -1;
    bool needFocus = true, firstFocus = true, dirty = true;
    int64_t lastUpdateFriend = 0;

protected:
    bool init(const std::string& levelList, const std::string& pageList);

private:
    void buildButtons();
    void send(int id);
    void press(Button b, Obj* data = nullptr);
    void message(const std::string& text);
    void layoutColumn();
    void cullFlags();
    // A 150 x 150 button of the side column: a looping skeleton and a caption (design units).
    SmButton* sideButton(const std::string& look, const std::string& text, float textSize, float textY);

    Hooks hooks;
    std::string loadError;
    engine::RefPtr<HeroReward> heroReward;  // the new player's hero, while it is presented
    static GameWorld* instance_;
};
