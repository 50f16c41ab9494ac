// The squad screens: filling and emptying slots (order, full slots, sounds, the saved
// selection), cards that cannot join, the video speed-up label, the card texts, and the road
// from the world map's SQUAD button to a tapped card.
#include <functional>
#include <string>
#include <vector>

#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "screens/ConfirmPopup.h"
#include "screens/GameWorld.h"
#include "screens/HeroPopup.h"
#include "screens/Hint.h"
#include "screens/PlayScreen.h"
#include "screens/SquadCard.h"
#include "screens/SquadPopup.h"
#include "screens/SquadSelection.h"
#include "screens/SquadUpgrade.h"
#include "screens/UpgradeDetails.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/input/EventDispatcher.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/units/UnitFixture.h"
#include "ui/SmButton.h"
#include "ui/SmGridView.h"
#include "ui/SmLabel.h"
#include "ui/SmSprite.h"

namespace {

using Keys = std::vector<std::string>;

// Six buildings with two research steps each, three heroes, three skills.
const char* kCatalogue = R"({
  "heroMax": [3, 4, 6, 6],
  "heroUpgrade": [{"gold": 200, "card": 2}, {"gold": 400, "card": 4}, {"gold": 800, "card": 8}],
  "objects": [
    {"type": "home", "name": "Keep"},
    {"type": "tower", "name": "Sq A", "baseUpgrade": [{"gold": 100, "time": 600, "ads": 150}, {"gold": 200, "time": 3600, "ads": 300}]},
    {"type": "tower", "name": "Sq B", "baseUpgrade": [{"gold": 100, "time": 600, "ads": 150}]},
    {"type": "tower", "name": "Sq C"}, {"type": "tower", "name": "Sq D"},
    {"type": "tower", "name": "Sq E"}, {"type": "tower", "name": "Sq F"},
    {"type": "hero", "name": "Sq Hero1"}, {"type": "hero", "name": "Sq Hero2", "rarity": "rare"},
    {"type": "hero", "name": "Sq Hero3", "rarity": "epic"},
    {"type": "hero", "name": "Sq Hero4"}, {"type": "hero", "name": "Sq Hero5"}, {"type": "hero", "name": "Sq Hero6"},
    {"type": "monster", "name": "Sq Goblin"}
  ],
  "skill": [{"name": "Sq Fire"}, {"name": "Sq Ice"}, {"name": "Sq Rock"}]
})";

// Null entries become "-", so one comparison checks the order and also where the empty slots are.
Keys keysOf(const std::vector<Info*>& infos) {
    Keys out;
    for (Info* i : infos) out.push_back(i ? i->getKey() : "-");
    return out;
}

// Tests here run on a fake clock, a small catalogue of their own and a selection emptied
// beforehand. Callbacks installed in open() write sounds and skill purchases into vectors, so a
// test can check both what happened and what stayed silent.
struct SquadScreens : ScreenTest {
    // Seconds, read by Info through the clock lambda. Time moves when a test adds to it, not with
    // frames().
    int64_t now = 1000000;
    std::vector<std::string> sounds;
    std::vector<Info*> boughtSkills;

    // The selection can be emptied only after the catalogue is loaded, since its candidates are
    // taken from there.
    void SetUp() override {
        ScreenTest::SetUp();
        Info::setClock([this] { return now; });
        // The names are the catalogue keys: the entry name in lower case without spaces, so "Sq
        // Hero1" is "sqhero1". A new catalogue entry needs its key here too.
        unitfixture::installSkeletons({"keep", "sqa", "sqb", "sqc", "sqd", "sqe", "sqf", "sqhero1", "sqhero2", "sqhero3",
                                       "sqhero4", "sqhero5", "sqhero6",                                       "sqgoblin", "sqfire", "sqice", "sqrock"});
        Obj* config = unitfixture::parse(kCatalogue);
        UnitCatalogue::loadConfig(config);
        config->release();
        // Whatever an earlier test selected goes.
        SquadSelection& s = SquadSelection::getInstance();
        // SquadSelection is a singleton and outlives a test, so its picks are taken out one by one
        // for the three kinds.
        for (auto k : {SquadSelection::TOWER, SquadSelection::HERO, SquadSelection::SKILL})
            for (Info* i : SquadSelection::candidates(k)) s.setSelected(i, false);
        run(new ProbeScreen());
    }
    // The popups go before the catalogue, because their cards point at its Info objects. The clock
    // lambda holds this fixture's address and must be taken out before the fixture dies.
    void TearDown() override {
        SquadPopup::destroyInstance();
        HeroPopup::destroyInstance();
        UpgradeDetails::destroyInstance();
        ScreenTest::TearDown();
        UnitCatalogue::clear();
        Info::setClock(nullptr);
    }

