// The world map's small widgets: countdowns on a fake real-time clock, the badge, the player's
// rank, and the friends' avatar groups with their expand and collapse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/units/Manager.h"
#include "core/Obj.h"
#include "screens/Dot.h"
#include "screens/GameCounter.h"
#include "screens/GameLevel.h"
#include "screens/GameWorldFriend.h"
#include "screens/GameWorldFriendLayer.h"
#include "screens/PromotionNode.h"
#include "screens/RewardButton.h"
#include "screens/WorldPlayer.h"
#include "tests/ui/UiFixture.h"
#include "ui/SmAvatar.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"

using engine::Vec2;

namespace {
// The widgets read their time from Manager's clock, so a test can jump hours ahead within a single
// frame.
struct Widgets : UiTest {
    int64_t now = 1'000'000'000;
    void SetUp() override {
        UiTest::SetUp();
        // The lambda reads now at each call, so changing the field moves the clock at once.
        Manager::setClock([this] { return now; });
    }
    // The clock lambda holds a pointer to this fixture and has to be taken out before the fixture
    // goes away.
    void TearDown() override {
        Manager::setClock(nullptr);
        Manager::destroyInstance();
        UiTest::TearDown();
    }
    // The frame after the jump lets the widgets notice the new time; changing now alone updates no
    // label.
    void advance(int64_t ms) {
        now += ms;
        frames(1);
    }
};
}  // namespace

// 86400 seconds is the first value shown in days, and 86399 is still "23:59:59". The reward keeps
// counting hours past a day, so two days are "48:00:00", and it does not pad them: 3661 is
// "1:01:01" there and "01:01:01" on the promotion.
TEST(WorldMapTexts, PromotionsCountInDaysFromADayOnAndRewardsInHoursUntilWatch) {
    struct Case {
        int seconds;
        const char* promotion;
        const char* reward;
    } cases[] = {
        {86400, "1 day", "24:00:00"},   {2 * 86400, "2 days", "48:00:00"}, {86399, "23:59:59", "23:59:59"},
        {3661, "01:01:01", "1:01:01"},  {3600, "01:00:00", "1:00:00"},    {59, "00:00:59", "0:00:59"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PromotionNode::formatTime(c.seconds), c.promotion) << c.seconds;
        EXPECT_EQ(RewardButton::formatTime(c.seconds), c.reward) << c.seconds;
    }
    // Kept out of the table because only the reward gives zero a word of its own.
    EXPECT_EQ(RewardButton::formatTime(0), "Watch");
}

// A threshold belongs to the higher rank: 14 stars are rank 1 and 15 are rank 2. Past 135 the rank
// no longer grows.
TEST(WorldMapTexts, TheRankRisesAtEachStarThresholdAndStopsAtSix) {
    std::pair<int, int> cases[] = {{0, 1}, {14, 1}, {15, 2}, {44, 2}, {45, 3}, {99, 4}, {100, 5}, {135, 6}, {999, 6}};
    for (auto [stars, rank] : cases) EXPECT_EQ(WorldPlayer::rankOf(stars), rank) << stars;
}

// One badge goes through all the cases, so it also has to come back after being hidden. Where it
// is hidden, text is null and the label is not checked.
TEST_F(Widgets, BadgeHidesAtZeroAndCapsAtNinetyNine) {
    Dot* dot = Dot::create();
    struct Case {
        int n;
        bool visible;
        const char* text;
    } cases[] = {{7, true, "7"}, {0, false, nullptr}, {99, true, "99"}, {100, true, "99"}, {-3, false, nullptr}};
    for (const Case& c : cases) {
        dot->setValue(c.n);
        EXPECT_EQ(dot->isVisible(), c.visible) << c.n;
        if (c.text) { EXPECT_EQ(dot->getLabel()->getString(), c.text) << c.n; }
    }
}

