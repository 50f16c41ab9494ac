// The root screen's road for replies and host events: which reply changes what, the server's
// error codes, store purchase reports kept until settled, and rewarded videos paying once.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/EventCodes.h"
#include "screens/ConfirmPopup.h"
#include "screens/Hint.h"
#include "screens/MessagePopup.h"
#include "tests/screens/ScreenFixture.h"

namespace {

// Each test begins with a running ProbeScreen, 1000 gold, 100 gems and an emptied queue. The queue
// is dropped last, so whatever the set-up or the two balance setters put there cannot be mistaken
// for the effect of a reply.
struct RootScreen : ScreenTest {
    ProbeScreen* screen = nullptr;
    Manager* economy = nullptr;
    void SetUp() override {
        ScreenTest::SetUp();
        screen = run(new ProbeScreen());
        economy = Manager::getInstance();
        economy->setGold(1000);
        economy->setGem(100);
        dropQueue();
    }
    // Both parts must match exactly. With the default text this finds an event whose payload is
    // empty, so an event with the right code but some payload does not count.
    bool queuedHas(int code, const std::string& text = "") {
        auto q = queued();
        return std::any_of(q.begin(), q.end(), [&](auto& e) { return e.first == code && e.second == text; });
    }
    // Empty stands both for a hint that was never created and for one that is hidden, since the
    // screen has no hint object until a first notice needs it. Tests can therefore compare with ""
    // without a null check.
    std::string hintText() { return screen->getHint() && screen->getHint()->isVisible() ? screen->getHint()->getText() : ""; }
};

// Gold and gem are absolute balances, not differences. The loop puts 1000 and 100 back before each
// row, so a reply that must change nothing repeats those two numbers here.
struct ReplyCase {
    const char* what;
    int code;
    const char* json;
    long long gold, gem;         // balances right after the reply
    const char* finished;        // the order finished at the host ("" none)
    int purchaseAnalytics;       // purchase events sent to analytics
    int chests;                  // chest popups opened
    int pushed;                  // refresh event expected in the queue (0 none)
    bool hint;                   // a notice shows
};

// The rows about orders set out what is final: ec 400 with order o2 finishes it without credit,
// while ec 500 with o3 and ec -1 leave the order open. A balance absent from the reply stays as it
// was, as in the sandbox row, which has no "gold" and ends at 1000. The large row uses 5000000000,
// above the 4294967295 an unsigned 32-bit number holds, and 3000000000, above the signed limit of
// 2147483647.
const ReplyCase kReplies[] = {
    {"store purchase: final balances at once, order finished", 8,
     R"({"ec":0,"orderId":"o1","name":"Gems","addGem":5,"addGold":100,"gem":105,"gold":1100,"currency":"USD","money":0.99})",
     1100, 105, "o1", 1, 0, 0, false},
    {"sandbox purchase sends no purchase analytics", 8,
     R"({"ec":0,"orderId":"o1","addGem":5,"gem":105,"sandbox":1})", 1000, 105, "o1", 0, 0, 0, false},
    {"balances beyond 32 bits", 28, R"({"ec":0,"orderId":"big","gold":5000000000,"gem":3000000000,"sandbox":1})",
     5000000000LL, 3000000000LL, "big", 0, 0, 0, false},
    {"a refused receipt settles the order and credits nothing", 8, R"({"ec":400,"orderId":"o2","msg":"receipt refused"})",
     1000, 100, "o2", 0, 0, 0, true},
    {"a transport failure leaves the order open", 8, R"({"ec":-1})", 1000, 100, "", 0, 0, 0, true},
    {"a server fault leaves the order open", 10, R"({"ec":500,"orderId":"o3","msg":"internal"})", 1000, 100, "", 0, 0, 0, true},
    {"a purchase with a chest opens it with the final totals", 28,
     R"({"ec":0,"orderId":"o4","sandbox":1,"gem":150,"gold":1000,"chest":{"addGem":50,"addGold":0}})", 1000, 150, "o4", 0, 1,
     0, false},
    {"cards of a purchase announce the hero", 47, R"({"ec":0,"sandbox":1,"gold":1200,"cards":{"knight":1}})", 1200, 100, "",
     0, 0, EventCode::kHeroChanged, false},
    {"buy gold with gems", 6, R"({"ec":0,"gold":2000,"gem":90,"addGold":1000})", 2000, 90, "", 0, 0, 0, false},
    {"buy gold without balances keeps them", 6, R"({"ec":0})", 1000, 100, "", 0, 0, 0, false},
    {"chest bought: server totals at once, popup opened", 27, R"({"ec":0,"gold":700,"addGold":0,"gem":60,"addGem":0})", 700,
     60, "", 0, 1, 0, false},
    {"video gold", 30, R"({"ec":0,"gold":1300,"addGold":300})", 1300, 100, "", 0, 0, 0, false},
    {"hero upgrade", 34, R"({"ec":0,"gold":400})", 400, 100, "", 0, 0, EventCode::kHeroChanged, false},
    {"skill bought", 26, R"({"ec":0,"gold":900,"gem":80})", 900, 80, "", 0, 0, EventCode::kSkillBought, false},
    {"research of a unit the catalogue does not know", 22, R"({"ec":0,"upgradeName":"nobody","gold":800})", 800, 100, "", 0,
     0, EventCode::kResearchFinished, false},
    {"an error reply shows its message", 26, R"({"ec":402,"msg":"not enough gems"})", 1000, 100, "", 0, 0, 0, true},
    {"an unknown code changes nothing", 12, R"({"ec":0,"gold":1})", 1000, 100, "", 0, 0, 0, false},
};

}  // namespace

