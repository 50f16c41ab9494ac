// The world map: reading the level and page lists (damaged ones included), the level states
// from the stars, the friend-request throttle, the cloud of the page in view, and flag taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/units/Manager.h"
#include "core/EntryCrypto.h"
#include "core/Obj.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/render/Renderer.h"
#include "screens/GameAsset.h"
#include "screens/GameLevel.h"
#include "screens/GameWorld.h"
#include "screens/GameWorldBar.h"
#include "screens/GameWorldItem.h"
#include "screens/GameWorldLevels.h"
#include "screens/HeroReward.h"
#include "screens/TutorialLayer.h"
#include "screens/WorldPlayer.h"
#include "tests/ui/UiFixture.h"
#include "ui/SmGridView.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

#include "platform/skeleton/SkeletonAnimation.h"

using engine::Vec2;

namespace {
std::string writable(const std::string& name) { return engine::FileUtils::getInstance()->getWritablePath() + name; }

void writeText(const std::string& path, const std::string& text) {
    engine::FileUtils::getInstance()->writeDataToFile(text.data(), text.size(), path);
}

// Levels at x = 400, 1400, 2400, ... map units; the last record has no place.
std::string levelList(int count) {
    // The root is an array because the map refuses a list whose root is anything else. With count
    // 4 the places are 400, 1400 and 2400, and the fourth record gets neither x nor y.
    Obj list(Obj::Array);
    for (int i = 0; i < count; ++i) {
        Obj* r = Obj::create(Obj::Map);
        r->add("gold", 300);
        if (i + 1 < count) {
            r->add("x", 400 + 1000 * i);
            r->add("y", 575);
        }
        list.add(r);
    }
    // The file name is fixed, so a second call overwrites the first list. Build a world from one
    // list before writing the next.
    std::string path = writable("wm_map.dat");
    EXPECT_TRUE(entry::encryptAndSaveWithKey(&list, path, "k3y"));
    return path;
}

// The text is written as it is, without being parsed, so tests can pass broken JSON. Like the
// level list, it reuses one file name.
std::string pageList(const std::string& json) {
    std::string path = writable("wm_world.json");
    writeText(path, json);
    return path;
}

// Builds a map on the test screen and records what it asks of its host: levels to start, messages
// to show and requests to send. Time comes from a variable, so a test moves the clock by adding to
// it.
struct World : UiTest {
    GameWorld* world = nullptr;
    std::vector<int> started;
    std::vector<std::string> messages;
    std::vector<int> sent;
    // Milliseconds. The start lies far above the five-minute friend interval, so a last request
    // time of 0 would count as long past and the first request is due.
    int64_t now = 5'000'000'000;

    void SetUp() override {
        UiTest::SetUp();
        Manager::setClock([this] { return now; });
    }
    // The map goes first, while the Manager it reads still exists. The clock must be cleared
    // because its function holds a pointer to this fixture, and destroying the Manager keeps stars
    // and energy out of the next test.
    void TearDown() override {
        if (world) world->removeFromParent();
        world = nullptr;
        Manager::setClock(nullptr);
        Manager::destroyInstance();
        UiTest::TearDown();
    }
    void make(const std::string& levels, const std::string& pages) {
        world = GameWorld::create(levels, pages);
        GameWorld::Hooks hooks;
        hooks.onLevel = [this](int i) { started.push_back(i); };
        hooks.onMessage = [this](const std::string& m) { messages.push_back(m); };
        hooks.send = [this](int id, Obj*) { sent.push_back(id); };
        // Hooks are in place before the map is added and refreshed, so anything it reports while
        // loading its lists is recorded too.
        world->setHooks(hooks);
        screen->addChild(world);
        world->refresh();
        frames(1);
    }
    void stars(std::initializer_list<std::pair<int, int>> won) {
        // The given stars replace the old ones instead of adding to them, and levels count from 1
        // here while flags count from 0. The map does not notice a direct write to the Manager, so
        // onChanged() has to follow.
        Manager::getInstance()->stars.clear();
        for (auto [level, s] : won) Manager::getInstance()->stars[level] = s;
        world->onChanged();
    }
};
}  // namespace

