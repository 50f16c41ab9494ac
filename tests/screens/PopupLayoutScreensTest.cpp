// The screens around the popups as a player sees them at 1920 x 1080 with the real fonts and the
// demo content: the world map's flags, buttons and player card; the battle HUD on every demo
// level; the build ring of a spot and the next wave's preview. Nothing leaves the screen, no two
// texts or buttons overlap, a counter's text stays in its box, and the hero and skill bars never
// cover a building spot or the Town Center. With BV_LOOKS_DIR set each case is drawn into a PNG there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/map/GameSelector.h"
#include "battle/map/GameWavePointer.h"
#include "battle/map/TowerHolder.h"
#include "battle/map/WavePreview.h"
#include "battle/units/GameObject.h"
#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/engine/scene/ParticleSystem.h"
#include "ui/SmProgress.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/text/FreeTypeMetrics.h"
#include "screens/GameAsset.h"
#include "screens/GameBar.h"
#include "screens/GameLevel.h"
#include "screens/GameWorld.h"
#include "screens/PlayScreen.h"
#include "screens/SplashScreen.h"
#include "screens/SquadSelection.h"
#include "screens/TutorialLayer.h"
#include "screens/WorldPlayer.h"
#include "tests/support/LooksSnapshot.h"
#include "ui/SmAvatar.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

#include "tests/screens/LevelScreenFixture.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::Vec2;

constexpr float kSlack = 1;

Rect worldBox(const Node* n) {
    const engine::Size s = n->getContentSize();
    const Vec2 c[4] = {n->convertToWorldSpace(Vec2(0, 0)), n->convertToWorldSpace(Vec2(s.width, 0)),
                       n->convertToWorldSpace(Vec2(0, s.height)), n->convertToWorldSpace(Vec2(s.width, s.height))};
    float x0 = c[0].x, x1 = x0, y0 = c[0].y, y1 = y0;
    for (const Vec2& p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}
bool overlap(const Rect& a, const Rect& b) {
    return a.getMinX() < b.getMaxX() - kSlack && b.getMinX() < a.getMaxX() - kSlack && a.getMinY() < b.getMaxY() - kSlack &&
           b.getMinY() < a.getMaxY() - kSlack;
}
bool inside(const Rect& box, const Rect& area) {
    return box.getMinX() >= area.getMinX() - kSlack && box.getMaxX() <= area.getMaxX() + kSlack &&
           box.getMinY() >= area.getMinY() - kSlack && box.getMaxY() <= area.getMaxY() + kSlack;
}
std::string at(const Rect& r) {
    return "(" + std::to_string(int(r.getMinX())) + ", " + std::to_string(int(r.getMinY())) + ") " + std::to_string(int(r.size.width)) +
           "x" + std::to_string(int(r.size.height));
}
// A node's drawn box: its own, or its pictures' when it has no size (a spot, a unit).
Rect drawnBox(const Node* n) {
    Rect box = worldBox(n);
    if (box.size.width > 0 && box.size.height > 0) return box;
    bool any = false;
    for (const Node* c : n->getChildren()) {
        if (!c->isVisible()) continue;
        Rect r = drawnBox(c);
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        box = any ? box.unionWithRect(r) : r;
        any = true;
    }
    return box;
}
template <class T>
void visible(const Node* n, std::vector<const T*>& out) {
    if (!n->isVisible()) return;
    if (auto* t = dynamic_cast<const T*>(n)) out.push_back(t);
    for (const Node* c : n->getChildren()) visible(c, out);
}

class PopupLayoutScreens : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        engine::FontMetrics::install(std::make_shared<engine::FreeTypeMetrics>());
        levelscreen::loadDemoContent();
    }
    static void TearDownTestSuite() { engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>()); }

    void SetUp() override {
        Manager::getInstance()->setEnergy(Manager::kEnergyMax);
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
        levelscreen::selectWholeSquad();
        screen = levelscreen::open("screens-results.json");
    }
    void TearDown() override {
        screen->release();
        TutorialLayer::destroyInstance();
        SkeletonLoader::destroyInstance();
        director->reset();
        Manager::destroyInstance();
        SuperManager::getInstance()->clearEvents();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director->mainLoop(1.0f / 60);
    }
    void look(const std::string& name) {
        if (const char* dir = std::getenv("BV_LOOKS_DIR")) {
            std::string error;
            EXPECT_TRUE(testsupport::saveLooks(dir, name, &error)) << error;
        }
    }
    void battle(int level) {
        ASSERT_TRUE(screen->openMap(level, 1));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!screen->isBattleReady() && screen->getLoadError().empty() && std::chrono::steady_clock::now() < end) {
            director->mainLoop(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        ASSERT_TRUE(screen->isBattleReady()) << screen->getLoadError();
        frames(60);
    }
    // No two of the texts under `root` overlap, and none leaves the screen.
    void textsApart(const Node* root) {
        std::vector<const SmLabel*> labels;
        visible(root, labels);
        const Rect screenArea(0, 0, 1920, 1080);
        for (size_t i = 0; i < labels.size(); ++i) {
            if (labels[i]->getString().empty()) continue;
            const Rect a = worldBox(labels[i]);
            EXPECT_TRUE(inside(a, screenArea)) << "\"" << labels[i]->getString() << "\" leaves the screen at " << at(a);
            for (size_t j = i + 1; j < labels.size(); ++j)
                if (!labels[j]->getString().empty() && overlap(a, worldBox(labels[j])))
                    ADD_FAILURE() << "\"" << labels[i]->getString() << "\" overlaps \"" << labels[j]->getString() << "\" at " << at(a);
        }
    }

    engine::Director* director = engine::Director::getInstance();
    PlayScreen* screen = nullptr;
};