// One screen serves all rows, so everything a reply can leave behind is reset first: balances,
// recorded host calls, chests, queue and hint. A new column that checks another effect needs its
// own reset here, or a row would see what an earlier one left.
TEST_F(RootScreen, RepliesChangeWhatTheirCodeSays) {
    for (const ReplyCase& c : kReplies) {
        SCOPED_TRACE(c.what);
        economy->setGold(1000);
        economy->setGem(100);
        host.calls.clear();
        screen->chests.clear();
        dropQueue();
        // The hint object outlives its row. Hiding it is enough, because hintText() counts a
        // hidden hint as no notice.
        if (screen->getHint()) screen->getHint()->setVisible(false);

        reply(c.code, c.json);
        EXPECT_EQ(economy->getGold(), c.gold);
        EXPECT_EQ(economy->getGem(), c.gem);
        auto finished = host.texts(-15);
        // The whole list is compared, so an order finished twice fails as surely as one not
        // finished at all.
        EXPECT_EQ(finished, *c.finished ? std::vector<std::string>{c.finished} : std::vector<std::string>{});
        int purchases = 0;
        // The same host code also carries the error logs, as the test of the API name shows, so
        // the entries are searched for the purchase event instead of being counted.
        for (auto& t : host.texts(-31)) purchases += t.find("fb_mobile_purchase") != std::string::npos;
        EXPECT_EQ(purchases, c.purchaseAnalytics);
        EXPECT_EQ(int(screen->chests.size()), c.chests);
        // A row with 0 makes no claim about the queue; it does not say that the queue stays empty.
        if (c.pushed) {
            EXPECT_TRUE(queuedHas(c.pushed));
        }
        EXPECT_EQ(!hintText().empty(), c.hint) << hintText();
    }
}