// Types are 0 for won, 1 for current and 2 for locked. In the gap case, stars 3, 0, 2, 0 make
// level 2 the first without stars, so index 1 is current; level 3 keeps its win and level 4 is
// locked.
TEST(WorldLevelStates, TheFirstLevelWithoutStarsIsCurrentWonOnesStayWonAndLaterOnesLocked) {
    struct Case {
        const char* what;
        std::vector<int> stars;  // per level, 0 = none
        std::vector<int> types;
        int current;
    } cases[] = {
        {"no stars", {0, 0, 0, 0}, {1, 2, 2, 2}, 0},
        {"first won", {3, 0, 0, 0}, {0, 1, 2, 2}, 1},
        {"a gap", {3, 0, 2, 0}, {0, 1, 0, 2}, 1},
        {"all won", {1, 2, 3}, {0, 0, 0}, -1},
        {"no levels", {}, {}, -1},
    };
    for (const Case& c : cases) {
        // A value no case expects, so the function has to write -1 itself when there is no current
        // level.
        int current = 99;
        auto states = GameWorldLevels::states(int(c.stars.size()), [&](int n) { return c.stars[size_t(n - 1)]; }, &current);
        ASSERT_EQ(states.size(), c.types.size()) << c.what;
        for (size_t i = 0; i < states.size(); ++i) {
            EXPECT_EQ(states[i].type, c.types[i]) << c.what << " level " << i + 1;
            EXPECT_EQ(states[i].stars, c.stars[i]) << c.what << " level " << i + 1;
        }
        EXPECT_EQ(current, c.current) << c.what;
    }
}

TEST(WorldLevelStates, TheCloudPageIsTheNearestPageToTheScrollOffsetWithinThePages) {
    // The offset is divided by the page width and rounded, then held within the pages: 959 / 1920
    // is just under a half and gives 0, 960 gives 1, and 2880 is 1.5 pages and gives 2. 99999
    // stops at the last page and -500 at the first.
    std::pair<float, int> cases[] = {{0, 0}, {959, 0}, {960, 1}, {1920, 1}, {2880, 2}, {99999, 2}, {-500, 0}};
    for (auto [offset, page] : cases) EXPECT_EQ(GameWorldLevels::pageAt(offset, 1920, 3), page) << offset;
    // Without pages there is no valid index, so callers must be ready for -1.
    EXPECT_EQ(GameWorldLevels::pageAt(100, 1920, 0), -1);
}

