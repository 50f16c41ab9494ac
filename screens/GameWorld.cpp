// The world map between battles.
#include "screens/GameWorld.h"

#include <algorithm>
#include <cstdio>

#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryScale.h"
#include "core/SuperManager.h"
#include "net/SIOManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "screens/Dot.h"
#include "screens/GameLevel.h"
#include "screens/FastAds.h"
#include "screens/GameWorldBar.h"
#include "screens/GameWorldFriendLayer.h"
#include "screens/GameWorldItem.h"
#include "screens/GameWorldLevels.h"
#include "screens/HeroReward.h"
#include "screens/PromotionNode.h"
#include "screens/RewardButton.h"
#include "screens/TaskPopup.h"
#include "screens/TutorialLayer.h"
#include "screens/WorldMapImages.h"
#include "screens/WorldPlayer.h"
#include "ui/SmAvatar.h"
#include "ui/SmButton.h"
#include "ui/SmGridView.h"
#include "ui/SmLabel.h"
#include "ui/SmLinear.h"

using engine::Vec2;

namespace {
// Depths inside the scrolled content: friends lie under the current-level marker, the marker under
// the flags, and the player's avatar over them all.
constexpr int kFlagDepth = 256, kMarkerDepth = 128, kFriendDepth = 32, kAvatarDepth = 1024;
// The map, then its drifting clouds, then the buttons and the player card over both.
constexpr int kOverlayDepth = 256, kCloudDepth = 16, kButtonDepth = 32;
constexpr int kEnergyFull = Manager::kEnergyMax;
constexpr int kEnergyLow = 492, kEnergyMid = 491, kEnergyHigh = 493;
constexpr int kGemIcon = 495, kGoldIcon = 497;  // as on the battle HUD's counters
constexpr int kPlaceholderImage = 475;
constexpr int kTaskRequest = 3, kLeaderboardRequest = 31, kArenaRequest = 42, kWheelRequest = 38;
const Vec2 kCentre(0.5f, 0.5f);

// Converts design units to screen units. Values taken from the screen size are already converted
// and must not pass through it again.
Vec2 design(float x, float y) { return Vec2(entry::scalef(x), entry::scalef(y)); }

// Up to 11 is low, 12 to 23 is middle, and 24 upwards is high.
int energyIcon(int e) { return e <= 11 ? kEnergyLow : e <= 23 ? kEnergyMid : kEnergyHigh; }

// Gives null when the loader has no such skeleton, so callers check before placing it.
skeleton::SkeletonAnimation* looping(const std::string& name) {
    auto* look = SkeletonLoader::getInstance()->getSkeleton(name);
    if (look) look->setAnimation(0, "animation", true);
    return look;
}
}  // namespace

GameWorld* GameWorld::instance_ = nullptr;

// A damaged level or page list does not make this fail: the map is still returned and loadError
// holds the message. The map is autoreleased, so the caller has to add it to a parent or retain
// it.
GameWorld* GameWorld::create(const std::string& levelList, const std::string& pageList) {
    auto* w = new GameWorld();
    w->autorelease();
    w->init(levelList, pageList);
    return w;
}

GameWorld::~GameWorld() {
    // Another map may have been created since and taken the pointer, so only the current holder
    // clears it.
    if (instance_ == this) instance_ = nullptr;
    // The grid must not call back into a map that is being destroyed.
    if (grid) grid->setListener(nullptr);
    for (GameWorldItem* p : pages) p->release();
    for (GameLevel* l : levels) l->release();
    if (packList) packList->release();
}