// Balance and display are separate: the totals are set when the reply arrives, and the gem and
// gold effects follow on their own time. The recorded amounts are therefore the additions, 5 and
// 100, and not the totals 105 and 1100.
TEST_F(RootScreen, APurchaseShowsItsGemsThenGoldAndAChestItsTotalsWithoutTakingTheBalanceBack) {
    reply(8, R"({"ec":0,"orderId":"o1","addGem":5,"addGold":100,"gem":105,"gold":1100,"sandbox":1})");
    ASSERT_EQ(screen->gems.size(), 1u);
    ASSERT_EQ(screen->golds.size(), 1u);
    EXPECT_EQ(screen->gems[0], std::make_pair(5LL, 0.0f));
    EXPECT_EQ(screen->golds[0], std::make_pair(100LL, 1.0f));  // after the gems
    // Nothing written later takes the balance back to an older total.
    economy->setGold(1500);
    // These frames are meant to outlast the gold effect, which starts 1.0 after the gems. If that
    // effect wrote its total when it ended, the balance would fall from 1500 back to 1100 here.
    frames(200);
    EXPECT_EQ(economy->getGold(), 1500);

    reply(28, R"({"ec":0,"orderId":"o5","gem":150,"gold":1100,"sandbox":1,"chest":{"addGem":50}})");
    ASSERT_EQ(screen->chests.size(), 1u);
    // The chest in the reply holds just "addGem"; the totals stand beside it in the outer object.
    // Finding both in the popup's data shows they were copied in, and the default of 0 makes a
    // missing total fail.
    Obj chest;
    chest.loadFrom(screen->chests[0].data(), int(screen->chests[0].size()));
    EXPECT_EQ(chest.getInt64("gem", 0), 150);
    EXPECT_EQ(chest.getInt64("gold", 0), 1100);
}

// The log text joins the API's name with the server's error code, so reply code 26 with ec 402
// must give both the shop-buySkill part and the 402.
TEST_F(RootScreen, ErrorsAreLoggedWithTheirApiName) {
    reply(26, R"({"ec":402,"msg":"not enough gems"})");
    auto logs = host.texts(-31);
    ASSERT_FALSE(logs.empty());
    EXPECT_NE(logs[0].find("Error-shop-buySkill-402"), std::string::npos) << logs[0];
}

TEST_F(RootScreen, RefusedSessionGoesToTheSplashAndLogsIn) {
    reply(4, R"({"ec":403})");
    // The change of scene needs frames to take effect. From here on the test asks current() again,
    // because the fixture's screen pointer belongs to the scene that was replaced.
    frames(2);
    auto* splash = dynamic_cast<SplashScreen*>(current());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(SplashScreen::getInstance(), splash);
    // The splash sends its login by itself some frames after it appears. Exactly one request is
    // expected, so a second login started by the refused session would fail the count.
    frames(5);
    ASSERT_EQ(http.size(), 1u);
    EXPECT_EQ(http[0].code, 997);
    EXPECT_EQ(http[0].params.getString("version", ""), "20171214");
    EXPECT_EQ(http[0].params.getString("deviceToken", ""), "push-token");
    EXPECT_EQ(http[0].params.getString("deviceId", ""), "device-screen");
    // The old screen is gone with the old scene, and nothing points at it.
    EXPECT_EQ(gm->getScreen(), static_cast<SmEventTarget*>(splash));
}

TEST_F(RootScreen, TwoProgressionsShowBothToChooseFrom) {
    // Error 497 brings both progressions in one reply. Panel 0 shows currentPlayer, level 3, and
    // panel 1 shows conflictPlayer, level 9.
    reply(998, R"({"ec":497,"currentPlayer":{"level":3,"star":7,"gold":50,"gem":2},"conflictPlayer":{"level":9,"star":20,"gold":900,"gem":40}})");
    ConnectConfict* c = ConnectConfict::getInstance();
    ASSERT_TRUE(c->isShowing());
    EXPECT_NE(c->panelText(0).find("Level 3"), std::string::npos);
    EXPECT_NE(c->panelText(1).find("Level 9"), std::string::npos);
    std::vector<std::pair<int, int>> logins;
    // The handler stands in for the real social login and records its force and choice arguments,
    // so the test ends at the decision and needs no account.
    GameScreen::setSocialLogin([&](int force, int choice) { logins.emplace_back(force, choice); }, nullptr);
    c->choose(2);
    EXPECT_EQ(logins, (std::vector<std::pair<int, int>>{{1, 2}}));
    // The link request carries the player's decision: forced, keeping this device's progress.
    EXPECT_EQ(gm->getInt("force", -1), 1);
    // Both values stay in gm because the login answer arrives later as an event of its own. The
    // handler of that event reads the choice back and puts it in the link request.
    EXPECT_EQ(gm->getInt("choice", -1), 2);
    EXPECT_TRUE(LoadingLayer::getInstance()->isShowing());
}

