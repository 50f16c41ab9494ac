// The hero level-up and building research popups on a headless root screen: row states and
// timers, the research-finished event, hero max gating, and the paid requests (22, 24, 34) sent
// once per tap with nothing more while one is on its way.
#include <memory>

#include "battle/units/Info.h"
#include "battle/units/Manager.h"
#include "battle/units/UnitCatalogue.h"
#include "core/EntryScale.h"
#include "core/EventCodes.h"
#include "core/SmAudioManager.h"
#include "platform/engine/audio/AudioEngine.h"
#include "screens/ConfirmPopup.h"
#include "screens/HeroPopup.h"
#include "screens/Research.h"
#include "screens/UpgradeDetails.h"
#include "screens/UpgradeDone.h"
#include "net/NativeBridge.h"
#include "screens/UpgradeView.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/units/UnitFixture.h"
#include "ui/SmButton.h"

namespace {

// The numbers the expectations are worked from. The two hero steps lead to level 3 at most, while
// heroMax allows a common hero 5 and a rare one 2. The Archer Tower's steps differ on purpose: the
// first has a video offer, the last takes no time. The Mage Tower's step has a name but no desc.
const char* kCatalogue = R"({
  "heroUpgrade": [{"gold": 200, "card": 2, "hp": 0.1}, {"gold": 400, "card": 4, "hp": 10, "armor": 2}],
  "heroMax": [5, 2, 5, 5],
  "objects": [
    {"type": "home", "name": "Town Center"},
    {"type": "tower", "name": "Archer Tower", "baseUpgrade": [
      {"gold": 300, "time": 3600, "gem": 40, "ads": 600, "desc": "Sharper arrows"},
      {"gold": 500, "time": 7200, "gem": 80},
      {"gold": 900, "time": 0, "gem": 0}]},
    {"type": "tower", "name": "Mage Tower", "baseUpgrade": [{"gold": 400, "time": 120, "gem": 9, "name": "Wider blasts"}]},
    {"type": "hero", "name": "Knight", "nameID": "knight", "rarity": "common",
     "hp": 100, "damageMax": 10, "armor": 5, "resist": 1, "speed": 2},
    {"type": "hero", "name": "Elf", "nameID": "elf", "rarity": "rare", "hp": 80}
  ]})";

// Logs the file name of each sound started and plays nothing. The log belongs to the fixture, so
// the backend must be replaced before the fixture goes away.
struct Sounds : engine::AudioBackend {
    std::vector<std::string>* log;
    explicit Sounds(std::vector<std::string>* l) : log(l) {}
    const char* name() const override { return "recording"; }
    bool start(int, const std::string& path, bool, float) override {
        // Cuts after the last slash. Without a slash rfind() gives npos, and adding 1 wraps to 0,
        // which keeps the whole path.
        log->push_back(path.substr(path.rfind('/') + 1));
        return true;
    }
    void stop(int) override {}
    void setVolume(int, float) override {}
    void pause(int) override {}
    void resume(int) override {}
};

// Puts the clock, the request sender and the audio output under the test's control. Time passes
// for a research when a test adds seconds to clock, not when frames run, and requests land in sent
// until a test answers them with reply().
struct ResearchPopups : ScreenTest {
    int64_t clock = 1000000;
    std::vector<std::pair<int, std::string>> sent;  // request id, compact JSON params
    std::vector<std::string> sounds;
    Info* tower = nullptr;
    Info* knight = nullptr;

