// Waves: the scheduler's timing on a fake battle clock (countdown, announcement, the offline
// first wave, holdOff, rewards), empty groups, and the battlefield side: monsters out of roads
// and holes, pointers shown and called early, the preview grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/map/GameWave.h"
#include "battle/map/GameWaveManager.h"
#include "battle/map/GameWavePointer.h"
#include "battle/map/MapHole.h"
#include "battle/map/WavePreview.h"
#include "tests/battle/BattleFixture.h"
#include "ui/SmSprite.h"
#include "ui/SmTouchGroup.h"

using battlefixture::Battle;
using battlefixture::parse;
using engine::Vec2;

namespace {
constexpr float kDt = 1.0f / 60;

// A scheduler on its own that records when each group releases a monster.
struct Recorder : GameWaveManager {
    float now = 0;
    std::vector<float> deploys;
    std::vector<std::string> turns;
    void onDeploy(GameWaveInfo*) override { deploys.push_back(now); }
    void onPathStart(GameWaveInfo*) override {}
    void onPathEnd(GameWaveInfo*) override {}
    void onAnnounce(GameWaveInfo*) override {}
    // Times are logged as frame numbers: rounding now x 60 hides the error that builds up from
    // adding 1/60 over and over, so 6 s reads as 360.
    void onWaveNotify(GameWave*) override { turns.push_back("notify@" + std::to_string(int(std::lround(now * 60)))); }
    void onWaveBegin(GameWave*) override { turns.push_back("begin@" + std::to_string(int(std::lround(now * 60)))); }
    void onWaveEnd(GameWave*) override { turns.push_back("end"); }
    void load(const std::string& json) {
        // Held in a member so that the parsed records last beyond this call, while the waves made
        // from them are being run.
        records = engine::RefPtr<Obj>::adopt(parse(R"({"w": )" + json + "}"));
        // A failed ASSERT leaves load() but not the test that called it, so later checks there
        // would run without waves.
        ASSERT_TRUE(records);
        const Obj* list = records->at("w");
        for (int i = 0; i < list->size(); ++i) {
            auto* wave = new GameWave(list->at(i), this);
            addWave(wave);
            // Gives up the reference that `new` created; from here the scheduler's own reference
            // keeps the wave.
            wave->release();
        }
        total = list->size();
    }
    void run(float seconds) {
        // The number of frames is rounded, so 10 s is exactly 600 frames even though seconds / kDt
        // is not exact in floating point.
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) {
            now += kDt;
            checkDeploy(kDt);
        }
    }
    engine::RefPtr<Obj> records;
};
}  // namespace

TEST(GameWaveTiming, SpawnGroupsReleaseOnTheirSchedule) {
    struct Case {
        const char* name;
        const char* group;
        std::vector<float> expected;  // seconds after the wave starts
    };
    // The interval is duration / count: 6 / 3 = 2 s, and the first monster comes as soon as the
    // delay is over, giving 2, 4 and 6. With duration 0 the interval is 0, yet a frame still
    // releases no more than one.
    const Case cases[] = {
        {"count 3 over 6 s after 2 s", R"({"count": 3, "duration": 6, "delay": 2})", {2, 4, 6}},
        {"duration 0: one a frame", R"({"count": 3, "duration": 0})", {kDt, 2 * kDt, 3 * kDt}},
        {"count 0 is empty", R"({"count": 0, "duration": 5})", {}},
        {"negative count is empty", R"({"count": -2, "delay": 0})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        r.resetWaves(true);  // online: never held
        r.load(std::string(R"([{"delay": 0, "group": [)") + c.group + "]}]");
        r.run(10);
        // The sizes must match before the loop below indexes `deploys` with the expected count.
        ASSERT_EQ(r.deploys.size(), c.expected.size()) << (r.deploys.empty() ? -1 : r.deploys.back());
        // Each release may come up to a frame late, and the next interval counts from it.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(r.deploys[i], c.expected[i], (float(i) + 1.5f) * kDt);
        // Holds for the empty groups as well: a wave with nothing to release must still finish, or
        // the battle would wait for it forever.
        EXPECT_FALSE(r.hasWave()) << "every wave is over";
    }
}

TEST(GameWaveTiming, TheOfflineFirstWaveWaitsForThePlayer) {
    Recorder r;
    r.resetWaves(false);
    r.load(R"([{"delay": 10, "fast": 4, "reward": 40, "group": [{"count": 1}]},
               {"delay": 3, "fast": 3, "group": [{"count": 1}]}])");
    // Twice the first wave's delay, so a countdown that was not held would have started it long
    // before.
    r.run(20);
    // Announced when 4 s remain (at 6 s) and held there.
    EXPECT_EQ(r.turns, (std::vector<std::string>{"notify@360"}));
    EXPECT_EQ(r.getPhase(), GameWaveManager::WAITING_FOR_PLAYER);
    EXPECT_FALSE(r.hasReward());
    // The reward is still full after 14 s of waiting, since the countdown stands still at the
    // opening of the window.
    EXPECT_NEAR(r.getWaiting().front()->getReward(), 40, 1);
    GameWave* first = r.startWave();  // the player's second tap
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(r.getPhase(), GameWaveManager::RUNNING);
    EXPECT_TRUE(r.hasReward());
    // The second wave's delay runs from the start of the first; "fast" equal to the delay
    // announces it at once.
    r.turns.clear();
    r.run(4);
    ASSERT_EQ(r.turns.size(), 4u) << ::testing::PrintToString(r.turns);
    EXPECT_EQ(r.turns[0], "notify@1201");
    EXPECT_EQ(r.turns[1], "end");
    // The first wave began at frame 1200 and the delay of 3 s is 180 frames, so about 1380 is
    // expected. Comparing nine characters accepts 1380 to 1389.
    EXPECT_EQ(r.turns[2].substr(0, 9), "begin@138") << "3 s later";
    EXPECT_EQ(r.turns[3], "end");
}

