// Soldier and Hero: where they look for monsters, the walk back to their place, a barracks'
// soldier fighting at the rally point with the kill credited to its barracks, and heroes
// refused on cells they cannot stand on.
#include <gtest/gtest.h>

#include "battle/units/HPBar.h"
#include "tests/battle/units/TowerFixture.h"

using towers::Towers;

// One offset lies on each side of the distance that makes a soldier walk: 0.3 cells from its place
// it stays put, 2 cells away it must set off.
TEST_F(Towers, ASoldierWithoutATargetReturnsToItsPlace) {
    struct Case {
        float offset;  // cells from its place
        bool walks;
    };
    for (const Case& c : {Case{0.3f, false}, Case{2, true}}) {
        SCOPED_TRACE(c.offset);
        const engine::Vec2 place(15 * kCell, 15 * kCell);
        auto* s = spawn<Soldier>("Footman", 15 + c.offset, 15);
        s->setStand(place);
        s->setRoot(place);
        s->onLostTarget();
        // Right after the call the path may still be waiting to be worked out, so a pending path
        // counts as walking too.
        EXPECT_EQ(s->getState() == GameObject::MOVING || s->pathPending, c.walks);
        frames(60 * 3);
        // The soldier that stayed put is still 0.3 cells off, hence a limit of half a cell and a
        // point, not an exact match.
        EXPECT_LT((s->getPosition() - place).length(), kCell / 2 + 1);
        EXPECT_EQ(s->getState(), GameObject::IDLE);
        map->removeObject(s);
    }
}

TEST_F(Towers, SoldiersSearchAroundTheRallyPointAndHeroesAroundTheirPlace) {
    auto* s = spawn<Soldier>("Footman", 5, 5);
    auto* h = Hero::deploy(UnitCatalogue::getInfo("Knight"), engine::Vec2(5 * kCell, 5 * kCell));
    ASSERT_NE(h, nullptr);
    const engine::Vec2 far(30 * kCell, 20 * kCell);
    s->setRoot(far);
    s->setStand(engine::Vec2(5 * kCell, 5 * kCell));
    h->setRoot(far);  // a hero ignores the root
    EXPECT_EQ(s->getFindCenter(), far);
    EXPECT_EQ(h->getFindCenter(), h->getStand());
    // The extra 1.25 cells match how far the formation places lie from the rally point.
    EXPECT_FLOAT_EQ(s->getFindRange(), s->getRadius() + s->getVision() + 1.25f * kCell);
    // One cell from the rally point but 26 cells from both units, so only a search around the root
    // can find it.
    GameObject* m = spawn("Dummy", 31, 20);
    EXPECT_EQ(s->findTarget(), m);
    EXPECT_EQ(h->findTarget(), nullptr);
}

TEST_F(Towers, ABarracksSquadFightsAtItsRallyPointAndItsKillsCountForTheBarracks) {
    Tower* b = building("Barracks", 20, 20);
    b->setSpawnPoint(engine::Vec2(20 * kCell, 12 * kCell));
    ASSERT_TRUE(runUntil([&] { return b->getOwners().size() == 3; }, 60));
    // The lane runs through the rally point at (20, 12), so the monster must pass the squad, which
    // has to be complete before it sets out.
    WayPointPath* way = lane({{2, 12}, {38, 12}});
    auto* m = spawn<Monster>("Walker", 2, 12);
    m->setWay(way);
    ASSERT_TRUE(runUntil([&] { return !m->isLiving(); }, 60 * 30));
    // Kills are kept per building type, keyed by Info: a soldier strikes the last blow, yet the
    // barracks' entry gets the kill.
    EXPECT_EQ(map->buildings[b->getInfo()].kill, 1);
    // The squad walks back to its places.
    frames(60 * 5);
    for (auto& s : b->getOwners()) {
        EXPECT_LT((s->getPosition() - s->getStand()).length(), kCell);
        EXPECT_EQ(s->getTarget(), nullptr);
    }
}

TEST_F(Towers, AHeroIsRefusedWhereItCannotStand) {
    Info* knight = UnitCatalogue::getInfo("Knight");
    building("Town Center", 20, 15);
    block(5, 5, 6, 6);
    struct Case {
        const char* what;
        engine::Vec2 cell;
        bool deployed;
    };
    // Halves put the point in the middle of a cell: {5.5, 5.5} falls in cell (5, 5), inside the
    // block set above.
    const Case cases[] = {
        {"open ground", {10.5f, 10.5f}, true},
        {"an obstacle", {5.5f, 5.5f}, false},
        {"the Town Center's footprint", {20.5f, 14.5f}, false},
        {"off the grid", {-3, 10}, false},
        {"past the grid", {41, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hero* h = Hero::deploy(knight, c.cell * kCell);
        EXPECT_EQ(h != nullptr, c.deployed);
        if (h) {
            EXPECT_TRUE(h->isOnMap());
            EXPECT_EQ(h->getStand(), c.cell * kCell);
            map->removeObject(h);
        }
    }
    // The spot is open ground, so the refusal comes from the Walker being a monster.
    EXPECT_EQ(Hero::deploy(UnitCatalogue::getInfo("Walker"), engine::Vec2(10 * kCell, 10 * kCell)), nullptr);
}
