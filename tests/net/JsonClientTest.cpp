#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/GameManager.h"
#include "net/SIOManager.h"
#include "tests/net/NetRecorder.h"

using engine::HttpRequest;
using engine::HttpResponse;

namespace {

// Plays the network for the manager's HTTP client.
struct FakeHttp {
    // Holds a reference to each request, so it can still be inspected or answered after the
    // manager has let go of it.
    std::vector<engine::RefPtr<HttpRequest>> sent;
    FakeHttp() {
        GameManager* gm = GameManager::getInstance();
        gm->setJsonTransport([this](HttpRequest* r) { sent.push_back(r); });
        gm->setJsonUrl("http://api.test/");
        gm->addPair(1, "one");
        gm->addPair(2, "two");
        gm->addPair(997, "player/login");
    }
    // The requests are aborted before the transport is removed, because the transport points at
    // this object. Lifting the delay and draining the events keep one test's leftovers out of the
    // next.
    ~FakeHttp() {
        GameManager* gm = GameManager::getInstance();
        gm->abortJson();
        gm->setJsonTransport(nullptr);
        gm->delay(0);
        takeEvents();
    }
    void answer(size_t i, bool succeed, long code, const std::string& body) {
        HttpRequest* r = sent.at(i).get();
        auto* resp = new HttpResponse(r);
        resp->setResult(succeed, code, body);
        // The callback runs at once, inside answer(), with no client. The response is released
        // right after it, so what the manager needs later must be kept by then.
        r->getResponseCallback()(nullptr, resp);
        resp->release();
    }
    std::string body(size_t i) const {
        const std::vector<char>& d = sent.at(i)->getRequestData();
        return std::string(d.begin(), d.end());
    }
};

}  // namespace

TEST(JsonClient, RequestsLeaveOneAtATimeInOrder) {
    FakeHttp http;
    GameManager* gm = GameManager::getInstance();
    std::vector<NetEvent> ev;
    gm->sendJsonRequest(1, "{\"a\":1}");
    gm->sendJsonRequest(2, "");
    netFrame(ev);
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.sent[0]->getUrl(), "http://api.test/one");
    EXPECT_EQ(http.sent[0]->getRequestType(), HttpRequest::Type::POST);
    EXPECT_EQ(http.sent[0]->getHeaders(), std::vector<std::string>{"Content-Type: application/json; charset=utf-8"});
    EXPECT_EQ(http.body(0), "{\"a\":1}");
    netFrame(ev);
    netFrame(ev);
    EXPECT_EQ(http.sent.size(), 1u);  // the second waits for the first reply
    http.answer(0, true, 200, "{\"ec\":0,\"x\":5}");
    // One frame both delivers the first reply and lets the second request go.
    netFrame(ev);
    ASSERT_EQ(http.sent.size(), 2u);
    EXPECT_EQ(http.sent[1]->getUrl(), "http://api.test/two");
    EXPECT_EQ(http.sent[1]->getRequestType(), HttpRequest::Type::GET);  // empty body
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].code, 1);
    EXPECT_EQ(ev[0].body, "{\"ec\":0,\"x\":5}");
}

TEST(JsonClient, OnlyAnObjectWithItsCodeInAWholeOkReplyCountsAsAnAnswer) {
    struct Case {
        bool succeed;
        long code;
        const char* body;
        int ec;
        int httpCode;
    };
    const Case cases[] = {
        {true, 200, "{\"ec\":0,\"session\":\"s\"}", 0, 0},
        {true, 200, "{\"ec\":403}", 403, 0},
        {true, 500, "{\"ec\":0}", 9999, 500},
        {true, 404, "", 9999, 404},
        {true, 200, "<html>proxy error</html>", 9999, 200},  // not JSON is not a success
        {true, 200, "", 9999, 200},
        {false, 200, "{\"ec\":0,\"cut", 9999, 200},         // cut off mid-body
        // A reply that is not an object carries no "ec": it must not pass for a success.
        {true, 200, "true", 9999, 200},
        {true, 200, "0", 9999, 200},
        {true, 200, "[{\"ec\":0}]", 9999, 200},
    };
    FakeHttp http;
    GameManager* gm = GameManager::getInstance();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::vector<NetEvent> ev;
        gm->sendJsonRequest(997, "{}");
        netFrame(ev);
        ASSERT_EQ(http.sent.size(), i + 1);
        http.answer(i, c.succeed, c.code, c.body);
        netFrame(ev);
        ASSERT_EQ(ev.size(), 1u) << c.body;
        EXPECT_EQ(ev[0].code, 997);
        EXPECT_EQ(ev[0].ec(), c.ec) << c.body;
        EXPECT_EQ(ev[0].httpCode(), c.httpCode) << c.body;
    }
}

