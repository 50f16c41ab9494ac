#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/net/HttpClient.h"
#include "platform/engine/net/SocketIO.h"
#include "tests/integration/NodePeer.h"
#include "tests/net/Loopback.h"

using engine::SIOClient;
using engine::SocketIO;

namespace {

const std::string kPeer = std::string(BV_SOURCE_DIR) + "/tests/integration/sio_peer.js";

// Records what the client tells its delegate and its handlers, on the main thread.
struct Recorder : engine::SocketIODelegate {
    std::vector<std::string> log;  // "connect", "disconnect", "close", "error:<msg>", "<event>:<data>"
    std::thread::id thread;
    void onClose(SIOClient*) override { note("close"); }
    void onError(SIOClient*, const std::string& m) override { note("error:" + m); }
    void note(const std::string& s) {
        log.push_back(s);
        thread = std::this_thread::get_id();
    }
    void watch(SIOClient* c, const std::vector<std::string>& events) {
        // An event without data is logged as its bare name, so "connect" has no colon while an
        // echo of 3 reads "echo:3". The name is captured by value because the handler outlives the
        // loop.
        for (const std::string& e : events)
            c->on(e, [this, e](SIOClient*, const std::string& d) { note(d.empty() ? e : e + ":" + d); });
    }
    // Matches at the start of an entry, so count("error:unreadable frame") also takes in the
    // longer "error:unreadable frame: reserved event name".
    size_t count(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& s : log) n += s.rfind(prefix, 0) == 0;
        return n;
    }
};

bool pumpUntil(const std::function<bool()>& done, double seconds = 5) {
    // The deadline is wall-clock time, while each frame claims 16 ms after a sleep of about 2 ms;
    // anything the engine counts in frame time can run ahead of it.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        engine::Director::getInstance()->mainLoop(0.016f);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

void pumpFor(double seconds) { pumpUntil([] { return false; }, seconds); }

struct Connected {
    Recorder rec;
    // Declared after rec so that it is released first: the handlers point into the recorder.
    // adopt() takes over the reference that connect() returns.
    engine::RefPtr<SIOClient> client;
    explicit Connected(const std::string& url) {
        client = engine::RefPtr<SIOClient>::adopt(SocketIO::connect(url, rec));
        // The handlers are attached after connect() has returned, so the tests rely on nothing
        // being delivered before a frame is pumped; even a bad address has to log its "disconnect"
        // through them.
        rec.watch(client.get(), {"connect", "disconnect", "echo", "big"});
    }
};

}  // namespace

TEST(SocketIOClient, EventsRoundTripAndDisconnectEndsOnce) {
    NodePeer peer(kPeer);
    ASSERT_GT(peer.port(), 0);
    Connected c(peer.url());
    ASSERT_TRUE(pumpUntil([&] { return c.rec.count("connect") == 1; }));
    EXPECT_TRUE(c.client->isConnected());
    EXPECT_EQ(c.rec.thread, std::this_thread::get_id());
    c.client->emit("echo", "{\"id\":7,\"params\":{\"s\":\"\\u00e9\\\"\"}}");
    c.client->emit("echoString", "{\"id\":8}");
    ASSERT_TRUE(pumpUntil([&] { return c.rec.count("echo:") == 2; }));
    EXPECT_EQ(c.rec.log[1], "echo:{\"id\":7,\"params\":{\"s\":\"\xc3\xa9\\\"\"}}");
    EXPECT_EQ(c.rec.log[2], "echo:{\"id\":8}");  // a JSON text sent inside a string reads the same
    c.client->disconnect();
    EXPECT_FALSE(c.client->isConnected());
    c.client->emit("echo", "1");  // after disconnect: dropped
    ASSERT_TRUE(pumpUntil([&] { return c.rec.count("close") == 1; }));
    pumpFor(0.2);
    // Comparing the whole log fixes the order and shows that neither an answer to the dropped emit
    // nor a second "close" slipped in.
    EXPECT_EQ(c.rec.log, (std::vector<std::string>{"connect", "echo:{\"id\":7,\"params\":{\"s\":\"\xc3\xa9\\\"\"}}",
                                                  "echo:{\"id\":8}", "disconnect", "close"}));
}