// Builds the map in an order that matters: pages before the grid that asks for them, flags before
// anything that reads levels, and buttons before the first update.
bool GameWorld::init(const std::string& levelList, const std::string& pageList) {
    engine::Size screen = entry::ScreenSize();
    float h = screen.height;
    setContentSize(screen);
    // A touch group is centred on its position; the map (and its overlay below) covers the
    // screen from its origin, wherever the level screen places it.
    setAnchorPoint(Vec2(0, 0));
    // A page keeps the 1280 by 720 shape at full screen height: a height of 1440 makes it 2560
    // wide.
    pageSize = engine::Size(h * 1280 / 720, h);

    Obj pageRecords;
    std::string error;
    if (!GameWorldLevels::readPages(pageList, pageRecords, error)) loadError = error;
    // Pages are built at the design size and then stretched to the screen's height: if 720 design
    // units come to 900 and the screen is 1080 high, the scale is 1.2.
    float pageScale = h / entry::scalef(720);
    for (int i = 0; i < pageRecords.size(); ++i) {
        auto* page = GameWorldItem::create(i, pageRecords.at(i), entry::scalef(1280, 720));
        page->setScale(pageScale);
        // The map holds its own reference, since a page that scrolls out leaves the content and
        // would otherwise be freed. The destructor releases it.
        page->retain();
        pages.push_back(page);
    }
    needFocus = true;
    firstFocus = true;
    instance_ = this;

    grid = SmGridView::create(this, screen);
    grid->setHorizontal(true);
    // Pages keep their art: a page that scrolls out leaves the content, not the map.
    grid->setReuse(false);
    grid->setAnchorPoint(Vec2(0, 0));
    grid->setPosition(Vec2(0, 0));
    addChild(grid);
    SmTouchGroup* content = grid->getContent();
    // One marker serves the whole map; refresh moves it to the current level's flag.
    flagEffect = looping("flag_effect");
    if (flagEffect) content->addChild(flagEffect, kMarkerDepth);

    Obj records;
    // The first error is the one kept, so a page list failure is not overwritten by a level list
    // failure.
    if (!GameWorldLevels::readLevels(levelList, records, error) && loadError.empty()) loadError = error;
    std::vector<GameLevel*> flags;
    for (int i = 0; i < records.size(); ++i) {
        auto* flag = GameLevel::create(i, records.size());
        flag->setData(records.at(i));
        flag->setPosition(GameWorldLevels::flagPosition(records.at(i), h));
        // The index is looked up from the record at the click, not fixed here, so it follows a
        // later change of the list.
        flag->setOnClick([this, flag] { chooseLevel(getIndex(flag->getData())); });
        content->addChild(flag, kFlagDepth);
        flags.push_back(flag);
    }
    setLevels(flags);
    grid->setCanOut(false);

    overlay = SmTouchGroup::create();
    overlay->setContentSize(screen);
    overlay->setAnchorPoint(Vec2(0, 0));
    addChild(overlay, kOverlayDepth);
    sideColumn = SmLinear::create();
    sideColumn->setOrientation(1);
    sideColumn->setAnchorPoint(kCentre);
    sideColumn->setPosition(Vec2(entry::scalef(100), h * 0.5f));
    overlay->addChild(sideColumn);
    proBtn = PromotionNode::create();
    proBtn->setMargin(entry::scalef(10));
    proBtn->setOnClick([this] { press(PROMOTION); });
    sideColumn->addChild(proBtn);
    updateIndex();

    // Must come before update and setRewardTime, which write to the counters and the reward button
    // made here.
    buildButtons();

    update(0);
    // The map has no parent yet, so the work waits for the first refresh after it is placed.
    dirty = true;
    grid->setListener(this);
    // Called by hand so that the flags are culled and the first page's cloud is requested without
    // waiting for a scroll.
    onScrollChanged(true);

    friendLayer = GameWorldFriendLayer::create();
    content->addChild(friendLayer, kFriendDepth);
    Obj* profile = Manager::getInstance()->getData();
    // Without a profile, or without the field, the wait before a reward video is 3600 seconds.
    int wait = profile && profile->is(Obj::Map) ? profile->getInt("waitAds", 3600) : 3600;
    setRewardTime(wait);

    mapAvatar = SmAvatar::create(entry::scalef(100), "", entry::scalef(10));
    if (auto* ring = looping("world_avatar")) {
        engine::Size s = mapAvatar->getContentSize();
        ring->setPosition(Vec2(s.width / 2, s.height / 2));
        mapAvatar->addChild(ring);
    }
    // Hidden until updateAvatar has both a picture address and a valid level to stand on.
    mapAvatar->setVisible(false);
    content->addChild(mapAvatar, kAvatarDepth);
    layoutColumn();
    return true;
}

