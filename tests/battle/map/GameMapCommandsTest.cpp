// The player's commands on the battlefield: taps on spots and units, the build selector's
// buttons, rally moves, hero deployment, the two map skills, and refusal once the battle is over.
#include <gtest/gtest.h>

#include <string>

#include "battle/map/GameItem.h"
#include "battle/map/GameSelector.h"
#include "battle/map/TowerHolder.h"
#include "battle/units/HPBar.h"
#include "platform/engine/scene/Sprite.h"
#include "ui/SmLabel.h"
#include "tests/battle/units/TowerFixture.h"
#include "tests/ui/UiFixture.h"

namespace {

using engine::Vec2;

// The tower fixture's units, an armoured monster, and the four skills.
std::string commandConfig() {
    std::string c = towers::kConfig;
    const std::string more = R"(,
  {"type": "monster", "name": "Shell", "hp": 1000, "armor": 10, "size": 2},
  {"type": "tower", "name": "Castle", "cost": 100, "hp": 900, "size": 4, "actionType": "archer", "range": 6,
   "upgrade": [{"gold": 100}]}
 ],
 "skill": [
  {"name": "Meteor", "damage": 40, "damageRange": 4, "damageCount": 2, "damageDelay": 1, "actionType": "bomb"},
  {"name": "Hyper Meteor", "damage": 200, "damageRange": 4, "damageCount": 1, "damageDelay": 1, "actionType": "bomb"},
  {"name": "Frostbite", "duration": 3},
  {"name": "Hyper Frostbite", "duration": 3}
 ]})";
    c.replace(c.rfind("\n ]"), std::string::npos, more);
    return c;
}

class Commands : public towers::Towers {
protected:
    void SetUp() override {
        Towers::SetUp();
        for (const char* k : {"meteor", "hypermeteor", "frostbite", "hyperfrostbite", "frostbitescreen"})
            battlefixture::installSkeleton(k, battlefixture::kLook);
        battlefixture::installSkeleton("shell", battlefixture::kWalker);
        battlefixture::installSkeleton("castle", towers::kTower);
        UnitCatalogue::clear();
        loadConfig(commandConfig().c_str());
        for (const char* n : {"Archer", "Barracks", "Castle"}) UnitCatalogue::getInfo(n)->maxLevel = 3;
        host.squad[0] = {"Archer", "Barracks"};  // two of four: buttons 6 and 7 have no tower
        spot = TowerHolder::create("");
        spot->setPosition(Vec2(20 * kCell, 15 * kCell));
        map->addChild(spot);
        spot->setSafe(false);
    }
    Info* def(const std::string& name) { return UnitCatalogue::getInfo(name); }
    Info* skill(const std::string& name) { return UnitCatalogue::getSkill(name); }
    GameSelector* ring() { return map->getSelector(); }
    Tower* built() { return dynamic_cast<Tower*>(spot->getObject()); }
    // Builds through the ring as a player would: tap the spot, press the button.
    Tower* buildWithRing(int code) {
        map->onItemClick(spot);
        map->onControlClicked(code);
        return built();
    }

    // The skeleton's files go after the catalogue was read (content missing at run time).
    static void dropSkeleton(const std::string& key) {
        auto* files = engine::FileUtils::getInstance();
        files->removeFile(files->getWritablePath() + key + ".json");
        SkeletonLoader::destroyInstance();
    }

    TowerHolder* spot = nullptr;
};