// With "fast" 0 there is no announcement window, yet the announcement must still come before the
// start. The delay of 2 s ends at frame 120: nothing may be logged by frame 114, and everything by
// frame 126.
TEST(GameWaveTiming, OnlineNeverHoldsAndFastZeroAnnouncesAsItStarts) {
    Recorder r;
    r.resetWaves(true);
    r.load(R"([{"delay": 2, "fast": 0, "reward": 50, "group": [{"count": 1}]}])");
    r.run(1.9f);
    EXPECT_TRUE(r.turns.empty());
    r.run(0.2f);
    ASSERT_EQ(r.turns.size(), 3u);
    EXPECT_EQ(r.turns[0].substr(0, 9), "notify@12");
    // substr(7) cuts off "notify@" and leaves the frame number, so the two events are compared by
    // frame without fixing which one it is.
    EXPECT_EQ(r.turns[1], "begin@" + r.turns[0].substr(7)) << "in the same frame";
}

// The two monsters are due at about 1 s and 2 s. Holding off for 3 s at 1.5 s moves the second to
// about 5 s: still one release at 4.5 s, and two at 5.6 s.
TEST(GameWaveTiming, HoldOffPausesCountdownAndSpawns) {
    Recorder r;
    r.resetWaves(true);
    r.load(R"([{"delay": 1, "group": [{"count": 2, "duration": 2}]}])");
    r.run(1.5f);
    ASSERT_EQ(r.deploys.size(), 1u);
    r.setHoldOff(3);
    r.run(3);
    EXPECT_EQ(r.deploys.size(), 1u);
    r.run(1.1f);
    EXPECT_EQ(r.deploys.size(), 2u);
}

TEST(GameWaveTiming, RewardFallsAcrossTheWindow) {
    Recorder r;
    r.resetWaves(true);
    r.load(R"([{"delay": 10, "fast": 8, "reward": 30, "group": [{"count": 1}]}])");
    // The raw pointer stays usable because the last row ends at 9.5 s, before the wave starts and
    // leaves the waiting list.
    GameWave* w = r.getWaiting().front();
    struct Row {
        float after;
        int reward;
    };
    // delay x reward / fast, rounded.
    for (Row row : {Row{2, 30}, Row{4, 23}, Row{6, 15}, Row{9.5f, 2}}) {
        r.run(row.after - r.now);
        EXPECT_EQ(w->getReward(), row.reward) << row.after;
    }
}

// Rows are the kinds divided by the columns and rounded up: 5 kinds in 3 columns need (5 + 2) / 3
// = 2 rows. Zero kinds is handled apart because it would divide by 0 columns.
TEST(WavePreviewGrid, ThePreviewTakesAsManyColumnsAsItsKindsNeedAndRowsForTheRest) {
    const int columns[] = {0, 1, 2, 3, 4, 3, 3, 4, 4, 5, 5, 6, 6};
    for (int n = 0; n <= 12; ++n) {
        WavePreview::Grid g = WavePreview::gridFor(n);
        EXPECT_EQ(g.columns, columns[n]) << n;
        EXPECT_EQ(g.rows, n == 0 ? 0 : (n + columns[n] - 1) / columns[n]) << n;
    }
}