TEST_F(RootScreen, AccountInUseHoldsEventsAndAsksTwiceBeforeAReset) {
    gm->setSession("old");
    // Error 498 hands over a session, which replaces "old" at once. The later reset must carry
    // this one, as the 999 request at the end checks.
    reply(998, R"({"ec":498,"session":"handed"})");
    EXPECT_EQ(gm->getSession(), "handed");
    // The long delay is what holds the queue. It has to last through both questions and drop to 0
    // once the player has decided, or events would stay undelivered.
    EXPECT_GT(gm->currentDelay(), 9000);
    auto* first = topPopup<ConfirmPopup>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getRightText(), "LOGIN");
    EXPECT_EQ(first->getLeftText(), "NEW");

    // Nothing is delivered meanwhile.
    gm->pushEvent(-102, "");
    frames(10);
    // The count is still 1 after ten frames, so the event is waiting and was neither delivered nor
    // dropped.
    EXPECT_EQ(gm->eventCount(), 1u);

    first->pressLeft();  // NEW: a second question, nothing sent yet
    frames(5);
    auto* second = topPopup<ConfirmPopup>();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_NE(second->getContentText().find("lost"), std::string::npos);
    EXPECT_TRUE(http.empty());
    EXPECT_GT(gm->currentDelay(), 9000);

    second->pressLeft();  // BACK: the first question again
    frames(5);
    auto* again = topPopup<ConfirmPopup>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getRightText(), "LOGIN");
    // The sides change meaning between the two questions: left on the first leads to the second,
    // and left on the second goes back. A reset therefore takes a left press and then a right one,
    // and the same button pressed repeatedly cannot reach it.
    again->pressLeft();
    frames(5);
    topPopup<ConfirmPopup>()->pressRight();  // START OVER
    frames(2);
    ASSERT_EQ(http.size(), 1u);
    EXPECT_EQ(http[0].code, 999);
    EXPECT_EQ(http[0].params.getString("session", ""), "handed");
    EXPECT_EQ(gm->currentDelay(), 0);
}

TEST_F(RootScreen, AccountInUseLoginRelinksKeepingThisDevice) {
    std::vector<std::pair<int, int>> logins;
    GameScreen::setSocialLogin([&](int force, int choice) { logins.emplace_back(force, choice); }, nullptr);
    reply(998, R"({"ec":498})");
    // The event is pushed while the queue is held, so it is still waiting when the login answer
    // clears the queue. A lost purchase event would mean a paid order that nobody reports.
    gm->pushEvent(EventCode::kPurchaseCompleted, R"({"orderId":"kept"})");
    topPopup<ConfirmPopup>()->pressRight();
    EXPECT_EQ(logins, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(gm->currentDelay(), 0);
    // The queue was cleared, but not of the host's purchase.
    auto q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].first, EventCode::kPurchaseCompleted);
}