TEST_F(Commands, AFreeSpotOffersTheSquadsTowersAndBuildsThePaidOneUnsafeOnlyOffASafeSpot) {
    host.coins = 150;
    map->setFixedHolder(spot);  // the tutorial's spot is let go by the build
    map->onItemClick(spot);
    ASSERT_TRUE(ring()->isVisible());
    EXPECT_EQ(ring()->getHolder(), spot);
    // Only the squad's towers are offered; buttons without one stay hidden.
    for (int code = 4; code <= 7; ++code) EXPECT_EQ(ring()->isShown(code), code <= 5) << code;
    EXPECT_TRUE(ring()->getItem(4)->isEnable());  // 100 of 150

    map->onControlClicked(4);
    Tower* tower = built();
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->getInfo(), def("Archer"));
    EXPECT_EQ(host.coins, 50);
    EXPECT_EQ(map->getFixedHolder(), nullptr);
    EXPECT_TRUE(tower->isSpecial()) << "monsters may attack a tower on an unsafe spot";
    EXPECT_FALSE(tower->isHome());
    EXPECT_EQ(tower->getHolder(), spot);
    EXPECT_EQ(tower->getPosition(), spot->getPosition());
    EXPECT_EQ(host.builds, std::vector<int>{def("Archer")->getIndex()});
    EXPECT_FALSE(ring()->isVisible());
    EXPECT_EQ(map->getSelected(), nullptr);

    // A hidden button's code builds nothing.
    TowerHolder* other = TowerHolder::create("");
    other->setPosition(Vec2(10 * kCell, 15 * kCell));
    map->addChild(other);
    other->setSafe(true);
    map->onItemClick(other);
    map->onControlClicked(6);
    EXPECT_EQ(other->getObject(), nullptr);
    EXPECT_EQ(host.coins, 50);
    // A safe spot gives a tower monsters leave alone.
    host.coins = 90;
    map->onItemClick(other);
    map->onControlClicked(5);
    ASSERT_NE(other->getObject(), nullptr);
    EXPECT_FALSE(other->getObject()->isSpecial());
}

TEST_F(Commands, AnOccupiedSpotNeverGetsASecondTower) {
    host.coins = 500;
    Tower* first = buildWithRing(4);
    ASSERT_NE(first, nullptr);
    // The spot's circle reaches past the tower: a tap there opens the tower's ring instead.
    map->onItemClick(spot);
    EXPECT_EQ(ring()->getObject(), first);
    EXPECT_EQ(ring()->getHolder(), nullptr);
    EXPECT_FALSE(ring()->isShown(4));
    map->onControlClicked(4);  // not shown: nothing happens
    EXPECT_EQ(map->buildTower(spot, def("Barracks")), nullptr);
    EXPECT_EQ(spot->getObject(), first);
    EXPECT_EQ(host.coins, 400);
    EXPECT_EQ(map->countObjects(Info::kBuilding), 1);
}

TEST_F(Commands, SellRefundsHalfAndFreesTheSpot) {
    host.coins = 100;
    Tower* tower = buildWithRing(4);
    ASSERT_NE(tower, nullptr);
    engine::RefPtr<Tower> keep(tower);
    map->onItemClick(tower);
    EXPECT_EQ(map->getSelected(), tower);
    map->onControlClicked(GameSelector::SELL);
    EXPECT_FALSE(tower->isLiving());
    EXPECT_EQ(host.coins, 50);
    EXPECT_EQ(map->getSelected(), nullptr);
    EXPECT_EQ(spot->getObject(), nullptr);
    // Built again at once on the freed spot.
    host.coins = 100;
    EXPECT_NE(map->buildTower(spot, def("Archer")), nullptr);
}

TEST_F(Commands, UpgradeNeedsTheWholePrice) {
    struct Row {
        int coins;
        int level;
        int left;
    } rows[] = {{99, 1, 99}, {100, 2, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.coins);
        host.coins = 100;
        spot->setObject(nullptr);
        Tower* tower = dynamic_cast<Tower*>(map->buildTower(spot, def("Castle")));
        ASSERT_NE(tower, nullptr);
        host.coins = r.coins;
        map->onItemClick(tower);
        EXPECT_EQ(ring()->getItem(GameSelector::UPGRADE)->isEnable(), r.coins >= 100);
        map->onControlClicked(GameSelector::UPGRADE);
        EXPECT_EQ(tower->getLevel(), r.level);
        EXPECT_EQ(host.coins, r.left);
        map->removeObject(tower);
    }
}