void GameWorld::buildButtons() {
    engine::Size screen = entry::ScreenSize();
    float W = screen.width, H = screen.height;
    // Makes a button whose click only reports b through press. Those that also send a request or
    // inform the tutorial get their own handler afterwards, which has to call press itself.
    auto button = [this](engine::Node* parent, int image, Vec2 at, Button b) {
        SmButton* btn = SmButton::create(worldMapImage(image), "", nullptr, Vec2(-0.5f, -0.5f), kCentre);
        btn->setAnchorPoint(kCentre);
        btn->setPosition(at);
        btn->setOnClick([this, b] { press(b); });
        parent->addChild(btn, parent == this ? kButtonDepth : 0);
        return btn;
    };
    squad = button(this, 528, design(95, 90), SQUAD);
    squad->setOnClick([this] {
        press(SQUAD);
        TutorialLayer::getInstance()->onAction(13);
    });
    // The research speed-up sits above the squad button while a research runs.
    ads = FastAds::create();
    ads->setPosition(design(170, 250));
    addChild(ads, 128);
    SmButton* tasks = button(this, 529, design(265, 90), TASKS);
    tasks->setOnClick([this] {
        send(kTaskRequest);
        press(TASKS);
    });
    taskDot = Dot::create();
    engine::Size ts = tasks->getContentSize();
    // The badge sits 10 units in from the button's top right corner.
    taskDot->setPosition(Vec2(ts.width, ts.height) - design(10, 10));
    tasks->addChild(taskDot, 10);
    button(this, 530, design(435, 90), LEADERBOARDS)->setOnClick([this] {
        send(kLeaderboardRequest);
        press(LEADERBOARDS);
    });
    rewardButton = RewardButton::create();
    rewardButton->setAnchorPoint(kCentre);
    rewardButton->setPosition(design(605, 90));
    rewardButton->setOnClick([this] { press(REWARD_VIDEO); });
    addChild(rewardButton, kButtonDepth);

    // These are measured from the right edge, so they stay at the side on a wider screen.
    button(overlay, 526, Vec2(W - entry::scalef(95), entry::scalef(90)), SHOP);
    button(overlay, 478, Vec2(W - entry::scalef(265), entry::scalef(90)), ENCYCLOPEDIA);
    arena = button(overlay, 513, Vec2(W - entry::scalef(435), entry::scalef(90)), ARENA);
    arena->setOnClick([this] {
        send(kArenaRequest);
        press(ARENA);
    });
    button(overlay, 487, Vec2(W - entry::scalef(80), entry::scalef(240)), DAILY);
    button(overlay, 525, Vec2(W - entry::scalef(80), entry::scalef(370)), SETTINGS);
    button(overlay, 485, Vec2(W - entry::scalef(80), entry::scalef(500)), FRIENDS)->setOnClick([this] {
        openFriend();
    });
    button(overlay, 527, Vec2(W - entry::scalef(80), entry::scalef(630)), WHEEL)->setOnClick([this] {
        send(kWheelRequest);
        press(WHEEL);
    });

    player = WorldPlayer::create();
    player->setAnchorPoint(Vec2(0, 0.5f));
    player->setPosition(Vec2(entry::scalef(10), H - entry::scalef(95)));
    addChild(player, kButtonDepth);
    auto bar = [this, W, H](int icon, float down, Button b) {
        auto* g = GameWorldBar::create(icon);
        g->setAnchorPoint(kCentre);
        g->setPosition(Vec2(W - entry::scalef(180), H - entry::scalef(down)));
        g->setOnClick([this, b] { press(b); });
        overlay->addChild(g);
        return g;
    };
    gem = bar(kGemIcon, 60, GEM);
    gold = bar(kGoldIcon, 150, GOLD);
    energy = bar(kEnergyHigh, 240, ENERGY_VIDEO);
    // Below the full mark a click offers the video through enoughEnergy; at the mark it only says
    // that the energy is full.
    energy->setOnClick([this] {
        if (Manager::getInstance()->getEnergy() < kEnergyFull) {
            if (enoughEnergy(kEnergyFull, "Do you want to watch video to regenerate energy?")) return;
        } else {
            message("Energy is full!");
        }
    });
    // update hides this button once the energy is full.
    energyButton = button(overlay, 479, energy->getPosition() - design(210, 0), ENERGY_VIDEO);
}