// A request for a reward is remembered until the next video result, and that result uses it up
// whether the video was watched or failed. A result with no request waiting pays nothing.
TEST_F(RootScreen, RewardedVideoPaysOnceAndOnlyWhenAsked) {
    const std::string watched = R"({"ec":0,"done":1})";
    economy->setEnergy(10);
    local(EventCode::kVideoFinished, watched);  // nobody asked
    EXPECT_EQ(economy->getEnergy(), 10);

    GameScreen::requestVideoReward(1, "");
    EXPECT_EQ(host.texts(-5).size(), 1u);
    local(EventCode::kVideoFinished, watched);
    // Energy goes from 10 to 50 here, and from 2 to 50 at the end of the test, so the reward is
    // not a plain addition of 40.
    EXPECT_EQ(economy->getEnergy(), 50);
    // Spending 40 brings the energy back to 10, where a second payment would show. At 50 it could
    // go unnoticed.
    economy->useEnergy(40);
    local(EventCode::kVideoFinished, watched);  // delivered twice
    EXPECT_EQ(economy->getEnergy(), 10);

    GameScreen::requestVideoReward(0, "archer");
    local(EventCode::kVideoFinished, watched);
    local(EventCode::kVideoFinished, watched);
    // Reading the sent requests also empties the list, so each check sees what was sent since the
    // one before. Two results arrived here, but one request went out.
    auto sent = socketSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 23);

    GameScreen::requestVideoReward(3, "");
    local(EventCode::kVideoFinished, R"({"ec":1})");
    EXPECT_NE(hintText().find("No video"), std::string::npos);
    local(EventCode::kVideoFinished, watched);  // the failed one was the answer
    EXPECT_TRUE(socketSent().empty());

    // Too little energy for a battle: the question, and its "yes" asks for the energy video.
    economy->setEnergy(2);
    GameScreen::offerEnergyVideo("Do you want to watch video to regenerate energy?");
    auto* ask = dynamic_cast<ConfirmPopup*>(current()->getPopups().back());
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->getContentText(), "Do you want to watch video to regenerate energy?");
    // Three videos have been asked for so far, of kinds 1, 0 and 3. The offer alone adds none; the
    // press on the right button makes the fourth.
    EXPECT_EQ(host.texts(-5).size(), 3u);
    ask->pressRight();
    EXPECT_EQ(host.texts(-5).size(), 4u);
    local(EventCode::kVideoFinished, watched);
    EXPECT_EQ(economy->getEnergy(), 50);
}

// A report is written to disk under its order id and stays there through replies that settle
// nothing. A final reply both removes it and tells the host to finish the order, so an interrupted
// purchase can be sent again.
TEST_F(RootScreen, PurchaseReportIsKeptUntilAFinalReplyAndSentAgainAfterLogin) {
    local(EventCode::kPurchaseCompleted,
          R"({"receipt":"r","signature":"s","orderId":"A-1","packageId":"bv.gem1","type":2,"name":"Gems"})");
    EXPECT_TRUE(GameScreenPurchases::isKept("A-1"));
    auto sent = socketSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 8);
    // The report on disk is the request itself.
    Obj file;
    ASSERT_TRUE(file.loadFrom(GameScreenPurchases::path(), ""));
    Obj* params = file.at("A-1") ? file.at("A-1")->at("params") : nullptr;
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->getString("packageId", ""), "bv.gem1");
    EXPECT_EQ(params->getString("dtId", ""), "dt-1");
    EXPECT_EQ(params->at("data")->getString("orderId", ""), "A-1");

    // This reply names no order at all, so nothing could be settled by it. The next one names A-1
    // but has ec 500, and the report must survive that too.
    reply(8, R"({"ec":-1})");  // the socket closed before the reply
    reply(8, R"({"ec":500,"orderId":"A-1"})");  // a server fault: not final either
    EXPECT_TRUE(GameScreenPurchases::isKept("A-1"));
    EXPECT_TRUE(host.texts(-15).empty());

    // The next login sends it again.
    auto* now = current();
    // The login data is an empty map, so the repeated request can come from nowhere but the kept
    // report.
    now->onLoginData(Obj::create(Obj::Map));
    sent = socketSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 8);

    reply(8, R"({"ec":0,"orderId":"A-1","gem":200,"gold":1000,"sandbox":1})");
    EXPECT_FALSE(GameScreenPurchases::isKept("A-1"));
    EXPECT_EQ(host.texts(-15), std::vector<std::string>{"A-1"});
    EXPECT_EQ(economy->getGem(), 200);
}