    void SetUp() override {
        ScreenTest::SetUp();
        unitfixture::installSkeletons({"towncenter", "archertower", "knight", "elf"});
        Obj* config = unitfixture::parse(kCatalogue);
        UnitCatalogue::loadConfig(config);
        config->release();
        // These pointers come from the catalogue, so they are looked up after it is loaded and are
        // not valid once TearDown() clears it.
        tower = UnitCatalogue::getInfo("Archer Tower");
        knight = UnitCatalogue::getHeroInfo("knight");
        ASSERT_TRUE(tower && knight);
        // This hook and the sender capture the fixture, and TearDown() has to remove both before
        // it is destroyed.
        Info::setClock([this] { return clock; });
        Research::setSender([this](int id, Obj* p) { sent.emplace_back(id, p ? p->toString() : ""); });
        engine::AudioEngine::getInstance()->setBackend(std::unique_ptr<engine::AudioBackend>(new Sounds(&sounds)));
        SmAudioManager::getInstance()->setSoundExt(".ogg");
        run(new ProbeScreen());
        Manager::getInstance()->setGold(1000);
        Manager::getInstance()->setGem(50);
        // Start-up may have queued events; without this they would be counted along with those a
        // test causes.
        dropQueue();
    }
    // Popups go before the catalogue whose entries they show. The hooks are removed while the
    // fixture still exists, and the base class takes down the screen before the catalogue is
    // cleared.
    void TearDown() override {
        HeroPopup::destroyInstance();
        UpgradeDetails::destroyInstance();
        UpgradeDone::destroyInstance();
        // A static call made after the instance is gone, because what check() remembers must not
        // reach the next test.
        UpgradeDone::reset();
        Research::setSender(nullptr);
        Info::setClock(nullptr);
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::NullAudioBackend>());
        SmAudioManager::destroyInstance();
        ScreenTest::TearDown();
        UnitCatalogue::clear();
    }
    UpgradeView* row(int i) { return UpgradeDetails::getInstance()->getRows().at(i); }
    int count(const std::string& sound) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound)); }
    // Adds 1 for each matching code. queued() copies the queue without emptying it, so counts grow
    // until dropQueue() or the screen takes the events.
    int queuedCount(int code) {
        int n = 0;
        for (auto& e : queued()) n += e.first == code;
        return n;
    }
    // A tap as the player makes it: through the screen's click road.
    void tap(SmButton* b) {
        // Calls the button directly, without touch coordinates, then gives popups half a second to
        // open or close.
        b->onClick();
        frames(30);
    }
};

using S = Research::State;

TEST_F(ResearchPopups, RowsFollowTheResearchLevelAndTheCountdownEndsOnce) {
    // Research level 1 means step 0 is done, step 1 is the one the timer belongs to, and step 2
    // has to wait.
    tower->setUpgradeLevel(1);
    tower->setRemainTime(90);
    UpgradeDetails::getInstance()->show(tower);
    frames(1);
    ASSERT_EQ(UpgradeDetails::getInstance()->getRows().size(), 3u);
    EXPECT_EQ(row(0)->getState(), S::Completed);
    EXPECT_EQ(row(0)->getPriceText(), "COMPLETED");
    EXPECT_FALSE(row(0)->isButtonEnabled());
    EXPECT_EQ(row(1)->getState(), S::Running);
    EXPECT_EQ(row(1)->getButtonText(), "Finish now");
    EXPECT_EQ(row(1)->getPriceText(), "x1");  // ceil(80 * 90 / 7200)
    EXPECT_EQ(row(1)->getTimeText(), "1m 30s");
    EXPECT_FLOAT_EQ(row(1)->getBarWidth(), entry::scalef(10));  // 90 * 340 / 7200 is below the minimum
    EXPECT_TRUE(row(1)->isButtonEnabled());
    EXPECT_EQ(row(2)->getState(), S::Locked);
    EXPECT_EQ(row(2)->getPriceText(), "900");
    EXPECT_FALSE(row(2)->isButtonEnabled());
    // Comes from row 0, which is seen completed for the first time.
    EXPECT_EQ(count("upgrade.ogg"), 1);

    // The countdown and the price follow the clock every frame.
    tower->setRemainTime(3600);
    // The timer was changed behind the popup's back, so the rows have to be rebuilt before the
    // clock moves.
    UpgradeDetails::getInstance()->refresh();
    clock += 1;
    frames(1);
    EXPECT_EQ(row(1)->getTimeText(), "59m 59s");
    EXPECT_EQ(row(1)->getPriceText(), "x40");  // ceil(80 * 3599 / 7200)
    // 3599 * 340 / 7200 is about 170, well above the minimum of 10, so here the bar shows the true
    // share.
    EXPECT_FLOAT_EQ(row(1)->getBarWidth(), entry::scalef(3599 * 340.0f / 7200));
    EXPECT_EQ(count("upgrade.ogg"), 1) << "a row seen done before plays no sound again";

    dropQueue();
    // 3599 seconds were left, so this passes the end by one second.
    clock += 3600;
    // Calls update() directly instead of running frames, so that the screen does not take the
    // event from the queue before it is counted.
    for (int i = 0; i < 5; ++i) UpgradeDetails::getInstance()->update(kDt);
    EXPECT_EQ(queuedCount(EventCode::kResearchFinished), 1) << "posted once per completion";
    EXPECT_EQ(queued().front().second, "");
    // Now the main loop runs, and the rows move on: step 1 is completed and step 2 opens up.
    frames(2);
    EXPECT_EQ(row(1)->getState(), S::Completed);
    EXPECT_EQ(row(2)->getState(), S::Available);
    EXPECT_TRUE(row(2)->isButtonEnabled());
    EXPECT_EQ(count("upgrade.ogg"), 2);
}