namespace {
// Two roads: one entering at the map's left edge (pointer 0), one rising inside the map
// (pointer 1); a third road 50 units from the second shares its hole.
struct WaveBattle : Battle {
    engine::RefPtr<Obj> level;
    void SetUp() override {
        Battle::SetUp();
        level = engine::RefPtr<Obj>::adopt(parse(R"({
          "path": [
            {"x": 0, "y": 360, "point": 0, "path": [[0, 360, 400, 360], [0, 380, 400, 380]]},
            {"x": 480, "y": 360, "point": 1, "path": [[480, 360, 700, 360], [480, 370, 700, 370]]},
            {"x": 520, "y": 390, "point": 1, "path": [[520, 390, 700, 390], [520, 400, 700, 400]]},
            {"x": 600, "y": 600, "point": 7, "path": [[600, 600, 700, 600], [600, 610, 700, 610]]}
          ],
          "wave": [
            {"delay": 12, "fast": 10, "reward": 50, "group": [
              {"name": "Grunt", "count": 2, "duration": 1, "path": 0},
              {"name": "Grunt", "count": 1, "path": 1},
              {"name": "Bat", "count": 1, "path": 2},
              {"name": "Nobody", "count": 1, "path": 0},
              {"name": "Grunt", "count": 1, "path": 9}]},
            {"delay": 5, "fast": 5, "group": [{"name": "Grunt", "count": 1, "path": 3}]}
          ]})"));
        ASSERT_TRUE(level);
        // Roads and pointers are added before createWave, which looks them up: a group whose road
        // is not there yet would be dropped.
        ASSERT_TRUE(map->addRoads(level->at("path")));
        map->addPointer(Vec2(10, 360));
        map->addPointer(Vec2(480, 420));
        map->resetWaves(false);
        map->createWave(level->at("wave"));
        map->setTotal(2);
    }
};
}  // namespace

// Of the five groups, the one for "Nobody" and the one on road 9 go, which leaves three. The kinds
// are listed once each, so two groups of Grunts and one of Bats make two. A missing pointer,
// unlike a missing road, does not cost the group its place.
TEST_F(WaveBattle, GroupsNamingMissingRoadsOrKindsAreDropped) {
    ASSERT_EQ(map->getWaiting().size(), 2u);
    GameWave* first = map->getWaiting()[0];
    EXPECT_EQ(first->getInfos().size(), 3u);
    EXPECT_EQ(first->getObjects().size(), 2u);  // Grunt, Bat
    GameWave* second = map->getWaiting()[1];
    ASSERT_EQ(second->getInfos().size(), 1u);
    EXPECT_EQ(second->getInfos()[0]->getPointer(), nullptr) << "pointer 7 does not exist";
}

TEST_F(WaveBattle, TwoTapsCallTheFirstWaveForItsRewardAndMonstersArrive) {
    // The delay of 12 s less the window of 10 s puts the announcement at 2 s. The extra second
    // shows that the wave waits for the player, with no monster out.
    frames(3 * 60);  // announced at 2 s and held
    GameWavePointer* edge = map->getPointer(0);
    GameWavePointer* inner = map->getPointer(1);
    ASSERT_TRUE(edge->isVisible());
    ASSERT_TRUE(inner->isVisible());
    EXPECT_EQ(inner->getTarget(), Vec2(480, 360)) << "the first group of a shared pointer sets its target";
    EXPECT_EQ(map->countObjects(1), 0);

    map->onPointerClick(edge);
    EXPECT_TRUE(edge->getFocused());
    EXPECT_FALSE(inner->getFocused());
    ASSERT_NE(map->getWavePreview()->getPointer(), nullptr);
    EXPECT_EQ(map->getWaiting().size(), 2u) << "the first tap only focuses";

    // A tap on the pointer that already has the focus starts the wave. The full 50 is paid
    // although a second has passed, because the held countdown has not moved.
    map->onPointerClick(edge);
    EXPECT_EQ(map->getWaiting().size(), 1u);
    EXPECT_EQ(host.coinChanges, (std::vector<int>{50}));
    EXPECT_FALSE(map->getPointerLayer()->isVisible());

    // 1.5 s is enough for the slowest group, two Grunts over 1 s. With one Grunt and one Bat from
    // the inner roads, that makes four.
    frames(90);
    EXPECT_EQ(map->countObjects(1), 4);
    // The inner roads rise from one shared hole; the edge road has its own.
    ASSERT_EQ(map->getHoles().size(), 2u);
}

TEST_F(WaveBattle, TheRiseAreaIsTheBattlefieldsOwn) {
    EXPECT_FALSE(map->isRiseArea(Vec2(0, 360)));
    EXPECT_TRUE(map->isRiseArea(Vec2(480, 360)));
    // On a field 400 wide the same point lies beyond the right edge, so the answer must follow the
    // battlefield's current size and not a fixed one.
    map->setMapSize(engine::Size(400, 400));
    EXPECT_FALSE(map->isRiseArea(Vec2(480, 360)));
}

// The expected angle is worked out from where the pointer actually ended up, so the test does not
// depend on the size of the view.
TEST_F(WaveBattle, PointersStayInsideTheViewAimedAtTheirRoad) {
    frames(3 * 60);
    GameWavePointer* edge = map->getPointer(0);
    map->refreshPointer();
    const Vec2 p = edge->getPosition();
    EXPECT_GE(p.x, 75 - 0.01f) << "clamped into the margin";
    // Aimed from the pointer at the road's root (0, 360).
    const float expected = 180 - std::atan2(p.y - 360, p.x - 0) * 180 / float(M_PI);
    EXPECT_NEAR(edge->getArrow()->getRotation(), expected, 0.01f);
}