TEST_F(PopupLayoutScreens, TheSplashShowsTheTitleOnItsPicture) {
    SplashScreen* splash = SplashScreen::createScene();
    splash->showSplash();
    frames(20);
    look("splash");
    std::vector<const SmSprite*> pictures;
    visible(splash, pictures);
    int drawn = 0;
    for (const SmSprite* s : pictures) drawn += s->getContentSize().width > 0;
    EXPECT_GE(drawn, 2);  // the title over the background, no placeholder box
    // The preload: the caption over the bar, sparks streaming from its filling end.
    engine::UserDefault::getInstance()->setIntegerForKey("load", 20);
    splash->afterLogin();
    frames(150);
    splash->hideAllPopup();  // no server here: the log-in's retry question
    frames(20);
    look("splash-preload");
    ASSERT_NE(splash->getFlow(), nullptr);
    EXPECT_LT(splash->getProgress()->getPercent(), 1.0f);
    EXPECT_TRUE(inside(worldBox(splash->getProgress()), Rect(0, 0, 1920, 1080)));
    director->reset();
}

TEST_F(PopupLayoutScreens, TheWorldMapsFlagsButtonsAndPlayerCardStayApart) {
    screen->showWorld();
    frames(60);
    look("world-map");
    GameWorld* world = screen->getWorld();
    ASSERT_FALSE(world->getLevels().empty());
    textsApart(world);
    // Each flag shows one mark where its number goes: the last level's mark replaces the number.
    for (GameLevel* level : world->getLevels()) {
        std::vector<const SmLabel*> labels;
        visible(level, labels);
        const Node* last = level->getChildByName("last");
        for (const SmLabel* l : labels) {
            if (last && last->isVisible() && !l->getString().empty()) {
                EXPECT_FALSE(overlap(worldBox(l), worldBox(last))) << "flag " << level->getIndex() + 1 << ": \"" << l->getString() << "\" under its mark";
            }
        }
    }
    // The player card's texts lie beside its picture, not under it.
    WorldPlayer* player = world->getPlayer();
    std::vector<const SmLabel*> cardTexts;
    visible(player, cardTexts);
    std::vector<const SmAvatar*> pictures;
    visible(player, pictures);
    ASSERT_FALSE(pictures.empty());
    for (const SmLabel* l : cardTexts)
        EXPECT_FALSE(overlap(worldBox(l), worldBox(pictures.front()))) << "\"" << l->getString() << "\" is under the player's picture";
    // The buttons lie on the screen, apart, above the drifting clouds. (A counter without a tap,
    // such as the card's star bar running out from behind the picture, is no button.)
    std::vector<const SmButton*> buttons;
    visible(world, buttons);
    std::vector<const SmButton*> own;
    for (const SmButton* b : buttons) {
        const auto* counter = dynamic_cast<const GameAsset*>(b);
        if (counter && !counter->enable) continue;
        if (!dynamic_cast<const GameLevel*>(b) && b->getParent() && (b->getParent() == world || b->getParent()->getParent() == world)) own.push_back(b);
    }
    EXPECT_GE(own.size(), 8u);
    for (size_t i = 0; i < own.size(); ++i) {
        EXPECT_TRUE(inside(worldBox(own[i]), Rect(0, 0, 1920, 1080))) << "a world-map button leaves the screen at " << at(worldBox(own[i]));
        if (own[i]->getParent() == world) {
            EXPECT_GT(own[i]->getLocalZOrder(), 16) << "a button under the clouds";
        }
        for (size_t j = i + 1; j < own.size(); ++j)
            EXPECT_FALSE(overlap(worldBox(own[i]), worldBox(own[j]))) << "world-map buttons overlap at " << at(worldBox(own[i]));
    }
}