    // Searches buildings, heroes and monsters first, then skills, and gives nullptr for an unknown
    // key. Being static, it can be called from the lambdas without captures in the card text
    // table.
    static Info* def(const std::string& key) {
        for (Info* i : UnitCatalogue::getInfos())
            if (i->getKey() == key) return i;
        for (Info* i : UnitCatalogue::getSkills())
            if (i->getKey() == key) return i;
        return nullptr;
    }
    // Opens the slot screen directly, without the map or the squad popup. The callbacks are set
    // before show(), so nothing that happens during opening escapes the records.
    SquadUpgrade* open(int kind) {
        SquadUpgrade* up = SquadPopup::getInstance()->getUpgrade();
        up->setSound([this](const std::string& name) { sounds.push_back(name); });
        up->setOnBuySkill([this](Info* skill) { boughtSkills.push_back(skill); });
        up->show(kind);
        frames(2);  // the grid lays its cards out
        return up;
    }
    // Looks among the list's cards, not the slots. A building in the squad has a card in both
    // places, and the slot's one comes from getSlotCard().
    SquadCard* card(SquadUpgrade* up, const std::string& key) {
        SquadCard* c = up->findListCard(def(key));
        EXPECT_NE(c, nullptr) << key;
        return c;
    }
    // An empty string stands for no hint at all as well as for one that is no longer showing, so a
    // test can compare against "" to prove silence.
    std::string hint() { return current()->getHint() && current()->getHint()->isShowingText() ? current()->getHint()->getText() : ""; }
};

