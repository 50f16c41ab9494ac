// The daily reward calendar, the task popup's two tabs and the achievement announcer, headless:
// what each row and card shows for each state of its task or achievement, what their buttons
// send or open, that every reward is shown once, and how malformed lists are shown.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "core/SmAudioManager.h"
#include "screens/Achievement.h"
#include "screens/AchievementDone.h"
#include "screens/AchievementItem.h"
#include "screens/ConfirmPopup2.h"
#include "screens/DailyItem.h"
#include "screens/DailyPopup.h"
#include "screens/DailyTask.h"
#include "screens/DailyTaskItem.h"
#include "screens/Dot.h"
#include "screens/MetaPopups.h"
#include "screens/PlayScreen.h"
#include "screens/SquadSelection.h"
#include "screens/StarSelector.h"
#include "screens/TaskPopup.h"
#include "screens/WorldMapImages.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ScreenFixture.h"

namespace {

// A text that fails to load records a test failure but still returns the object, so a bad literal
// shows up as its own failure. Callers mostly write parse(...).get(), where the reference ends
// with the statement: whatever receives the pointer has to keep what it needs by itself.
engine::RefPtr<Obj> parse(const std::string& text) {
    engine::RefPtr<Obj> o = engine::RefPtr<Obj>::adopt(new Obj());
    EXPECT_TRUE(o->loadFrom(text.data(), int(text.size()))) << text;
    return o;
}

// The popups are singletons, so without this the state of one test would reach the next. The
// sender is cleared too, because the one set by DailyOnLevelScreen captures the fixture and must
// not outlive it.
void dropDailyPopups() {
    DailyPopup::destroyInstance();
    TaskPopup::destroyInstance();
    AchievementDone::destroyInstance();
    TaskPopup::setSender(nullptr);
}

// Builds a login reply with seven list entries, of which the bare 7 is not a day, leaving six.
// `today` counts from 1. `extra` is pasted straight after that number, so it must begin with a
// comma, as in `, "addGold": 100`.
std::string week(int today, const std::string& extra = "") {
    return R"({"dailyLogin": )" + std::to_string(today) + extra + R"(, "dailyLoginAwardNew": [
      {"awardType": 1, "award": 100}, {"awardType": 2, "award": 1}, {"awardType": 3, "award": 1, "name": "Wooden Chest"},
      {"awardType": 3, "award": 1, "name": "Magical Chest"}, 7, {"awardType": 1, "award": 500}, {"awardType": 9, "award": 4}]})";
}

// --- the login calendar, over a screen that records the fly-ins and chests ---

class DailyCalendar : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        screen = run(new ProbeScreen());
    }
    void TearDown() override {
        dropDailyPopups();
        ScreenTest::TearDown();
    }
    // Sets the reward afresh on each call, then opens the calendar; the result tells whether it
    // opened. `automatic` is true for the calendar opening by itself and false for the player's
    // button.
    bool show(const std::string& profile, bool automatic) {
        gm->setDailyReward(parse(profile).get());
        return DailyPopup::getInstance()->show(automatic);
    }
    ProbeScreen* screen = nullptr;
};