TEST_F(Widgets, CounterTellsEachSecondOnceAndCatchesUpAfterLeavingTheScene) {
    std::vector<int> told, totals;
    GameCounter* counter = GameCounter::create([&](int s, int total) {
        told.push_back(s);
        totals.push_back(total);
    });
    screen->addChild(counter);
    // Seconds are rounded up, so 4500 ms is told as 5, and start tells it at once without waiting
    // for a frame.
    counter->start(4500, 5000);
    EXPECT_EQ(told, std::vector<int>({5}));
    advance(400);  // 4.1 s left: still the fifth second
    advance(200);  // 3.9 s
    EXPECT_EQ(told, std::vector<int>({5, 4}));
    // Leaving the parent drops its reference, so the test holds one of its own until the screen
    // has the counter again.
    counter->retain();
    counter->removeFromParent();
    now += 2000;
    frames(3);  // outside the scene nothing moves
    EXPECT_EQ(told.size(), 2u);
    screen->addChild(counter);
    counter->release();
    // 3900 ms less the 2000 spent outside leaves 1900, told as 2. The 3 is skipped, not told late.
    frames(1);  // the time outside is caught up at once
    EXPECT_EQ(told, std::vector<int>({5, 4, 2}));
    // The jump goes far past the end, yet 0 is told once and nothing negative; the further second
    // adds nothing.
    advance(60'000);
    advance(1000);
    EXPECT_EQ(told, std::vector<int>({5, 4, 2, 0}));
    EXPECT_FALSE(counter->isRunning());
    // Round brackets make this four fives: each of the four callbacks got the total of 5000 ms as
    // 5 seconds.
    EXPECT_EQ(totals, std::vector<int>(4, 5));
    // A finished counter can be started again. It tells 3 at once, and stop then prevents any
    // later value, the closing 0 included.
    counter->start(3000);
    counter->stop();
    advance(5000);
    EXPECT_EQ(told.back(), 3);  // stopped without a callback
}

TEST_F(Widgets, PromotionShowsOnlyWhileAnOfferRunsAndHidesAtItsEnd) {
    PromotionNode* promotion = PromotionNode::create();
    screen->addChild(promotion);
    EXPECT_FALSE(promotion->isVisible());
    promotion->start(3661 * 1000);
    EXPECT_TRUE(promotion->isVisible());
    EXPECT_EQ(promotion->label->getString(), "01:01:01");
    // Lands exactly on the end: with nothing left the offer is already over.
    advance(3661 * 1000);
    EXPECT_FALSE(promotion->isVisible());
    promotion->start(2 * 86400 * 1000LL);
    EXPECT_EQ(promotion->label->getString(), "2 days");
    // Starting with no time left hides an offer that is still showing.
    promotion->start(0);
    EXPECT_FALSE(promotion->isVisible());
}

// The button is hidden until a time is set, visible but disabled while it counts, and enabled at
// zero. A negative time hides it again.
TEST_F(Widgets, RewardButtonCountsDownToWatch) {
    RewardButton* reward = RewardButton::create();
    screen->addChild(reward);
    EXPECT_FALSE(reward->isVisible());
    reward->setTime(3600 * 1000);
    EXPECT_TRUE(reward->isVisible());
    EXPECT_FALSE(reward->isEnable());
    EXPECT_EQ(reward->label->getString(), "1:00:00");
    // One second short of the hour, which must still not unlock the button.
    advance(3599 * 1000);
    EXPECT_EQ(reward->label->getString(), "0:00:01");
    EXPECT_FALSE(reward->isEnable());
    advance(1000);
    EXPECT_EQ(reward->label->getString(), "Watch");
    EXPECT_TRUE(reward->isEnable());
    reward->setTime(0);
    EXPECT_TRUE(reward->isEnable());
    reward->setTime(-1);
    EXPECT_FALSE(reward->isVisible());
}

namespace {
// Adds three flags at x 300, 800 and 1300. Friend lists name levels from 1, so key "3" belongs to
// flags[2].
struct Friends : Widgets {
    GameWorldFriendLayer* layer = nullptr;
    std::vector<GameLevel*> flags;
    void SetUp() override {
        Widgets::SetUp();
        layer = GameWorldFriendLayer::create();
        screen->addChild(layer);
        for (int i = 0; i < 3; ++i) {
            GameLevel* flag = GameLevel::create(i, 3);
            flag->setPosition(Vec2(300.0f + 500 * i, 500));
            flags.push_back(flag);
            layer->addChild(flag);  // kept alive by the layer, under the groups
        }
    }
    // {"<key>": [{"avatar": ...} x count]}
    static Obj* list(const std::vector<std::pair<std::string, int>>& entries) {
        // A count of 0 gives the key an empty array.
        Obj* l = Obj::create(Obj::Map);
        for (auto& [key, count] : entries) {
            Obj* friends = Obj::create(Obj::Array);
            for (int i = 0; i < count; ++i) {
                Obj* f = Obj::create(Obj::Map);
                f->add("avatar", "http://127.0.0.1/a" + std::to_string(i) + ".png");
                friends->add(f);
            }
            l->add(key, friends);
        }
        return l;
    }
};
}  // namespace

TEST_F(Friends, OnlyKeysThatNameALevelOfTheMapMakeGroups) {
    // Only "3" and "1" are plain numbers from 1 to 3. "0" and "999" lie outside the map, and "+2"
    // and "2 " must not pass as 2 even though a lenient number parser would take them.
    Obj* l = list({{"0", 1}, {"3", 2}, {"999", 1}, {"x", 1}, {"+2", 1}, {"2 ", 1}, {"1", 1}, {"ec", 0}});
    l->add("2", 5);  // not a list
    layer->setFriendList(l, flags);
    ASSERT_EQ(layer->groups.size(), 2u);
    // Groups follow the order of the keys in the list, not of the levels: "3" comes before "1"
    // here. Each one sits 40 below its flag.
    EXPECT_EQ(layer->groups[0]->getPosition(), flags[2]->getPosition() + Vec2(0, -40));
    EXPECT_EQ(layer->groups[0]->avatars.size(), 2u);
    EXPECT_EQ(layer->groups[1]->getPosition(), flags[0]->getPosition() + Vec2(0, -40));
    EXPECT_EQ(layer->groups[0]->avatars[1]->getPosition(), Vec2(5, -5));
    // A new list replaces the old groups and does not add to them; a null list removes them all.
    layer->setFriendList(list({{"2", 1}}), flags);
    ASSERT_EQ(layer->groups.size(), 1u);
    layer->setFriendList(nullptr, flags);
    EXPECT_TRUE(layer->groups.empty());
}

TEST_F(Friends, ToggleExpandsATouchElsewhereOrOnAnAvatarCollapses) {
    layer->setFriendList(list({{"1", 3}, {"3", 2}}), flags);
    ASSERT_EQ(layer->groups.size(), 2u);
    GameWorldFriend* third = layer->groups[1];
    GameWorldFriend* first = layer->groups[0];
    Vec2 at = first->getPosition();
    tap(at.x, at.y);
    EXPECT_TRUE(first->isExpanded());
    // Gives the expansion time to finish; avatars are spread out and enabled only in the open
    // group.
    frames(30);
    EXPECT_EQ(first->avatars[2]->getPosition(), Vec2(190, 0));
    EXPECT_TRUE(first->avatars[2]->isEnable());
    Vec2 t = third->getPosition();
    tap(t.x, t.y);  // the other group opens, this one closes
    EXPECT_TRUE(third->isExpanded());
    EXPECT_FALSE(first->isExpanded());
    tap(1800, 1000);  // empty ground
    EXPECT_FALSE(third->isExpanded());
    tap(t.x, t.y);
    frames(30);
    // Avatar positions are relative to their group. The 30 frames before this matter, as the
    // avatar would otherwise still be on its way.
    Vec2 avatar = t + third->avatars[1]->getPosition();
    tap(avatar.x, avatar.y);
    // The group counts as collapsed right away, while its avatars need the frames below to slide
    // back and be disabled.
    EXPECT_FALSE(third->isExpanded());
    frames(30);
    EXPECT_EQ(third->avatars[1]->getPosition(), Vec2(5, -5));
    EXPECT_FALSE(third->avatars[1]->isEnable());
}