// Follows one squad of four through removal, refill, refusal and a swap. The steps build on each
// other: the expected slots at each point come from all the changes before it.
TEST_F(SquadScreens, SlotsFillInCatalogueOrderRefuseWhenFullAndPackWhenEmptied) {
    SquadUpgrade* up = open(SquadSelection::TOWER);
    // A fresh selection is topped up to the first four buildings.
    EXPECT_EQ(keysOf(up->getSlots()), (Keys{"sqa", "sqb", "sqc", "sqd"}));
    // A card in the list shows either the selected look or the add mark: sqa is in the squad, sqe
    // is still on offer.
    EXPECT_FALSE(card(up, "sqa")->hasAddMark());
    EXPECT_TRUE(card(up, "sqa")->isSelectedLook());
    EXPECT_TRUE(card(up, "sqe")->hasAddMark());

    // Taking sqb out moves sqc and sqd one place forward and leaves the gap at the end, index 3.
    // The screen keeps that gap, although asking the selection itself for its buildings would top
    // them up to four again.
    EXPECT_TRUE(up->remove(def("sqb")));
    EXPECT_EQ(keysOf(up->getSlots()), (Keys{"sqa", "sqc", "sqd", "-"}));
    EXPECT_TRUE(card(up, "sqb")->hasAddMark());
    EXPECT_FALSE(card(up, "sqb")->isSelectedLook());
    EXPECT_EQ(up->getSlotCard(3)->getInfo(), nullptr);
    EXPECT_FALSE(up->getSlotCard(3)->isSelectedLook());
    EXPECT_TRUE(up->getSlotCard(2)->isSelectedLook());

    // Tapping a card that is not in the squad does two things: it fills the free slot and takes
    // the focus.
    up->tapCard(card(up, "sqf"));
    EXPECT_EQ(keysOf(up->getSlots()), (Keys{"sqa", "sqc", "sqd", "sqf"}));
    EXPECT_FALSE(card(up, "sqf")->hasAddMark());
    EXPECT_EQ(up->getFocus(), def("sqf"));
    EXPECT_TRUE(card(up, "sqf")->isFocusLook());

    // Full: the hint and nothing else.
    EXPECT_EQ(hint(), "");
    // The hint was checked to be empty just before, so the text found next must come from this
    // refused add.
    EXPECT_FALSE(up->add(card(up, "sqe")));
    EXPECT_EQ(hint(), "All slots are full!");
    EXPECT_EQ(keysOf(up->getSlots()), (Keys{"sqa", "sqc", "sqd", "sqf"}));
    EXPECT_TRUE(card(up, "sqe")->hasAddMark());
    EXPECT_FALSE(SquadSelection::getInstance().isSelected(def("sqe")));

    up->tapSlot(0);  // the first slot empties; the others keep their order
    EXPECT_EQ(keysOf(up->getSlots()), (Keys{"sqc", "sqd", "sqf", "-"}));
    // Slots follow the catalogue, not the order of picking: sqb is added last here but lands in
    // slot 0, ahead of sqc, sqd and sqf.
    EXPECT_TRUE(up->add(card(up, "sqb")));  // sorted in before the later ones
    EXPECT_EQ(keysOf(up->getSlots()), (Keys{"sqb", "sqc", "sqd", "sqf"}));
    EXPECT_EQ(keysOf({up->getSlotCard(0)->getInfo(), up->getSlotCard(3)->getInfo()}), (Keys{"sqb", "sqf"}));
    // One sound per change that took place: sqb out, sqf in, sqa out, sqb in. The refused sqe
    // added none.
    EXPECT_EQ(sounds, (Keys{"player_kick", "fly_card", "player_kick", "fly_card"}));

    // Saved at every change: the file read afresh holds the same squad.
    SquadSelection fromDisk("squad.bin");
    // The default squad would be sqa to sqd, so finding sqf and no sqa shows that the choice came
    // from the file and not from a top-up.
    EXPECT_EQ(keysOf(fromDisk.getSelected(SquadSelection::TOWER)), (Keys{"sqb", "sqc", "sqd", "sqf"}));

    // Closing redraws the squad row from the selection.
    SquadPopup::getInstance()->show();
    frames(1);
    // Ten frames give the closing time to finish before the row is read. Its first card must now
    // be sqb, because sqa has left the squad.
    up->hide();
    frames(10);
    EXPECT_EQ(SquadPopup::getInstance()->getCard(SquadSelection::TOWER, 0)->getInfo(), def("sqb"));
}

// Covers two cards that cannot simply join: a skill with no uses left, which leads to a question,
// and a hero who is not owned, which can only be focused.
TEST_F(SquadScreens, ASkillWithoutUsesAsksToBuyAndAHeroNoLongerOwnedHoldsNoSlot) {
    def("sqice")->setRemain(0);
    SquadUpgrade* up = open(SquadSelection::SKILL);
    up->tapCard(card(up, "sqfire"));
    // The tap leaves the slots as they were and opens the question. The buy callback has not run
    // yet at this point; it waits for the right button.
    up->tapCard(card(up, "sqice"));
    EXPECT_EQ(keysOf(up->getSlots()), (Keys{"sqfire", "-", "-"}));
    auto* ask = topPopup<ConfirmPopup>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->getContentText(), "You do not have any skill remaining, do you want to buy some skills?");
    EXPECT_TRUE(boughtSkills.empty());
    // Confirming hands the skill to the callback but does not select it. The player has to tap the
    // card again once there are uses.
    ask->pressRight();
    EXPECT_EQ(boughtSkills, std::vector<Info*>{def("sqice")});
    EXPECT_FALSE(SquadSelection::getInstance().isSelected(def("sqice")));

    // A selected hero the player no longer owns shows in no slot; it gives way to a new pick.
    def("sqhero2")->setBought(false);
    // Five picks would fill the five hero slots, but sqhero2 is not owned and so leaves one free.
    for (const char* key : {"sqhero1", "sqhero2", "sqhero4", "sqhero5", "sqhero6"})
        SquadSelection::getInstance().setSelected(def(key), true);
    up = open(SquadSelection::HERO);
    EXPECT_EQ(keysOf(up->getSlots()), (Keys{"sqhero1", "sqhero4", "sqhero5", "sqhero6", "-"}));
    EXPECT_FALSE(card(up, "sqhero2")->hasAddMark());
    // The card of a hero who is not owned has no add mark, and tapping it moves the focus without
    // touching the slots.
    up->tapCard(card(up, "sqhero2"));
    EXPECT_EQ(up->getFocus(), def("sqhero2"));
    EXPECT_EQ(keysOf(up->getSlots()), (Keys{"sqhero1", "sqhero4", "sqhero5", "sqhero6", "-"}));
    // sqhero3 takes the free place and sorts in between sqhero1 and sqhero4. The unowned sqhero2
    // is dropped from the selection at the same time.
    up->tapCard(card(up, "sqhero3"));
    EXPECT_EQ(keysOf(up->getSlots()), (Keys{"sqhero1", "sqhero3", "sqhero4", "sqhero5", "sqhero6"}));
    EXPECT_FALSE(SquadSelection::getInstance().isSelected(def("sqhero2")));
    EXPECT_EQ(hint(), "");
    // The two sounds belong to sqfire and sqhero3. Tapping sqice or sqhero2 plays nothing, and
    // neither does selecting through SquadSelection directly.
    EXPECT_EQ(sounds, (Keys{"fly_card", "fly_card"}));
}