// Each table case parses a reply of its own, so its reward counts as new. The part after the table
// opens one reply twice and then a second reply, which is where "once" is decided.
TEST_F(DailyCalendar, TodaysRewardIsShownOncePerLoginReplyAndOnlyNewRewardsOpenItByThemselves) {
    // `golds` and `gems` are the amounts expected to fly in, in order, and `chests` is the number
    // of chests opened.
    struct Case {
        const char* name;
        std::string profile;
        bool automatic, shows;
        std::vector<long long> golds, gems;
        int chests;
    };
    // With nothing added, only the button opens the calendar. Gold wins over gems: addGold 40 with
    // addGem 5 gives one fly-in of 40 and none for the gems. The chest case carries 60 gold and 2
    // gems as well, yet expects no fly-in at all, only the chest.
    const std::vector<Case> cases = {
        {"no calendar", R"({"addGold": 100, "dailyLogin": 1})", false, false, {}, {}, 0},
        {"calendar not a list", R"({"addGold": 100, "dailyLoginAwardNew": {"day": 1}})", false, false, {}, {}, 0},
        {"taken already, automatic", week(1, R"(, "addGold": 0, "addGem": 0)"), true, false, {}, {}, 0},
        {"taken already, from the button", week(1, R"(, "addGold": 0, "addGem": 0)"), false, true, {}, {}, 0},
        {"gold", week(1, R"(, "addGold": 100)"), true, true, {100}, {}, 0},
        {"gems", week(2, R"(, "addGem": 5)"), true, true, {}, {5}, 0},
        {"both: the gold fly-in only", week(2, R"(, "addGold": 40, "addGem": 5)"), true, true, {40}, {}, 0},
        {"a chest", week(3, R"(, "addGold": 60, "addGem": 2, "cards": {}, "chestName": "Metallic Chest", "name": "Player 7")"), true, true, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The probe screen is shared by all cases and only appends, so what the previous case
        // recorded has to go first.
        screen->golds.clear(), screen->gems.clear(), screen->chests.clear();
        Manager::getInstance()->setGold(1000);
        EXPECT_EQ(show(c.profile, c.automatic), c.shows);
        EXPECT_EQ(DailyPopup::getInstance()->isShowing(), c.shows);
        std::vector<long long> golds, gems;
        // Only the first half of each recorded pair, the amount, is compared.
        for (auto& g : screen->golds) golds.push_back(g.first);
        for (auto& g : screen->gems) gems.push_back(g.first);
        EXPECT_EQ(golds, c.golds);
        EXPECT_EQ(gems, c.gems);
        // This has to stop the test on a mismatch, since chests[0] is read below.
        ASSERT_EQ(int(screen->chests.size()), c.chests);
        // The chest shows under its own kind, and the balances stay the server's meanwhile.
        if (c.chests) {
            // The profile has both a chestName and a name, "Player 7". The recorded chest must
            // carry the former as its name.
            EXPECT_EQ(parse(screen->chests[0])->getString("name", ""), "Metallic Chest");
        }
        EXPECT_EQ(Manager::getInstance()->getGold(), 1000);
        DailyPopup::getInstance()->hide();
        frames(30);
    }

    // The same reply opened again shows the calendar but not the reward; a new login's does.
    engine::RefPtr<Obj> login = parse(week(1, R"(, "addGold": 100)"));
    // Set once, outside the loop. The fixture's show() would set the reward again on each pass,
    // and the point here is one reply opened twice.
    gm->setDailyReward(login.get());
    screen->golds.clear();
    for (int i = 0; i < 2; ++i) {
        // The first pass opens as the login does, the second as the button does.
        EXPECT_TRUE(DailyPopup::getInstance()->show(i == 0));
        DailyPopup::getInstance()->hide();
        frames(30);
    }
    EXPECT_EQ(screen->golds.size(), 1u);
    gm->setDailyReward(parse(week(2, R"(, "addGold": 100)")).get());
    EXPECT_TRUE(DailyPopup::getInstance()->show(true));
    // The list was not cleared in between: one fly-in from the first login plus one from this one
    // makes two.
    EXPECT_EQ(screen->golds.size(), 2u);
}

// Covers three list shapes: a short one with an entry that is no day, a login day beyond the end,
// and a list longer than the visible grid.
TEST_F(DailyCalendar, DaysShowTodayTheDaysTakenTheirRewardAndSkipWhatIsNotADay) {
    ASSERT_TRUE(show(week(3), false));
    DailyPopup* p = DailyPopup::getInstance();
    ASSERT_EQ(p->getItemCount(), 6);  // the entry that is not a day is left out
    struct Row {
        bool today, claimed;
        const char* amount;  // null: no amount shown
        int icon;
    };
    // Day 3 is today, so rows 0 and 1 are taken and row 2 is today. The skipped entry closes up,
    // which puts the 500 gold in row 4. Awards of 1, gems or chest, show no amount. The last row
    // has an award type without an image: it still shows its 4, but its icon is -1.
    const Row rows[] = {{false, true, "100", 32}, {false, true, nullptr, 30}, {true, false, nullptr, 26},
                        {false, false, nullptr, 27}, {false, false, "500", 32}, {false, false, "4", -1}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        DailyItem* item = p->itemAt(i);
        EXPECT_EQ(item->isToday(), rows[i].today);
        EXPECT_EQ(item->isClaimed(), rows[i].claimed);
        if (rows[i].amount) {
            ASSERT_NE(item->getAmount(), nullptr);
            EXPECT_EQ(item->getAmount()->getString(), rows[i].amount);
        } else {
            EXPECT_EQ(item->getAmount(), nullptr);
        }
        // The image is looked up from the item's own data, so this also checks that each row holds
        // the right entry. A result of -1 must go with an item that has no icon node.
        EXPECT_EQ(DailyItem::iconImage(item->getData()->getInt("awardType", 0), item->getData()->getString("name", "")), rows[i].icon);
        EXPECT_EQ(item->getIcon() != nullptr, rows[i].icon >= 0);
        // No day can be tapped, not even today's: the reward comes from opening the calendar.
        EXPECT_FALSE(item->isEnable());
    }

    // A day past the end of the list: no day is today and every day is taken.
    ASSERT_TRUE(show(week(40), false));
    // With 40 as today and six rows, every row lies before today.
    for (int i = 0; i < p->getItemCount(); ++i) EXPECT_TRUE(p->itemAt(i)->isClaimed() && !p->itemAt(i)->isToday());
    // A cycle longer than one screen of days: every day is there, the grid scrolls to them.
    std::string many = R"({"dailyLogin": 30, "dailyLoginAwardNew": [)";
    // The comma goes before each entry but the first. Login day 30 is then index 29.
    for (int i = 0; i < 40; ++i) many += std::string(i ? "," : "") + R"({"awardType": 1, "award": 10})";
    ASSERT_TRUE(show(many + "]}", false));
    EXPECT_EQ(p->getItemCount(), 40);
    EXPECT_TRUE(p->itemAt(29)->isToday());
}

// --- the task popup and the announcer on the level screen ---

class DailyOnLevelScreen : public ScreenTest {
protected:
    // The configuration and unit catalogue are loaded once for the suite and shared by its tests.
    static void SetUpTestSuite() {
        GameManager::getInstance()->loadConfig("BRENNVALE");
        ASSERT_TRUE(UnitCatalogue::loadFile("config.dat"));
    }
    void SetUp() override {
        ScreenTest::SetUp();
        SmAudioManager::getInstance()->setSoundExt(".ogg");
        GameMap::setSoundLoadingFloor(0);
        engine::FileUtils::getInstance()->setPopupNotify(false);
        engine::UserDefault::getInstance()->setIntegerForKey("playTutorial", 1);
        MetaPopups::installForGame();
        // Messages from the popups are kept as the id, a space and the JSON body, "{}" without
        // parameters, so a collect of task 4 reads `5 {"missionId":4}`. The level screen has a
        // sender of its own, set below, which drops what it gets; `sent` therefore holds popup
        // traffic only.
        TaskPopup::setSender([this](int id, Obj* p) { sent.push_back(std::to_string(id) + " " + (p ? p->toString() : "{}")); });
        Manager::getInstance()->setEnergy(Manager::kEnergyMax);
        Obj* profile = new Obj(Obj::Map);
        profile->add("levelArray", parse("[3, 2]").get());
        Manager::getInstance()->setData(profile);
        // Gives up the test's own reference once the manager has the profile; `profile` must not
        // be used after this.
        profile->release();
        screen = PlayScreen::create("daily-results.json");
        screen->setSender([](int, Obj*) {});
        gm->setScreen(screen.get());
        auto* scene = engine::Scene::create();
        director->runWithScene(scene);
        scene->addChild(screen.get());
        frames(2);
    }
    void TearDown() override {
        screen = nullptr;
        dropDailyPopups();
        PlayPopups::install(nullptr);
        ScreenTest::TearDown();
        // Removed last, so a results file written while the screen is being torn down goes as
        // well.
        std::remove("daily-results.json");
    }
    // A reply as the socket hands it over: the open popups first, then the level screen.
    void deliver(int code, const std::string& body) {
        Obj* o = new Obj();  // the event takes it over
        ASSERT_TRUE(o->loadFrom(body.data(), int(body.size()))) << body;
        // In these tests code 1 brings the achievement list, 2 answers a collect and 3 brings the
        // daily tasks.
        auto* e = new SmEvent(code, o);
        screen->processEvent(e);
        e->release();
    }
    // Runs one frame on each call so that the grid has placed its items, then looks through the
    // grid's children for the visible one at index `i`. Gives null when there is none, so fetch
    // the row again after each new list instead of keeping the pointer.
    DailyTaskItem* row(int i) {
        DailyTask* panel = TaskPopup::getInstance()->getDailyTask();
        frames(1);
        for (engine::Node* n : panel->getGrid()->getContent()->getChildren())
            if (auto* r = dynamic_cast<DailyTaskItem*>(n); r && r->isVisible() && panel->getGrid()->indexOf(r) == i) return r;
        return nullptr;
    }

    engine::RefPtr<PlayScreen> screen;
    std::vector<std::string> sent;
};

// A task of reply 3; `more` (a JSON object) replaces or adds fields.
std::string task(int id, long long progress, long long goal, int status, const std::string& more = "{}") {
    engine::RefPtr<Obj> t = parse(R"({"id": )" + std::to_string(id) + R"(, "name": "Task )" + std::to_string(id) + R"(", "progress": )" +
                                  std::to_string(progress) + R"(, "goal": )" + std::to_string(goal) + R"(, "status": )" + std::to_string(status) +
                                  R"(, "award": 100, "awardType": 1, "objectName": "", "mode": 0, "level": 2})");
    // Merged last, so that `more` wins over the defaults. The result is text, ready to be joined
    // into a list.
    t->merge(parse(more).get());
    return t->toString();
}

TEST_F(DailyOnLevelScreen, ATaskRowShowsItsStateAndItsButtonSendsOrLeadsAccordingly) {
    struct Case {
        const char* name;
        std::string task;
        DailyTaskItem::Caption caption;
        const char* text;
        bool enabled, highlighted;
    };
    // The button follows the status: 0 is GO, 1 is COLLECT and highlighted, 2 is COMPLETED and
    // disabled. The progress text is held between 0 and the goal, so -5 of 2 reads "0/2" and 9 of
    // 2 reads "2/2". A goal of 0 with status 0 stays at GO.
    const std::vector<Case> cases = {
        {"not started", task(1, 0, 2, 0), DailyTaskItem::GO, "0/2", true, false},
        {"in progress", task(1, 1, 2, 0), DailyTaskItem::GO, "1/2", true, false},
        {"complete", task(1, 2, 2, 1), DailyTaskItem::COLLECT, "2/2", true, true},
        {"collected", task(1, 2, 2, 2), DailyTaskItem::COMPLETED, "2/2", false, false},
        {"negative progress", task(1, -5, 2, 0), DailyTaskItem::GO, "0/2", true, false},
        {"past the goal", task(1, 9, 2, 1), DailyTaskItem::COLLECT, "2/2", true, true},
        {"no goal", task(1, 0, 0, 0), DailyTaskItem::GO, "0/0", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskPopup::getInstance()->showDailyTask(parse("[" + c.task + "]").get());
        DailyTaskItem* r = row(0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getCaption(), c.caption);
        EXPECT_EQ(r->getButton()->getText(), c.caption == DailyTaskItem::GO ? "GO" : c.caption == DailyTaskItem::COLLECT ? "COLLECT" : "COMPLETED");
        EXPECT_EQ(r->getProgressText()->getString(), c.text);
        EXPECT_EQ(r->getButton()->isEnable(), c.enabled);
        EXPECT_EQ(r->getButton()->isSelected(), c.highlighted);
        EXPECT_EQ(r->getAward()->getString(), "x100");
    }

    // COLLECT sends its task's id and keeps the popup.
    sent.clear();
    TaskPopup::getInstance()->showDailyTask(parse("[" + task(4, 150, 150, 1) + "]").get());
    row(0)->act(row(0)->getButton()->getCode());
    // The id sent is the task's own 4, not its row, which is 0.
    EXPECT_EQ(sent, std::vector<std::string>{R"(5 {"missionId":4})"});
    EXPECT_TRUE(TaskPopup::getInstance()->isShowing());

    // GO opens its level's difficulty choice; past the map's end the last level, without a
    // level the player's own.
    const int levels = screen->getLevelCount();
    // An index of -1 marks the pass where the level field is removed. Otherwise the level is held
    // to the map: 99 gives the last index, levels - 1, and -4 gives index 0.
    for (auto [level, index] : std::vector<std::pair<int, int>>{{0, -1}, {99, levels - 1}, {-4, 0}}) {
        engine::RefPtr<Obj> t = parse(task(4, 0, 150, 0, R"({"level": )" + std::to_string(level) + "}"));
        if (index < 0) t->remove("level");  // none: the player's own level
        TaskPopup::getInstance()->showDailyTask(parse("[" + t->toString() + "]").get());
        row(0)->act(row(0)->getButton()->getCode());
        EXPECT_FALSE(TaskPopup::getInstance()->isShowing());
        ASSERT_NE(screen->getStarSelector(), nullptr) << level;
        EXPECT_EQ(screen->getStarSelector()->getLevelIndex(), index < 0 ? Manager::getInstance()->getLevel() - 1 : index) << level;
        // Closes the difficulty choice before the next pass, so that each pass checks the one it
        // opened itself.
        screen->hideAllPopup();
        frames(30);
    }
    sent.clear();

    // A hero task with no hero in the squad asks to choose one first and stays.
    for (Info* i : SquadSelection::getInstance().getSelected(SquadSelection::HERO)) SquadSelection::getInstance().setSelected(i, false);
    TaskPopup::getInstance()->showDailyTask(parse("[" + task(5, 0, 1, 0) + "]").get());
    row(0)->act(row(0)->getButton()->getCode());
    EXPECT_TRUE(TaskPopup::getInstance()->isShowing());
    auto* ask = topPopup<ConfirmPopup2>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->getContentText(), "You need to select at least one hero. Go to squad?");
    // `sent` was cleared just before, so this shows that asking for a hero sends nothing.
    EXPECT_TRUE(sent.empty());
}

// A unit found in the catalogue decides the icon. With no such unit, the id and mode do, and modes
// out of the ordinary, 9 or 2000000000, end at image 151 instead of reading past a table.
TEST_F(DailyOnLevelScreen, ARowsIconComesFromItsUnitOrItsKindAndMode) {
    Info* archer = UnitCatalogue::getInfo("Archer Tower");
    ASSERT_NE(archer, nullptr);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"objectName": "Archer Tower"})", archer->getKey() + "_icon.png"},
        {R"({"id": 3, "mode": 0})", worldMapImage(51)},
        {R"({"id": 8, "mode": 3})", worldMapImage(3)},
        {R"({"id": 4, "mode": 9})", worldMapImage(151)},
        {R"({"objectName": "No Such Unit", "mode": 2000000000})", worldMapImage(151)},
    };
    for (auto& [more, icon] : cases) {
        TaskPopup::getInstance()->showDailyTask(parse("[" + task(2, 0, 5, 0, more) + "]").get());
        EXPECT_EQ(row(0)->getIconName(), icon) << more;
    }
}

