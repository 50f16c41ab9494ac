// The game's online clients (HTTP API and realtime socket) against the dev server on loopback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/EntryScale.h"
#include "core/EventCodes.h"
#include "core/Obj.h"
#include "net/GameManager.h"
#include "net/SIOManager.h"
#include "platform/engine/net/HttpClient.h"
#include "platform/engine/net/SocketIO.h"
#include "platform/host/NativeUtil.h"
#include "tests/net/Loopback.h"
#include "tests/net/NetRecorder.h"
#include "tests/integration/DeviceHost.h"
#include "tests/support/DevServer.h"

namespace {

// Sends numbered requests through the game's HTTP client and its socket, makes the dev server
// misbehave on demand, and compares the events that come back by order and error code. runUntil()
// pumps the clients and gathers what they post into events, which waitFor(), settle() and codes()
// then read. Tests of the socket call login() first, because the session it stores goes out with
// the socket requests. The clients are singletons that outlive a test, so SetUp() points them at a
// new server and TearDown() closes the socket and clears what is left.
class Online : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        // The process id keeps two runs at the same time apart. Tests of one run share the id, but
        // each has its own server.
        host.deviceId = "device-" + std::to_string(::getpid());
        host::NativeUtil::setHost(&host);
        gm = GameManager::getInstance();
        gm->setJsonUrl(server.baseUrl());
        // sendData() names a call by its number, so these paths must be known before login() sends
        // 997.
        gm->addPair(997, "player/login");
        gm->addPair(998, "player/connectFB");
        gm->addPair(999, "player/reset");
        sio = SIOManager::getInstance();
        sio->setUrl(server.socketUrl());
        // Set again for each test because the client is shared: the time-out test below lowers the
        // read limit to 1 s.
        engine::HttpClient::getInstance()->setTimeoutForConnect(30);
        engine::HttpClient::getInstance()->setTimeoutForRead(30);
    }
    void TearDown() override {
        // close() can still report unanswered requests as failed, so the events are cleared after
        // it. The host is a member of this fixture and has to be unhooked before it is destroyed.
        sio->close();
        gm->clearEvents();
        host::NativeUtil::setHost(nullptr);
    }

    // Parameters of a login the server accepts. The signature is made for the device id the host
    // reports and for platform 2, the same platform the requests carry.
    Obj* loginParams() {
        Obj* p = Obj::create(Obj::Map);
        p->add("signature", server.signature(host.deviceId, 2));
        p->add("version", SIOManager::kProtocolVersion);
        p->add("deviceToken", "");
        return p;
    }

    // Logs in through the game's own HTTP client and keeps the session.
    void login() {
        sendData(997, loginParams(), true);
        NetEvent e = waitFor(997);
        ASSERT_EQ(e.ec(), 0) << e.body;
        Obj reply;
        ASSERT_TRUE(reply.loadFrom(e.body.data(), int(e.body.size())));
        gm->setSession(reply.getString("session", ""));
        ASSERT_FALSE(gm->getSession().empty());
    }

    // Looks only at events recorded after the call, so an earlier event with the same code does
    // not count; call it right after sendData(), with no frames run in between. On a time-out it
    // records a failure and returns an event with an empty body, so the calling test carries on to
    // its own checks.
    NetEvent waitFor(int code, double seconds = 8, float dt = 0.016f) {
        size_t from = events.size();
        bool ok = runUntil(
            events,
            [&] {
                return std::any_of(events.begin() + long(from), events.end(), [&](const NetEvent& e) { return e.code == code; });
            },
            seconds, dt);
        if (!ok) {
            ADD_FAILURE() << "no event " << code;
            return {code, ""};
        }
        return *std::find_if(events.begin() + long(from), events.end(), [&](const NetEvent& e) { return e.code == code; });
    }

    // The condition is never true, so this runs for the full time. It gives a late or doubled
    // event the chance to arrive before a test compares the exact list.
    void settle(double seconds = 0.3) { runUntil(events, [] { return false; }, seconds); }

    // Keeps the order of arrival, so one comparison catches missing, extra and swapped events.
    std::vector<int> codes() const {
        std::vector<int> c;
        for (const NetEvent& e : events) c.push_back(e.code);
        return c;
    }

    // Declared first and so destroyed last, after the host and the recorded events.
    DevServer server;
    DeviceHost host;
    GameManager* gm = nullptr;
    SIOManager* sio = nullptr;
    std::vector<NetEvent> events;
};

}  // namespace

