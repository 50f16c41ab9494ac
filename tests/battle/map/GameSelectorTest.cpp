// The build selector's ring: where its buttons sit, what a spot's ring offers, and the price
// tags of GameItem.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/map/GameItem.h"
#include "battle/map/GameSelector.h"
#include "battle/map/TowerHolder.h"
#include "tests/battle/BattleFixture.h"
#include "ui/SmLabel.h"

using battlefixture::Battle;
using engine::Vec2;

// Angles run anticlockwise from the right. The four straight positions are 105 from the centre and
// the four diagonal ones 115, so code 2 sits at (0, 105) and code 4 at about (81.3, 81.3). Buttons
// exist from the start but stay hidden until a spot is shown.
TEST_F(Battle, TheRingPlacesItsEightButtonsAroundItsCentre) {
    GameSelector* ring = GameSelector::create({UnitCatalogue::getInfo("Tower")});
    struct Row {
        int code;
        float angle, radius;
    } rows[] = {{0, 180, 105}, {1, 0, 105},   {2, 90, 105},   {3, 270, 105},
                {4, 45, 115},  {5, 135, 115}, {6, 225, 115}, {7, 315, 115}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        GameItem* item = ring->getItem(r.code);
        ASSERT_NE(item, nullptr);
        const float a = r.angle * 3.14159265f / 180;
        EXPECT_NEAR(item->getPositionX(), std::cos(a) * r.radius, 1e-3);
        EXPECT_NEAR(item->getPositionY(), std::sin(a) * r.radius, 1e-3);
        EXPECT_EQ(item->getCode(), r.code);
        EXPECT_FALSE(item->isVisible());
    }
    EXPECT_FALSE(ring->isVisible());
    EXPECT_EQ(ring->getItem(8), nullptr);

    // A spot's ring sits just above it and offers only the towers it has.
    host.coins = 100;
    TowerHolder* spot = TowerHolder::create("");
    spot->setPosition(Vec2(200, 300));
    ring->show(spot);
    EXPECT_EQ(ring->getPosition(), Vec2(200, 310));
    EXPECT_EQ(ring->getShown().size(), 1u);
    // The only tower on offer takes the button with code 4, not code 0. Its price of 100 equals
    // the coins held, which is enough to enable it.
    GameItem* tower = ring->getItem(4);
    EXPECT_TRUE(tower->isVisible());
    EXPECT_TRUE(tower->isEnable());
    EXPECT_EQ(tower->getIconName(), "game_tower.png");
    EXPECT_EQ(tower->getPriceText()->getString(), "100");
    // Hiding must also forget the spot and the list of shown buttons, or the ring would still
    // refer to the last spot.
    ring->hide();
    EXPECT_TRUE(ring->getShown().empty());
    EXPECT_EQ(ring->getHolder(), nullptr);
    EXPECT_FALSE(tower->isVisible());
}

TEST(GameItemPrices, APriceOfZeroHidesTheTagAndDisablesTheButton) {
    GameItem* item = GameItem::create("", true);
    // Keeps the button for the whole test; the release at the end matches it.
    item->retain();
    item->setCost(250);
    EXPECT_TRUE(item->getPriceText()->isVisible());
    item->refresh(249);
    EXPECT_FALSE(item->isEnable());
    item->refresh(250);
    EXPECT_TRUE(item->isEnable());
    // A zero price disables the button at once, without waiting for a refresh, and no later amount
    // of coins turns it on again.
    item->setCost(0);
    EXPECT_FALSE(item->getPriceText()->isVisible());
    EXPECT_FALSE(item->isEnable());
    item->refresh(1000);
    EXPECT_FALSE(item->isEnable());
    // At the top level nothing the coins do enables it.
    item->setCost(10);
    item->setMax(true);
    EXPECT_FALSE(item->getPriceText()->isVisible());
    item->refresh(1000);
    EXPECT_FALSE(item->isEnable());
    item->release();
}
