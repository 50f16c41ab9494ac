// The meta-game popups and the battle bars as a player sees them on a 1920 x 1080 screen with
// the real fonts and the demo content: everything drawn lies on the screen and inside its
// popup's panel, no two texts or buttons overlap, captions sit on their buttons, and every
// button takes a tap at its centre. With
// BV_LOOKS_DIR set each case is also drawn with the software renderer into a PNG there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "core/Obj.h"
#include "core/SmAudioManager.h"
#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/input/EventDispatcher.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/text/FreeTypeMetrics.h"
#include "screens/AchievementDone.h"
#include "screens/ChestInfo.h"
#include "screens/ChestPopup.h"
#include "screens/AdsPopup.h"
#include "screens/CleanAllPopup.h"
#include "screens/ConfirmPopup.h"
#include "screens/ConfirmPopup2.h"
#include "screens/DailyPopup.h"
#include "screens/EncyPopup.h"
#include "screens/FinishPopup.h"
#include "screens/FriendListing.h"
#include "screens/GameBar.h"
#include "screens/GameBarConfirm.h"
#include "screens/HeroPopup.h"
#include "screens/HeroReward.h"
#include "screens/MessagePopup.h"
#include "screens/NewPack.h"
#include "screens/PausePopup.h"
#include "screens/PlayScreen.h"
#include "screens/RewardFlyIn.h"
#include "screens/ShopPopup.h"
#include "screens/PvPEnemy.h"
#include "screens/PvPPopup.h"
#include "screens/PvPResult.h"
#include "screens/PvPStart.h"
#include "screens/RatePopup.h"
#include "screens/SettingPopup.h"
#include "screens/SquadPopup.h"
#include "screens/SquadSelection.h"
#include "screens/SquadUpgrade.h"
#include "screens/StarSelector.h"
#include "screens/SuggestHard.h"
#include "screens/TopPopup.h"
#include "screens/TopReward.h"
#include "screens/TaskPopup.h"
#include "screens/TutorialLayer.h"
#include "screens/UpgradeDetails.h"
#include "screens/UpgradeDone.h"
#include "screens/WheelPopup.h"
#include "screens/VideoPopup.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmPopup.h"
#include "ui/SmScreen.h"
#include "ui/SmScrollView.h"
#include "tests/support/LooksSnapshot.h"

#include "tests/screens/LevelScreenFixture.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::Vec2;

// One unit of tolerance for rounding. A box from 0 to 1921 still counts as inside the screen, one
// to 1922 does not.
constexpr float kW = 1920, kH = 1080, kSlack = 1;