TEST_F(ResearchPopups, StartAndFinishSendOnceUntilTheReply) {
    UpgradeDetails* d = UpgradeDetails::getInstance();
    d->show(tower);
    frames(1);
    ASSERT_EQ(row(0)->getState(), S::Available);
    tap(row(0)->getButton());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 22);
    EXPECT_EQ(sent[0].second, R"({"name":"Archer Tower"})");
    EXPECT_TRUE(LoadingLayer::getInstance()->isShowing());
    EXPECT_FALSE(row(0)->isButtonEnabled());
    // Goes past the disabled button, so the pending state itself has to refuse the request.
    d->start(0);  // a second tap however it arrives
    EXPECT_EQ(sent.size(), 1u);

    // The reply re-enables, and the root screen applies it.
    reply(22, R"({"upgradeName": "Archer Tower", "objects": {"Archer Tower": {"level": 0, "completeTime": 1800}},
                 "gold": 700, "gem": 50})");
    frames(2);
    EXPECT_FALSE(d->isPending());
    EXPECT_FALSE(LoadingLayer::getInstance()->isShowing());
    EXPECT_EQ(Manager::getInstance()->getGold(), 700);
    ASSERT_EQ(row(0)->getState(), S::Running);
    // ceil(40 * 1800 / 3600) = 20, from the reply's remaining time and the step's full time.
    EXPECT_EQ(row(0)->getPriceText(), "x20");
    EXPECT_TRUE(row(0)->getVideoButton()->isVisible());

    // Finishing with gems asks first; only the confirmation sends.
    tap(row(0)->getButton());
    EXPECT_EQ(sent.size(), 1u);
    auto* ask = topPopup<ConfirmPopup>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->getContentText(), "Finish the research now for 20 gems?");
    ask->pressRight();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].first, 24);
    EXPECT_EQ(sent[1].second, R"({"name":"Archer Tower"})");
    // Asked again before the reply, this must neither send nor open another question.
    d->finishNow();
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(topPopup<ConfirmPopup>(), nullptr) << "no second question while one is on its way";

    // An error reply ends the wait too.
    reply(24, R"({"ec": 402, "msg": "not enough gems"})");
    frames(2);
    EXPECT_FALSE(d->isPending());
    // The research is still running after the refusal, so the player can try again.
    EXPECT_TRUE(row(0)->isButtonEnabled());
}

TEST_F(ResearchPopups, BalancesAreCheckedBeforeSending) {
    // One short of the 300 gold the first step costs.
    Manager::getInstance()->setGold(299);
    UpgradeDetails::getInstance()->show(tower);
    frames(1);
    UpgradeDetails::getInstance()->start(0);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(UpgradeDetails::getInstance()->isPending());

    tower->setRemainTime(3600);  // 40 gems to finish, 50 held
    // One gem below the price, ceil(40 * 3600 / 3600) = 40. The shortage is noticed before the
    // confirmation is opened.
    Manager::getInstance()->setGem(39);
    UpgradeDetails::getInstance()->refresh();
    UpgradeDetails::getInstance()->finishNow();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(topPopup<ConfirmPopup>(), nullptr);

    HeroPopup* h = HeroPopup::getInstance();
    // The 299 gold left from above covers the 200 of the hero's first step, so the missing card is
    // what stops the request.
    knight->setRemain(1);  // 2 cards needed
    h->show(knight);
    h->levelUp();
    EXPECT_TRUE(sent.empty());
}