// The label comes from the "ads" seconds of the step at the building's level: level 0 gives 150,
// shown as 2 minutes, and level 1 gives 300, shown as 5. Level 4 has no step of its own and uses
// the last one.
TEST_F(SquadScreens, TheVideoButtonShowsTheStepInForceOnlyWhileResearchRuns) {
    SquadUpgrade* up = open(SquadSelection::TOWER);
    Info* a = def("sqa");
    struct Case {
        int level;
        int64_t remaining;
        bool shown;
        std::string label;
    } cases[] = {
        {0, 0, false, ""},
        {0, 90, true, "-2 Mins"},     // 150 s: whole minutes only
        {1, 90, true, "-5 Mins"},
        {4, 90, true, "-5 Mins"},     // beyond the list: the last step
    };
    for (const Case& c : cases) {
        a->setUpgradeLevel(c.level);
        a->setRemainTime(c.remaining);
        // Level and time are set first, because focusing is what brings the button up to date with
        // them.
        up->focus(a);
        EXPECT_EQ(up->getVideoButton()->isVisible(), c.shown) << c.level << " " << c.remaining;
        // The text is compared only while the button shows; a hidden label may hold anything.
        if (c.shown) { EXPECT_EQ(up->getVideoLabel()->getString(), c.label) << c.level; }
    }
    // The research ends while the screen is open: the button goes at the next frame.
    now += 91;
    frames(1);
    EXPECT_FALSE(up->getVideoButton()->isVisible());
    // Other kinds have no research to speed up.
    up->focus(def("sqb"));
    EXPECT_FALSE(up->getVideoButton()->isVisible());
}