// Converts all four corners, not just two, because a rotated or mirrored node can have any corner
// as its lowest or highest. The result is the upright box around the node, so for a rotated node
// it is larger than what is drawn.
Rect worldBox(const Node* n) {
    const engine::Size s = n->getContentSize();
    const Vec2 corners[4] = {n->convertToWorldSpace(Vec2(0, 0)), n->convertToWorldSpace(Vec2(s.width, 0)),
                             n->convertToWorldSpace(Vec2(0, s.height)), n->convertToWorldSpace(Vec2(s.width, s.height))};
    // The running minimum and maximum start from the first corner rather than from zero, which
    // would pull the box towards the origin.
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Each side may stick out by up to kSlack, so parts laid flush with the edge pass in spite of
// float rounding.
bool inside(const Rect& box, const Rect& area) {
    return box.getMinX() >= area.getMinX() - kSlack && box.getMaxX() <= area.getMaxX() + kSlack &&
           box.getMinY() >= area.getMinY() - kSlack && box.getMaxY() <= area.getMaxY() + kSlack;
}

// Here the slack works the other way: boxes must share more than one unit on both axes to count.
// With one box spanning 0 to 100, a neighbour starting at 99 does not overlap it (99 < 99 is
// false), one starting at 98 does. Boxes that merely touch pass.
bool overlap(const Rect& a, const Rect& b) {
    return a.getMinX() < b.getMaxX() - kSlack && b.getMinX() < a.getMaxX() - kSlack && a.getMinY() < b.getMaxY() - kSlack &&
           b.getMinY() < a.getMaxY() - kSlack;
}

std::string describe(const Node* n, const Rect& r) {
    // The dereference makes typeid give the node's real class instead of Node. The spelling of the
    // name depends on the compiler, so it is fit for messages only, not for comparing.
    std::string what = typeid(*n).name();
    if (auto* l = dynamic_cast<const SmLabel*>(n)) what += " \"" + l->getString() + "\"";
    return what + " at (" + std::to_string(int(r.getMinX())) + ", " + std::to_string(int(r.getMinY())) + ") " +
           std::to_string(int(r.size.width)) + "x" + std::to_string(int(r.size.height));
}

// The box is in world space and already cut by the scroll views around the node. The pointer owns
// nothing, so an entry is good only until the case is torn down.
struct Drawn {
    const Node* node;
    Rect box;
};

// Every visible node with a size under `root`, clipped by the scroll views that clip them
// (what lies wholly outside one is not drawn and is left out).
void collect(const Node* n, const Rect* clip, std::vector<Drawn>& out) {
    // Returns before the children are visited, so a hidden or fully transparent parent takes its
    // whole subtree out of the checks.
    if (!n->isVisible() || n->getOpacity() == 0) return;
    Rect box = worldBox(n);
    // A marquee shows its text through its window only.
    if (auto* l = dynamic_cast<const SmLabel*>(n); l && l->marquee && box.size.width > l->marqueeWindow)
        box.size.width = l->marqueeWindow;
    // Declared at function level because clip may point at it below and has to stay valid while
    // the children are walked.
    Rect inner;
    // A node wholly outside the clip ends the walk for its children too. One partly outside is
    // kept with its visible part only, so later checks and taps use what the player can see.
    if (clip) {
        if (!box.intersectsRect(*clip)) return;
        box = box.intersection(*clip);
    }
    // A node without a size is not recorded itself, but the walk goes on, as plain containers
    // often have none and still hold visible parts.
    if (box.size.width > 0 && box.size.height > 0) out.push_back({n, box});
    // The new clip is this view's box after the outer clip has been applied, so nested scroll
    // views narrow each other. The cast is there only to call getClipable through a const pointer.
    if (auto* sv = dynamic_cast<const SmScrollView*>(n); sv && const_cast<SmScrollView*>(sv)->getClipable()) {
        inner = box;
        clip = &inner;
    }
    // Parents are added before their children, and several roots can append to the same list,
    // which lets the later checks compare parts of different bars with each other.
    for (const Node* c : n->getChildren()) collect(c, clip, out);
}

// What a case hands back to the checks. With popup left null the panel check falls back to the
// whole screen. A null entry in roots fails the test.
struct Shown {
    std::vector<Node*> roots;  // what is checked
    SmPopup* popup = nullptr;  // its parts stay inside its bound; the bars stay on the screen
    bool buttons = true;       // some button takes a tap
};

// SetUp and TearDown are called by gtest once and by the test body once for each case, so they
// have to work in repeated pairs and leave nothing behind that the next case would see.
class PopupLayout : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        // Has to be in place before any label is made, since text sizes come from the installed
        // metrics and the overlap checks are about real glyph widths.
        engine::FontMetrics::install(std::make_shared<engine::FreeTypeMetrics>());
        levelscreen::loadDemoContent();
    }
    // Puts the fixed-advance metrics back, because the installed metrics are global and other
    // suites in the same process would otherwise measure with the real fonts.
    static void TearDownTestSuite() { engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>()); }

    void SetUp() override {
        // TearDown destroys Manager, so this state has to be set again for every case, and before
        // the screen is opened.
        Manager::getInstance()->setEnergy(Manager::kEnergyMax);
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
        levelscreen::selectWholeSquad();
        screen = levelscreen::open("looks-results.json");
    }
    // Clears every singleton a case may have used, so that a case need not say which ones it
    // opened and the next getInstance starts afresh. The popups go first, while the screen still
    // exists, and Manager goes after the screen and the director's reset.
    void TearDown() override {
        SquadPopup::destroyInstance();
        HeroPopup::destroyInstance();
        DailyPopup::destroyInstance();
        TaskPopup::destroyInstance();
        AchievementDone::destroyInstance();
        PvPPopup::destroyInstance();
        PvPStart::destroyInstance();
        UpgradeDetails::destroyInstance();
        UpgradeDone::destroyInstance();
        UpgradeDone::reset();
        ShopPopup::destroyInstance();
        WheelPopup::destroyInstance();
        NewPack::destroyInstance();
        SettingPopup::destroyInstance();
        RatePopup::destroyInstance();
        VideoPopup::destroyInstance();
        EncyPopup::destroyInstance();
        FriendListing::destroyInstance();
        TopPopup::destroyInstance();
        TopReward::destroyInstance();
        // Gives up the reference that SetUp got from open. The screen pointer must not be used
        // again until the next SetUp.
        screen->release();
        TutorialLayer::destroyInstance();
        SkeletonLoader::destroyInstance();
        director->reset();
        Manager::destroyInstance();
        // SuperManager itself lives on between cases, so events still queued from this one are
        // dropped here instead of reaching the next screen.
        SuperManager::getInstance()->clearEvents();
    }

    // Each step is a fixed 1/60 s of game time whatever the machine's speed, so frames(90) is
    // always 1.5 s of animation.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director->mainLoop(1.0f / 60);
    }
    // ASSERT_TRUE leaves only the function it stands in, which must return void. After a failure
    // here the calling case still goes on.
    void startBattle() {
        ASSERT_TRUE(screen->openMap(0, 1));
        waitBattle();
    }
    // Runs frames until the battle is ready, the load reports an error, or 30 s of real time have
    // passed. The assertion after the loop tells these apart: a load error is printed, a timeout
    // fails with an empty message.
    void waitBattle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!screen->isBattleReady() && screen->getLoadError().empty() && std::chrono::steady_clock::now() < end) {
            director->mainLoop(1.0f / 60);
            // A frame takes far less real time than the 1/60 s it simulates, so the short sleep
            // keeps the loop from spinning at full load while it waits.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        ASSERT_TRUE(screen->isBattleReady()) << screen->getLoadError();
    }

    // Draws the scene into `dir`/`name`.png with the software renderer.
    void snapshot(const std::string& dir, const std::string& name) {
        std::string error;
        // EXPECT rather than ASSERT semantics: a picture that cannot be written is reported, and
        // the layout checks of the case still run.
        EXPECT_TRUE(testsupport::saveLooks(dir, name, &error)) << error;
    }

    Shown hud(bool bubble = false);

    // TearDown resets the director but does not replace it, so this pointer stays good through all
    // the cases.
    engine::Director* director = engine::Director::getInstance();
    // Set by SetUp and released by TearDown; each case gets a new screen.
    PlayScreen* screen = nullptr;
};