TEST_F(World, FlagsShowWonCurrentAndLockedLevels) {
    make(levelList(4), pageList(R"([{}, {}, {}])"));
    ASSERT_EQ(world->size(), 4);
    // Three stars for each of the four levels.
    EXPECT_EQ(world->getPlayer()->getMaxStars(), 12);
    // No stars: level 1 is current, the rest locked with "?".
    GameLevel* first = world->levelAt(0);
    EXPECT_EQ(first->getPicture(), GameLevel::PICTURE_CURRENT);
    EXPECT_EQ(first->getNumber()->getString(), "1");
    EXPECT_TRUE(world->markerShown());
    EXPECT_EQ(world->getFlagEffect()->getPosition(), first->getPosition() + Vec2(0, 95));
    // The loop leaves out index 3, because the last flag has its own look and is checked
    // separately below.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(world->levelAt(i)->getPicture(), GameLevel::PICTURE_LOCKED);
        EXPECT_EQ(world->levelAt(i)->getNumber()->getString(), "?");
        EXPECT_FALSE(world->levelAt(i)->isEnable());
    }
    EXPECT_FALSE(world->levelAt(3)->getNumber()->isVisible());  // the last level shows a picture instead

    // Level 1 has all three stars and is perfect, level 2 is the first without any and becomes
    // current, and level 3 keeps its two. The card then counts 3 + 2 = 5 of 12.
    stars({{1, 3}, {3, 2}});
    EXPECT_EQ(first->getPicture(), GameLevel::PICTURE_PERFECT);
    EXPECT_EQ(world->levelAt(1)->getPicture(), GameLevel::PICTURE_CURRENT);
    EXPECT_EQ(world->levelAt(1)->getNumber()->getString(), "2");
    EXPECT_TRUE(world->levelAt(1)->isEnable());
    GameLevel* third = world->levelAt(2);
    EXPECT_EQ(third->getPicture(), GameLevel::PICTURE_WON);
    EXPECT_TRUE(third->getStars()->isVisible());
    EXPECT_EQ(third->getStars()->getName(), "world_2star.png");
    EXPECT_EQ(third->getNumber()->getString(), "3");
    EXPECT_EQ(world->getPlayer()->getStars(), 5);
    // The card's star bar: the stars out of three a level, its fill by that share.
    GameAsset* bar = world->getPlayer()->starBar;
    EXPECT_EQ(bar->getType(), GameAsset::TYPE_4);
    EXPECT_EQ(bar->getText(), "5/12");
    EXPECT_FLOAT_EQ(bar->getFillWidth(), bar->getContentSize().width * 5 / 12);

    stars({{1, 1}, {2, 1}, {3, 1}, {4, 1}});
    // The marker belongs to the current level. With every level won there is none, so it has to
    // disappear instead of staying on the last flag.
    EXPECT_FALSE(world->markerShown());
}

TEST_F(World, FlagPlacesComeFromTheRecordAndAtClampsIntoTheList) {
    make(levelList(3), pageList(R"([{}, {}])"));
    // Map units are scaled so that 1150 of them fill the screen's height of 1080. A y of 575
    // becomes 540, and an x of 1400 about 1315.
    float k = 1080.0f / 1150;
    EXPECT_EQ(world->levelAt(1)->getPosition(), Vec2(1400 * k, 575 * k));
    EXPECT_EQ(world->levelAt(2)->getPosition(), Vec2(0, 0));  // no "x" / "y"
    EXPECT_EQ(world->at(-4), world->levelAt(0)->getData());
    EXPECT_EQ(world->at(99), world->levelAt(2)->getData());
    EXPECT_EQ(world->getIndex(world->at(1)), 1);
    Obj stranger;
    // An unknown record gives 0, the same answer as the first level, so the result cannot be used
    // to test whether a record belongs to the list.
    EXPECT_EQ(world->getIndex(&stranger), 0);
    EXPECT_TRUE(world->getLoadError().empty());
}

TEST_F(World, ATapOnAnOpenFlagAsksTheHostToStartThatLevel) {
    make(levelList(3), pageList(R"([{}, {}])"));
    // With stars on level 1, index 0 is won, index 1 is current and index 2 is locked, which gives
    // one flag of each kind to tap.
    stars({{1, 2}});
    frames(1);
    auto tapFlag = [&](int i) {
        GameLevel* flag = world->levelAt(i);
        // The point is 40 above the flag's lower edge in its own space, then converted, because
        // taps are given in screen coordinates.
        Vec2 at = flag->convertToWorldSpace(Vec2(flag->getContentSize().width / 2, 40));
        tap(at.x, at.y);
        frames(30);
    };
    tapFlag(1);
    tapFlag(2);  // locked: ignored
    tapFlag(0);
    // The order is that of the taps. A won level can be started again, and the locked one leaves
    // no trace.
    EXPECT_EQ(started, std::vector<int>({1, 0}));
}