TEST_F(Online, ThreeSendsBeforeAuthenticationGoOutOneAfterAnother) {
    login();
    events.clear();
    sendData(25, nullptr);
    sendData(3, nullptr);
    sendData(11, nullptr);
    engine::SIOClient* first = sio->getClient();
    ASSERT_NE(first, nullptr);
    // Highest number of unanswered requests seen at any check. Looking only at the end would miss
    // an overlap, since the list has shrunk again by then.
    size_t most = 0;
    ASSERT_TRUE(runUntil(events, [&] {
        most = std::max(most, sio->getOutstanding().size());
        EXPECT_EQ(sio->getClient(), first);  // one connection for all three
        return events.size() == 3;
    }));
    EXPECT_EQ(codes(), (std::vector<int>{25, 3, 11}));
    for (const NetEvent& e : events) EXPECT_EQ(e.ec(), 0) << e.body;
    EXPECT_EQ(most, 1u);  // each waited for the reply before it
    EXPECT_TRUE(sio->isAuthenticated());
    // Each request carried the common fields (the server shows the session hidden).
    std::string st = server.state();
    EXPECT_NE(st.find("\"deviceId\":\"" + host.deviceId + "\""), std::string::npos) << st;
    EXPECT_NE(st.find("\"session\":\"<hidden>\""), std::string::npos);
    EXPECT_NE(st.find("\"platform\":2"), std::string::npos);
}

TEST_F(Online, ACloseFailsTheRequestInFlightAndEveryQueuedOne) {
    login();
    events.clear();
    ASSERT_TRUE(server.closeSocketNext(25));
    // The first request opens the connection and is the one in flight; the other two are still
    // queued when the server closes the socket.
    sendData(25, nullptr);
    sendData(3, nullptr);
    sendData(11, nullptr);
    ASSERT_TRUE(runUntil(events, [&] { return events.size() == 4; }));
    settle();
    // The close itself is announced first, then one failure for each request in the order of
    // sending, so whoever waits for an answer gets one.
    ASSERT_EQ(codes(), (std::vector<int>{EventCode::kSocketClosed, 25, 3, 11}));
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(events[i].ec(), -1);
    EXPECT_EQ(sio->getClient(), nullptr);
    EXPECT_FALSE(sio->isAuthenticated());
    // The next request connects again.
    events.clear();
    sendData(25, nullptr);
    EXPECT_EQ(waitFor(25).ec(), 0);
}

TEST_F(Online, ACloseFailsEveryEmittedRequestNotOnlyTheLast) {
    login();
    // One answered request makes the socket authenticated. Without it the next two would be queued
    // and sent one at a time, and the case of two open requests would not arise.
    sendData(25, nullptr);
    ASSERT_EQ(waitFor(25).ec(), 0);
    events.clear();
    ASSERT_TRUE(server.dropNext(3));
    ASSERT_TRUE(server.dropNext(11));
    sendData(3, nullptr);   // emitted at once: authenticated
    sendData(11, nullptr);  // emitted at once too, and now the last one
    // Waits until the server has logged the second request. Disconnecting earlier could catch it
    // before it was sent.
    ASSERT_TRUE(runUntil(events, [&] { return server.state().find("\"id\":11") != std::string::npos; }));
    EXPECT_EQ(sio->getOutstanding(), (std::vector<int>{3, 11}));
    ASSERT_TRUE(server.disconnectAll());
    ASSERT_TRUE(runUntil(events, [&] { return events.size() == 3; }));
    settle();
    ASSERT_EQ(codes(), (std::vector<int>{EventCode::kSocketClosed, 3, 11}));
    EXPECT_EQ(events[1].ec(), -1);
    EXPECT_EQ(events[2].ec(), -1);
}

// Differs from a closed socket: the refusal posts a single event, 999999 with error 403, and
// neither 25 nor 3 gets a failure of its own.
TEST_F(Online, UnauthorizedPostsOneEventAndTheNextRequestReconnects) {
    login();
    events.clear();
    ASSERT_TRUE(server.unauthorizedNext());
    sendData(25, nullptr);
    sendData(3, nullptr);
    EXPECT_EQ(waitFor(999999).ec(), 403);
    settle();
    EXPECT_EQ(codes(), std::vector<int>{999999});  // the queue is dropped silently
    EXPECT_EQ(sio->queueSize(), 0u);
    EXPECT_FALSE(sio->isAuthenticated());
    EXPECT_EQ(sio->getClient(), nullptr);  // not left half open
    events.clear();
    sendData(25, nullptr);
    EXPECT_EQ(waitFor(25).ec(), 0);
}

