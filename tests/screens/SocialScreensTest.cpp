// The friends popup, the leaderboards and the reward claim on a headless root screen.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/EventCodes.h"
#include "net/FacebookManager.h"
#include "platform/social/LocalSocialKit.h"
#include "screens/FriendItem.h"
#include "screens/FriendListing.h"
#include "screens/GameCounter.h"
#include "screens/TopItem.h"
#include "screens/TopPopup.h"
#include "screens/TopReward.h"
#include "tests/screens/ScreenFixture.h"
#include "ui/SmButton.h"
#include "ui/SmGridView.h"
#include "ui/SmLabel.h"

namespace {

// Scripts a local social kit and feeds hand-built or parsed data into the popups and rows, then
// checks the labels, the rows and the request codes that come out. Setup installs the kit, starts
// the Facebook manager on it and runs a probe screen, which records balance changes; server
// answers arrive through reply(). The popups are singletons and several hooks are static, so
// teardown destroys or clears them before the base fixture goes, and one test's state can't reach
// the next.
struct Social : ScreenTest {
    void SetUp() override {
        ScreenTest::SetUp();
        // The fixture keeps its own pointer to the kit, so tests can change its script and read
        // the last invitations after it is installed.
        kit = std::make_shared<LocalSocialKit>();
        SocialKit::install(kit);
        FacebookManager::getInstance()->init();
        screen = run(new ProbeScreen());
        FriendListing::setRandom([](int n) { return n - 1; });  // always the last one left
    }
    void TearDown() override {
        FriendListing::destroyInstance();
        TopPopup::destroyInstance();
        TopReward::destroyInstance();
        // The hook belongs to the class, not to the popup instance destroyed above, so it has to
        // be cleared separately.
        FriendListing::setRandom(nullptr);
        FacebookManager::destroyInstance();
        SocialKit::install(nullptr);
        ScreenTest::TearDown();
    }
    Obj* invitable(int n, int invited) {
        Obj* list = Obj::create(Obj::Array);
        for (int i = 0; i < n; ++i) {
            Obj* f = Obj::create(Obj::Map);
            f->add("id", "fb-" + std::to_string(i));
            f->add("name", "Friend " + std::to_string(i));
            f->add("avatar", "https://pictures.example/" + std::to_string(i) + ".png");
            // Only the first `invited` entries carry the key; the others lack it, so readers must
            // default it to 0. With n = 10 and invited = 3, fb-0 to fb-2 are flagged and seven
            // friends remain to offer.
            if (i < invited) f->add("invited", 1);
            list->add(f);
        }
        return list;
    }
    // Runs n frames and returns the socket requests sent meanwhile (read before they fail).
    std::vector<int> sentDuring(int n) {
        std::vector<int> codes;
        for (int i = 0; i < n; ++i) {
            frames(1);
            // Relies on socketSent() handing over each request once, so the codes add up over the
            // frames without repeats and in sending order.
            for (const Sent& s : socketSent()) codes.push_back(s.code);
        }
        return codes;
    }
    Obj* parsed(const std::string& json) {
        Obj* o = Obj::create(Obj::Map);
        // A parse failure marks the test as failed and prints the text, but doesn't stop it; the
        // object is returned either way.
        EXPECT_TRUE(o->loadFrom(json.data(), int(json.size()))) << json;
        return o;
    }
    ProbeScreen* screen = nullptr;
    std::shared_ptr<LocalSocialKit> kit;
};

TEST_F(Social, TheInvitationsOfferUpTo24FriendsNotInvitedYetEachOnce) {
    FriendListing* f = FriendListing::getInstance();
    f->show();
    struct Case {
        int total, invited;
        size_t offered;
    };
    // Covers a list below the cap (10 - 3 = 7), one above it (100 gives 24), an empty one, and one
    // where everybody is already invited.
    for (Case c : {Case{10, 3, 7}, Case{100, 0, 24}, Case{0, 0, 0}, Case{5, 5, 0}}) {
        f->setData(invitable(c.total, c.invited), FriendListing::INVITE);
        EXPECT_EQ(f->getShown().size(), c.offered) << c.total << "/" << c.invited;
        std::set<std::string> ids;
        for (const auto& e : f->getShown()) {
            EXPECT_EQ(e->getInt("invited", 0), 0);
            ids.insert(e->getString("id", ""));
        }
        // A set drops repeats, so matching sizes prove that no id was offered twice.
        EXPECT_EQ(ids.size(), c.offered);
        EXPECT_EQ(f->getEmptyLabel()->isVisible(), c.offered == 0);
        if (c.offered == 0) {
            EXPECT_EQ(f->getEmptyLabel()->getString(), "No friend to invite!");
        }
    }
    // The same friend twice, and entries that are no friends at all, are shown once / not at all.
    Obj* twice = invitable(2, 0);
    twice->add(twice->at(0));
    // The list now holds four entries: two friends, the first one again, and an array that isn't a
    // friend. Two rows must remain.
    twice->add(Obj::create(Obj::Array));
    f->setData(twice, FriendListing::INVITE);
    EXPECT_EQ(f->getShown().size(), 2u);
    f->setData(Obj::create(Obj::Array), FriendListing::FRIENDS);
    EXPECT_EQ(f->getEmptyLabel()->getString(), "No friend!");
    EXPECT_FALSE(f->getInvitedLabel()->isVisible());
}

TEST_F(Social, AnInvitationSentIsReportedOnceAndAFailedOneChangesNothing) {
    kit->setScript([] {
        auto s = LocalSocialKit::parse("{}");
        s.account = {"fb-me", "Me", "", "", "", ""};
        return s;
    }());
    // Logs in with the scripted account and runs two frames, so the login is over before the popup
    // is used.
    kit->login({});
    frames(2);
    FriendListing* f = FriendListing::getInstance();
    f->show();
    f->setData(invitable(3, 0), FriendListing::INVITE);
    // Discards whatever was sent so far, so that the checks below see only what the invitations
    // cause.
    socketSent();

    // A failed invitation: no reward request, nobody marked.
    auto failing = kit->script();
    // `failing` is a copy of the kit's script, so an edit takes effect only once setScript() hands
    // it back.
    failing.invite = "fail";
    kit->setScript(failing);
    f->inviteAll();
    EXPECT_TRUE(sentDuring(4).empty());
    for (const auto& e : f->getShown()) EXPECT_EQ(e->getInt("invited", 0), 0);

    failing.invite = "ok";
    kit->setScript(failing);
    // The same three friends can be invited again because the failure left them unmarked. They go
    // out together, and one reward request covers all three.
    f->inviteAll();
    EXPECT_EQ(kit->getLastInvited().size(), 3u);
    EXPECT_EQ(sentDuring(4), std::vector<int>{FriendListing::kInviteReward});
    EXPECT_TRUE(f->getShown().empty());  // all three invited: none offered again this run
    // Inviting all when nobody is left sends no invitation.
    f->inviteAll();
    EXPECT_TRUE(sentDuring(4).empty());

    // The reward's reply: counters always, balances only when given.
    Manager::getInstance()->setGold(10);
    // Without a gold field the balance must stay at 10 and the screen must hear of no change,
    // while the counter label still updates.
    reply(19, R"({"ec":0,"current":3,"goal":5})");
    EXPECT_EQ(f->getInvitedLabel()->getString(), "Invited friend: 3/5");
    EXPECT_EQ(Manager::getInstance()->getGold(), 10);
    EXPECT_TRUE(screen->golds.empty());
    // `gold` is the new total and `addGold` the gain: 10 + 60 = 70. The screen is told the gain.
    reply(19, R"({"ec":0,"gold":70,"addGold":60,"current":4,"goal":5})");
    EXPECT_EQ(Manager::getInstance()->getGold(), 70);
    ASSERT_EQ(screen->golds.size(), 1u);
    EXPECT_EQ(screen->golds[0].first, 60);
}

TEST_F(Social, FriendsRowsShowNamesSafelyAndTheirLevelAndStars) {
    Obj* e = parsed(R"({"name":"<font color='red'>Zed</font>\u0007","level":4,"star":"11","avatar":"file:///etc/passwd"})");
    FriendItem* row = FriendItem::create(engine::Size(573, 233));
    row->format(e, FriendListing::FRIENDS);
    EXPECT_EQ(row->getNameLabel()->getString(), "<font color='red'>Zed</font>");  // plain text, no control bytes
    EXPECT_EQ(row->getLevelLabel()->getString(), "Level 4");
    EXPECT_FALSE(row->getClick()->isVisible());
    // 0xC3 opens a two-byte UTF-8 sequence that 0x28, an opening bracket, can't complete, and 0xFF
    // is never valid UTF-8. Both bad bytes go and the bracket stays, giving "Ab(c"; the hundred
    // x's then push the name past the 32-byte limit.
    const std::string broken = std::string("Ab") + char(0xC3) + char(0x28) + char(0xFF) + "c" + std::string(100, 'x');
    e->add("name", broken);
    e->add("invited", 1);
    // Formats the same row a second time in the other mode, so the button hidden for FRIENDS must
    // come back.
    row->format(e, FriendListing::INVITE);
    EXPECT_EQ(row->getNameLabel()->getString().substr(0, 4), "Ab(c");
    EXPECT_LE(row->getNameLabel()->getString().size(), 32u);
    EXPECT_TRUE(row->getClick()->isVisible());
    EXPECT_FALSE(row->getClick()->isEnable());  // already invited
}

TEST_F(Social, TheLeaderboardStatusRowsAndOwnRowFollowTheTab) {
    TopPopup* top = TopPopup::getInstance();
    struct Case {
        int code, status;
        const char* line;
        bool ranking;
    };
    const char* rows = R"([{"uid":5,"name":"Ann","point":30},{"uid":0,"name":"","point":20},{"uid":9,"name":"Cy","point":9}])";
    // The status line depends on the code as well as the status: an ended 31 speaks of a season,
    // an ended 36 of an event. Status 7, unlike the 0, 1 and 2 of the other cases, still reads as
    // ended. Codes 31 and 35 have an own row, 32 and 36 have none.
    for (Case c : {Case{31, 1, "Seasion ended:", true}, Case{35, 0, "Event starts in:", true}, Case{32, 2, "Event ends in:", false},
                   Case{36, 7, "Event ended:", false}}) {
        SCOPED_TRACE(c.code);
        top->setData(c.code, parsed(std::string(R"({"name":"Week","status":)") + std::to_string(c.status) +
                                    R"(,"remainTime":0,"data":)" + rows + "}"));
        EXPECT_EQ(top->getStatusLabel()->getString(), c.line);
        EXPECT_EQ(top->getTitleLabel()->getString(), "Week");
        EXPECT_EQ(top->getRowCount(), 3);
        EXPECT_EQ(top->getOwnRow() != nullptr, c.ranking);
        EXPECT_EQ(top->getTimeLabel()->getString(), "00:00:00");
    }
    // The rows: badges and names, the player's own highlighted.
    gm->setUID(9);
    TopItem* item = TopItem::create(engine::Size(1413, 194));
    // The index counts from zero, so 2 shows as rank 3. The empty name falls back to the uid
    // padded to six digits, PLAYER000009.
    item->format(parsed(R"({"uid":9,"name":"","point":1234567})"), 2);
    EXPECT_TRUE(item->isHighlighted());
    EXPECT_EQ(item->getNameLabel()->getString(), "PLAYER000009");
    EXPECT_EQ(item->getRankLabel()->getString(), "3");
    TopItem2* reward = TopItem2::create(engine::Size(1413, 194));
    reward->format(parsed(R"({"from":4,"to":10,"name":"Top ten","gem":30,"gold":600})"), 0);
    EXPECT_EQ(reward->getRangeLabel()->getString(), "Rank 4-10");
    EXPECT_EQ(reward->getRewardLabel()->getString(), "30 gems   600 gold");
}

TEST_F(Social, TheCountdownReloadsTheTabOnlyWhileTheLeaderboardShows) {
    TopPopup* top = TopPopup::getInstance();
    // The level screen hands the first reply over; later ones reach the showing popup itself.
    top->onNetworkEvent(0, 31, parsed(R"({"name":"Week","status":2,"remainTime":2,"data":[]})"));
    ASSERT_TRUE(top->isShowing());
    socketSent();
    EXPECT_TRUE(top->getCounter()->isRunning());
    long long clock = 1000000;
    // Puts time under the test's control: the lambda reads the local `clock` by reference, so each
    // addition below moves the countdown on without real waiting.
    Manager::setClock([&clock] { return clock; });
    top->getCounter()->start(1000);
    frames(1);
    clock += 1500;
    // 1500 is past the 1000 the counter was started with, so it runs out and asks for tab 31
    // again, once over the three frames.
    EXPECT_EQ(sentDuring(3), std::vector<int>{31});
    reply(31, R"({"name":"Week","status":2,"remainTime":5,"data":[]})");
    top->hide();
    // The popup is hidden before time jumps ahead, so a countdown still running would show up here
    // as another request.
    clock += 10000;
    EXPECT_TRUE(sentDuring(10).empty());
    EXPECT_FALSE(top->getCounter()->isRunning());
    // The installed clock refers to a local variable and must be removed before this test returns.
    Manager::setClock(nullptr);
    // An empty reply is said, and shows nothing new.
    top->onNetworkEvent(0, 35, parsed(R"({})"));
    EXPECT_FALSE(top->isShowing());
}

TEST_F(Social, ARewardIsClaimedOnceAndClosesOnlyOnSuccess) {
    TopReward* r = TopReward::show(33, parsed(R"({"id":"season-7","title":"Season champion","gold":100,"gem":5})"));
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->getCanBack());
    EXPECT_FALSE(r->getCanDismiss());
    // Empties the record, so the count below covers the claims alone.
    socketSent();
    r->claim();
    r->claim();  // while the first is out
    auto sent = socketSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 33);
    // An error leaves the popup open, so the player can claim again.
    reply(33, R"({"ec":409,"msg":"no reward to claim"})");
    EXPECT_TRUE(r->isShowing());
    r->claim();
    socketSent();
    // `gold` and `gem` are the new totals, `addGold` and `addGem` the gains; the balance must end
    // at 1100, not have 1100 added to it.
    reply(33, R"({"ec":0,"gold":1100,"gem":55,"addGold":100,"addGem":5})");
    frames(10);
    EXPECT_FALSE(r->isShowing());
    EXPECT_EQ(Manager::getInstance()->getGold(), 1100);  // credited by the root screen
    // Without reward data no popup is made, so callers must expect a null result.
    EXPECT_EQ(TopReward::show(47, nullptr), nullptr);
}

}  // namespace