TEST_F(World, AMissingOrDamagedLevelListShowsAnEmptyMapAndRefusesBattles) {
    std::string damaged = writable("wm_bad.dat");
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end.
    writeText(damaged, std::string("\x03\x00k3yGARBAGE", 11));
    std::string notAList = writable("wm_text.dat");
    Obj text("just a text");
    ASSERT_TRUE(entry::encryptAndSaveWithKey(&text, notAList, "k"));
    // Three ways to fail: no file, a file that does not decrypt, and one that decrypts well but
    // holds a text instead of a list. Each must give an empty map with an error to read and one
    // message when a battle is tried.
    for (const std::string& list : {writable("wm_none.dat"), damaged, notAList}) {
        make(list, pageList(R"([{}])"));
        EXPECT_EQ(world->size(), 0) << list;
        EXPECT_EQ(world->at(0), nullptr) << list;
        EXPECT_FALSE(world->getLoadError().empty()) << list;
        EXPECT_FALSE(world->markerShown()) << list;
        EXPECT_FALSE(world->chooseLevel(0)) << list;
        EXPECT_TRUE(started.empty()) << list;
        EXPECT_EQ(messages.size(), 1u) << list;
        messages.clear();
        world->removeFromParent();
    }
    // The last map was already removed in the loop. Clearing the pointer keeps TearDown from
    // removing it again.
    world = nullptr;
}

TEST_F(World, ABrokenPageListStillGivesOnePageForTheFlags) {
    // Text that does not parse, a root that is no list, and a list without entries all end in one
    // default page. The flags are placed on pages, so with none the levels could not be reached.
    for (const char* json : {"not json", "{\"cloud\": \"x\"}", "[]", ""}) {
        make(levelList(2), pageList(json));
        EXPECT_EQ(world->getItemCount(), 1) << json;
        EXPECT_EQ(world->getWorld(0)->getCloud(), "worldmap1_cloud") << json;
        EXPECT_EQ(world->size(), 2) << json;
        world->removeFromParent();
    }
    world = nullptr;
    // A bad entry keeps its place in the strip: the 7 still becomes the second page, with the
    // default cloud for page 2. Dropping it would shift the pages after it away from their flags.
    make(levelList(2), pageList(R"([{"cloud": "dusk"}, 7, {"skeleton": "not a list"}])"));
    ASSERT_EQ(world->getItemCount(), 3);
    EXPECT_EQ(world->getWorld(0)->getCloud(), "dusk");
    EXPECT_EQ(world->getWorld(1)->getCloud(), "worldmap2_cloud");
    EXPECT_TRUE(world->getLoadError().empty());
}

TEST_F(World, TheCloudFollowsThePageWhereAScrollStops) {
    make(levelList(2), pageList(R"([{"cloud": "c1"}, {"cloud": "c2"}, {"cloud": "c3"}])"));
    EXPECT_EQ(world->getCurrentPage(), 0);
    EXPECT_EQ(world->getName(), "c1");
    SmGridView* grid = world->getGrid();
    grid->prepareRefresh();
    // The glide heads for 1000, past half of the 1920 wide page, so page 1 is nearest once it
    // ends. Until then the cloud stays, so that it does not change during a movement.
    grid->setOffset(1000, true);  // more than half of page 2 in view
    world->onScrollChanged(false);
    EXPECT_EQ(world->getCurrentPage(), 0);  // still moving
    frames(120);
    EXPECT_EQ(grid->getCurrentOffset(), 1000);
    EXPECT_EQ(world->getCurrentPage(), 1);
    EXPECT_EQ(world->getName(), "c2");
    // This jump has no glide, and 900 is less than half a page, so the nearest page is the first
    // again.
    grid->setOffset(900, false);
    world->onScrollChanged(true);
    EXPECT_EQ(world->getCurrentPage(), 0);
}