// --- levels ---

Obj* GameWorld::at(int index) const {
    // Checked first because the clamp needs a valid range. With 10 levels, an index of 12 gives
    // the last record and -1 gives the first.
    if (levels.empty()) return nullptr;
    index = std::clamp(index, 0, int(levels.size()) - 1);
    return levels[size_t(index)]->getData();
}

// Compares addresses, not contents, so a copy of a record is not found. An unknown record gives 0,
// the same answer as for the first level.
int GameWorld::getIndex(const Obj* record) const {
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i]->getData() == record) return int(i);
    return 0;
}

// Unlike at, this does not clamp: an index outside the list gives null.
GameLevel* GameWorld::levelAt(int index) const {
    return index >= 0 && index < int(levels.size()) ? levels[size_t(index)] : nullptr;
}

GameWorldItem* GameWorld::getWorld(int index) const {
    return index >= 0 && index < int(pages.size()) ? pages[size_t(index)] : nullptr;
}

void GameWorld::setLevels(const std::vector<GameLevel*>& list) {
    // The new flags are retained before the old ones are released, so a flag in both lists is not
    // freed in between.
    for (GameLevel* l : list) l->retain();
    for (GameLevel* l : levels) l->release();
    levels = list;
}

// Reports the choice to the owner through the hooks; false means that the index is outside the
// list. With an empty list getIndex still answers 0, and the check here catches it.
bool GameWorld::chooseLevel(int index) {
    if (index < 0 || index >= int(levels.size())) {
        message("This level cannot be played: the level list is missing or damaged.");
        return false;
    }
    TutorialLayer* tutorial = TutorialLayer::getInstance();
    // The tutorial hears of the choice before onLevel runs. On the second level whenReady comes
    // first, and only while the tutorial is showing.
    if (index == 0) tutorial->onAction(1);
    else if (index == 1 && tutorial->isShowing()) {
        if (hooks.whenReady) hooks.whenReady();
        tutorial->onAction(31);
    }
    if (hooks.onLevel) hooks.onLevel(index);
    return true;
}

// --- pages and clouds ---

engine::Node* GameWorld::getItem(int index, engine::Node*) {
    // Pages were all made in init, so the node the grid passes in is ignored.
    GameWorldItem* page = getWorld(index);
    if (page) page->format();
    return page;
}

void GameWorld::cullFlags() {
    // Flags are many and small: only those in the window (and a flag's width beside it) draw.
    float from = grid->getCurrentOffset(), to = from + getContentSize().width;
    for (GameLevel* flag : levels) {
        // The margin is the flag's whole width. With a window starting at 1000, a flag 100 wide
        // still shows at 950 (950 + 100 = 1050) but not at 890 (990).
        float x = flag->getPositionX(), half = flag->getContentSize().width;
        flag->setVisible(x + half >= from && x - half <= to);
    }
}

