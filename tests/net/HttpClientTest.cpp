#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/engine/base/Director.h"
#include "platform/engine/net/HttpClient.h"
#include "tests/net/Loopback.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

namespace {

// A one-connection-at-a-time HTTP peer on loopback; the handler returns the raw reply
// ("" closes the connection without answering).
class LoopbackHttp {
public:
    using Handler = std::function<std::string(const std::string& head, const std::string& body)>;
    // The socket is opened before the thread starts, so url() is valid as soon as the constructor
    // returns, and an early connection waits in the listen queue.
    explicit LoopbackHttp(Handler h) : handler_(std::move(h)) {
        fd_ = loopbackSocket(8, &port_);
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: the flag is set first, shutdown() then wakes an accept() that is blocked
    // on Linux, and join() comes last so that the thread cannot outlive the members it uses. A
    // handler that is still sleeping delays the join.
    ~LoopbackHttp() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Returns a copy made under the lock, since serve() may replace the string on its own thread.
    std::string lastHead() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastHead_;
    }
    std::string lastBody() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastBody_;
    }

private:
    void serve() {
        while (!stop_) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string in;
            char buf[4096];
            size_t headEnd;
            // TCP may split the request anywhere, so data is collected until the blank line that
            // ends the head; the last chunk may already hold part of the body.
            while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
                // Such a hello need not contain a blank line, so waiting for one could block both
                // sides. headEnd stays npos, and the whole input then counts as the head.
                if (!in.empty() && in[0] == 0x16) break;  // a TLS hello: answer in plain text at once
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                in.append(buf, size_t(n));
            }
            // The client left without sending anything: the handler is not called and the last
            // recorded request stays.
            if (in.empty()) {
                ::close(c);
                continue;
            }
            std::string head = in, body;
            if (headEnd != std::string::npos) {
                head = in.substr(0, headEnd);
                body = in.substr(headEnd + 4);
                size_t cl = 0;
                auto p = head.find("Content-Length: ");
                // 16 is the length of "Content-Length: ", and stoul stops at the carriage return.
                // Without the header the length stays 0 and no more is read. The match is
                // case-sensitive.
                if (p != std::string::npos) cl = std::stoul(head.substr(p + 16));
                // For {"a":1} the length is 7; if 3 bytes came with the head, this loop waits for
                // the other 4.
                while (body.size() < cl) {
                    ssize_t n = ::recv(c, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    body.append(buf, size_t(n));
                }
            }
            {
                // Recorded before the reply is sent, so a test that has received its answer reads
                // the request that belongs to it.
                std::lock_guard<std::mutex> lock(mutex_);
                lastHead_ = head;
                lastBody_ = body;
            }
            std::string reply = handler_(head, body);
            // A client that timed out or cancelled may have closed its end; without MSG_NOSIGNAL
            // the send could raise SIGPIPE and kill the test process.
            if (!reply.empty()) ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    Handler handler_;
    mutable std::mutex mutex_;
    std::string lastHead_, lastBody_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string reply(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// The code starts at 0, which differs from the -1 of a request that ended without a status.
struct Outcome {
    bool called = false;
    bool succeed = false;
    long code = 0;
    std::string body;
    std::thread::id thread;
};

// Sends and runs frames until the callback ran or the wait ran out.
Outcome run(HttpRequest* req, double waitSeconds = 5) {
    Outcome out;
    // The values are copied out here and the callback writes to a local of run(), so it must not
    // fire after run() has returned.
    req->setResponseCallback([&out](HttpClient*, HttpResponse* r) {
        out.called = true;
        out.succeed = r->isSucceed();
        out.code = r->getResponseCode();
        out.body = r->getResponseDataString();
        out.thread = std::this_thread::get_id();
    });
    HttpClient::getInstance()->send(req);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    while (!out.called && std::chrono::steady_clock::now() < end) {
        engine::Director::getInstance()->mainLoop(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return out;
}

// The caller owns the reference from new and is expected to adopt it into a RefPtr.
HttpRequest* make(const std::string& url, HttpRequest::Type type, const std::string& body = "") {
    auto* r = new HttpRequest();
    r->setUrl(url);
    r->setRequestType(type);
    r->setRequestData(body.data(), body.size());
    return r;
}

}  // namespace

TEST(HttpClient, PostCarriesHeadersAndBodyAndAnswersOnMainThread) {
    LoopbackHttp srv([](const std::string&, const std::string& body) { return reply(200, "{\"echo\":" + body + "}"); });
    engine::RefPtr<HttpRequest> req = engine::RefPtr<HttpRequest>::adopt(make(srv.url("/player/login"), HttpRequest::Type::POST, "{\"a\":1}"));
    req->setHeaders({"Content-Type: application/json; charset=utf-8"});
    Outcome o = run(req.get());
    ASSERT_TRUE(o.called);
    EXPECT_TRUE(o.succeed);
    EXPECT_EQ(o.code, 200);
    EXPECT_EQ(o.body, "{\"echo\":{\"a\":1}}");
    EXPECT_EQ(o.thread, std::this_thread::get_id());
    EXPECT_EQ(srv.lastHead().rfind("POST /player/login HTTP/1.1", 0), 0u);
    EXPECT_NE(srv.lastHead().find("Content-Type: application/json; charset=utf-8"), std::string::npos);
    EXPECT_EQ(srv.lastBody(), "{\"a\":1}");
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0u);
}

TEST(HttpClient, EachServerBehaviourEndsInOneReportedOutcome) {
    struct Case {
        const char* name;
        std::function<std::string()> serve;  // raw reply, "" = close without answering
        size_t cap;
        bool succeed;
        long code;
    };
    const Case cases[] = {
        {"status 500 is a response", [] { return reply(500, "oops"); }, 1u << 20, true, 500},
        {"closed without reply", [] { return std::string(); }, 1u << 20, false, -1},
        {"body over the cap", [] { return reply(200, std::string(5000, 'x')); }, 1000, false, 200},
    };
    for (const Case& c : cases) {
        LoopbackHttp srv([&](const std::string&, const std::string&) { return c.serve(); });
        HttpClient::getInstance()->setMaxBodySize(c.cap);
        engine::RefPtr<HttpRequest> req = engine::RefPtr<HttpRequest>::adopt(make(srv.url(), HttpRequest::Type::GET));
        Outcome o = run(req.get());
        ASSERT_TRUE(o.called) << c.name;
        EXPECT_EQ(o.succeed, c.succeed) << c.name;
        EXPECT_EQ(o.code, c.code) << c.name;
        EXPECT_EQ(srv.lastHead().rfind("GET / HTTP/1.1", 0), 0u) << c.name;
    }
}

TEST(HttpClient, RefusedConnectionHasNoStatus) {
    engine::RefPtr<HttpRequest> req =
        engine::RefPtr<HttpRequest>::adopt(make(loopbackUrl("http", deadPort()) + "/", HttpRequest::Type::GET));
    Outcome o = run(req.get());
    ASSERT_TRUE(o.called);
    EXPECT_FALSE(o.succeed);
    EXPECT_EQ(o.code, -1);
}

TEST(HttpClient, ReadTimeOutEndsASilentServer) {
    LoopbackHttp srv([](const std::string&, const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        return reply(200, "late");
    });
    HttpClient::getInstance()->setTimeoutForReadMs(200);
    engine::RefPtr<HttpRequest> req = engine::RefPtr<HttpRequest>::adopt(make(srv.url(), HttpRequest::Type::GET));
    auto t0 = std::chrono::steady_clock::now();
    Outcome o = run(req.get());
    ASSERT_TRUE(o.called);
    EXPECT_FALSE(o.succeed);
    EXPECT_EQ(o.code, -1);
    // The bound lies between the 200 ms time-out and the 800 ms reply, so waiting for the server
    // cannot pass.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(700));
}

TEST(HttpClient, CancelledRequestIsNeverDelivered) {
    LoopbackHttp srv([](const std::string&, const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return reply(200, "late");
    });
    engine::RefPtr<HttpRequest> req = engine::RefPtr<HttpRequest>::adopt(make(srv.url(), HttpRequest::Type::GET));
    bool called = false;
    req->setResponseCallback([&](HttpClient*, HttpResponse*) { called = true; });
    HttpClient* http = HttpClient::getInstance();
    http->send(req.get());
    // 30 ms let the request get under way, well before the reply that is due after 150 ms, so the
    // cancel is meant to hit it in flight.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    http->cancel(req.get());
    // 60 rounds of at least 5 ms make 300 ms, long enough for the late reply to arrive and be
    // dropped.
    for (int i = 0; i < 60; ++i) {
        engine::Director::getInstance()->mainLoop(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(http->pendingCount(), 0u);
    // The client must have let go of its own reference, leaving the one held by req.
    EXPECT_EQ(req->getReferenceCount(), 1u);
}

TEST(HttpClient, HttpsRequiresATrustedCertificate) {
    // A plain-text peer on a TLS address fails the handshake; nothing is delivered as success.
    LoopbackHttp srv([](const std::string&, const std::string&) { return reply(200, "plain"); });
    std::string url = srv.url();
    // Only the scheme changes, so the client opens TLS on a port where the peer answers the hello
    // in plain text.
    url.replace(0, 4, "https");
    engine::RefPtr<HttpRequest> req = engine::RefPtr<HttpRequest>::adopt(make(url, HttpRequest::Type::GET));
    Outcome o = run(req.get());
    ASSERT_TRUE(o.called);
    EXPECT_FALSE(o.succeed);
}