// The first request opens the interval, a call one minute later is dropped, and a call exactly at
// the interval's end goes through. Passing true skips the wait.
TEST_F(World, FriendRequestsAreThrottledToOneEveryFiveMinutes) {
    make(levelList(3), pageList(R"([{}])"));
    auto friendRequests = [&] { return std::count(sent.begin(), sent.end(), GameWorld::kFriendRequest); };
    world->updateFriend(false);
    now += 60'000;
    world->updateFriend(false);
    EXPECT_EQ(friendRequests(), 1);
    now += GameWorld::kFriendInterval - 60'000;
    world->updateFriend(false);
    EXPECT_EQ(friendRequests(), 2);
    world->updateFriend(true);
    EXPECT_EQ(friendRequests(), 3);
    // A failed reply lets the next call ask again at once.
    Obj failed;
    failed.add("ec", -1);
    // An error reply lifts the wait without any movement of the clock. The good reply further down
    // leaves it in force, so the count stays at 4.
    world->onFriendReply(&failed);
    world->updateFriend(false);
    EXPECT_EQ(friendRequests(), 4);
    Obj reply;
    reply.add("ec", 0);
    Obj* friends = Obj::create(Obj::Array);
    Obj* f = Obj::create(Obj::Map);
    f->add("avatar", "http://127.0.0.1/f.png");
    friends->add(f);
    reply.add("2", friends);
    world->onFriendReply(&reply);
    world->updateFriend(false);
    EXPECT_EQ(friendRequests(), 4);
}

TEST_F(World, TheDemoWorldHasItsNineLevelsOnOnePage) {
    make("map.dat", "world.json");
    EXPECT_TRUE(world->getLoadError().empty()) << world->getLoadError();
    EXPECT_EQ(world->size(), 9);
    EXPECT_EQ(world->getItemCount(), 1);
    float k = 1080.0f / 1150;
    EXPECT_EQ(world->levelAt(0)->getPosition(), Vec2(180 * k, 820 * k));
}

TEST_F(World, TheMapFocusesTheCurrentLevelOnce) {
    make(levelList(5), pageList(R"([{}, {}, {}])"));
    // Level 1 lies at about 376 on the screen, and centring it would need an offset of 376 - 960,
    // which is negative and is held at 0.
    EXPECT_EQ(world->getGrid()->getCurrentOffset(), 0);  // level 1: the strip cannot start left of 0
    EXPECT_FALSE(world->getNeedFocus());
    Manager::getInstance()->stars = {{1, 3}, {2, 3}, {3, 1}};
    world->onChanged();
    EXPECT_EQ(world->getGrid()->getCurrentOffset(), 0);  // no new focus asked for
    // The wish to focus is used up by the first focus, so later changes of the stars leave the
    // scroll where the player put it until someone asks again.
    world->setNeedFocus(true);
    world->onChanged();
    frames(120);  // after the first focus the scroll glides
    // Index 3 is the first level without stars. Its x of 3400 map units is about 3193 on the
    // screen, and taking off half the width gives an offset near 2233.
    float x = world->levelAt(3)->getPositionX() - 960;
    EXPECT_NEAR(world->getGrid()->getCurrentOffset(), x, 1);
}

TEST_F(World, EnergyIconAndVideoButtonFollowTheEnergy) {
    make(levelList(2), pageList(R"([{}])"));
    struct Case {
        int energy, icon;
        // The pairs sit on both sides of each threshold: the icon changes at 12 and at 24, and the
        // button for more energy goes away at 50.
        bool plus;
    } cases[] = {{11, 492, true}, {12, 491, true}, {23, 491, true}, {24, 493, true}, {49, 493, true}, {50, 493, false}};
    for (const Case& c : cases) {
        Manager::getInstance()->setEnergy(c.energy);
        // The widgets pick up the new energy during a frame, so the checks have to wait for one.
        frames(1);
        EXPECT_EQ(world->getEnergy()->getValue(), c.energy);
        EXPECT_EQ(world->getEnergy()->getIcon(), c.icon) << c.energy;
        EXPECT_EQ(world->getEnergyButton()->isVisible(), c.plus) << c.energy;
    }
    world->getEnergy()->onClick();
    frames(30);
    EXPECT_EQ(messages, std::vector<std::string>({"Energy is full!"}));
}