// One card is reused for the whole table, so a text left over from the case before would show up
// as a failure. Changes to an Info also carry over: sqhero1 goes through levels 0, 1 and 2 in
// turn.
TEST_F(SquadScreens, CardTextsFollowLevelsCardsUsesAndResearch) {
    SquadCard* c = SquadCard::create(engine::Size(190, 240));
    // The card joins the running screen so that frames() reaches it and its countdown can move.
    current()->addChild(c);
    struct Case {
        const char* what;
        // Called inside the loop, right before the card is filled. Preparing the values while the
        // table is built would leave sqa with the last time set for every one of its rows.
        std::function<Info*()> setUp;
        int kind;
        std::string level, cards, time;  // time "" = hidden
    } cases[] = {
        {"building", [] { return def("sqa"); }, SquadSelection::TOWER, "Level 1", "", ""},
        {"all steps done", [] { Info* i = def("sqb"); i->setUpgradeLevel(1); return i; }, SquadSelection::TOWER, "Level 2", "MAX", ""},
        {"research, hours", [] { Info* i = def("sqa"); i->setRemainTime(3 * 3600 + 5 * 60 + 9); return i; }, SquadSelection::TOWER,
         "Level 1", "", "3h 5m 9s"},
        {"research, exactly an hour", [] { Info* i = def("sqa"); i->setRemainTime(3600); return i; }, SquadSelection::TOWER,
         "Level 1", "", "1h 0m 0s"},
        {"research, seconds", [] { Info* i = def("sqa"); i->setRemainTime(59); return i; }, SquadSelection::TOWER, "Level 1", "", "0m 59s"},
        {"hero", [] { Info* i = def("sqhero1"); i->setRemain(1); return i; }, SquadSelection::HERO, "Level 1", "1/2", ""},
        {"hero, next level", [] { Info* i = def("sqhero1"); i->setUpgradeLevel(1); i->setRemain(7); return i; }, SquadSelection::HERO,
         "Level 2", "7/4", ""},
        {"hero at its rarity's top", [] { Info* i = def("sqhero1"); i->setUpgradeLevel(2); return i; }, SquadSelection::HERO, "Level 3", "MAX", ""},
        {"rare hero one level higher", [] { Info* i = def("sqhero2"); i->setUpgradeLevel(2); i->setRemain(3); return i; },
         SquadSelection::HERO, "Level 3", "3/8", ""},
        {"hero past the steps", [] { Info* i = def("sqhero3"); i->setUpgradeLevel(3); return i; }, SquadSelection::HERO, "Level 4", "MAX", ""},
        {"skill", [] { Info* i = def("sqfire"); i->setRemain(4); return i; }, SquadSelection::SKILL, "", "x4", ""},
    };
    for (const Case& k : cases) {
        Info* info = k.setUp();
        // Heroes stop at whichever comes first, the limit of their rarity or the end of the
        // upgrade steps. sqhero1 may reach level 3 and shows MAX there, the rare sqhero2 may go to
        // 4 and still shows 3/8, and the epic sqhero3 may go to 6 but runs out of its three steps
        // at level 4.
        c->setInfo(info, k.kind);
        EXPECT_EQ(c->getLevelLabel()->getString(), k.level) << k.what;
        EXPECT_EQ(c->getCardsLabel()->getString(), k.cards) << k.what;
        EXPECT_EQ(c->getTimeLabel()->isVisible(), !k.time.empty()) << k.what;
        if (!k.time.empty()) { EXPECT_EQ(c->getTimeLabel()->getString(), k.time) << k.what; }
        // The picture name is built from the key, as in "squad_ic_sqa.png"; the icon test at the
        // end relies on the same pattern.
        EXPECT_EQ(c->getIcon()->getResourceName(), "squad_ic_" + info->getKey() + ".png") << k.what;
    }
    // The countdown runs with the clock, and the finished research raises the level shown.
    Info* a = def("sqa");
    a->setRemainTime(61);
    c->setInfo(a, SquadSelection::TOWER);
    // 61 seconds less 2 leaves 59. The next step of 60 goes one second past the end, which hides
    // the time and lifts sqa from level 1 to level 2 without another setInfo().
    now += 2;
    frames(1);
    EXPECT_EQ(c->getTimeLabel()->getString(), "0m 59s");
    now += 60;
    frames(1);
    EXPECT_FALSE(c->getTimeLabel()->isVisible());
    EXPECT_EQ(c->getLevelLabel()->getString(), "Level 2");
    // An empty slot shows nothing.
    c->setInfo(nullptr, SquadSelection::TOWER);
    EXPECT_FALSE(c->getIcon()->isVisible());
    EXPECT_EQ(c->getLevelLabel()->getString(), "");
}