TEST_F(RootScreen, PurchaseTypesPickTheirRequest) {
    // Types 2 and 6 have requests of their own, 8 and 10. Other values, here 0 and 9, fall to 28.
    const std::pair<int, int> cases[] = {{2, 8}, {6, 10}, {0, 28}, {9, 28}};
    for (auto [type, code] : cases) {
        local(EventCode::kPurchaseCompleted, "{\"orderId\":\"t" + std::to_string(type) + "\",\"type\":" + std::to_string(type) + "}");
        auto sent = socketSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].code, code) << type;
    }
    // The order ids t2, t6, t0 and t9 are distinct and none has had a reply, so all four reports
    // are still kept.
    EXPECT_EQ(GameScreenPurchases::count(), 4);
    local(EventCode::kPurchaseCompleted, "not json");  // nothing to report, nothing kept
    EXPECT_EQ(GameScreenPurchases::count(), 4);
}

// A level of 3 is stored for the video and opens no popup. With -2 the message is used instead,
// and its right button passes the message to the host. Broken text and an empty "a" lead to
// neither.
TEST_F(RootScreen, APushNotificationOpensItsVideoLevelOrAsksToOpenItsMessageAndBrokenOnesShowNothing) {
    local(EventCode::kPushNotification, R"({"a":{"level":3}})");
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("video", 0), 3);
    EXPECT_EQ(screen->getPopupCount(), 0);

    local(EventCode::kPushNotification, "{broken");
    local(EventCode::kPushNotification, R"({"a":{}})");
    EXPECT_EQ(screen->getPopupCount(), 0);

    local(EventCode::kPushNotification, R"({"a":{"level":-2,"message":"New event!"}})");
    auto* p = topPopup<ConfirmPopup>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTitleText(), "NOTIFY");
    EXPECT_EQ(p->getRightText(), "OPEN");
    EXPECT_EQ(p->getContentText(), "New event!");
    p->pressRight();
    auto opened = host.texts(-35);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("New event!"), std::string::npos);
}

TEST_F(RootScreen, SocialLoginSendsTheLinkOrFallsBackToTheSplash) {
    // These are the values a connect dialog would have left in gm. Setting them by hand lets the
    // test begin at the host's answer.
    gm->add("choice", 1);
    gm->add("force", 0);
    local(EventCode::kFacebookLogin, R"({"name":"Ann","id":"fb-7","accessToken":"tok"})", 0);
    frames(2);
    ASSERT_EQ(http.size(), 1u);
    EXPECT_EQ(http[0].code, 998);
    EXPECT_EQ(http[0].params.getString("fbId", ""), "fb-7");
    EXPECT_EQ(http[0].params.getInt("choice", 0), 1);
    EXPECT_NE(gm->getString("facebookCache", "").find("fb-7"), std::string::npos);

    // The last argument tells the outcome: 0 above led to a link request, and 1 here means the
    // login failed and the player lands on the splash.
    local(EventCode::kFacebookLogin, "", 1);
    frames(2);
    EXPECT_NE(dynamic_cast<SplashScreen*>(current()), nullptr);
}

