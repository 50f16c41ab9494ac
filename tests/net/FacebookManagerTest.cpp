// The social link against the desktop stand-in kit: every outcome a script can give becomes
// one event, and answers for no pending action are ignored.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/EventCodes.h"
#include "core/Obj.h"
#include "core/SmEvent.h"
#include "core/SuperManager.h"
#include "net/FacebookManager.h"
#include "platform/engine/base/Director.h"
#include "platform/social/LocalSocialKit.h"

namespace {

struct Pushed {
    int code, flag;
    std::string text;
};

class SocialLink : public ::testing::Test {
protected:
    void SetUp() override {
        kit = std::make_shared<LocalSocialKit>();
        SocialKit::install(kit);
        FacebookManager::getInstance()->init();
        SuperManager::getInstance()->clearEvents();
    }
    void TearDown() override {
        FacebookManager::destroyInstance();
        SocialKit::install(nullptr);
        SuperManager::getInstance()->clearEvents();
    }
    // Runs the kit's answers, then takes the queued events.
    std::vector<Pushed> settle() {
        for (int i = 0; i < 4; ++i) engine::Director::getInstance()->stepFrames(1, 1.0f / 60);
        std::vector<Pushed> out;
        SuperManager* m = SuperManager::getInstance();
        std::lock_guard<std::mutex> lock(m->eventMutex);
        for (SmEvent* e : m->events) {
            out.push_back({e->getCode(), e->getFlag(), e->getText()});
            e->release();
        }
        m->events.clear();
        return out;
    }
    LocalSocialKit::Script script(const std::string& login, const std::string& id = "fb-1") {
        LocalSocialKit::Script s = LocalSocialKit::parse("{}");
        s.login = login;
        s.account = {id, "Ann <b>Lee</b>", "Ann", "Lee", "ann@example.com", "https://pictures.example/ann.png"};
        s.friends = {{"fb-2", "Bo", "", "", "", "https://pictures.example/bo.png"}, {"fb-3", "Cy", "", "", "", ""}};
        return s;
    }
    std::shared_ptr<LocalSocialKit> kit;
    FacebookManager* fb = FacebookManager::getInstance();
};

Obj parse(const std::string& text) {
    Obj o;
    EXPECT_TRUE(o.loadFrom(text.data(), int(text.size()))) << text;
    return o;
}

TEST_F(SocialLink, EachLogInOutcomeIsOneEvent) {
    struct Case {
        const char* login;
        int flag;
    };
    for (Case c : {Case{"ok", 0}, Case{"cancel", 1}, Case{"fail", 1}}) {
        SCOPED_TRACE(c.login);
        fb->logout();
        kit->setScript(script(c.login));
        fb->login();
        auto events = settle();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, EventCode::kFacebookLogin);
        EXPECT_EQ(events[0].flag, c.flag);
        EXPECT_EQ(fb->getPendingAction(), 0);
        if (c.flag == 0) {
            Obj profile = parse(events[0].text);
            EXPECT_EQ(profile.getString("id", ""), "fb-1");
            EXPECT_EQ(profile.getString("accessToken", ""), "sandbox:fb-1");
            EXPECT_EQ(profile.getString("email", ""), "ann@example.com");
        }
    }
}

TEST_F(SocialLink, ALogInAgainAnswersOnceAndAChangedAccountIsFetchedAfresh) {
    kit->setScript(script("ok"));
    fb->login();
    ASSERT_EQ(settle().size(), 1u);
    // Same session: the profile at once, one link request's worth.
    fb->login();
    auto again = settle();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(parse(again[0].text).getString("id", ""), "fb-1");
    // The player signed in as someone else in the kit: the new account, not the cached one.
    kit->setScript(script("ok", "fb-9"));
    kit->logout();
    fb->login();
    auto changed = settle();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(parse(changed[0].text).getString("id", ""), "fb-9");
}

TEST_F(SocialLink, AnswersForNoPendingActionAndGraphErrorsAreNotLogIns) {
    kit->setScript(script("ok"));
    fb->login();
    fb->logout();  // before the kit answers
    EXPECT_TRUE(settle().empty());

    fb->login();
    settle();
    // A reply without the account's id is a failed log-in, not an empty link.
    fb->logout();
    kit->login({});
    settle();
    fb->login();  // logged in at the kit: the profile request goes out
    fb->onAPI("me", R"({"error":{"message":"expired"}})");
    auto events = settle();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].code, EventCode::kFacebookLogin);
    EXPECT_EQ(events[0].flag, 1);
    // The kit's own answer arriving after that is ignored.
    for (const Pushed& p : events) EXPECT_NE(p.flag, 0);
    fb->onLogin(true, "");  // a log-in answering twice
    fb->onAPI("me", R"({"id":"fb-1"})");
    EXPECT_TRUE(settle().empty());
}

TEST_F(SocialLink, FriendListingLogsInFirstAndInvitesAndSharesReportTheirOutcome) {
    kit->setScript(script("ok"));
    fb->friendListing();  // not logged in: logs in first
    auto events = settle();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, EventCode::kFacebookFriends);
    Obj friends = parse(events[0].text);
    ASSERT_NE(friends.at("data"), nullptr);
    EXPECT_EQ(friends.at("data")->size(), 2);
    EXPECT_EQ(friends.at("data")->at(0)->at("picture")->at("data")->getString("url", ""), "https://pictures.example/bo.png");

    fb->inviteFriends({"fb-2"}, "Brennvale", "Play with me!");
    events = settle();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, EventCode::kFacebookInvite);
    EXPECT_EQ(events[0].flag, 0);
    auto failing = script("ok");
    failing.invite = "fail";
    kit->setScript(failing);
    fb->inviteFriends({"fb-2"}, "Brennvale", "Play with me!");
    events = settle();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].flag, 1);

    fb->share("Brennvale", "https://brennvale.example");
    events = settle();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, EventCode::kFacebookShare);
}

TEST(SocialScript, AScriptFileIsReadSafely) {
    auto s = LocalSocialKit::parse(R"({"login":"cancel","account":{"id":"7","name":42},
        "friends":[{"id":"8","name":"Dee"},{"name":"no id"},"junk"],"invite":"fail"})");
    EXPECT_EQ(s.login, "cancel");
    EXPECT_EQ(s.invite, "fail");
    EXPECT_EQ(s.account.id, "7");
    EXPECT_EQ(s.account.name, "");
    ASSERT_EQ(s.friends.size(), 1u);
    EXPECT_EQ(s.friends[0].name, "Dee");
    for (const char* bad : {"", "not json", "[1,2]", "{\"login\":", "null"}) {
        auto d = LocalSocialKit::parse(bad);
        EXPECT_EQ(d.login, "ok") << bad;
        EXPECT_FALSE(d.error.empty()) << bad;
        EXPECT_FALSE(d.account.id.empty()) << bad;  // the desktop identity
    }
}

}  // namespace