TEST_F(Commands, ThePriceButtonsFollowTheCoins) {
    host.coins = 99;
    map->onItemClick(spot);
    GameItem* archer = ring()->getItem(4);
    EXPECT_FALSE(archer->isEnable());
    EXPECT_TRUE(ring()->getItem(5)->isEnable());  // 90
    map->onControlClicked(4);                      // disabled: refused
    EXPECT_EQ(spot->getObject(), nullptr);
    EXPECT_EQ(host.coins, 99);

    map->onItemClick(spot);
    host.changeCoin(1);  // a kill's drop, with the ring open
    EXPECT_TRUE(archer->isEnable());
    EXPECT_TRUE(ring()->isVisible());

    // The tower's ring: the top level shows no price and is disabled; repair at full health is
    // disabled; only barracks move their rally point.
    host.coins = 1000;
    map->onControlClicked(4);
    Tower* archerTower = built();
    ASSERT_NE(archerTower, nullptr);
    archerTower->level = 3;
    map->onItemClick(archerTower);
    GameItem* upgrade = ring()->getItem(GameSelector::UPGRADE);
    EXPECT_TRUE(upgrade->isMax());
    EXPECT_FALSE(upgrade->isEnable());
    EXPECT_FALSE(upgrade->getPriceText()->isVisible());
    EXPECT_FALSE(ring()->getItem(GameSelector::REPAIR)->isEnable());
    EXPECT_FALSE(ring()->getItem(GameSelector::MOVE)->isEnable());

    Tower* barracks = building("Barracks", 30, 15);
    Tower* home = building("Town Center", 5, 25);
    map->onItemClick(barracks);
    EXPECT_TRUE(ring()->getItem(GameSelector::MOVE)->isEnable());
    EXPECT_FALSE(ring()->getItem(GameSelector::UPGRADE)->isMax());
    map->showOptions(home);
    EXPECT_FALSE(ring()->getItem(GameSelector::MOVE)->isEnable());
}

TEST_F(Commands, RepairPaysForTheDamageAndRefreshesWhileOpen) {
    host.coins = 1000;
    Tower* tower = buildWithRing(4);
    ASSERT_NE(tower, nullptr);
    map->onItemClick(tower);
    GameItem* repair = ring()->getItem(GameSelector::REPAIR);
    EXPECT_EQ(repair->getCost(), 0);
    tower->onHit(0, 500, nullptr, 1);  // half of 1000: the price updates with the ring open
    const int cost = repair->getCost();
    EXPECT_EQ(cost, tower->getRepairCost());
    EXPECT_GT(cost, 0);
    EXPECT_TRUE(repair->isEnable());
    const int before = host.coins;
    map->onControlClicked(GameSelector::REPAIR);
    EXPECT_EQ(host.coins, before - cost);
    EXPECT_EQ(tower->getHPBar()->getValue(), tower->getHPBar()->getMaxValue());
    EXPECT_FALSE(ring()->isVisible());
}

TEST_F(Commands, TheRingReopensAfterAnUpgradeUnlessSomethingElseWasChosen) {
    for (const char* variant : {"reopens", "other selection", "finished"}) {
        SCOPED_TRACE(variant);
        const std::string v = variant;
        host.coins = 1000;
        spot->setObject(nullptr);
        Tower* tower = dynamic_cast<Tower*>(map->buildTower(spot, def("Castle")));
        ASSERT_NE(tower, nullptr);
        map->onItemClick(tower);
        map->onControlClicked(GameSelector::UPGRADE);
        EXPECT_FALSE(ring()->isVisible());
        if (v == "other selection") map->onItemClick(building("Barracks", 32, 15));
        if (v == "finished") map->onFinished(true);
        frames(120);
        EXPECT_EQ(ring()->isVisible() && ring()->getObject() == tower, v == "reopens");
        EXPECT_EQ(ring()->getPendingReopen(), nullptr);
        if (v == "finished") break;
        map->clearPending();
        map->removeObject(tower);
    }
}