TEST_F(DailyOnLevelScreen, TheBonusOpensWhenAllThreeAreDoneTheBadgeCountsWaitingRewardsAndExtraRowsAreLeftOut) {
    struct Case {
        const char* name;
        std::string list;
        int rows, badge;
        const char* bonusCaption;
        bool bonusEnabled;
        bool marks[3];
    };
    const std::string three = task(1, 2, 2, 1) + "," + task(4, 150, 150, 2) + "," + task(8, 5, 5, 1);
    // The bonus is the entry with id 6 and gets no row. The badge counts status 1, bonus included:
    // in the first case tasks 1 and 8 and the bonus make 3, and collecting the bonus leaves 2. A
    // mark is set for status 1 or 2. In the last case the fourth task, id 9, is complete but
    // neither counts for the badge nor acts as the bonus.
    const std::vector<Case> cases = {
        {"three done, bonus waiting", "[" + three + "," + task(6, 3, 3, 1) + "]", 3, 3, "COLLECT", true, {true, true, true}},
        {"bonus collected", "[" + three + "," + task(6, 3, 3, 2) + "]", 3, 2, "FINISHED", false, {true, true, true}},
        {"two done", "[" + task(1, 2, 2, 1) + "," + task(4, 10, 150, 0) + "," + task(8, 5, 5, 2) + "," + task(6, 2, 3, 0) + "]", 3, 1, "COLLECT", false, {true, false, true}},
        {"more than three, and what is not a task", "[7, " + task(1, 0, 2, 0) + ", \"x\", " + task(4, 0, 9, 0) + "," + task(8, 0, 5, 0) + "," + task(9, 1, 1, 1) + "]", 3, 0, "COLLECT", false, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskPopup::getInstance()->showDailyTask(parse(c.list).get());
        DailyTask* panel = TaskPopup::getInstance()->getDailyTask();
        EXPECT_EQ(panel->getGrid()->getItemCount(), c.rows);
        EXPECT_EQ(TaskPopup::getInstance()->getNotifyCount(), c.badge);
        EXPECT_EQ(panel->getBonusButton()->getText(), c.bonusCaption);
        EXPECT_EQ(panel->getBonusButton()->isEnable(), c.bonusEnabled);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(panel->getMark(i)->isSelected(), c.marks[i]) << i;
    }
    // The world map's task badge follows the list the popup shows.
    MetaPopups popups;
    // Goes through MetaPopups instead of TaskPopup directly, since the badge on the world map is
    // what is checked next.
    popups.showDailyTasks(parse("[" + three + "," + task(6, 3, 3, 1) + "]").get());
    ASSERT_NE(screen->getWorld(), nullptr);
    EXPECT_TRUE(screen->getWorld()->getTaskDot()->isVisible());
    sent.clear();
    TaskPopup::getInstance()->getDailyTask()->getBonusButton()->onClickCallback();
    // The bonus is collected with the same message as a task, under its own id.
    EXPECT_EQ(sent, std::vector<std::string>{R"(5 {"missionId":6})"});
}

TEST_F(DailyOnLevelScreen, TheMapsDailyButtonOpensTheCalendarAndItsTaskButtonWaitsForTheList) {
    // The calendar opens at once from the reward already set here, whereas the task button only
    // raises the loading layer until reply 3 arrives.
    gm->setDailyReward(parse(week(2)).get());
    EXPECT_TRUE(MetaPopups::onWorldButton(GameWorld::DAILY, nullptr));
    EXPECT_TRUE(DailyPopup::getInstance()->isShowing());
    EXPECT_TRUE(MetaPopups::onWorldButton(GameWorld::TASKS, nullptr));
    EXPECT_TRUE(LoadingLayer::getInstance()->isShowing());
    EXPECT_FALSE(TaskPopup::getInstance()->isShowing());
    deliver(3, "[" + task(1, 0, 2, 0) + "]");
    EXPECT_FALSE(LoadingLayer::getInstance()->isShowing());
    EXPECT_TRUE(TaskPopup::getInstance()->isShowing());
}

// `level` is the number of steps already collected and shows as stars; status 1 means that a step
// waits to be collected. The award is a string here, unlike the number in a daily task.
std::string achievement(int id, long long progress, long long goal, int level, int status) {
    return R"({"id": )" + std::to_string(id) + R"(, "name": "A)" + std::to_string(id) + R"(", "desc": "Do it", "award": "300", "awardType": 1, "progress": )" +
           std::to_string(progress) + R"(, "goal": )" + std::to_string(goal) + R"(, "level": )" + std::to_string(level) +
           R"(, "status": )" + std::to_string(status) + "}";
}

TEST_F(DailyOnLevelScreen, AnAchievementCardShowsItsStepsAndEitherItsProgressOrItsCollectButton) {
    struct Case {
        const char* name;
        std::string entry;
        bool collect;
        const char* text;
        int stars;
    };
    // Status alone picks the button or the progress text: the card at 50/50 with three stars has
    // status 0 and so shows its text. Progress below zero reads as 0.
    const std::vector<Case> cases = {
        {"not started", achievement(1, 0, 5, 0, 0), false, "0/5", 0},
        {"in progress", achievement(1, 7, 20, 1, 0), false, "7/20", 1},
        {"complete", achievement(1, 20, 20, 1, 1), true, "20/20", 1},
        {"collected, every step", achievement(1, 50, 50, 3, 0), false, "50/50", 3},
        {"negative progress", achievement(1, -1, 5, 0, 0), false, "0/5", 0},
    };
    Achievement* grid = TaskPopup::getInstance()->getAchievements();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setData(parse(R"({"achievements": [)" + c.entry + "]}").get());
        // Asks the grid for its card directly, with no old item to reuse, so the popup need not be
        // open.
        AchievementItem* card = dynamic_cast<AchievementItem*>(grid->getItem(0, nullptr));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getCollect()->isVisible(), c.collect);
        EXPECT_EQ(card->getProgressText()->isVisible(), !c.collect);
        // The text is filled in even while the COLLECT button hides it, as the "20/20" case shows.
        EXPECT_EQ(card->getProgressText()->getString(), c.text);
        EXPECT_EQ(card->getAward()->getString(), "x300");
        for (int k = 0; k < 3; ++k) EXPECT_EQ(card->getStar(k)->isSelected(), k < c.stars) << k;
    }
}