TEST_F(ResearchPopups, HeroLevelUpShowsBothLevelsAndSendsOnce) {
    knight->setUpgradeLevel(0);
    knight->setRemain(3);
    HeroPopup* h = HeroPopup::getInstance();
    h->show(knight);
    frames(1);
    ASSERT_TRUE(h->isShowing());
    EXPECT_EQ(h->getLevelText(0), "Level 1");
    EXPECT_EQ(h->getLevelText(1), "Level 2");
    EXPECT_EQ(h->getStatText(0, 0), "hp: 100");
    // The step's hp of 0.1 is taken as a share: 100 + 10% = 110.
    EXPECT_EQ(h->getStatText(1, 0), "hp: 110");
    // The first step names no armor, so the next level keeps the base value of 5.
    EXPECT_EQ(h->getStatText(1, 2), "armor: 5");
    EXPECT_EQ(h->getPriceText(), "200");
    EXPECT_EQ(h->getCardText(), "3/2");

    tap(h->getButton());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 34);
    EXPECT_EQ(sent[0].second, R"({"hero":"knight"})");
    EXPECT_FALSE(h->getButton()->isEnable());
    h->levelUp();
    EXPECT_EQ(sent.size(), 1u);

    // The reply counts hero levels from 1, while setUpgradeLevel() counts from 0: 2 here stands
    // for upgrade level 1.
    reply(34, R"({"hero": {"knight": 2}, "heroCard": {"knight": 1}, "gold": 800})");
    frames(2);
    EXPECT_FALSE(h->isPending());
    EXPECT_EQ(Manager::getInstance()->getGold(), 800);
    EXPECT_EQ(h->getLevelText(0), "Level 2");
    // The second step's armor is added as it stands, 5 + 2 = 7. Price and cards now come from that
    // step too.
    EXPECT_EQ(h->getStatText(1, 2), "armor: 7");
    EXPECT_EQ(h->getPriceText(), "400");
    EXPECT_EQ(h->getCardText(), "1/4");
}

TEST_F(ResearchPopups, HeroAtItsHighestLevelOrPastTheStepsCannotOpen) {
    Info* elf = UnitCatalogue::getHeroInfo("elf");  // rare: highest level 2
    struct Case {
        Info* hero;
        int u;
        bool opens;
    } cases[] = {
        {elf, 0, true},      // level 1 -> 2
        {elf, 1, false},     // at the rarity's highest level
        {knight, 1, true},   // level 2 -> 3, priced by the second step
        {knight, 2, false},  // the rarity allows 5, but no step prices level 4
        {knight, 7, false},
        {nullptr, 0, false},
    };
    // One popup serves every case and nothing hides it in between, so a refused show() must also
    // leave it closed when the case before had opened it.
    for (const Case& c : cases) {
        if (c.hero) c.hero->setUpgradeLevel(c.u);
        HeroPopup::getInstance()->show(c.hero);
        EXPECT_EQ(HeroPopup::getInstance()->isShowing(), c.opens) << (c.hero ? c.hero->getName() : "null") << " u=" << c.u;
        // heroMaxed() has to agree with the popup in each case, a null hero included.
        EXPECT_EQ(Research::heroMaxed(c.hero), !c.opens);
        // The price is asked for even when the popup refused to open, as there may be no step to
        // read it from.
        if (c.hero) { EXPECT_NO_FATAL_FAILURE(HeroPopup::getInstance()->getPriceText()); }
    }
    // Levelling up to the highest level closes the popup.
    elf->setUpgradeLevel(0);
    elf->setRemain(5);
    HeroPopup::getInstance()->show(elf);
    ASSERT_TRUE(HeroPopup::getInstance()->isShowing());
    // Upgrade level 0 becomes level 2 through the reply, which is the most a rare hero may have,
    // so there is no next level left to show.
    HeroPopup::getInstance()->levelUp();
    reply(34, R"({"hero": {"elf": 2}, "heroCard": {"elf": 3}, "gold": 800})");
    frames(2);
    EXPECT_FALSE(HeroPopup::getInstance()->isShowing());
}

TEST_F(ResearchPopups, RepliesWhileThePopupsAreClosedBreakNothing) {
    UpgradeDetails::getInstance()->show(tower);
    UpgradeDetails::getInstance()->start(0);
    // Hidden while request 22 is still unanswered.
    UpgradeDetails::getInstance()->hide();
    frames(10);
    reply(22, R"({"upgradeName": "Archer Tower", "objects": {"Archer Tower": {"level": 0, "completeTime": 60}},
                 "gold": 700, "gem": 50})");
    reply(34, R"({"hero": {"knight": 2}, "gold": 500})");
    frames(2);
    // Both replies set the gold, 700 and then 500, so 500 shows that the second was applied as
    // well.
    EXPECT_EQ(Manager::getInstance()->getGold(), 500);
    EXPECT_EQ(tower->getRemainTime(), 60);
    // Opened again, the old request is over.
    UpgradeDetails::getInstance()->show(tower);
    frames(1);
    // Otherwise the buttons would stay disabled, waiting for an answer that has already come.
    EXPECT_FALSE(UpgradeDetails::getInstance()->isPending());
    EXPECT_EQ(row(0)->getState(), S::Running);
}

}  // namespace