TEST_F(Online, HttpFailuresBecomeTransportFailureEvents) {
    // One way for an HTTP call to fail, with the status the event must carry and the number of
    // tries it may take. Only the case without any response is tried again; a bad status or body
    // fails at once.
    struct Case {
        const char* name;
        std::function<bool()> fault;
        int httpCode;
        int attempts;  // requests the server saw
    };
    const Case cases[] = {
        {"status 500", [&] { return server.failHttp(500, 997); }, 500, 1},
        {"not JSON", [&] { return server.nonJsonNext(997); }, 200, 1},
        // The network is down (the connection is cut with no response): one retry 2 s later.
        {"cut twice", [&] { return server.cutHttp(997) && server.cutHttp(997); }, -1, 2},
    };
    for (const Case& c : cases) {
        // The log is emptied for each case, so the attempts counted below belong to this case
        // alone.
        ASSERT_TRUE(server.clearRequests());
        ASSERT_TRUE(c.fault()) << c.name;
        events.clear();
        sendData(997, loginParams(), true);
        NetEvent e = waitFor(997, 8, 0.1f);
        EXPECT_EQ(e.ec(), 9999) << c.name << " " << e.body;
        EXPECT_EQ(e.httpCode(), c.httpCode) << c.name;
        settle(0.1);
        std::vector<int> seenCodes = codes();
        // Two tries still make one event: in the "cut twice" case the server sees 2 requests and
        // the game is told once.
        EXPECT_EQ(std::count(seenCodes.begin(), seenCodes.end(), 997), 1) << c.name;
        std::string st = server.state();
        size_t seen = 0;
        // Counts the HTTP entries in the server's log by their transport field, moving on one
        // character after each match.
        for (size_t p = st.find("\"transport\":\"http\""); p != std::string::npos; p = st.find("\"transport\":\"http\"", p + 1)) ++seen;
        EXPECT_EQ(seen, size_t(c.attempts)) << c.name << " " << st;
    }
    // One cut, then the retry gets through.
    ASSERT_TRUE(server.cutHttp(997));
    events.clear();
    // With a single cut the first try fails and the second is answered, so the caller sees only
    // the success.
    sendData(997, loginParams(), true);
    EXPECT_EQ(waitFor(997, 8, 0.1f).ec(), 0);
}

TEST_F(Online, HttpServerDownFailsAfterItsOneRetry) {
    gm->setJsonUrl(loopbackUrl("http", deadPort()) + "/");
    float t0 = entry::currentTime();
    bool cooled = false;
    sendData(997, loginParams(), true);
    ASSERT_TRUE(runUntil(
        events,
        [&] {
            // Remembers that the cool-down was running at some check, because it may be over by
            // the time the event arrives.
            cooled = cooled || gm->getCoolDown() > 0;
            return !events.empty();
        },
        8, 0.1f));
    float elapsed = entry::currentTime() - t0;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, 997);
    EXPECT_EQ(events[0].ec(), 9999);
    EXPECT_EQ(events[0].httpCode(), -1);
    EXPECT_TRUE(cooled);
    EXPECT_GE(elapsed, 2.0f);  // the retry waited its 2 s
    EXPECT_LT(elapsed, 3.0f);  // and there was only one
}

TEST_F(Online, AbortWhileInFlightDropsTheReply) {
    ASSERT_TRUE(server.delayNext(400, 997));
    sendData(997, loginParams(), true);
    // The request has to be under way before it is dropped; clearing earlier would test a request
    // that was never sent.
    ASSERT_TRUE(runUntil(events, [&] { return gm->isJsonBusy(); }));
    runUntil(events, [] { return false; }, 0.1);
    gm->clearEvents();
    // Long enough for the delayed reply to come back, so an empty list means it was dropped and
    // not just late.
    settle(0.8);
    EXPECT_TRUE(events.empty());
    // The client must be usable again after the abort, not stuck as busy.
    sendData(997, loginParams(), true);
    EXPECT_EQ(waitFor(997).ec(), 0);
}