TEST_F(Commands, SoldiersAreSelectedAsASquadAndMovedToARallyPoint) {
    host.coins = 90;
    Tower* barracks = buildWithRing(5);
    ASSERT_NE(barracks, nullptr);
    barracks->setSpawnPoint(Vec2(20 * kCell, 10 * kCell));
    ASSERT_TRUE(runUntil([&] { return barracks->getOwners().size() == 3; }, 120));
    Soldier* one = barracks->getOwners()[0].get();

    map->onItemClick(one);
    EXPECT_EQ(map->getSelected(), barracks);
    EXPECT_EQ(map->getMode(), GameMap::kMoveMode);
    EXPECT_EQ(map->getSelectedSoldiers().size(), 3u);
    // A second tap on the same squad only deselects.
    map->onItemClick(barracks->getOwners()[1].get());
    EXPECT_EQ(map->getSelected(), nullptr);
    EXPECT_TRUE(map->getSelectedSoldiers().empty());

    // Through the ring's move button, then a ground tap within reach.
    map->onItemClick(barracks);
    map->onControlClicked(GameSelector::MOVE);
    EXPECT_EQ(map->getMode(), GameMap::kMoveMode);
    // A replacement that arrives meanwhile joins the selection.
    barracks->getOwners()[2]->kill();
    EXPECT_EQ(map->getSelectedSoldiers().size(), 2u);
    ASSERT_TRUE(runUntil([&] { return barracks->getOwners().size() == 3; }, 60 * 4));
    EXPECT_EQ(map->getSelectedSoldiers().size(), 3u);
    const Vec2 target(24 * kCell, 12 * kCell);
    map->onClick(target);
    EXPECT_EQ(map->getMode(), GameMap::kNoMode);
    EXPECT_EQ(spot->getSpawnPoint(), barracks->getSpawnPoint());
    EXPECT_LT((barracks->getSpawnPoint() - target).length(), kCell);
    EXPECT_TRUE(map->getClickMarker()->isVisible());
    EXPECT_EQ(map->getClickMarker()->getTag(), 1) << "accepted";
    frames(60 * 4);
    for (auto& s : barracks->getOwners()) EXPECT_EQ(s->getRoot(), barracks->getSpawnPoint());

    // A rally point behind a wall the soldiers cannot reach is refused.
    block(21, 0, 21, 29);
    const Vec2 before = barracks->getSpawnPoint();
    map->onItemClick(one);
    map->onClick(Vec2(18 * kCell, 12 * kCell));
    EXPECT_EQ(barracks->getSpawnPoint(), before);
    EXPECT_EQ(map->getClickMarker()->getTag(), 0) << "refused";
}