// The popup is both the only root to walk and the panel that its parts must stay in.
Shown popup(SmPopup* p) { return {{p}, p}; }

// The popup's bound in world space, once its show transition is over.
Rect panelOf(SmPopup* p) {
    // The bound is in the popup's own coordinates, so it goes through the same conversion as the
    // parts it is compared with. Two corners are enough here, unlike in worldBox, as long as the
    // popup is neither rotated nor mirrored.
    const Rect& b = p->getBound();
    const Vec2 lo = p->convertToWorldSpace(Vec2(b.getMinX(), b.getMinY()));
    const Vec2 hi = p->convertToWorldSpace(Vec2(b.getMaxX(), b.getMaxY()));
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

// With bubble set only the confirm bar is walked; otherwise all three bars are, and their labels
// and buttons are also checked against each other. There is no panel, so the screen is the limit.
Shown PopupLayout::hud(bool bubble) {
    if (bubble) return {{screen->getGameBarConfirm()}, nullptr};
    return {{screen->getHeroBar(), screen->getSkillBar(), screen->getGameBarConfirm()}, nullptr};
}

// A server reply as the client reads it.
Obj* reply(const std::string& json) {
    Obj* o = Obj::create(Obj::Map);
    // A literal that does not parse fails the running case and prints its text, so a typo in the
    // test data is not mistaken for a layout fault.
    EXPECT_TRUE(o->loadFrom(json.data(), int(json.size()))) << json;
    return o;
}

// The rows mix the three status values, both award types, finished and unfinished progress, and
// empty and filled object names, so one picture covers the different row looks.
const char* const kTasks = R"([
  {"id": 1, "name": "Win 2 battles", "status": 1, "progress": 2, "goal": 2, "award": 100, "awardType": 1, "objectName": "", "mode": 1, "level": 3},
  {"id": 2, "name": "Build 6 Archer Towers", "status": 0, "progress": 4, "goal": 6, "award": 120, "awardType": 1, "objectName": "Archer Tower", "mode": 0, "level": 3},
  {"id": 7, "name": "Cast Meteor 3 times", "status": 2, "progress": 3, "goal": 3, "award": 5, "awardType": 2, "objectName": "Meteor", "mode": 0, "level": 3},
  {"id": 6, "name": "Daily bonus", "status": 0, "progress": 2, "goal": 3, "award": 10, "awardType": 2, "objectName": "", "mode": 0, "level": 3}])";
// The awards are strings here, while the task rows above have numbers, so the popup's reading of
// both forms is exercised.
const char* const kAchievements = R"({"onlyAward": 0, "achievements": [
  {"id": 1, "name": "Conqueror", "desc": "Win 20 battles", "award": "300", "awardType": 1, "progress": 7, "goal": 20, "level": 1, "status": 0},
  {"id": 2, "name": "Monster Slayer", "desc": "Defeat 300 monsters", "award": "5", "awardType": 2, "progress": 300, "goal": 300, "level": 0, "status": 1},
  {"id": 3, "name": "Star Collector", "desc": "Earn 10 stars", "award": "10", "awardType": 2, "progress": 4, "goal": 10, "level": 0, "status": 0}]})";

Obj* arenaReply(const char* text) {
    // A new Obj starts with one reference, and autorelease hands that one to the pool. The caller
    // may use the result at once but must retain it to keep it longer.
    auto* o = new Obj();
    o->loadFrom(text, int(std::strlen(text)));
    o->autorelease();
    return o;
}

// The second player has an empty name, so the list must also lay out a row that has none.
const char* kArenaInfo = R"({"data":[{"name":"Ann the Unyielding","uid":3,"elo":1412,"avatar":""},{"name":"","uid":7,"elo":1188,"avatar":""},
    {"name":"Bo","uid":9,"elo":1020,"avatar":""},{"name":"Cyrille","uid":11,"elo":998,"avatar":""},{"name":"Dee","uid":12,"elo":960,"avatar":""},
    {"name":"Eamon","uid":14,"elo":955,"avatar":""}],"tax":"10","pvpPrice":100,"betRange":[10,20,50]})";
// The uid 7 appears again in the arena list and as player1 below, so the three replies describe
// the same player with the same elo of 1188.
const char* kArenaQueued = R"({"name":"Me","uid":7,"avatar":"","elo":1188})";
const char* kArenaFound = R"({"gameId":"g","player1":{"name":"Me","uid":7,"elo":1188,"star":12,"avatar":""},
    "player2":{"name":"Ann the Unyielding","uid":3,"elo":1412,"star":27,"avatar":""}})";

// Gives null when the content has no candidate of that kind. The research cases use the result
// without a check, so the demo content must hold at least one tower.
Info* firstOf(SquadSelection::Index k) {
    auto c = SquadSelection::candidates(k);
    return c.empty() ? nullptr : c.front();
}

// Returns the object by value for use on the stack, unlike reply and arenaReply. Callers pass its
// address on, so it has to outlive the call that reads it.
Obj json(const std::string& text) {
    Obj o;
    o.loadFrom(text.data(), int(text.size()));
    return o;
}