void GameWorld::onScrollChanged(bool stopped) {
    if (grid) cullFlags();
    // Flags are culled on every scroll step, but the cloud changes only when the scroll has
    // stopped, so pages passed on the way request nothing.
    if (!stopped || !grid || pages.empty()) return;
    int page = GameWorldLevels::pageAt(grid->getCurrentOffset(), pageSize.width, int(pages.size()));
    if (page == currentPage) return;
    currentPage = page;
    // The node's name records which cloud is wanted now; onSkeletonLoaded compares against it.
    setName(pages[size_t(page)]->getCloud());
    SkeletonLoader::getInstance()->request(this, getName());
}

void GameWorld::onSkeletonLoaded(const std::string& name) {
    // A cloud that arrives after the player has moved to another page no longer matches and is
    // dropped.
    if (name != getName()) return;
    if (cloud) {
        // A fade-in still running would work against the fade-out.
        cloud->stopAllActions();
        cloud->runAction(engine::Sequence::create({engine::FadeOut::create(0.5f), engine::RemoveSelf::create()}));
        // The old node removes itself after its fade, so the pointer must not be kept.
        cloud = nullptr;
    }
    auto* next = looping(name);
    // The old cloud is already fading by now, so a missing skeleton leaves the map without one.
    if (!next) return;
    engine::Size s = getContentSize();
    next->setPosition(Vec2(s.width / 2, s.height / 2));
    next->setOpacity(0);
    next->setScale(1.5f);
    next->runAction(engine::FadeIn::create(0.5f));
    addChild(next, kCloudDepth);
    cloud = next;
}

// --- showing ---

void GameWorld::onEnter() {
    SmTouchGroup::onEnter();
    scheduleUpdate();
}

void GameWorld::onExit() {
    unscheduleUpdate();
    SmTouchGroup::onExit();
}

void GameWorld::update(float) {
    Manager* m = Manager::getInstance();
    gem->setValue(m->getGem());
    gold->setValue(m->getGold());
    int e = m->getEnergy();
    // The icon and the video button are touched only when the bar reports a new value, not on each
    // frame.
    if (!energy->setValue(e)) return;
    energy->setIcon(energyIcon(e));
    energyButton->setVisible(e < kEnergyFull);
}

// If the map is out of the scene, refresh returns early and dirty stays set, so the change is
// applied at the next onShow.
void GameWorld::onChanged() {
    dirty = true;
    refresh();
}

bool GameWorld::markerShown() const { return flagEffect && flagEffect->isVisible(); }

// Redraws the avatar, stars and marker from the Manager. It works only when something changed and
// the map has a parent.
void GameWorld::refresh() {
    if (!dirty || !getParent()) return;
    Manager* m = Manager::getInstance();
    player->refresh();
    updateAvatar();
    dirty = false;
    if (flagEffect) flagEffect->setVisible(false);
    // states overwrites this with the index of the current level; if it stays -1, the marker
    // remains hidden.
    int current = -1;
    auto states = GameWorldLevels::states(int(levels.size()), [m](int n) { return m->getStar(n); }, &current);
    for (size_t i = 0; i < levels.size(); ++i) levels[i]->setStar(states[i].type, states[i].stars);
    if (current >= 0 && flagEffect) {
        flagEffect->setVisible(true);
        flagEffect->setPosition(levels[size_t(current)]->getPosition() + design(0, 95));
    }
    int level = m->getLevel();
    // Levels count from 1 and the list from 0, so level 3 is levels[2]. While the level is still
    // out of range, needFocus stays set and a later refresh tries again.
    if (needFocus && level >= 1 && level <= int(levels.size())) {
        needFocus = false;
        grid->prepareRefresh();
        // Centres the flag: at x 3000 on a screen 1280 wide the offset is 2360.
        float x = levels[size_t(level - 1)]->getPositionX() - getContentSize().width / 2;
        // The first focus jumps straight there; later ones glide.
        grid->setOffset(x, !firstFocus);
        firstFocus = false;
    }
}