TEST(SocketIOClient, AnswersHeartbeatsAndNoticesASilentPeer) {
    NodePeer peer(kPeer, {"100"});
    Connected c(peer.url());
    ASSERT_TRUE(pumpUntil([&] { return c.rec.count("connect") == 1; }));
    pumpFor(0.8);  // several server pings: a client that does not answer is dropped after 200 ms
    // The 0.8 s are four times the 200 ms limit, so one lucky answer is not enough to still be
    // connected here.
    EXPECT_TRUE(c.client->isConnected());
    EXPECT_EQ(c.rec.count("close"), 0u);
    c.client->emit("silence", "");
    ASSERT_TRUE(pumpUntil([&] { return c.rec.count("close") == 1; }, 3));
    EXPECT_EQ(c.rec.count("error:ping time-out"), 1u);
    EXPECT_FALSE(c.client->isConnected());
}

TEST(SocketIOClient, ServerKickIsACloseWithoutError) {
    NodePeer peer(kPeer);
    Connected c(peer.url());
    ASSERT_TRUE(pumpUntil([&] { return c.rec.count("connect") == 1; }));
    c.client->emit("kick", "{}");
    ASSERT_TRUE(pumpUntil([&] { return c.rec.count("close") == 1; }));
    pumpFor(0.1);
    EXPECT_EQ(c.rec.count("error:"), 0u);
    EXPECT_EQ(c.rec.count("disconnect"), 1u);
}

TEST(SocketIOClient, UnreadableFrameIsReportedAndTheConnectionLives) {
    NodePeer peer(kPeer);
    Connected c(peer.url());
    ASSERT_TRUE(pumpUntil([&] { return c.rec.count("connect") == 1; }));
    c.client->emit("garbage", "{}");
    c.client->emit("echo", "2");
    // The echo was requested after the garbage, so its reply shows that the client went on reading
    // past the bad frame.
    ASSERT_TRUE(pumpUntil([&] { return c.rec.count("echo:2") == 1; }));
    EXPECT_EQ(c.rec.count("error:unreadable frame"), 1u);
    EXPECT_TRUE(c.client->isConnected());
    EXPECT_EQ(c.rec.count("close"), 0u);
}

// A peer must not forge packets through binary frames or raise the life-cycle handlers.
TEST(SocketIOClient, BinaryFramesAndReservedEventsAreRefused) {
    NodePeer peer(kPeer);
    Connected c(peer.url());
    ASSERT_TRUE(pumpUntil([&] { return c.rec.count("connect") == 1; }));
    c.client->emit("binary", "{}");
    c.client->emit("reserved", "{}");
    c.client->emit("echo", "3");
    // The echo serves as a fence: it was requested last, so the counts below are taken once the
    // answers to the two earlier requests have been handled.
    ASSERT_TRUE(pumpUntil([&] { return c.rec.count("echo:3") == 1; }));
    EXPECT_EQ(c.rec.count("error:binary frame refused"), 3u);
    EXPECT_EQ(c.rec.count("error:unreadable frame: reserved event name"), 2u);
    EXPECT_EQ(c.rec.count("echo:forged"), 0u);
    EXPECT_EQ(c.rec.count("connect"), 1u);
    EXPECT_EQ(c.rec.count("disconnect"), 0u);
    EXPECT_TRUE(c.client->isConnected());
}

TEST(SocketIOClient, MessagesUpToTheSizeCapArriveAndALargerOneClosesTheConnection) {
    NodePeer peer(kPeer);
    {
        Connected c(peer.url());
        ASSERT_TRUE(pumpUntil([&] { return c.rec.count("connect") == 1; }));
        c.client->emit("big", "3000000");
        ASSERT_TRUE(pumpUntil([&] { return c.rec.count("big:") == 1; }));
        EXPECT_EQ(c.rec.log.back().size(), std::string("big:{\"blob\":\"\"}").size() + 3000000);
    }
    SocketIO::setMaxMessageSize(1 << 20);
    Connected c(peer.url());
    ASSERT_TRUE(pumpUntil([&] { return c.rec.count("connect") == 1; }));
    c.client->emit("big", "2000000");
    ASSERT_TRUE(pumpUntil([&] { return c.rec.count("close") == 1; }));
    EXPECT_EQ(c.rec.count("error:"), 1u);
    EXPECT_EQ(c.rec.count("big:"), 0u);
}