TEST_F(World, PagesAndFlagsOutOfViewAreNotDrawn) {
    // Thumbnails that exist, so every page shown draws something.
    std::string dir = engine::FileUtils::getInstance()->getWritablePath();
    engine::FileUtils::getInstance()->addSearchPath(dir, true);
    for (int i = 1; i <= 4; ++i) picture("world_map_bg_0" + std::to_string(i) + "_thumb.jpg", 64, 36);
    engine::RecordingRenderer rec;
    director->setRenderer(&rec);
    make(levelList(6), pageList(R"([{}, {}, {}, {}])"));
    auto shownFlags = [&] {
        std::vector<int> shown;
        for (int i = 0; i < world->size(); ++i)
            if (world->levelAt(i)->isVisible()) shown.push_back(i);
        return shown;
    };
    auto drawnPages = [&] {
        std::vector<int> pages;
        for (const auto& e : rec.entries())
            for (const engine::Node* n = e.command.node; n; n = n->getParent())
                if (auto* page = dynamic_cast<const GameWorldItem*>(n)) {
                    if (std::find(pages.begin(), pages.end(), page->index) == pages.end()) pages.push_back(page->index);
                    break;
                }
        std::sort(pages.begin(), pages.end());
        return pages;
    };
    frames(1);
    EXPECT_EQ(drawnPages(), std::vector<int>({0}));
    EXPECT_EQ(shownFlags(), std::vector<int>({0, 1, 5}));  // the last record has no place: at 0
    world->getGrid()->setOffset(1920 * 1.5f, false);
    // The offset of 2880 shows 2880 to 4800, which covers halves of pages 1 and 2. The flags at
    // about 3193 and 4132 fall inside it, and the one at about 2254 does not.
    frames(1);
    EXPECT_EQ(drawnPages(), std::vector<int>({1, 2}));
    EXPECT_EQ(shownFlags(), std::vector<int>({3, 4}));
    EXPECT_FALSE(world->getWorld(3)->isFormatted());  // never shown, never loaded
    // The renderer is a local variable, so the director has to let go of it before the test
    // returns.
    director->setRenderer(nullptr);
}

TEST_F(World, ThePageAndTheFixedWidgetsCoverTheScreenFromItsOrigin) {
    // Placed as the level screen places it: added at its host's origin.
    std::string dir = engine::FileUtils::getInstance()->getWritablePath();
    engine::FileUtils::getInstance()->addSearchPath(dir, true);
    picture("world_map_bg_01_thumb.jpg", 64, 36);
    engine::RecordingRenderer rec;
    director->setRenderer(&rec);
    make(levelList(3), pageList(R"([{}, {}])"));
    frames(1);
    const engine::Rect screenRect(0, 0, 1920, 1080);
    // Tells whether a node or one of its parents meets a condition. It sorts the drawings into
    // those of a page, those elsewhere in the scrolling grid, and the fixed widgets outside it.
    auto under = [](const engine::Node* n, auto pred) {
        for (; n; n = n->getParent())
            if (pred(n)) return true;
        return false;
    };
    bool anyPage = false;
    engine::Rect page;
    int fixed = 0;
    for (const auto& e : rec.entries()) {
        const engine::Node* n = e.command.node;
        if (under(n, [](const engine::Node* p) { return dynamic_cast<const GameWorldItem*>(p) != nullptr; })) {
            // A page is drawn in several pieces, so their bounds are joined and the edges are
            // compared once at the end. The first piece starts the rectangle, because joining it
            // with the empty one would pull in the origin.
            page = anyPage ? page.unionWithRect(e.command.bounds) : e.command.bounds;
            anyPage = true;
        } else if (!under(n, [&](const engine::Node* p) { return p == world->getGrid(); })) {
            // Buttons, bars and the player's card: wholly on the screen.
            ++fixed;
            const engine::Rect& b = e.command.bounds;
            EXPECT_TRUE(b.getMinX() >= -1 && b.getMinY() >= -1 && b.getMaxX() <= 1921 && b.getMaxY() <= 1081)
                << e.command.what << " at " << b.getMinX() << "," << b.getMinY() << " " << b.size.width << "x"
                << b.size.height;
        }
    }
    // Without a drawn page the rectangle would still be its default, and the four comparisons
    // after this would say nothing useful.
    ASSERT_TRUE(anyPage);
    EXPECT_NEAR(page.getMinX(), screenRect.getMinX(), 1);
    EXPECT_NEAR(page.getMinY(), screenRect.getMinY(), 1);
    EXPECT_NEAR(page.getMaxX(), screenRect.getMaxX(), 1);
    EXPECT_NEAR(page.getMaxY(), screenRect.getMaxY(), 1);
    EXPECT_GE(fixed, 5);
    director->setRenderer(nullptr);
    // A tap lands on the button drawn there: the shop, at the lower right.
    std::vector<GameWorld::Button> pressed;
    world->getHooks().onButton = [&](GameWorld::Button b, Obj*) { pressed.push_back(b); };
    tap(1920 - 95, 90);
    frames(30);
    EXPECT_EQ(pressed, std::vector<GameWorld::Button>({GameWorld::SHOP}));
}