// A listing with every page, as the dev server sends it.
Obj shopListing() {
    // The skill on sale is taken from the loaded content, so the shop's skill row names a card
    // that exists there. The fixed name is used only when there is no skill.
    Info* skill = firstOf(SquadSelection::SKILL);
    const std::string key = skill ? skill->getName() : "Meteor";
    return json(R"({"special": {"id": 1, "name": "Starter Pack", "package": "bv.special1", "price": 4.99, "cross": "$9.99",
        "chest": [{"name": "Wooden Chest", "count": 1}], "gold": [5000], "gem": [100], "hero": [], "remainTime": 3600},
      "chest": [{"id": 11, "name": "Wooden Chest", "price": 500, "priceType": 1},
                {"id": 12, "name": "Metallic Chest", "price": 60, "priceType": 2},
                {"id": 13, "name": "Magical Chest", "price": 180, "priceType": 2}],
      "gem": [{"id": 21, "name": "Handful of Gems", "package": "bv.gem1", "price": 0.99, "gem": 100},
              {"id": 22, "name": "Bag of Gems", "package": "bv.gem2", "price": 4.99, "gem": 550},
              {"id": 23, "name": "Chest of Gems", "package": "bv.gem3", "price": 9.99, "gem": 1200}],
      "gold": [{"id": 31, "name": "Pile of Gold", "gem": 10, "gold": 1000}, {"id": 32, "name": "Sack of Gold", "gem": 45, "gold": 5000},
               {"id": 33, "name": "Cart of Gold", "gem": 80, "gold": 10000}],
      "skill": [{"id": 51, "name": ")" + key + R"(", "price": 20, "priceType": 2, "quantity": 3}]})");
}

// Opens the shop on one page without a server, by handing it the listing directly. The purchase
// flag and the wanted page are set before the listing arrives, so both are known when the pages
// are filled.
SmPopup* shopOn(ShopPopup::Type page, bool boughtGems = true) {
    GameManager::getInstance()->setBuyGem(boughtGems);
    // This object ends with the function, while the shop is drawn in later frames, so onListing
    // has to take what it needs during the call.
    Obj listing = shopListing();
    ShopPopup* shop = ShopPopup::getInstance();
    shop->setPreferTab(page);
    shop->onListing(&listing);
    return shop;
}

// The two counts choose the look of the wheel's button: 1 and 3 for the free case, 0 and 2 for the
// video case, 0 and 0 for the paid one, where buyPrice is all that is left.
Obj wheelData(int free, int ads) {
    Obj w = json(R"({"list": [{"type": "gold", "name": "gold", "value": 100}, {"type": "energy", "name": "energy", "value": 5},
        {"type": "gem", "name": "gem", "value": 5}, {"type": "chest", "name": "Wooden Chest", "value": 1},
        {"type": "gold", "name": "gold", "value": 300}, {"type": "energy", "name": "energy", "value": 10},
        {"type": "gem", "name": "gem", "value": 20}, {"type": "chest", "name": "Metallic Chest", "value": 1}], "buyPrice": 20})");
    // Added after parsing, so the text above stays one constant and only the counts differ between
    // cases.
    w.add("spinRemain", free);
    w.add("adsSpinCount", ads);
    return w;
}