TEST_F(Commands, AHeroIsDeployedAndPaidOnlyOnOpenGroundAndStaysSelectedToMove) {
    Info* knight = def("Knight");
    host.itemCost = 30;
    host.coins = 100;
    block(10, 10, 10, 10);
    struct Row {
        const char* what;
        Vec2 at;
        bool deployed;
    } rows[] = {
        {"blocked cell", Vec2(10.5f * kCell, 10.5f * kCell), false},
        {"outside the map", Vec2(-5, 10 * kCell), false},
        {"open ground", Vec2(12.5f * kCell, 10.5f * kCell), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        host.armed = knight;
        map->getClickMarker()->setVisible(false);
        const int coins = host.coins;
        const int heroes = map->countObjects(Info::kFriend);
        map->onClick(r.at);
        EXPECT_EQ(map->countObjects(Info::kFriend), heroes + (r.deployed ? 1 : 0));
        EXPECT_EQ(host.coins, coins - (r.deployed ? 30 : 0));
        EXPECT_EQ(host.deployed.size(), r.deployed ? 1u : 0u);
        // Only a refusal shows the marker (its refused look).
        EXPECT_EQ(map->getClickMarker()->isVisible(), !r.deployed);
    }
    ASSERT_EQ(host.actions.size(), 3u);
    EXPECT_EQ(host.actions.back(), "Hero-Knight");
    GameObject* hero = host.deployed[0];
    EXPECT_EQ(map->getSelected(), hero);
    EXPECT_EQ(map->getMode(), GameMap::kMoveMode);

    // A building's footprint takes the cells: deploying there is refused too.
    Tower* home = building("Town Center", 30, 20);
    Vec2 taken(-1, -1);
    for (int x = 0; x < map->getWidth() && taken.x < 0; ++x)
        for (int y = 0; y < map->getHeight(); ++y)
            if (map->getNode(x, y)->getObject() == home && map->getNode(x, y)->getFlag() == 0) {
                taken = Vec2((x + 0.5f) * kCell, (y + 0.5f) * kCell);
                break;
            }
    ASSERT_GE(taken.x, 0);
    host.armed = knight;
    map->onClick(taken);
    EXPECT_EQ(host.deployed.size(), 1u);

    // The same hero while it lives: refused on open ground too, nothing spent.
    const int coinsBefore = host.coins;
    host.armed = knight;
    map->onClick(Vec2(14.5f * kCell, 12.5f * kCell));
    EXPECT_EQ(host.deployed.size(), 1u);
    EXPECT_EQ(host.coins, coinsBefore);

    // Still selected after the refusal: a tap on it deselects, the next selects, and the next
    // ground tap moves it.
    EXPECT_EQ(map->getSelected(), hero);
    map->onItemClick(hero);
    EXPECT_EQ(map->getSelected(), nullptr);
    EXPECT_EQ(map->getMode(), GameMap::kNoMode);
    map->onItemClick(hero);
    EXPECT_EQ(map->getSelected(), hero);
    host.armed = nullptr;  // the bar kept it armed after the refusals
    const Vec2 to(16.5f * kCell, 12.5f * kCell);
    map->onClick(to);
    EXPECT_EQ(dynamic_cast<Soldier*>(hero)->getStand(), to);
    EXPECT_EQ(map->getMode(), GameMap::kNoMode);
}

TEST_F(Commands, MeteorStrikesByDistanceFromItsCentre) {
    // Range 4 cells = 96; each Shell has a radius of 24 and armour 10 (u = 0.6).
    const Vec2 centre(20 * kCell, 10 * kCell);
    struct Place {
        float dx;      // physics distance of the unit's centre from the target
        int perStrike;  // 40 - 40 * 0.6 * factor / 1.6
    } places[] = {{0, 25}, {24 + 48, 31}, {24 + 95, 36}, {24 + 100, 0}};
    std::vector<GameObject*> shells;
    for (const Place& p : places) {
        shells.push_back(spawn("Shell", 20 + p.dx / kCell, 10));
    }
    frames(1);
    host.armed = skill("Meteor");
    map->onClick(centre);
    EXPECT_EQ(host.used, std::vector<Info*>{skill("Meteor")});
    EXPECT_EQ(host.actions, std::vector<std::string>{"Skill-Meteor"});
    frames(60 * 4);
    for (size_t i = 0; i < shells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(shells[i]->getHPBar()->getValue(), 1000 - 2 * places[i].perStrike, 2);
    }

    // Monsters the first strike kills leave mid-walk; the others are still hit; a skill
    // without its skeleton still strikes.
    std::vector<engine::RefPtr<GameObject>> grunts;
    for (int i = 0; i < 4; ++i) grunts.emplace_back(spawn("Walker", 20 + i * 0.2f, 10));
    GameObject* shell = spawn("Shell", 20, 10);
    dropSkeleton("hypermeteor");
    host.armed = skill("Hyper Meteor");
    map->onClick(centre);
    frames(60 * 3);
    for (auto& g : grunts) EXPECT_FALSE(g->isLiving());
    EXPECT_LT(shell->getHPBar()->getValue(), 1000);
}

TEST_F(Commands, FrostbiteSlowsEveryMonsterAndHoldsTheWaves) {
    GameObject* a = spawn("Walker", 5, 5);
    GameObject* b = spawn("Walker", 35, 25);
    host.armed = skill("Frostbite");
    map->onClick(Vec2(100, 100));
    EXPECT_FLOAT_EQ(map->getHoldOff(), 0.5f);  // the first animation of "frostbitescreen"
    frames(30);
    EXPECT_LT(a->getScaleTime(), 1);
    EXPECT_LT(b->getScaleTime(), 1);

    // Without the skeleton the monsters are slowed but the waves are not held.
    dropSkeleton("frostbitescreen");
    map->setHoldOff(0);
    GameObject* c = spawn("Walker", 15, 15);
    host.armed = skill("Hyper Frostbite");
    map->onClick(Vec2(100, 100));
    EXPECT_FLOAT_EQ(map->getHoldOff(), 0);
    frames(30);
    EXPECT_LT(c->getScaleTime(), 1);
}

TEST_F(Commands, EveryCommandIsRefusedOnceTheBattleIsOver) {
    host.coins = 1000;
    Tower* tower = buildWithRing(4);
    ASSERT_NE(tower, nullptr);
    TowerHolder* free = TowerHolder::create("");
    free->setPosition(Vec2(8 * kCell, 8 * kCell));
    map->addChild(free);
    GameObject* monster = spawn("Shell", 20, 10);
    map->onItemClick(tower);
    map->onFinished(false);
    EXPECT_FALSE(ring()->isVisible());
    const int coins = host.coins;
    const int level = tower->getLevel();

    map->onItemClick(free);
    EXPECT_FALSE(ring()->isVisible());
    map->onItemClick(tower);
    EXPECT_EQ(map->getSelected(), nullptr);
    map->setSelected(tower);  // as if the ring had stayed open
    for (int code = 0; code <= 7; ++code) map->onControlClicked(code);
    EXPECT_TRUE(tower->isLiving());
    EXPECT_EQ(tower->getLevel(), level);
    EXPECT_EQ(map->buildTower(free, def("Archer")), nullptr);
    host.armed = def("Knight");
    map->onClick(Vec2(12 * kCell, 12 * kCell));
    EXPECT_FALSE(map->deployHero(def("Knight"), Vec2(12 * kCell, 12 * kCell)));
    host.armed = skill("Meteor");
    map->onClick(monster->getPosition());
    map->onSkill(skill("Meteor"), monster->getPosition());
    frames(60 * 4);
    EXPECT_EQ(host.coins, coins);
    EXPECT_EQ(free->getObject(), nullptr);
    EXPECT_TRUE(host.deployed.empty());
    EXPECT_TRUE(host.used.empty());
    EXPECT_EQ(map->getSelected(), nullptr);
    EXPECT_EQ(map->getMode(), GameMap::kNoMode);
}

TEST_F(Commands, ATapOnNothingOnlyClears) {
    host.coins = 1000;
    map->onItemClick(spot);
    ASSERT_TRUE(ring()->isVisible());
    const int hidden = host.pendingHidden;
    map->onItemClick(nullptr);
    EXPECT_FALSE(ring()->isVisible());
    EXPECT_EQ(ring()->getHolder(), nullptr);
    EXPECT_GT(host.pendingHidden, hidden);
    // Monsters open no ring either.
    map->onItemClick(spawn("Walker", 5, 5));
    EXPECT_FALSE(ring()->isVisible());
}

}  // namespace