TEST(JsonClient, QuickFailureIsRetriedOnceAfterTwoSeconds) {
    FakeHttp http;
    GameManager* gm = GameManager::getInstance();
    std::vector<NetEvent> ev;
    gm->sendJsonRequest(997, "{}");
    netFrame(ev, 0.1f);
    ASSERT_EQ(http.sent.size(), 1u);
    http.answer(0, false, -1, "");
    for (int i = 0; i < 19; ++i) netFrame(ev, 0.1f);  // 1.9 s of cool-down
    EXPECT_EQ(http.sent.size(), 1u);
    EXPECT_TRUE(ev.empty());
    // The twentieth frame brings the wait to about 2.0 s; the one after it leaves room for float
    // rounding.
    netFrame(ev, 0.1f);
    netFrame(ev, 0.1f);
    ASSERT_EQ(http.sent.size(), 2u);
    EXPECT_EQ(http.sent[1].get(), http.sent[0].get());  // the same request again
    // The second failure is just as quick, but the one retry is spent and it has to be reported.
    http.answer(1, false, -1, "");
    netFrame(ev, 0.1f);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].ec(), 9999);
    EXPECT_EQ(ev[0].httpCode(), -1);

    // A failure that took longer than 2 s is reported at once.
    ev.clear();
    gm->sendJsonRequest(997, "{}");
    netFrame(ev, 0.1f);
    ASSERT_EQ(http.sent.size(), 3u);
    // 25 frames of 0.1 s keep the request in flight for 2.5 s, past the limit for a quick failure.
    for (int i = 0; i < 25; ++i) netFrame(ev, 0.1f);
    http.answer(2, false, -1, "");
    netFrame(ev, 0.1f);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].httpCode(), -1);
    EXPECT_EQ(http.sent.size(), 3u);
}

TEST(JsonClient, AbortDropsTheLateReplyAndFreesTheQueue) {
    FakeHttp http;
    GameManager* gm = GameManager::getInstance();
    std::vector<NetEvent> ev;
    gm->sendJsonRequest(1, "{}");
    gm->sendJsonRequest(2, "{}");
    netFrame(ev);
    ASSERT_EQ(http.sent.size(), 1u);
    gm->clearEvents();  // aborts every HTTP request
    EXPECT_EQ(gm->sentCount(), 0u);
    EXPECT_EQ(gm->waitingCount(), 0u);
    // The test still holds the aborted request, so its callback can be run as a late network reply
    // would run it. It must neither queue an event nor disturb the empty queue.
    http.answer(0, true, 200, "{\"ec\":0}");
    EXPECT_EQ(http.sent[0]->getReferenceCount(), 1u);  // only the test holds it now
    gm->sendJsonRequest(2, "{}");
    netFrame(ev);
    netFrame(ev);
    EXPECT_TRUE(ev.empty());
    ASSERT_EQ(http.sent.size(), 2u);  // nothing waits for the aborted one
}

TEST(JsonClient, UnknownCodeFailsWithoutSending) {
    FakeHttp http;
    GameManager* gm = GameManager::getInstance();
    // Gives the look-up's fallback a real name. If sending used that fallback, code 555 would go
    // out to the path "zero" instead of failing.
    gm->addPair(0, "zero");
    std::vector<NetEvent> ev;
    gm->sendJsonRequest(555, "{}");
    netFrame(ev);
    netFrame(ev);
    EXPECT_TRUE(http.sent.empty());
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].code, 555);
    EXPECT_EQ(ev[0].ec(), 9999);
    EXPECT_EQ(gm->getJsonName(555), "zero");  // the look-up itself keeps its fallback
    // An unknown name gives 0, which is also the code registered for "zero", so 0 alone does not
    // tell the two apart.
    EXPECT_EQ(gm->getJsonName("nothing"), 0);
    EXPECT_EQ(gm->getJsonName("player/login"), 997);
}

TEST(JsonClient, NothingLeavesDuringADelayUntilSendDataLiftsIt) {
    FakeHttp http;
    GameManager* gm = GameManager::getInstance();
    gm->setSession("sess-1");
    std::vector<NetEvent> ev;
    gm->delay(9999);
    gm->sendJsonRequest(1, "{}");
    // Frames alone must not release the request while the delay of 9999 runs.
    for (int i = 0; i < 5; ++i) netFrame(ev);
    EXPECT_TRUE(http.sent.empty());
    Obj* params = Obj::create(Obj::Map);
    params->add("name", "x");
    sendData(2, params, true);
    EXPECT_EQ(gm->currentDelay(), 0.0f);
    netFrame(ev);
    netFrame(ev);
    ASSERT_EQ(http.sent.size(), 1u);
    Obj body;
    ASSERT_TRUE(body.loadFrom(http.body(0).data(), int(http.body(0).size())));
    EXPECT_EQ(http.sent[0]->getUrl(), "http://api.test/one");  // made first, sent first
    // This reply only frees the queue, so that the request made by sendData can leave in the next
    // frame.
    http.answer(0, true, 200, "{}");
    netFrame(ev);
    ASSERT_EQ(http.sent.size(), 2u);
    std::string b = http.body(1);
    ASSERT_TRUE(body.loadFrom(b.data(), int(b.size())));
    EXPECT_EQ(body.getString("name", ""), "x");
    // The caller set only "name"; sendData adds the session, the platform and the device id to the
    // body. The id differs between machines, so only its presence is checked.
    EXPECT_EQ(body.getString("session", ""), "sess-1");
    EXPECT_EQ(body.getInt("platform", 0), 2);
    EXPECT_TRUE(body.contain("deviceId"));
}