// Goes the whole way through the real screens, where the other tests call the slot screen
// directly. It checks that the map, the squad popup, the slot screen and the two detail popups are
// connected.
TEST_F(SquadScreens, TheWorldMapSquadButtonLeadsToTheSquadAndATappedCardFillsASlot) {
    // A player past the first steps: the world map starts no tutorial over the squad.
    engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
    auto* scene = engine::Scene::create();
    PlayScreen* play = PlayScreen::create("squad-results.json");
    scene->addChild(play);
    // PlayScreen takes the place of the probe screen from SetUp. The 30 frames let the scene
    // change and the world map start before its instance is asked for.
    gm->setScreen(play);
    director->replaceScene(scene);
    frames(30);
    ASSERT_NE(GameWorld::getInstance(), nullptr);
    // Calls the map's button hook itself instead of tapping, so this step does not depend on where
    // the button lies.
    GameWorld::getInstance()->getHooks().onButton(GameWorld::SQUAD, nullptr);
    frames(30);
    SquadPopup* squad = topPopup<SquadPopup>();
    ASSERT_EQ(squad, SquadPopup::getInstance());
    EXPECT_EQ(squad->getCardCount(SquadSelection::HERO), SquadSelection::kSlots[SquadSelection::HERO]);
    // The first index is the kind, the second the slot. The buildings were topped up to four,
    // while heroes have no such default and start empty.
    EXPECT_EQ(keysOf({squad->getCard(0, 0)->getInfo(), squad->getCard(0, 3)->getInfo(), squad->getCard(1, 0)->getInfo()}),
              (Keys{"sqa", "sqd", "-"}));

    // Real taps: the heroes' row, then a hero of the list.
    auto tapOn = [&](engine::Node* node) {
        const engine::Size s = node->getContentSize();
        const engine::Vec2 at = node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        director->getEventDispatcher()->tap(at, 0);
        frames(30);
    };
    tapOn(squad->getCard(SquadSelection::HERO, 0));
    SquadUpgrade* up = topPopup<SquadUpgrade>();
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->getKind(), SquadSelection::HERO);
    // This screen was reached by a tap and not through open(), so the sound callback has to be set
    // here.
    up->setSound([this](const std::string& name) { sounds.push_back(name); });
    tapOn(card(up, "sqhero2"));
    EXPECT_EQ(keysOf(up->getSlots()), (Keys{"sqhero2", "-", "-", "-", "-"}));
    // A hero in the squad opens its level-up from its card, any focused one from the panel.
    tapOn(card(up, "sqhero2"));
    EXPECT_EQ(HeroPopup::getInstance()->getHero(), def("sqhero2"));
    HeroPopup::getInstance()->hide();
    frames(10);
    // sqhero1 is not in the squad, so a tap on its card would add it. The details button works on
    // the focused hero whether or not it holds a slot.
    up->focus(def("sqhero1"));
    tapOn(up->getDetailsButton());
    EXPECT_EQ(HeroPopup::getInstance()->getHero(), def("sqhero1"));
    // And a building its research.
    up->hide();
    frames(10);
    // The second argument sets the focus at opening. sqb is one of the four topped-up buildings,
    // so tapping its card opens the research instead of adding it.
    up->show(SquadSelection::TOWER, def("sqb"));
    frames(2);
    EXPECT_EQ(up->getFocus(), def("sqb"));
    tapOn(card(up, "sqb"));
    EXPECT_EQ(UpgradeDetails::getInstance()->getBuilding(), def("sqb"));
}

// The demo game's cards and battle bars find a picture for every building, hero and skill.
TEST(SquadIcons, EveryDemoBuildingHeroAndSkillHasItsCardIcon) {
    GameManager::getInstance()->loadConfig("BRENNVALE");
    ASSERT_TRUE(UnitCatalogue::loadFile("config.dat"));
    for (auto k : {SquadSelection::TOWER, SquadSelection::HERO, SquadSelection::SKILL}) {
        std::vector<Info*> all = SquadSelection::candidates(k);
        // Without this check a kind with no entries would pass, as the loop below would have
        // nothing to test.
        EXPECT_FALSE(all.empty()) << k;
        for (Info* i : all) {
            engine::Image image;
            const std::string name = "squad_ic_" + i->getKey() + ".png";
            std::string path = engine::FileUtils::getInstance()->fullPathForFilename(name);
            // The path is checked first, so a missing file is never read. Decoding the data then
            // shows that the file really holds a picture.
            EXPECT_TRUE(!path.empty() && image.initWithImageData(engine::FileUtils::getInstance()->getStringFromFile(path))) << name;
        }
    }
    UnitCatalogue::clear();
    SuperManager::destroyInstance();
}

}  // namespace