TEST_F(PopupLayout, EveryPartLiesOnTheScreenAndInItsPanelAndItsButtonsTakeATapAtTheirCentres) {
    // The name labels the failures and is also the file name of the picture, so it must be unique
    // and fit for a path. The opener gets the fixture as an argument, runs after SetUp, and
    // returns what to check.
    struct Case {
        const char* name;
        std::function<Shown(PopupLayout&)> open;
    };
    // A new popup needs only a new row here. If it is a singleton it also needs its
    // destroyInstance in TearDown, or its state would carry over into the following cases.
    const std::vector<Case> cases = {
        {"squad", [](PopupLayout&) { SquadPopup::getInstance()->show(); return popup(SquadPopup::getInstance()); }},
        {"squad-upgrade-buildings", [](PopupLayout&) { SquadPopup::getInstance()->showUpgrade(SquadSelection::TOWER); return popup(SquadPopup::getInstance()->getUpgrade()); }},
        {"squad-upgrade-heroes", [](PopupLayout&) { SquadPopup::getInstance()->showUpgrade(SquadSelection::HERO); return popup(SquadPopup::getInstance()->getUpgrade()); }},
        {"squad-upgrade-skills", [](PopupLayout&) { SquadPopup::getInstance()->showUpgrade(SquadSelection::SKILL); return popup(SquadPopup::getInstance()->getUpgrade()); }},
        {"hero", [](PopupLayout&) { HeroPopup::getInstance()->show(firstOf(SquadSelection::HERO)); return popup(HeroPopup::getInstance()); }},
        {"research", [](PopupLayout&) {
             // The level and the remaining time are set before show, so the popup opens on a
             // building whose research is already running.
             Info* b = firstOf(SquadSelection::TOWER);
             b->setUpgradeLevel(1);
             b->setRemainTime(5000);
             UpgradeDetails::getInstance()->show(b);
             return popup(UpgradeDetails::getInstance());
         }},
        {"research-done", [](PopupLayout&) {
             Info* b = firstOf(SquadSelection::TOWER);
             b->setUpgradeLevel(1);
             UpgradeDone::getInstance()->show(b);
             return popup(UpgradeDone::getInstance());
         }},
        {"pause", [](PopupLayout&) { return popup(PausePopup::show([](int) {})); }},
        {"daily-reward", [](PopupLayout&) {
             // The values agree with each other: dailyLogin is 3 and addGold is 200, which is the
             // third award in the list. The sixth award has a type and a name of its own, so that
             // cell is covered too.
             Obj* profile = reply(R"({"dailyLogin": 3, "addGold": 200, "addGem": 0, "gold": 1200, "gem": 50, "dailyLoginAwardNew": [
               {"awardType": 1, "award": 100}, {"awardType": 2, "award": 5}, {"awardType": 1, "award": 200}, {"awardType": 2, "award": 10},
               {"awardType": 1, "award": 500}, {"awardType": 3, "award": 1, "name": "Wooden Chest"}, {"awardType": 2, "award": 30}]})");
             // The popup's show takes no data, so the profile has to reach GameManager first.
             GameManager::getInstance()->setDailyReward(profile);
             DailyPopup::getInstance()->show(false);
             return popup(DailyPopup::getInstance());
         }},
        {"daily-tasks", [](PopupLayout&) {
             TaskPopup::getInstance()->showDailyTask(reply(kTasks));
             return popup(TaskPopup::getInstance());
         }},
        {"achievements", [](PopupLayout&) {
             TaskPopup::getInstance()->showAchievement(reply(kAchievements));
             return popup(TaskPopup::getInstance());
         }},
        {"achievement-done", [](PopupLayout&) {
             // Passes only the inner array, not the whole reply. The array belongs to the reply,
             // which is not held by a variable here.
             AchievementDone::getInstance()->setData(reply(kAchievements)->at("achievements"));
             return popup(AchievementDone::getInstance());
         }},
        {"suggest-hard", [](PopupLayout&) { return popup(SuggestHard::show(1, 2, [](int, int) {})); }},
        {"all-clear", [](PopupLayout&) {
             // Not a singleton: each call makes a new popup, so TearDown has no line for it.
             CleanAllPopup* p = CleanAllPopup::create();
             p->show();
             return popup(p);
         }},
        {"confirm", [](PopupLayout&) {
             ConfirmPopup* p = ConfirmPopup::create();
             p->showConfirm("Network has problem, do you want to retry?", [] {});
             return popup(p);
         }},
        {"confirm-rich", [](PopupLayout&) {
             ConfirmPopup2* p = ConfirmPopup2::create();
             // The colour tag is part of the string, so this covers a question whose markup must
             // not count as visible text.
             p->showConfirm("Spend <font color='#ffffff'>50</font> gems to finish now?", [] {});
             return popup(p);
         }},
        {"message", [](PopupLayout&) { return popup(MessagePopup::show("ALERT", "A new version is out: update the game to keep playing with your friends.", "OK", [] {})); }},
        {"difficulty", [](PopupLayout&) { return popup(StarSelector::show(0, 1, "maps/level01.png", [](int) {})); }},
        {"finish-win", [](PopupLayout&) { return popup(FinishPopup::show(2, 3, 1250, [](int) {})); }},
        {"finish-lose", [](PopupLayout&) { return popup(FinishPopup::show(0, 3, 0, [](int) {})); }},
        {"shop-special", [](PopupLayout&) { return popup(shopOn(ShopPopup::SPECIAL)); }},
        {"shop-chests", [](PopupLayout&) { return popup(shopOn(ShopPopup::CHEST)); }},
        {"shop-gems-first-purchase", [](PopupLayout&) { return popup(shopOn(ShopPopup::GEM, false)); }},
        {"shop-gems", [](PopupLayout&) { return popup(shopOn(ShopPopup::GEM)); }},
        {"shop-gold", [](PopupLayout&) { return popup(shopOn(ShopPopup::GOLD)); }},
        {"shop-skills", [](PopupLayout&) { return popup(shopOn(ShopPopup::SKILL)); }},
        {"shop-buy-question", [](PopupLayout&) {
             shopOn(ShopPopup::GOLD);
             // The second gold pack costs 45 gems in shopListing, so 500 is enough and the request
             // leads to the question about buying it.
             Manager::getInstance()->setGem(500);
             ShopPopup::getInstance()->requestBuy(ShopPopup::getInstance()->getPacks(ShopPopup::GOLD)[1].get(), ShopPopup::GOLD, "#f7e56f");
             // The question opens on top of the shop, so it is the last popup in the screen's
             // list. The checks then use its panel, not the shop's.
             return popup(SmScreen::current()->getPopups().back());
         }},
        {"chest-info", [](PopupLayout&) {
             Obj pack = json(R"({"name": "Metallic Chest", "addGold": 500, "addGem": 15, "addHero": 3})");
             return popup(ChestInfo::show(&pack));
         }},
        {"chest-result", [](PopupLayout&) {
             Info* hero = firstOf(SquadSelection::HERO);
             // This local hides the reply function of the same name inside the lambda.
             Obj reply = json(R"({"chestName": "Magical Chest", "addGem": 12, "addGold": 640, "gem": 60, "gold": 2000})");
             Obj* cards = new Obj();
             cards->add(hero ? hero->getNameID() : "Knight", 2);
             // A card name that matches no hero, to show that the result can still be laid out
             // with it.
             cards->add("nobody", 1);
             reply.add("cards", cards);
             // The map keeps its own reference after add, so the one from new is given back here.
             // Releasing before the add would destroy the cards.
             cards->release();
             ChestPopup* chest = ChestPopup::create();
             chest->openChest(&reply);
             return popup(chest);
         }},
        {"wheel-free", [](PopupLayout&) {
             Obj w = wheelData(1, 3);
             WheelPopup::getInstance()->show(&w);
             return popup(WheelPopup::getInstance());
         }},
        {"wheel-video", [](PopupLayout&) {
             Obj w = wheelData(0, 2);
             WheelPopup::getInstance()->show(&w);
             return popup(WheelPopup::getInstance());
         }},
        {"wheel-paid", [](PopupLayout&) {
             Obj w = wheelData(0, 0);
             WheelPopup::getInstance()->show(&w);
             return popup(WheelPopup::getInstance());
         }},
        {"reward-notice", [](PopupLayout& t) {
             notifyAddGem(120, 0);
             // The third field is false because a notice has nothing to tap.
             Shown shown{{}, nullptr, false};
             // The notices are not returned by the call, so they are looked up among the screen's
             // children by their draw order. If none is found the list stays empty and the check
             // on the number of drawn nodes fails.
             for (Node* c : t.screen->getChildren())
                 if (c->getLocalZOrder() == 4000) shown.roots.push_back(c);  // the notices sit above everything
             return shown;
         }},
        {"new-pack-one-bought", [](PopupLayout&) {
             // One pack is bought and the other is not, and the second has no gem field, so both
             // states and a shorter pack are laid out together.
             Obj list = json(R"([{"id": 41, "name": "Hero Pack", "package": "bv.newpack1", "price": 2.99, "oldPrice": 5.99, "bought": 1, "gem": 200, "gold": 2000},
                                 {"id": 42, "name": "Gold Pack", "package": "bv.newpack2", "price": 1.99, "oldPrice": 3.99, "bought": 0, "gold": 8000}])");
             NewPack::getInstance()->show(&list);
             return popup(NewPack::getInstance());
         }},
        {"arena", [](PopupLayout&) {
             PvPPopup::getInstance()->show(arenaReply(kArenaInfo));
             PvPPopup::getInstance()->toggleBet(1);
             return popup(PvPPopup::getInstance());
         }},
        {"arena-top10", [](PopupLayout&) {
             PvPPopup::getInstance()->show(arenaReply(kArenaInfo));
             PvPPopup::getInstance()->showLayer(PvPPopup::TOP);
             return popup(PvPPopup::getInstance());
         }},
        {"arena-searching", [](PopupLayout&) {
             PvPStart::getInstance()->show(arenaReply(kArenaQueued));
             return popup(PvPStart::getInstance());
         }},
        {"arena-opponent", [](PopupLayout&) {
             // The uid 7 is player1 in kArenaFound, so the client can tell that player2 is the
             // opponent. It has to be set before the match reply is read.
             SuperManager::getInstance()->setUID(7);
             PvPStart::getInstance()->show(arenaReply(kArenaQueued));
             PvPStart::getInstance()->onFound(0, arenaReply(kArenaFound));
             Shown shown = popup(PvPStart::getInstance());
             // The checks run after 90 frames, which is 1.5 s, so they fall well within that wait.
             shown.buttons = false;  // the match is on: nothing to tap for three seconds
             return shown;
         }},
        {"arena-won", [](PopupLayout&) {
             PvPResult* p = PvPResult::create();
             // The numbers follow on from kArenaQueued: 1188 + 16 = 1204. The lost case below does
             // the same with 1188 - 16 = 1172 and a negative change to display.
             p->show(arenaReply(R"({"isWin":1,"gem":68,"addGem":18,"elo":1204,"addElo":16})"));
             return popup(p);
         }},
        {"arena-lost", [](PopupLayout&) {
             PvPResult* p = PvPResult::create();
             p->show(arenaReply(R"({"isWin":0,"gem":30,"addGem":0,"elo":1172,"addElo":-16})"));
             return popup(p);
         }},
        {"battle-arena", [](PopupLayout& t) {
             SuperManager::getInstance()->setUID(7);
             // The name is far longer than the usual ones, to test that the enemy bar holds it
             // within the screen. It is set before the battle starts.
             t.screen->getEnemy()->setData("Ann the Unyielding of the Northern Marches", 1412);
             t.screen->requestStart(0, true);
             t.waitBattle();
             return Shown{{t.screen->getEnemy(), t.screen->getHeroBar(), t.screen->getSkillBar()}, nullptr};
         }},
        {"settings", [](PopupLayout&) { SettingPopup::showSetting(); return popup(SettingPopup::getInstance()); }},
        {"rate", [](PopupLayout&) { RatePopup::getInstance()->show(); return popup(RatePopup::getInstance()); }},
        {"walkthrough", [](PopupLayout&) { VideoPopup::getInstance()->show(3); return popup(VideoPopup::getInstance()); }},
        {"promotion", [](PopupLayout&) {
             Obj* o = Obj::create(Obj::Map);
             o->add("title", "WINTER SALE");
             o->add("buttonText", "TO THE SHOP");
             o->add("target", "shop_gem");
             return popup(AdsPopup::show(o));
         }},
        {"encyclopedia-heroes", [](PopupLayout&) { EncyPopup::getInstance()->show(); return popup(EncyPopup::getInstance()); }},
        {"encyclopedia-monsters", [](PopupLayout&) {
             // The popup is shown first and then switched, so the tab change is laid out on an
             // open popup as when a player taps it.
             EncyPopup::getInstance()->show();
             EncyPopup::getInstance()->showTab(EncyPopup::MONSTERS);
             return popup(EncyPopup::getInstance());
         }},
        {"friends", [](PopupLayout&) {
             Obj* list = Obj::create(Obj::Array);
             for (const char* name : {"Ann", "Bo", "Cyrillus the Long-Named"}) {
                 Obj* f = Obj::create(Obj::Map);
                 f->add("name", name);
                 f->add("level", 7);
                 // The star count is a string while the level is a number, so the row must read
                 // both forms.
                 f->add("star", "19");
                 list->add(f);
             }
             FriendListing* f = FriendListing::getInstance();
             f->setData(list, FriendListing::FRIENDS);
             f->setInvited(2, 5);
             f->show();
             return popup(f);
         }},
        {"friends-invite", [](PopupLayout&) {
             Obj* list = Obj::create(Obj::Array);
             for (int i = 0; i < 5; ++i) {
                 Obj* f = Obj::create(Obj::Map);
                 // Invite rows carry a name and an id but no level or star, unlike the friends
                 // rows above.
                 f->add("name", "Friend " + std::to_string(i));
                 f->add("id", "fb-" + std::to_string(i));
                 list->add(f);
             }
             FriendListing* f = FriendListing::getInstance();
             f->setData(list, FriendListing::INVITE);
             f->setInvited(2, 5);
             f->show();
             return popup(f);
         }},
        {"leaderboard-season", [](PopupLayout&) {
             Obj* reply = Obj::create(Obj::Map);
             // The second player's name is empty, so a row without one is laid out as well. The
             // local string hides the json function inside this lambda.
             const std::string json = R"({"name":"Season 2901","status":2,"remainTime":3600,"data":[
                 {"uid":3,"name":"Ann","rank":"1","point":57},{"uid":4,"name":"","rank":"2","point":41},
                 {"uid":5,"name":"Cy","rank":"3","point":12},{"uid":6,"name":"Dee","rank":"4","point":3}]})";
             reply->loadFrom(json.data(), int(json.size()));
             // The reply is handed over as if it had come from the network, so no server is
             // needed. Event 31 carries the player list, and 32 in the next case carries the list
             // of rewards.
             TopPopup::getInstance()->onNetworkEvent(0, 31, reply);
             return popup(TopPopup::getInstance());
         }},
        {"leaderboard-rewards", [](PopupLayout&) {
             Obj* reply = Obj::create(Obj::Map);
             // The first reward is for a single rank and includes a hero; the second covers ranks
             // 4 to 10 and has none, so both row forms appear.
             const std::string json = R"({"name":"Season 2901","status":2,"remainTime":3600,"data":[
                 {"from":1,"to":1,"name":"Season champion","hero":"Knight","heroCount":3,"gem":100,"gold":2000},
                 {"from":4,"to":10,"name":"Season top ten","gem":30,"gold":600}]})";
             reply->loadFrom(json.data(), int(json.size()));
             TopPopup::getInstance()->onNetworkEvent(0, 32, reply);
             return popup(TopPopup::getInstance());
         }},
        {"top-reward", [](PopupLayout&) {
             Obj* reward = Obj::create(Obj::Map);
             reward->add("id", "season-7");
             reward->add("title", "Season champion");
             reward->add("message", "Rank 1 last season");
             reward->add("gold", 2000);
             reward->add("gem", 100);
             reward->add("hero", "Knight");
             reward->add("heroCount", 3);
             return popup(TopReward::show(33, reward));
         }},
        {"encyclopedia-buildings", [](PopupLayout&) {
             EncyPopup::getInstance()->show();
             EncyPopup::getInstance()->showTab(EncyPopup::BUILDINGS);
             return popup(EncyPopup::getInstance());
         }},
        {"battle-bars", [](PopupLayout& t) {
             t.startBattle();
             return t.hud();
         }},
        {"battle-hero-armed", [](PopupLayout& t) {
             t.startBattle();
             // Calls the handler directly instead of sending a touch, so the case does not depend
             // on where the item lies.
             t.screen->getHeroBar()->onItem(0);
             return t.hud();
         }},
        {"battle-hero-description", [](PopupLayout& t) {
             t.startBattle();
             t.frames(20);  // the loading layer gone
             GameBar::Item* item = t.screen->getHeroBar()->at(0);
             // The point is half the button's width across and 60 units up in the button's own
             // space. It is converted because the dispatcher takes world positions.
             const Vec2 at = item->button->convertToWorldSpace(Vec2(item->button->getContentSize().width / 2, 60));
             // The touch is not ended in this case, so the description is still up when the checks
             // run. Its id of 9 differs from the 7 used for the test taps, which keeps the two
             // touches apart.
             t.director->getEventDispatcher()->touchBegan(9, at);  // held: the description shows
             t.frames(40);
             return t.hud();
         }},
        {"hero-reward", [](PopupLayout&) { return popup(HeroReward::show(HeroReward::heroToShow(), nullptr)); }},
        {"battle-skill-armed", [](PopupLayout& t) {
             t.startBattle();
             // The hint is written into the skill's data before the item is armed, so it is there
             // when the bar builds its text. The index requires at least two skills in the bar,
             // which is why SetUp selects the whole squad.
             t.screen->getSkillBar()->at(1)->info->getData()->add("hint", "Tap on the road to freeze the monsters there");
             t.screen->getSkillBar()->onItem(1);
             return t.hud();
         }},
        {"battle-skill-bubble", [](PopupLayout& t) {
             t.startBattle();
             Info* skill = t.screen->getSkillBar()->at(0)->info;
             // Both values have to be in place before onItem reads the skill. Only the confirm bar
             // is then checked, because hud is asked for the bubble alone.
             skill->getData()->add("fast", 1);
             skill->getData()->add("hint", "Rains fire on every monster on the map.");
             t.screen->getSkillBar()->onItem(0);
             return t.hud(true);
         }},
    };
    const char* looks = std::getenv("BV_LOOKS_DIR");
    // Undoes the SetUp that gtest has already run, so that each pass of the loop can call its own
    // pair without leaking a screen.
    TearDown();  // each case sets up its own screen
    for (const Case& c : cases) {
        // Adds the case name to each failure reported in this pass, including those from the
        // helpers.
        SCOPED_TRACE(c.name);
        SetUp();
        Shown shown = c.open(*this);
        frames(90);  // show transitions done
        if (looks) snapshot(looks, c.name);

        std::vector<Drawn> drawn;
        for (Node* root : shown.roots) {
            // A failed ASSERT leaves the whole test in the middle of a case. That is still
            // balanced, because gtest then runs TearDown for the SetUp made in this pass.
            ASSERT_NE(root, nullptr);
            collect(root, nullptr, drawn);
        }
        // Without this a popup that draws nothing would pass every check below, since each of them
        // loops over the drawn nodes.
        EXPECT_GT(drawn.size(), 1u);
        const Rect screenArea(0, 0, kW, kH);
        // Measured after the 90 frames, because the conversion includes any scale or offset that
        // the popup still has during its transition.
        const Rect area = shown.popup ? panelOf(shown.popup) : screenArea;
        for (const Drawn& d : drawn) {
            if (d.node == shown.popup) continue;  // its own box is its bound's size at its centre
            EXPECT_TRUE(inside(d.box, screenArea)) << describe(d.node, d.box) << " leaves the screen";
            EXPECT_TRUE(inside(d.box, area)) << describe(d.node, d.box) << " leaves its panel";
        }
        // Each pair is compared once, across all the roots. The boxes are the clipped ones, so
        // rows scrolled out of view cannot clash with text outside the list. Empty labels have
        // nothing to cover and are skipped.
        for (size_t i = 0; i < drawn.size(); ++i) {
            auto* a = dynamic_cast<const SmLabel*>(drawn[i].node);
            if (!a || a->getString().empty()) continue;
            for (size_t j = i + 1; j < drawn.size(); ++j) {
                auto* b = dynamic_cast<const SmLabel*>(drawn[j].node);
                if (b && !b->getString().empty() && overlap(drawn[i].box, drawn[j].box))
                    ADD_FAILURE() << describe(a, drawn[i].box) << " overlaps " << describe(b, drawn[j].box);
            }
        }
        // A button's caption sits on the button.
        for (const Drawn& d : drawn) {
            // Only a label directly under a button counts as its caption. The clipped label is
            // held against the whole button, so a button partly scrolled out of view does not
            // fail.
            auto* l = dynamic_cast<const SmLabel*>(d.node);
            auto* b = l ? dynamic_cast<const SmButton*>(l->getParent()) : nullptr;
            if (b && !l->getString().empty() && !inside(d.box, worldBox(b)))
                ADD_FAILURE() << describe(l, d.box) << " is off its button " << describe(b, worldBox(b));
        }
        // Buttons side by side, not over each other: a tap between them would be a guess.
        std::vector<const Drawn*> live;
        // Disabled buttons are left out, as they take no tap and may share a place with an enabled
        // one.
        for (const Drawn& d : drawn)
            if (auto* b = dynamic_cast<SmButton*>(const_cast<Node*>(d.node)); b && b->isEnable()) live.push_back(&d);
        for (size_t i = 0; i < live.size(); ++i)
            for (size_t j = i + 1; j < live.size(); ++j)
                if (overlap(live[i]->box, live[j]->box))
                    ADD_FAILURE() << describe(live[i]->node, live[i]->box) << " overlaps " << describe(live[j]->node, live[j]->box);
        int buttons = 0;
        for (const Drawn& d : drawn) {
            auto* b = dynamic_cast<SmButton*>(const_cast<Node*>(d.node));
            if (!b || !b->isEnable()) continue;  // a disabled choice takes no tap
            ++buttons;
            bool pressed = false;
            // The hook reports that the button has taken the press, without running its action. It
            // captures a local by reference, so it has to be removed before this pass of the loop
            // ends.
            b->setOnDark([&pressed] { pressed = true; });
            // The centre of the visible part, so a button half hidden by its scroll view is tapped
            // where the player could reach it.
            const Vec2 centre(d.box.getMidX(), d.box.getMidY());
            // Sent through the dispatcher, not to the button itself, so another node lying on top
            // that takes the touch makes the check fail.
            director->getEventDispatcher()->touchBegan(7, centre);
            // Cancelled rather than ended, so the button does not act. A completed tap could close
            // the popup and leave the remaining entries in drawn pointing at nodes that are gone.
            director->getEventDispatcher()->touchCancelled(7, centre);
            b->setOnDark(nullptr);
            EXPECT_TRUE(pressed) << describe(b, d.box) << " does not take a tap at its centre";
        }
        // Catches a popup whose buttons are all missing or disabled, which the loop above would
        // pass over in silence.
        if (shown.buttons) {
            EXPECT_GT(buttons, 0);
        }
        // The nodes in drawn may be gone after this, so nothing below it may use them.
        TearDown();
    }
    // The loop has torn down its last case, so one more SetUp gives the closing TearDown a live
    // screen to release.
    SetUp();  // the fixture's own TearDown follows
}

}  // namespace