TEST_F(RootScreen, LoginDataIsInstalled) {
    reply(998, R"({"ec":0,"session":"s-9","uid":42,"buyGem":1,"avatar":"a.png","gold":77,"gem":8,"socketUrl":"http://127.0.0.1:1"})");
    EXPECT_EQ(gm->getSession(), "s-9");
    EXPECT_EQ(gm->getUID(), 42);
    EXPECT_TRUE(gm->getBuyGem());
    EXPECT_EQ(gm->getString("avatar", ""), "a.png");
    EXPECT_EQ(SIOManager::getInstance()->getUrl(), "http://127.0.0.1:1");
    EXPECT_EQ(economy->getGold(), 77);
    // Widgets that show stars, gold or gems learn of the new values through these events.
    // queuedHas() is called without text, so their payloads must be empty.
    for (int code : {EventCode::kStarsChanged, EventCode::kGoldChanged, EventCode::kGemsChanged})
        EXPECT_TRUE(queuedHas(code)) << code;
}

TEST_F(RootScreen, ANoticeShowsTheServersMessageOrTheDefaultTextAndFadesAfterAFewSeconds) {
    // "OK" counts as no message at all: not even a hint object is created for it.
    screen->showHint("OK");
    EXPECT_EQ(screen->getHint(), nullptr);
    Obj withMsg;
    withMsg.add("msg", "Server says hi");
    screen->notify(&withMsg, false);
    EXPECT_EQ(hintText(), "Server says hi");
    Obj none;
    screen->getHint()->setVisible(false);
    // An object without "msg" shows nothing, while a null reply shows the default text. The hint
    // is hidden just before, so the earlier message cannot be read as the result of this call.
    screen->notify(&none, false);
    EXPECT_EQ(hintText(), "");
    screen->notify(nullptr, false);
    EXPECT_EQ(hintText(), gm->getClientString(0));
    frames(4 * 60);
    EXPECT_EQ(hintText(), "");
}

TEST_F(RootScreen, PopupsAndTheScreenSeeEventsBeforeTheGlobalRoad) {
    struct Claimer : SmPopup {
        // Returning true claims an event and stops it there; other codes go on to the screen and
        // then the global handling. The popup stays open for both replies, so gold remains 1000
        // after code 6 and becomes 5 after code 30.
        bool onNetworkEvent(int, int code, Obj*) override { return code == 6; }
    };
    auto* p = new Claimer();
    p->autorelease();
    p->show();
    reply(6, R"({"ec":0,"gold":5})");
    EXPECT_EQ(economy->getGold(), 1000);  // the popup claimed it
    reply(30, R"({"ec":0,"gold":5})");
    EXPECT_EQ(economy->getGold(), 5);
}

TEST_F(RootScreen, BackIsConsumedWhileWaiting) {
    LoadingLayer::getInstance()->show(0, false, false);
    EXPECT_TRUE(screen->backPressed(false));
    // The loading layer is a shared instance, so it is hidden again before the next test runs.
    LoadingLayer::getInstance()->hide(true, true);
}

TEST_F(RootScreen, SharedDialogsRunTheirActionOnceAndClose) {
    int pressed = 0;
    MessagePopup* m = MessagePopup::show("Title", "Something happened", "OK", [&] { ++pressed; });
    EXPECT_TRUE(m->isShowing());
    EXPECT_EQ(m->getMessage(), "Something happened");
    m->press();
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(m->isShowing());

    auto* c = ConfirmPopup::create();
    int left = 0, right = 0;
    c->setLeftAction([&] { ++left; });
    c->showConfirm("Sure?", [&] { ++right; });
    c->pressLeft();
    // Each side has its own action, and a press runs that one and closes the dialog. The right
    // action was set by showConfirm() and must stay at 0 after a left press.
    EXPECT_EQ(std::make_pair(left, right), std::make_pair(1, 0));
    EXPECT_FALSE(c->isShowing());

    std::vector<std::pair<int, int>> logins;
    GameScreen::setSocialLogin([&](int force, int choice) { logins.emplace_back(force, choice); }, nullptr);
    ConnectPopup::getInstance()->show();
    ConnectPopup::getInstance()->connect();
    EXPECT_EQ(logins, (std::vector<std::pair<int, int>>{{0, 1}}));
    // A first link is not forced: an account that is already someone's asks before it is taken.
    EXPECT_EQ(gm->getInt("force", -1), 0);
    EXPECT_EQ(gm->getInt("choice", -1), 1);
    EXPECT_FALSE(ConnectPopup::getInstance()->isShowing());
}