void GameWorld::onShow() {
    // The task badge as the task popup last counted it (it may have changed during a battle).
    updateTaskCount(TaskPopup::getInstance()->getNotifyCount());
    // The offset is set again first: set after, it cancelled the focus glide that refresh starts.
    grid->setOffset(grid->getCurrentOffset(), false);
    // Stars that changed while the map was out of the scene (the log-in's, a battle's) show now.
    refresh();
    if (ads) ads->refresh();
    Manager* m = Manager::getInstance();
    // The tutorial steps below point at levels[0], so they need at least one level.
    if (levels.empty()) return;
    TutorialLayer* tutorial = TutorialLayer::getInstance();
    if (m->getStar(1) <= 0 && engine::UserDefault::getInstance()->getIntegerForKey("playTutorial", 0) == 0) {
        if (!tutorial->wasActivated()) tutorial->active();
        if (tutorial->hasAction(TutorialLayer::PLAY_LEVEL1)) tutorial->startAction(1, levels[0], nullptr, 0);
    } else if (m->getStar(1) > 0 && tutorial->hasAction(TutorialLayer::ARRANGE_TEAM) && squad) {
        // Level 1 won in the tutorial: the squad is next, after the hero is presented to a
        // player who has not spent the start's gold and gems yet.
        engine::RefPtr<GameWorld> self(this);
        // Holds a reference to the map, since it may run only after the hero has been presented.
        // The step is checked again then because the tutorial can have moved on meanwhile.
        auto arrange = [self] {
            if (self->squad && TutorialLayer::getInstance()->hasAction(TutorialLayer::ARRANGE_TEAM))
                TutorialLayer::getInstance()->startAction(TutorialLayer::ARRANGE_TEAM, self->squad, nullptr, 0);
        };
        // The hero is presented only if level 2 has no star and both balances are strictly above
        // their limits; a balance exactly at its limit goes straight to the squad step.
        const bool present = levels.size() > 1 && m->getStar(2) <= 0 && m->getGold() > kHeroRewardGold && m->getGem() > kHeroRewardGems;
        if (!present) arrange();
        else if (!heroReward || !heroReward->isShowing()) heroReward = HeroReward::show(HeroReward::heroToShow(), arrange);
    }
}

void GameWorld::updateIndex() {
    for (size_t i = 0; i < levels.size(); ++i) levels[i]->setIndex(int(i));
}

void GameWorld::updateTaskCount(int count) { taskDot->setValue(count); }

void GameWorld::updateAvatar() {
    Obj* stored = SuperManager::getInstance()->at("avatar");
    std::string url = stored && stored->is(Obj::String) ? stored->getStringRef() : "";
    int level = Manager::getInstance()->getLevel();
    if (url.empty() || level < 1 || level > int(levels.size())) {
        mapAvatar->setVisible(false);
        return;
    }
    // The node's name holds the address already loaded, so a refresh with the same picture does
    // not load it again.
    if (mapAvatar->getName() != url) {
        mapAvatar->setImage(url, worldMapImage(kPlaceholderImage));
        mapAvatar->setName(url);
    }
    mapAvatar->setPosition(levels[size_t(level - 1)]->getPosition() + design(0, 200));
    mapAvatar->setVisible(true);
}

// --- friends and side column ---

bool GameWorld::isFacebookLoggedIn() const {
    // Being logged in is judged only by a stored, non-empty avatar address, not by asking the
    // social kit.
    Obj* stored = SuperManager::getInstance()->at("avatar");
    return stored && stored->is(Obj::String) && !stored->getStringRef().empty();
}

// May be called repeatedly: the connect button is made only if there is none, and its pointer is
// cleared on removal so that a later log-out can make a new one.
void GameWorld::updateFacebook() {
    if (isFacebookLoggedIn()) {
        if (facebookButton) {
            facebookButton->removeFromParent();
            facebookButton = nullptr;
        }
        player->updateInfo();
    } else if (!facebookButton) {
        Obj* config = UnitCatalogue::getConfig();
        int gems = config && config->is(Obj::Map) ? config->getInt("fbGold", 0) : 0;
        char text[48];
        std::snprintf(text, sizeof text, "%d Gems", gems);
        facebookButton = sideButton("fb", text, 27, 23);
        facebookButton->setOnClick([this] { openFriend(); });
    }
    layoutColumn();
}