// The first win in the tutorial: a player who kept the start's gold and gems is shown the hero
// first, and its button leads on to the squad step; anyone else goes to the squad step at once.
TEST_F(World, AfterTheFirstTutorialWinTheHeroIsPresentedBeforeTheSquadStep) {
    make(levelList(3), pageList(R"([{}])"));
    const struct {
        long long gold, gems;
        int secondLevelStars;
        bool presented;
    } cases[] = {{2000, 5, 0, true}, {1600, 5, 0, false}, {2000, 4, 0, false}, {2000, 5, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gold << " gold, " << c.gems << " gems, level 2 stars " << c.secondLevelStars);
        // The tutorial is a shared instance that remembers its step. A fresh one for each row
        // keeps the squad step of the row before from passing the check.
        TutorialLayer::destroyInstance();
        TutorialLayer* tutorial = TutorialLayer::getInstance();
        tutorial->active();
        Manager::getInstance()->setGold(c.gold);
        Manager::getInstance()->setGem(c.gems);
        if (c.secondLevelStars) stars({{1, 1}, {2, c.secondLevelStars}});
        else stars({{1, 1}});
        world->onShow();
        HeroReward* reward = world->getHeroReward();
        const bool shown = reward && reward->isShowing();
        EXPECT_EQ(shown, c.presented);
        if (shown) {
            // While the hero is shown the squad step must not have begun; closing the hero is what
            // starts it. Both roads meet at the same step, checked after this block.
            EXPECT_NE(tutorial->getCurrent(), TutorialLayer::ARRANGE_TEAM);
            reward->close();
            frames(30);
        }
        EXPECT_EQ(tutorial->getCurrent(), TutorialLayer::ARRANGE_TEAM);
    }
    TutorialLayer::destroyInstance();
}

// The tutorial's return to battle on the second flag lets the session's waiting popups come first.
TEST_F(World, TheSecondFlagInTheTutorialRunsWhenReadyFirst) {
    make(levelList(3), pageList(R"([{}])"));
    stars({{1, 1}});
    int ready = 0;
    world->getHooks().whenReady = [&] { ++ready; };
    // The level starts here as well, but without the hook, since no tutorial step is waiting on
    // this flag.
    world->chooseLevel(1);
    EXPECT_EQ(ready, 0);  // no tutorial showing
    TutorialLayer* tutorial = TutorialLayer::getInstance();
    tutorial->active();
    // Ties the step to the second flag. Choosing that level then ends the step, as the check on
    // hasAction() shows, so it cannot run a second time.
    tutorial->startAction(TutorialLayer::NEW_POWER, world->levelAt(1), nullptr, 0);
    world->chooseLevel(1);
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(tutorial->hasAction(TutorialLayer::NEW_POWER));
    // One entry comes from the choice without the tutorial and one from the choice with it.
    EXPECT_EQ(started, std::vector<int>({1, 1}));
    TutorialLayer::destroyInstance();
}
