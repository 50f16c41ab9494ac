/*
 * Feeds battle events to a MapRecorder by hand and reads back the Obj tree that toObj() builds,
 * then checks the per-key sums of GameRecorder. The events refer to units through Info objects
 * that Definitions creates and owns, so it has to outlive the recorder calls. The tests release
 * the tree themselves. Many reads pass -1 as the default, which tells a missing key from a stored
 * 0.
 */
#include <gtest/gtest.h>

#include "battle/map/GameRecorder.h"
#include "battle/map/MapRecorder.h"
#include "battle/units/Info.h"
#include "core/Obj.h"
#include "tests/units/UnitFixture.h"

namespace {

struct Definitions {
    Definitions() {
        // Pairs the address of a member with its JSON, so the loop can fill the pointers declared
        // below. The meteor has no "type": it stands for a skill.
        for (auto [slot, json] : {std::pair<Info**, const char*>{&archer, R"({"type": "tower", "name": "Archer Tower"})"},
                                  {&barracks, R"({"type": "tower", "name": "Barracks"})"},
                                  {&goblin, R"({"type": "monster", "name": "Goblin"})"},
                                  {&bat, R"({"type": "monster", "name": "Bat"})"},
                                  {&knight, R"({"type": "hero", "name": "Knight"})"},
                                  {&meteor, R"({"name": "Meteor"})"}}) {
            Obj* d = unitfixture::parse(json);
            *slot = new Info(d);
            d->release();
        }
    }
    ~Definitions() {
        for (Info* i : {archer, barracks, goblin, bat, knight, meteor}) delete i;
    }
    Info *archer, *barracks, *goblin, *bat, *knight, *meteor;
};

TEST(MapRecorder, BuildsSalesAndKillsAreCountedIntoTheBattleRecord) {
    Definitions d;
    MapRecorder r;
    r.onBuild(d.archer);
    r.onSell(d.archer);
    r.onBuild(d.archer);
    r.onSell(d.archer);
    r.onBuild(d.barracks);
    r.onKill(d.barracks, d.goblin);  // a barracks soldier's kill is the barracks'
    r.onKill(d.barracks, d.goblin);
    r.onKill(d.knight, d.bat);       // heroes earn no building kills
    r.onKill(nullptr, d.bat);
    r.onSell(d.bat);                 // selling something never built starts at build 0
    r.onUseSkill(d.meteor);
    r.onUseSkill(d.meteor);
    r.onWave();
    r.onWave();
    r.onWaveEarly();
    r.onCoin(15);
    r.onCoin(7);

    Obj* o = r.toObj();
    EXPECT_EQ(o->at("creep")->getInt("Goblin", 0), 2);
    // One kill by the hero and one with a null killer: the creep is counted whoever killed it.
    EXPECT_EQ(o->at("creep")->getInt("Bat", 0), 2);
    EXPECT_EQ(o->at("creep")->size(), 2);
    EXPECT_EQ(o->at("skill")->getInt("Meteor", 0), 2);
    Obj* b = o->at("building");
    // Archer Tower, Barracks and the sold Bat. The Knight's kill must not add a fourth entry.
    ASSERT_EQ(b->size(), 3);
    EXPECT_EQ(b->at("Archer Tower")->getInt("build", -1), 2);
    EXPECT_EQ(b->at("Archer Tower")->getInt("sell", -1), 2);
    // "kill" and "sell" are absent until such an event happens, while "build" is written even when
    // it is 0, as for the Bat.
    EXPECT_FALSE(b->at("Archer Tower")->contain("kill"));
    EXPECT_EQ(b->at("Barracks")->getInt("kill", -1), 2);
    EXPECT_FALSE(b->at("Barracks")->contain("sell"));
    EXPECT_EQ(b->at("Bat")->getInt("build", -1), 0);
    EXPECT_EQ(o->getInt("defenseWave", -1), 2);
    EXPECT_EQ(o->getInt("earlyWave", -1), 1);
    EXPECT_EQ(o->getInt("coin", -1), 22);
    EXPECT_EQ(o->getInt("noHeroDie", -1), 0);  // no hero was deployed
    o->release();
}

TEST(MapRecorder, NoHeroDieNeedsADeployedHeroThatSurvived) {
    struct Row {
        bool deployed, died;
        int expect;
    } rows[] = {{false, false, 0}, {true, false, 1}, {true, true, 0}, {false, true, 0}};
    // A death without a deployment still gives 0, so both flags matter.
    for (const Row& row : rows) {
        MapRecorder r;
        if (row.deployed) r.onHeroDeploy();
        if (row.died) r.onHeroDie();
        Obj* o = r.toObj();
        EXPECT_EQ(o->getInt("noHeroDie", -1), row.expect) << row.deployed << row.died;
        // With no events the containers are still there, empty rather than null.
        EXPECT_TRUE(o->at("creep")->is(Obj::Map));
        EXPECT_TRUE(o->at("building")->empty());
        o->release();
    }
}

TEST(GameRecorder, RecordsAddUpPerKey) {
    GameRecorder g;
    g.record(4, 1);
    g.record(4, 2);
    g.record(9, 1);
    EXPECT_EQ(g.get(4), 3);
    EXPECT_EQ(g.get(5), 0);
    // Still two keys: asking for key 5 above did not insert it.
    EXPECT_EQ(g.getRecords().size(), 2u);
    g.clear();
    EXPECT_EQ(g.get(4), 0);
}

}  // namespace