namespace {

TEST_F(ResearchPopups, AVideoSpeedsUpThroughTheRootScreensVideoFlow) {
    tower->setRemainTime(1800);
    UpgradeDetails::getInstance()->show(tower);
    frames(1);
    ASSERT_EQ(row(0)->getState(), S::Running);
    ASSERT_TRUE(row(0)->getVideoButton()->isVisible());
    // The step's 600 seconds of ads read as 10 minutes.
    EXPECT_EQ(row(0)->getVideoButton()->getLabel() ? dynamic_cast<engine::Label*>(row(0)->getVideoButton()->getLabel())->getString() : "",
              "-10 Mins");
    tap(row(0)->getVideoButton());
    EXPECT_EQ(host.texts(entry::kHostVideo).size(), 1u);
    // The sender hook stays empty because the video's request takes the realtime socket, which is
    // read further down.
    EXPECT_TRUE(sent.empty()) << "nothing is paid before the video is watched";
    // Stands in for the host reporting a video watched to its end.
    local(EventCode::kVideoFinished, R"({"ec": 0, "done": 1})");
    auto out = socketSent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].code, 23);
}

}  // namespace

// The research-finished popup: found by the map's look whoever applied the new level first, told
// once per completion whichever road reports it, and one completion after the other.
TEST_F(ResearchPopups, AFinishedResearchIsToldOnceWhereverItEnded) {
    Info* mage = UnitCatalogue::getInfo("Mage Tower");
    ASSERT_TRUE(mage);
    UpgradeDone* done = UpgradeDone::getInstance();
    tower->setUpgradeLevel(0);
    tower->setRemainTime(60);
    // This look does more than find nothing: it notes that the tower's research is running, which
    // lets a later look recognise the end.
    UpgradeDone::check();
    EXPECT_FALSE(done->isShowing()) << "still running";

    // It ends on the map.
    clock += 61;
    UpgradeDone::check();
    ASSERT_TRUE(done->isShowing());
    EXPECT_EQ(done->getBuilding(), tower);
    // Upgrade level 1 is shown as level 2, while the text is that of step 0, the one just
    // finished.
    EXPECT_EQ(done->getLevelText(), "Level 2");
    EXPECT_EQ(done->getStepText(), "Sharper arrows");
    EXPECT_EQ(count("upgrade.ogg"), 1);
    // The finishing reply's event names it too: no second popup.
    done->show(tower);
    UpgradeDone::check();
    EXPECT_EQ(done->getWaiting(), 0u);
    done->hide();
    frames(30);
    EXPECT_FALSE(done->isShowing());

    // Two end during a battle, which read the levels first: found on return, one after the other.
    tower->setRemainTime(100);
    mage->setUpgradeLevel(0);
    mage->setRemainTime(50);
    // Both timers must be seen running before the clock moves past them.
    UpgradeDone::check();
    clock += 200;
    // Reading the level applies a research whose time is over. When check() looks next, no timer
    // is left, and it has to go by what it noted before.
    EXPECT_EQ(tower->getUpgradeLevel(), 2);
    EXPECT_EQ(mage->getUpgradeLevel(), 1);
    UpgradeDone::check();
    ASSERT_TRUE(done->isShowing());
    EXPECT_EQ(done->getWaiting(), 1u);
    // The tower comes first although the Mage Tower's 50 seconds ended before its 100, so the
    // order is not that of finishing.
    EXPECT_EQ(done->getBuilding(), tower);
    EXPECT_EQ(done->getLevelText(), "Level 3");
    done->hide();
    frames(30);
    ASSERT_TRUE(done->isShowing()) << "the second waits its turn";
    EXPECT_EQ(done->getBuilding(), mage);
    EXPECT_EQ(done->getStepText(), "Wider blasts") << "a step without desc names itself";
    done->hide();
    frames(30);
    EXPECT_FALSE(done->isShowing());

    // A research cancelled (the account reset) is no completion; one finished with gems, never
    // seen running, is told by its reply.
    mage->setRemainTime(500);
    // Notes the research as running, so that the reset below really could be mistaken for an end.
    UpgradeDone::check();
    Manager::getInstance()->clearUpgrade();
    UpgradeDone::check();
    EXPECT_FALSE(done->isShowing());
    // The Mage Tower's level 2 was already told above. After the reset it is reached anew, and
    // must be told again.
    mage->setUpgradeLevel(1);
    done->show(mage);
    EXPECT_TRUE(done->isShowing());
    EXPECT_EQ(done->getLevelText(), "Level 2");
}