TEST(SocketIOClient, FailedConnectionsEndWithErrorThenClose) {
    // A listener that accepts and never speaks: only the connect time-out ends it.
    int mutePort = 0;
    // Nothing here calls accept(): the kernel completes connections to a listening socket by
    // itself, so the TCP connect succeeds and the handshake then waits for an answer that does not
    // come.
    int fd = loopbackSocket(4, &mutePort);
    ASSERT_GE(fd, 0);
    std::string mute = loopbackUrl("ws", mutePort);
    std::string refused = loopbackUrl("ws", deadPort());
    SocketIO::setConnectTimeout(0.3f);

    struct Case {
        std::string url;
        const char* error;
    };
    // Each error is a prefix, since the text after "connect:" may vary. The wss case stalls in the
    // TLS handshake, which the same connect time-out has to cover.
    const Case cases[] = {
        {refused, "error:connect:"},
        {mute, "error:connect time-out"},
        {"ftp://127.0.0.1:1", "error:bad address"},
        {"ws://user@127.0.0.1:1", "error:bad address"},
        {loopbackUrl("wss", mutePort), "error:connect time-out"},
    };
    for (const Case& cs : cases) {
        Connected c(cs.url);
        ASSERT_TRUE(pumpUntil([&] { return c.rec.count("close") == 1; }, 3)) << cs.url;
        pumpFor(0.05);
        // An exact size catches a repeated callback and keeps the three index reads below in
        // range.
        ASSERT_EQ(c.rec.log.size(), 3u) << cs.url;
        EXPECT_EQ(c.rec.log[0].rfind(cs.error, 0), 0u) << cs.url << " " << c.rec.log[0];
        EXPECT_EQ(c.rec.log[1], "disconnect");
        EXPECT_EQ(c.rec.log[2], "close");
        EXPECT_FALSE(c.client->isConnected());
    }
    ::close(fd);
}

TEST(SocketIOClient, ReleasingAConnectingClientDeliversNothing) {
    NodePeer peer(kPeer);
    // Lives outside the block so that it outlasts the client; a late callback would be logged here
    // and fail the test.
    Recorder rec;
    {
        engine::RefPtr<SIOClient> c = engine::RefPtr<SIOClient>::adopt(SocketIO::connect(peer.url(), rec));
        rec.watch(c.get(), {"connect", "disconnect"});
    }
    pumpFor(0.3);
    EXPECT_TRUE(rec.log.empty());
}

namespace {

// A throw-away certificate for "localhost" in the test's own directory.
bool makeCertificate(std::string& cert, std::string& key) {
    std::string dir = engine::FileUtils::getInstance()->getWritablePath();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    cert = dir + "cert.pem";
    key = dir + "key.pem";
    std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
                      "-addext subjectAltName=DNS:localhost -keyout '" + key + "' -out '" + cert +
                      "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

}  // namespace

TEST(SocketIOClient, TlsPeersMustBeVerified) {
    std::string cert, key;
    ASSERT_TRUE(makeCertificate(cert, key));
    NodePeer peer(kPeer, {"25000", cert, key});
    ASSERT_GT(peer.port(), 0);
    const std::string port = std::to_string(peer.port());
    struct Case {
        const char* what;
        std::string host;
        bool trustCert;
        bool connects;
    };
    const Case cases[] = {
        {"trusted certificate, matching name", "localhost", true, true},
        {"unknown issuer", "localhost", false, false},
        {"name does not match", "127.0.0.1", true, false},
    };
    for (const Case& c : cases) {
        SocketIO::setCaFile(c.trustCert ? cert : "");
        engine::HttpClient::getInstance()->setCaFile(c.trustCert ? cert : "");

        Connected s("wss://" + c.host + ":" + port);
        ASSERT_TRUE(pumpUntil([&] { return !s.rec.log.empty(); })) << c.what;
        if (c.connects) {
            EXPECT_EQ(s.rec.log[0], "connect") << c.what;
            s.client->emit("echo", "{\"over\":\"tls\"}");
            EXPECT_TRUE(pumpUntil([&] { return s.rec.count("echo:{\"over\":\"tls\"}") == 1; })) << c.what;
        } else {
            EXPECT_EQ(s.rec.log[0].rfind("error:TLS", 0), 0u) << c.what << ": " << s.rec.log[0];
            EXPECT_TRUE(pumpUntil([&] { return s.rec.count("close") == 1; })) << c.what;
        }

        bool answered = false, succeed = false;
        std::string body;
        engine::RefPtr<engine::HttpRequest> req = engine::RefPtr<engine::HttpRequest>::adopt(new engine::HttpRequest());
        req->setUrl("https://" + c.host + ":" + port + "/");
        req->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* r) {
            answered = true;
            succeed = r->isSucceed();
            body = r->getResponseDataString();
        });
        engine::HttpClient::getInstance()->send(req.get());
        ASSERT_TRUE(pumpUntil([&] { return answered; })) << c.what;
        EXPECT_EQ(succeed, c.connects) << c.what;
        if (c.connects) {
            EXPECT_EQ(body, "ok");
        }
    }
}