TEST_F(DailyOnLevelScreen, WaitingAchievementsComeFirstAndACollectReplyReplacesItsCardAndIsCreditedOnce) {
    const std::string list = R"({"onlyAward": 0, "achievements": [)" + achievement(1, 1, 5, 0, 0) + "," + achievement(2, 9, 9, 0, 1) + "," +
                             achievement(3, 2, 9, 0, 0) + "," + achievement(4, 5, 5, 1, 1) + "]}";
    deliver(1, list);
    TaskPopup* popup = TaskPopup::getInstance();
    ASSERT_TRUE(popup->isShowing());
    EXPECT_EQ(popup->getTab(), TaskPopup::ACHIEVEMENTS);
    auto order = [&] {
        std::vector<int> ids;
        for (auto& e : popup->getAchievements()->getAchievements()) ids.push_back(e->getInt("id", 0));
        return ids;
    };
    // Statuses 0, 1, 0, 1 for ids 1 to 4: the waiting 2 and 4 move to the front, and each group
    // keeps its order.
    EXPECT_EQ(order(), (std::vector<int>{2, 4, 1, 3}));

    Manager::getInstance()->setGold(100);
    deliver(2, R"({"ec": 0, "id": 2, "name": "A2", "progress": 9, "goal": 30, "level": 1, "status": 0, "award": "20", "addGold": 300, "gold": 400, "addGem": 0, "gem": 50})");
    // Card 2 no longer waits, so 4 goes ahead of it. It still stands before 1, because the
    // reordering starts from the order shown, 2 4 1 3, and not from the ids, which would give 4 1
    // 2 3.
    EXPECT_EQ(order(), (std::vector<int>{4, 2, 1, 3}));
    EXPECT_EQ(popup->getAchievements()->getAchievements()[1]->getInt("goal", 0), 30);
    // 100 plus the 300 added is the server's balance of 400; crediting the reward on top of that
    // balance would give 700.
    EXPECT_EQ(Manager::getInstance()->getGold(), 400);
    // An answer for no card listed, and a refusal, leave the cards as they are.
    deliver(2, R"({"ec": 0, "id": 77, "status": 1, "addGold": 0, "addGem": 0})");
    deliver(2, R"({"ec": 409, "msg": "achievement not finished"})");
    EXPECT_EQ(order(), (std::vector<int>{4, 2, 1, 3}));
    EXPECT_EQ(Manager::getInstance()->getGold(), 400);
}