TEST_F(Online, HttpReadTimeOutEndsARequestNobodyAnswers) {
    // The 30 s set by the fixture would outlast the 10 s wait below.
    engine::HttpClient::getInstance()->setTimeoutForRead(1);
    ASSERT_TRUE(server.dropNext(997, 2));
    sendData(997, loginParams(), true);
    NetEvent e = waitFor(997, 10, 0.1f);
    EXPECT_EQ(e.ec(), 9999);
    EXPECT_EQ(e.httpCode(), -1);
}

TEST_F(Online, AnUnreadableReplyFailsItsRequestAndAnUnaskedOneIsDeliveredWithoutHarm) {
    login();
    events.clear();
    // A reply that is not JSON fails the request it stood for; the connection carries on.
    ASSERT_TRUE(server.nonJsonNext(25));
    sendData(25, nullptr);
    EXPECT_EQ(waitFor(25).ec(), -1);
    // A reply for an id nobody asked for is delivered, and the real reply still arrives.
    ASSERT_TRUE(server.unknownIdNext(424242, 3));
    sendData(3, nullptr);
    EXPECT_EQ(waitFor(3).ec(), 0);
    settle(0.1);
    // The unasked reply appears under its own number, before the real one, and request 3 is still
    // answered exactly once.
    EXPECT_EQ(codes(), (std::vector<int>{25, 424242, 3}));
    EXPECT_TRUE(sio->getOutstanding().empty());
    EXPECT_TRUE(sio->isAuthenticated());
}

TEST_F(Online, UnreachableOrMuteSocketServerFailsAndTheNextRequestConnects) {
    login();
    // A listener that accepts and never speaks.
    int mutePort = 0;
    int mute = loopbackSocket(4, &mutePort);
    ASSERT_GE(mute, 0);
    // A server that accepts but stays silent gives no error, so only this limit ends the attempt,
    // well within the 5 s allowed for each URL.
    engine::SocketIO::setConnectTimeout(0.5f);
    const std::string urls[] = {
        loopbackUrl("http", deadPort()),
        loopbackUrl("http", mutePort),
        "",
    };
    for (const std::string& url : urls) {
        events.clear();
        sio->setUrl(url);
        sendData(25, nullptr);
        sendData(3, nullptr);
        ASSERT_TRUE(runUntil(events, [&] { return events.size() == 3; }, 5)) << url;
        // Nothing was ever connected, yet the events are the same as for a connection that breaks:
        // the close, then both requests.
        EXPECT_EQ(codes(), (std::vector<int>{EventCode::kSocketClosed, 25, 3})) << url;
        EXPECT_EQ(events[1].ec(), -1);
        EXPECT_EQ(sio->getClient(), nullptr);
    }
    ::close(mute);
    events.clear();
    sio->setUrl(server.socketUrl());
    sendData(25, nullptr);
    EXPECT_EQ(waitFor(25).ec(), 0);
}

TEST_F(Online, CloseReportsWhatWillNeverBeAnswered) {
    login();
    sendData(25, nullptr);
    ASSERT_EQ(waitFor(25).ec(), 0);
    events.clear();
    ASSERT_TRUE(server.dropNext(3));
    sendData(3, nullptr);
    // Lets the request go out first, so that close() meets one the server has received and will
    // not answer.
    settle(0.2);
    sio->close();
    settle(0.2);
    EXPECT_EQ(codes(), std::vector<int>{3});  // no -108: the game closed it itself
    EXPECT_EQ(events[0].ec(), -1);
    EXPECT_EQ(sio->getClient(), nullptr);
}

TEST_F(Online, TheServerRefusesABattleResultWithImpossibleCoins) {
    login();
    events.clear();
    Obj* cheat = Obj::create(Obj::Map);
    cheat->add("level", 1);
    cheat->add("star", 1);
    cheat->add("gold", 1000000);
    sendData(21, cheat);
    // The refusal comes back as the answer to request 21 itself, and the connection stays usable
    // for the fair result sent next.
    NetEvent refused = waitFor(21);
    EXPECT_EQ(refused.ec(), 422) << refused.body;
    EXPECT_NE(refused.body.find("impossible coins"), std::string::npos) << refused.body;

    Obj* fair = Obj::create(Obj::Map);
    fair->add("level", 1);
    fair->add("star", 1);  // a new player has only the first difficulty
    fair->add("gold", 150);
    sendData(21, fair);
    NetEvent paid = waitFor(21);
    EXPECT_EQ(paid.ec(), 0) << paid.body;
}