namespace {

// The battlefield in a running scene on the level screen's place: taps go through the engine's
// dispatcher, the camera and the battlefield's touch dispatch.
class Taps : public Commands {
protected:
    void SetUp() override {
        Commands::SetUp();
        auto* scene = engine::Scene::create();
        screen = TestScreen::create();
        scene->addChild(screen);
        SuperManager::getInstance()->setScreen(screen);
        screen->addChild(map);
        const engine::Size size = map->getMapSize();
        map->setupView(size, Vec2(size.width / 2, size.height / 2), 0, 0.25f, 0);
        map->prepareCommands();
        director->runWithScene(scene);
        steps(30);  // past the click debounce
    }
    void TearDown() override {
        director->reset();  // lets go of the battlefield before the catalogue goes
        Commands::TearDown();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            director->stepFrames(1, 1.0f / 60);
            map->update(1.0f / 60, 1);
        }
    }
    void tapMap(const Vec2& mapPoint) {
        director->getEventDispatcher()->tap(map->locationOnScreen(mapPoint), 0);
        steps(30);
    }
    Vec2 buttonOnMap(int code) { return ring()->getPosition() + ring()->getItem(code)->getPosition(); }

    engine::Director* director = engine::Director::getInstance();
    TestScreen* screen = nullptr;
};

TEST_F(Taps, ATapOpensASpotsRingBuildsFromItsButtonAndLandsOrClearsOnTheGround) {
    host.coins = 200;
    tapMap(spot->getPosition());
    ASSERT_TRUE(ring()->isVisible());
    EXPECT_EQ(ring()->getHolder(), spot);
    tapMap(buttonOnMap(5));
    ASSERT_NE(built(), nullptr);
    EXPECT_EQ(built()->getInfo(), def("Barracks"));
    EXPECT_EQ(host.coins, 110);

    // The ground: an armed hero lands where the finger was.
    host.armed = def("Knight");
    const Vec2 ground(8.5f * kCell, 20.5f * kCell);
    tapMap(ground);
    ASSERT_EQ(host.deployed.size(), 1u);
    EXPECT_LT((host.deployed[0]->getPosition() - ground).length(), 2);
    // A tap on the ground with nothing armed clears the selection.
    tapMap(Vec2(30 * kCell, 25 * kCell));
    EXPECT_EQ(map->getSelected(), nullptr);
}

}  // namespace