// The announcer moves on by collect replies: status 1 keeps the same achievement for its next
// step, status 0 goes to the next in the queue, and an empty queue closes it.
TEST_F(DailyOnLevelScreen, TheAnnouncerShowsEachCompletedAchievementInTurnAndAnotherWaitingStepAgain) {
    AchievementDone* done = AchievementDone::getInstance();
    done->setData(parse("[" + achievement(1, 3, 3, 0, 1) + "," + achievement(2, 300, 300, 0, 1) + "]").get());
    ASSERT_TRUE(done->isShowing());
    EXPECT_EQ(done->getId(), 1);
    // The one being shown is not counted in the queue.
    EXPECT_EQ(done->queued(), 1u);
    // The back key is refused, so the announcement stays until its reward is collected.
    EXPECT_FALSE(done->requestBack(true));

    // Collected, and the next step already reached: it is announced again before the next.
    done->getCollect()->setFastMode(true);  // no click debounce in a test
    done->getCollect()->onClick();
    EXPECT_EQ(sent, std::vector<std::string>{R"(2 {"achievementId":1})"});
    deliver(2, R"({"ec": 0, "id": 1, "desc": "Win 20 battles", "award": "300", "awardType": 1, "level": 1, "status": 1, "addGold": 100, "gold": 600})");
    EXPECT_EQ(Manager::getInstance()->getGold(), 600);
    frames(30);
    ASSERT_TRUE(done->isShowing());
    // Still 1, although 2 has been queued from the start: the reply had status 1. The new
    // description below shows that the card was filled from that reply.
    EXPECT_EQ(done->getId(), 1);
    EXPECT_EQ(done->getDesc()->getString(), "Win 20 battles");
    deliver(2, R"({"ec": 0, "id": 1, "level": 2, "status": 0, "addGold": 300, "gold": 900})");
    frames(30);
    ASSERT_TRUE(done->isShowing());
    EXPECT_EQ(done->getId(), 2);
    // No click comes before this reply; the answer alone is enough to finish the announcement. It
    // carries gems and no gold, so the gold stays at the 900 of the reply before.
    deliver(2, R"({"ec": 0, "id": 2, "level": 1, "status": 0, "addGem": 5, "gem": 55})");
    frames(30);
    EXPECT_FALSE(done->isShowing());
    EXPECT_EQ(Manager::getInstance()->getGold(), 900);
}

}  // namespace