void GameWorld::openFriend() {
    if (isFacebookLoggedIn()) {
        send(kFriendListRequest);
        press(FRIENDS);
    } else {
        press(FACEBOOK_CONNECT);
    }
}

void GameWorld::updateFriend(bool force) {
    int64_t now = Manager::now();
    // Unless forced, a call within kFriendInterval of the last request does nothing.
    if (!force && now - lastUpdateFriend < kFriendInterval) return;
    // Set when the request is sent, not when the reply comes, so calls made while waiting do not
    // send another.
    lastUpdateFriend = now;
    send(kFriendRequest);
}

void GameWorld::onFriendReply(Obj* reply) {
    if (!reply || !reply->is(Obj::Map) || reply->getInt("ec", 0) != 0) {
        // A failed reply clears the time, so the next updateFriend need not wait out the interval.
        lastUpdateFriend = 0;
        return;
    }
    friendLayer->setFriendList(reply, levels);
}

// Shows the pack button while at least one pack has bought equal to 0. A pack without that field
// counts as bought.
void GameWorld::showNewPack(Obj* list) {
    bool open = false;
    if (list && list->is(Obj::Array))
        for (Obj* pack : list->getArray())
            if (pack && pack->is(Obj::Map) && pack->getInt("bought", 1) == 0) open = true;
    if (open) {
        if (!newPack) {
            newPack = sideButton("pack_new", "SPECIAL", 25, 22);
            // packList is read at the click, so a button made once still opens the newest list.
            newPack->setOnClick([this] { press(NEW_PACK, packList); });
        }
        // Retained before the old list is released, because the same list may be passed again.
        list->retain();
        if (packList) packList->release();
        packList = list;
        newPack->setVisible(true);
    } else if (newPack) {
        newPack->setVisible(false);
    }
    layoutColumn();
}

void GameWorld::setPromotionTime(int64_t ms) {
    proBtn->start(ms);
    layoutColumn();
}

void GameWorld::setRewardTime(int64_t seconds) {
    // Clamped before multiplying so that huge values cannot overflow: 3600 gives 3600000, a value
    // too large gives INT64_MAX, and one too far below zero gives -1.
    int64_t ms = seconds > INT64_MAX / 1000 ? INT64_MAX : seconds < INT64_MIN / 1000 ? -1 : seconds * 1000;
    rewardButton->setTime(ms);
}

// --- helpers ---

void GameWorld::send(int id) {
    // An owner that sets the send hook takes over the sending; without it the request goes out
    // directly.
    if (hooks.send) hooks.send(id, nullptr);
    else sendData(id, nullptr);
}

void GameWorld::press(Button b, Obj* data) {
    if (hooks.onButton) hooks.onButton(b, data);
}

void GameWorld::message(const std::string& text) {
    if (hooks.onMessage) hooks.onMessage(text);
}

void GameWorld::layoutColumn() { sideColumn->layout(); }

// Adds the button to the side column without a click handler and without placing it: the caller
// sets the handler and then runs layoutColumn. If the skeleton is missing, the button shows only
// its text.
SmButton* GameWorld::sideButton(const std::string& look, const std::string& text, float textSize, float textY) {
    SmButton* b = SmButton::create(entry::scalef(150, 150));
    b->setMargin(entry::scalef(10));
    engine::Size s = b->getContentSize();
    if (auto* animation = looping(look)) {
        animation->setPosition(Vec2(s.width / 2, s.height / 2));
        animation->setScale(entry::scalef(1));
        b->addChild(animation);
    }
    addText(b, text, entry::scalef(textSize), Vec2(s.width / 2, entry::scalef(textY)), kCentre);
    sideColumn->addChild(b);
    return b;
}