TEST_F(PopupLayoutScreens, TheHeroAndSkillBarsCoverNoSpotNorTheTownCenterOnAnyDemoLevel) {
    for (int level = 0; level < screen->getLevelCount(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        TearDown();
        SetUp();
        battle(level);
        look("battle-level-" + std::to_string(level + 1));
        GameMap* map = screen->getGameMap();
        ASSERT_NE(map, nullptr);
        std::vector<std::pair<std::string, Rect>> ground;
        for (TowerHolder* spot : map->getSpots()) ground.emplace_back("a spot", drawnBox(spot));
        if (auto it = map->getObjects().find(Info::kBuilding); it != map->getObjects().end())
            for (GameObject* o : it->second)
                if (o->getInfo()->getSpecialType() == Info::kHome) {
                    const Vec2 feet = o->getParent()->convertToWorldSpace(o->getPosition());
                    ground.emplace_back("the Town Center", Rect(feet.x - 90, feet.y, 180, 140));  // its castle
                }
        // The hero and skill bars lie on the playing field: none of their slots may hide a spot
        // or the Town Center. (The counters and buttons along the top edge are left out: spots of
        // levels 2, 6 and 9 sit in the top rows under them.)
        std::vector<const GameAsset*> assets;
        visible(screen->getHud(), assets);
        for (const GameBar* bar : {screen->getHeroBar(), screen->getSkillBar()}) {
            if (!bar->isVisible()) continue;
            for (const Node* slot : bar->getChildren()) {
                if (!slot->isVisible()) continue;
                const Rect b = drawnBox(slot);
                for (const auto& [what, g] : ground)
                    EXPECT_FALSE(overlap(b, g)) << "a slot of the " << (bar == screen->getHeroBar() ? "hero" : "skill") << " bar at "
                                                << at(b) << " covers " << what << " at " << at(g);
            }
        }
        // A counter's text stays in its box.
        for (const GameAsset* a : assets) {
            std::vector<const SmLabel*> labels;
            visible(a, labels);
            for (const SmLabel* l : labels)
                EXPECT_TRUE(inside(worldBox(l), worldBox(a))) << "\"" << l->getString() << "\" spills out of its counter";
        }
    }
}

TEST_F(PopupLayoutScreens, TheBuildRingAndTheWavePreviewShowPicturesAndSeparateTexts) {
    battle(0);
    GameMap* map = screen->getGameMap();
    ASSERT_FALSE(map->getSpots().empty());
    TowerHolder* spot = map->getSpots()[map->getSpots().size() / 2];
    map->showOptions(spot);
    frames(30);
    look("battle-build-ring");
    GameSelector* ring = map->getSelector();
    ASSERT_TRUE(ring->isVisible());
    textsApart(ring);
    std::vector<const SmSprite*> icons;
    visible(ring, icons);
    for (const SmSprite* s : icons) EXPECT_GT(s->getContentSize().width, 0) << "a build ring picture is missing";
    map->hideOptions();
    // The next wave's preview: one picture per kind of monster, with its count beside it.
    for (int i = 0; i < 60 * 60 && (map->getPointers().empty() || !map->getPointers().front()->isVisible()); ++i) frames(1);
    ASSERT_FALSE(map->getPointers().empty());
    GameWavePointer* pointer = map->getPointers().front();
    ASSERT_TRUE(pointer->isVisible());
    map->onPointerClick(pointer);  // the first tap shows what comes
    frames(30);
    look("battle-wave-preview");
    WavePreview* preview = map->getWavePreview();
    ASSERT_TRUE(preview->isVisible());
    textsApart(preview);
    std::vector<const SmSprite*> monsters;
    visible(preview->getIcons(), monsters);
    ASSERT_FALSE(monsters.empty());
    for (const SmSprite* s : monsters)
        EXPECT_GT(s->getContentSize().width, 0) << "a monster of the preview has no picture";
}

}  // namespace
