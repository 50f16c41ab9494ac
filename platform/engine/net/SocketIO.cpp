// The realtime socket client over WebSocket, with its callbacks on the main thread.
#include "platform/engine/net/SocketIO.h"

#include <openssl/ssl.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/engine/base/Director.h"
#include "platform/engine/net/SocketIOPacket.h"

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace engine {

namespace {

// Read by the client's constructor and written by the static setters; every access holds the
// mutex, so the setters may be called from another thread.
struct Settings {
    std::mutex mutex;
    float connectTimeout = 15.0f;
    // 16 shifted left by 20 is 16 * 1048576 = 16777216 bytes.
    size_t maxMessage = 16u << 20;
    std::string caFile;
};

Settings& settings() {
    static Settings s;
    return s;
}

// Clients whose worker may still run; stopped at exit, before the engine's singletons go.
struct LiveClients {
    std::mutex mutex;
    // Raw pointers stay valid because the client's destructor takes its entry out, under the
    // mutex, before it lets go of the Impl.
    std::vector<SIOClient::Impl*> impls;
};

LiveClients& liveClients() {
    // Deliberately not freed: clients destroyed late in process exit still lock this mutex, and a
    // plain static might already be gone by then.
    static LiveClients* live = new LiveClients();
    return *live;
}

void stopWorker(SIOClient::Impl* impl);

void stopAllAtExit() {
    std::vector<SIOClient::Impl*> impls;
    {
        std::lock_guard<std::mutex> lock(liveClients().mutex);
        // The list is taken out under the lock and the workers are joined after it is released, so
        // no join happens with the mutex held.
        impls.swap(liveClients().impls);
    }
    for (SIOClient::Impl* impl : impls) stopWorker(impl);
}

// When ok is false only error is meaningful; the other fields may be empty or half filled.
struct ParsedUri {
    bool ok = false;
    bool tls = false;
    std::string host, port, target, error;
};

// scheme://host[:port][/path][?query]; the path is the namespace, and only "/" is spoken.
ParsedUri parseUri(const std::string& uri) {
    ParsedUri u;
    size_t sep = uri.find("://");
    if (sep == std::string::npos) {
        u.error = "address without a scheme";
        return u;
    }
    std::string scheme = uri.substr(0, sep);
    // The cast to unsigned char matters: std::tolower has undefined behaviour for negative char
    // values.
    for (char& ch : scheme) ch = char(std::tolower((unsigned char)ch));
    if (scheme == "ws" || scheme == "http")
        u.tls = false;
    else if (scheme == "wss" || scheme == "https")
        u.tls = true;
    else {
        u.error = "unsupported scheme";
        return u;
    }
    std::string rest = uri.substr(sep + 3);
    size_t end = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, end);
    std::string query;
    if (end != std::string::npos) {
        size_t q = rest.find('?', end);
        // Without a fragment the second find gives npos; the count is then a huge number and
        // substr clamps it to the end of the text.
        if (q != std::string::npos) query = rest.substr(q + 1, rest.find('#', q) - q - 1);
    }
    if (authority.find('@') != std::string::npos) {
        u.error = "credentials in the address";
        return u;
    }
    std::string host = authority, port;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) {
            u.error = "bad IPv6 address";
            return u;
        }
        // The brackets are dropped because the resolver wants the bare address; onSecure puts them
        // back for the Host header. The colons inside them are thereby not mistaken for a port
        // separator.
        host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') port = authority.substr(close + 2);
    } else {
        size_t colon = authority.rfind(':');
        if (colon != std::string::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
    }
    if (host.empty()) {
        u.error = "address without a host";
        return u;
    }
    // Covers both a missing port and an empty one: "host" and "host:" each end up with 443 for TLS
    // and 80 otherwise.
    if (port.empty()) port = u.tls ? "443" : "80";
    for (char ch : port)
        if (ch < '0' || ch > '9') {
            u.error = "bad port";
            return u;
        }
    // A space or control byte would break the HTTP request line that the query becomes part of.
    for (char ch : query)
        if ((unsigned char)ch <= ' ' || ch == '#') {
            u.error = "bad query";
            return u;
        }
    u.host = host;
    u.port = port;
    u.target = "/socket.io/?EIO=4&transport=websocket";
    // The caller's query goes behind the fixed parameters, so "a=1" gives
    // "/socket.io/?EIO=4&transport=websocket&a=1".
    if (!query.empty()) u.target += "&" + query;
    u.ok = true;
    return u;
}

// Lets Impl hold a TLS or a plain connection through one pointer, although the two are different
// template instances. Calls reach it through functions posted to ioc, so they run on the worker
// thread.
class ConnBase {
public:
    virtual ~ConnBase() = default;
    virtual void start() = 0;
    virtual void send(std::string packet) = 0;
    virtual void disconnect() = 0;
    virtual void hardStop() = 0;
};

}  // namespace

// State shared by the client object and its worker. Commands travel from the main thread by
// posting to ioc, and results travel back through the post functions, which queue work for the
// main thread. Neither side touches the other's fields directly, so there is no lock here.
struct SIOClient::Impl : std::enable_shared_from_this<SIOClient::Impl> {
    // Main thread only.
    SIOClient* owner = nullptr;
    SocketIODelegate* delegate = nullptr;
    std::map<std::string, EventCallback> handlers;
    bool connected = false;
    // Set at once by the client's disconnect, so events already queued for the main thread are
    // dropped too, while the close still gets through because it tests closeDelivered instead.
    bool ended = false;  // disconnect asked or the close delivered: no more events
    bool closeDelivered = false;

    // The worker runs ioc; everything posted to ioc runs there.
    asio::io_context ioc;
    std::unique_ptr<ssl::context> sslContext;
    // Declared after ioc and sslContext, so this reference is released before either of them is
    // destroyed.
    std::shared_ptr<ConnBase> conn;
    std::thread thread;

    // Destroying a std::thread that is still joinable terminates the process, and a thread cannot
    // join itself, hence the two branches.
    ~Impl() {
        if (thread.joinable()) {
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
    }

    template <class Fn>
    void toMain(Fn fn) {
        // The queued function keeps Impl alive until the main thread has run it, even if the
        // client has gone meanwhile; owner is then null and the call is dropped.
        std::shared_ptr<Impl> self = shared_from_this();
        Director::getInstance()->getScheduler()->performFunctionInMainThread([self, fn]() {
            if (!self->owner) return;
            SIOClient* c = self->owner;
            c->retain();  // a handler may drop the last outside reference
            fn(*self, c);
            c->release();
        });
    }

    void postConnected() {
        toMain([](Impl& m, SIOClient* c) {
            if (m.ended) return;
            m.connected = true;
            auto it = m.handlers.find("connect");
            if (it != m.handlers.end()) {
                // Called through a copy, because the handler may call on() for the same name and
                // so replace the stored function while it is running.
                EventCallback cb = it->second;
                cb(c, "");
            }
            // The "connect" handler may have called disconnect, so ended is tested again before
            // the delegate hears of the connection.
            if (m.owner && m.delegate && !m.ended) m.delegate->onConnect(c);
        });
    }

    // A registered handler takes the event for itself; the delegate gets just the names that have
    // none.
    void postEvent(std::string name, std::string data) {
        toMain([name = std::move(name), data = std::move(data)](Impl& m, SIOClient* c) {
            if (m.ended) return;
            auto it = m.handlers.find(name);
            if (it != m.handlers.end()) {
                EventCallback cb = it->second;
                cb(c, data);
            } else if (m.delegate) {
                m.delegate->fireEventToScript(c, name, data);
            }
        });
    }

    void postError(std::string message) {
        toMain([message = std::move(message)](Impl& m, SIOClient* c) {
            // Tests closeDelivered rather than ended, so an error queued just ahead of its close
            // still arrives after the main thread has asked to disconnect.
            if (m.closeDelivered || !m.delegate) return;
            m.delegate->onError(c, message);
        });
    }

    void postClosed() {
        toMain([](Impl& m, SIOClient* c) {
            if (m.closeDelivered) return;
            // The flags are set before any callback runs, so a handler that asks isConnected gets
            // false and a second queued close does nothing.
            m.closeDelivered = true;
            m.ended = true;
            m.connected = false;
            auto it = m.handlers.find("disconnect");
            if (it != m.handlers.end()) {
                EventCallback cb = it->second;
                cb(c, "");
            }
            if (m.owner && m.delegate) m.delegate->onClose(c);
        });
    }
};

namespace {

// The connection itself, run on the single worker thread and therefore without locks. The steps
// are resolve, TCP connect, TLS handshake if wanted, WebSocket handshake, then a read loop that
// feeds onFrame. Each asynchronous handler captures self, which keeps the object alive while an
// operation is pending, and tests ended_ first, since an operation can complete after the
// connection has been given up.
template <bool Tls>
class Conn : public ConnBase, public std::enable_shared_from_this<Conn<Tls>> {
public:
    using Stream = std::conditional_t<Tls, websocket::stream<beast::ssl_stream<beast::tcp_stream>>,
                                      websocket::stream<beast::tcp_stream>>;

    template <class... A>
    Conn(SIOClient::Impl* impl, ParsedUri uri, float connectTimeout, size_t maxMessage, A&&... streamArgs)
        : impl_(impl),
          uri_(std::move(uri)),
          ws_(impl->ioc, std::forward<A>(streamArgs)...),
          resolver_(impl->ioc),
          connectTimer_(impl->ioc),
          heartbeat_(impl->ioc),
          closeTimer_(impl->ioc),
          connectTimeout_(connectTimeout),
          maxMessage_(maxMessage) {}

    void start() override {
        auto self = this->shared_from_this();
        // One timer spans every step up to the namespace join, not each step separately; 15.0
        // seconds becomes 15000 ms.
        connectTimer_.expires_after(std::chrono::milliseconds(long(connectTimeout_ * 1000)));
        connectTimer_.async_wait([self](beast::error_code ec) {
            // joined_ is tested as well because a timer that has already expired can no longer be
            // cancelled, and its handler may run just after the join.
            if (!ec && !self->joined_) self->fail("connect time-out");
        });
        resolver_.async_resolve(uri_.host, uri_.port, [self](beast::error_code ec, tcp::resolver::results_type results) {
            if (self->ended_) return;
            if (ec) return self->fail("resolve: " + ec.message());
            beast::get_lowest_layer(self->ws_).async_connect(
                results, [self](beast::error_code ec, const tcp::endpoint&) {
                    if (self->ended_) return;
                    if (ec) return self->fail("connect: " + ec.message());
                    self->onTcp();
                });
        });
    }

    void send(std::string packet) override {
        if (ended_) return;
        if (!joined_) {
            // Packets sent before the join are kept in order and written when the server confirms
            // the namespace.
            early_.push_back(std::move(packet));
            return;
        }
        write(std::move(packet));
    }

    void disconnect() override {
        if (ended_) return;
        ended_ = true;
        // The close is reported at once and does not wait for the farewell to the server, which
        // may take up to two seconds more.
        impl_->postClosed();
        connectTimer_.cancel();
        heartbeat_.cancel();
        // Before the WebSocket handshake is done no packet can be written, so the socket is just
        // closed.
        if (!open_) return hardClose();
        // Must be set before write, which refuses packets once ended_ is true unless closing_ is
        // too.
        closing_ = true;
        auto self = this->shared_from_this();
        // Bounds the whole farewell: writing what is still queued, the disconnect packet and the
        // closing handshake. A silent peer cannot hold the socket longer.
        closeTimer_.expires_after(std::chrono::seconds(2));
        closeTimer_.async_wait([self](beast::error_code ec) {
            if (!ec) self->hardClose();
        });
        write(SocketIOPacket::encodeDisconnect());
    }

    // Used when the worker is being stopped: nothing is reported and nothing more is sent.
    void hardStop() override {
        ended_ = true;
        hardClose();
    }

private:
    void onTcp() {
        if constexpr (Tls) {
            auto self = this->shared_from_this();
            auto& tls = ws_.next_layer();
            // Sends the host name in the TLS greeting (SNI), so a server with several certificates
            // can pick the right one; it has to be set before the handshake starts.
            if (!SSL_set_tlsext_host_name(tls.native_handle(), uri_.host.c_str()))
                return fail("TLS: cannot set the server name");
            tls.set_verify_mode(ssl::verify_peer);
            // verify_peer checks the certificate chain; this callback also requires the
            // certificate to match the host.
            tls.set_verify_callback(ssl::host_name_verification(uri_.host));
            tls.async_handshake(ssl::stream_base::client, [self](beast::error_code ec) {
                if (self->ended_) return;
                if (ec) return self->fail("TLS: " + ec.message());
                self->onSecure();
            });
        } else {
            onSecure();
        }
    }

    void onSecure() {
        auto self = this->shared_from_this();
        // Switches off the TCP stream's own time-out, which would otherwise apply to the
        // long-lived connection; connectTimer_ and heartbeat_ watch it instead.
        beast::get_lowest_layer(ws_).expires_never();
        // A longer incoming message makes the read fail, which ends the connection through fail.
        ws_.read_message_max(maxMessage_);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& req) { req.set(beast::http::field::user_agent, "brennvale"); }));
        std::string hostHeader = uri_.host.find(':') != std::string::npos ? "[" + uri_.host + "]" : uri_.host;
        hostHeader += ":" + uri_.port;
        ws_.async_handshake(hostHeader, uri_.target, [self](beast::error_code ec) {
            if (self->ended_) return;
            if (ec) return self->fail("handshake: " + ec.message());
            self->open_ = true;
            self->ws_.text(true);
            self->read();
        });
    }

    void read() {
        auto self = this->shared_from_this();
        ws_.async_read(buffer_, [self](beast::error_code ec, size_t) {
            if (self->ended_) return;
            if (ec) {
                // The peer closed with a proper WebSocket close, so onClose comes without an
                // onError.
                if (ec == websocket::error::closed) return self->finish();
                return self->fail("read: " + ec.message());
            }
            std::string frame = beast::buffers_to_string(self->buffer_.data());
            // async_read appends to the buffer, so without this the next message would begin with
            // the bytes of this one.
            self->buffer_.consume(self->buffer_.size());
            if (self->ws_.got_binary()) {
                // The game sends no attachments: binary bytes are never read as packets.
                if (self->opened_) self->armHeartbeat();
                self->impl_->postError("binary frame refused");
            } else {
                self->onFrame(frame);
            }
            // onFrame may have ended the connection; otherwise the next read starts here, which
            // leaves one read pending at a time.
            if (!self->ended_) self->read();
        });
    }

    void onFrame(const std::string& frame) {
        // Any frame proves the peer is alive, not just a ping. Before the open packet the interval
        // is unknown and connectTimer_ is the guard.
        if (opened_) armHeartbeat();
        SocketIOPacket p = SocketIOPacket::decode(frame);
        using K = SocketIOPacket::Kind;
        switch (p.kind) {
            case K::Open:
                if (opened_) break;
                opened_ = true;
                // The server pings once per interval and may be late by the time-out: 25000 +
                // 20000 gives 45000 ms of allowed silence.
                heartbeatMs_ = long(p.pingInterval) + long(p.pingTimeout);
                armHeartbeat();
                write(SocketIOPacket::encodeConnect());
                break;
            case K::Ping:
                write(SocketIOPacket::encodePong(p.data));
                break;
            case K::Close:
            case K::Disconnect:
                finish();
                break;
            case K::Connect:
                // A repeated confirmation, or one ahead of the open packet, is ignored, so
                // "connect" is reported at most once.
                if (joined_ || !opened_) break;
                // Set before the early packets are flushed; later sends then go straight to the
                // write queue, behind them.
                joined_ = true;
                connectTimer_.cancel();
                impl_->postConnected();
                for (std::string& s : early_) write(std::move(s));
                early_.clear();
                break;
            case K::Event:
                impl_->postEvent(std::move(p.name), std::move(p.data));
                break;
            case K::ConnectError:
                fail("namespace refused: " + p.data);
                break;
            case K::Malformed:
                // Not fatal: the error is reported alone and reading goes on.
                impl_->postError("unreadable frame: " + p.data);
                break;
            default:
                break;
        }
    }

    void armHeartbeat() {
        auto self = this->shared_from_this();
        // Setting a new expiry cancels the wait in progress, whose handler then gets an error code
        // and returns.
        heartbeat_.expires_after(std::chrono::milliseconds(heartbeatMs_));
        heartbeat_.async_wait([self](beast::error_code ec) {
            if (ec || self->ended_) return;
            self->fail("ping time-out");
        });
    }

    void write(std::string s) {
        if (ended_ && !closing_) return;
        // A WebSocket stream allows one write at a time, so packets queue here and writing_ tells
        // whether doWrite is already working through them.
        out_.push_back(std::move(s));
        if (!writing_) doWrite();
    }

    void doWrite() {
        auto self = this->shared_from_this();
        writing_ = true;
        // The buffer just points at the front string, which therefore stays in the queue until the
        // write completes. Appending to a deque leaves references to its elements valid.
        ws_.async_write(asio::buffer(out_.front()), [self](beast::error_code ec, size_t) {
            self->writing_ = false;
            if (self->ended_ && !self->closing_) return;
            if (ec) {
                if (self->closing_) return self->hardClose();
                return self->fail("write: " + ec.message());
            }
            self->out_.pop_front();
            if (!self->out_.empty()) return self->doWrite();
            if (self->closing_) {
                // The queue, with the disconnect packet last, has gone out. closeTimer_ keeps
                // running, so the closing handshake is bounded as well.
                self->closing_ = false;
                self->ws_.async_close(websocket::close_code::normal, [self](beast::error_code) { self->hardClose(); });
            }
        });
    }

    // The connection ended without a fault of ours (the server closed it).
    void finish() {
        if (ended_) return;
        ended_ = true;
        impl_->postClosed();
        hardClose();
    }

    void fail(const std::string& message) {
        if (ended_) return;
        ended_ = true;
        // The error is queued ahead of the close because postError delivers nothing once the close
        // has been delivered.
        impl_->postError(message);
        impl_->postClosed();
        hardClose();
    }

    // May run more than once, for example from closeTimer_ and then from the aborted close.
    // Closing the socket makes pending operations complete with an error, and their handlers stop
    // at ended_.
    void hardClose() {
        closing_ = false;
        connectTimer_.cancel();
        heartbeat_.cancel();
        closeTimer_.cancel();
        resolver_.cancel();
        beast::get_lowest_layer(ws_).close();
    }

    SIOClient::Impl* impl_;
    ParsedUri uri_;
    Stream ws_;
    tcp::resolver resolver_;
    asio::steady_timer connectTimer_, heartbeat_, closeTimer_;
    beast::flat_buffer buffer_;
    std::deque<std::string> out_;
    std::vector<std::string> early_;
    float connectTimeout_;
    size_t maxMessage_;
    long heartbeatMs_ = 45000;
    // The stages in order: open_ after the WebSocket handshake, opened_ after the server's open
    // packet, joined_ after the namespace is confirmed. ended_ is final, and closing_ marks the
    // time after disconnect in which writes are still let through.
    bool open_ = false, opened_ = false, joined_ = false, ended_ = false, closing_ = false, writing_ = false;
};

}  // namespace

namespace {

// Closes the connection on its own thread, stops the loop without waiting for the remaining
// handlers, then joins. After the join the worker no longer uses impl. If the loop had already run
// out of work, the posted function stays unexecuted and the join returns at once.
void stopWorker(SIOClient::Impl* impl) {
    asio::post(impl->ioc, [impl] {
        if (impl->conn) impl->conn->hardStop();
        impl->ioc.stop();
    });
    if (impl->thread.joinable()) {
        if (impl->thread.get_id() == std::this_thread::get_id())
            impl->thread.detach();
        else
            impl->thread.join();
    }
}

}  // namespace

SIOClient::SIOClient(const std::string& uri, SocketIODelegate* delegate) : uri_(uri) {
    impl_ = std::make_shared<Impl>();
    impl_->owner = this;
    impl_->delegate = delegate;
    ParsedUri u = parseUri(uri);
    if (!u.ok) {
        // With a bad address there is no conn and no thread; the failure takes the usual callback
        // route, and emit and disconnect test conn for this case.
        impl_->postError("bad address: " + u.error);
        impl_->postClosed();
        return;
    }
    float timeout;
    size_t maxMessage;
    std::string caFile;
    {
        Settings& s = settings();
        std::lock_guard<std::mutex> lock(s.mutex);
        timeout = s.connectTimeout;
        maxMessage = s.maxMessage;
        // Copied under the lock, so the certificate file is not loaded while the settings are
        // held, and later changes do not reach this client.
        caFile = s.caFile;
    }
    Impl* impl = impl_.get();
    if (u.tls) {
        impl->sslContext = std::make_unique<ssl::context>(ssl::context::tls_client);
        // The system's trust anchors are loaded first; the configured file adds to them and does
        // not replace them.
        impl->sslContext->set_default_verify_paths();
        if (!caFile.empty()) {
            beast::error_code ec;
            impl->sslContext->load_verify_file(caFile, ec);
        }
        impl->sslContext->set_verify_mode(ssl::verify_peer);
        impl->conn = std::make_shared<Conn<true>>(impl, u, timeout, maxMessage, *impl->sslContext);
    } else {
        impl->conn = std::make_shared<Conn<false>>(impl, u, timeout, maxMessage);
    }
    // Posted before the thread starts: run() returns immediately when there is no work, and the
    // worker would end before it began.
    asio::post(impl->ioc, [impl] { impl->conn->start(); });
    {
        LiveClients& live = liveClients();
        std::lock_guard<std::mutex> lock(live.mutex);
        // The static makes the registration happen once. Exit handlers run in reverse order, so
        // statics finished before this point still exist when the workers are stopped.
        static bool registered = (std::atexit(stopAllAtExit), true);
        (void)registered;
        live.impls.push_back(impl);
        // Started under the same lock that guards the list, so whoever finds the entry there also
        // finds its thread assigned.
        impl->thread = std::thread([impl] { impl->ioc.run(); });
    }
}

SIOClient::~SIOClient() {
    // Cleared first, so callbacks already queued for the main thread find no owner and do nothing.
    impl_->owner = nullptr;
    impl_->ended = true;
    Impl* impl = impl_.get();
    {
        LiveClients& live = liveClients();
        std::lock_guard<std::mutex> lock(live.mutex);
        // Removed before the worker is stopped, so the exit handler cannot pick up an Impl that is
        // about to go.
        live.impls.erase(std::remove(live.impls.begin(), live.impls.end(), impl), live.impls.end());
    }
    stopWorker(impl);
}

void SIOClient::on(const std::string& eventName, EventCallback callback) { impl_->handlers[eventName] = std::move(callback); }

void SIOClient::emit(const std::string& eventName, const std::string& jsonArg) {
    if (impl_->ended || !impl_->conn) return;
    Impl* impl = impl_.get();
    // The packet is encoded on the calling thread and moved into the posted function. A raw impl
    // is enough because the destructor joins the worker before releasing Impl.
    asio::post(impl->ioc, [impl, packet = SocketIOPacket::encodeEvent(eventName, jsonArg)]() mutable {
        impl->conn->send(std::move(packet));
    });
}

void SIOClient::disconnect() {
    if (impl_->ended) return;
    // Takes effect at once on the main thread: a second call returns early, emit is ignored and
    // isConnected gives false, while the worker ends the connection later.
    impl_->ended = true;
    impl_->connected = false;
    if (!impl_->conn) return;
    Impl* impl = impl_.get();
    asio::post(impl->ioc, [impl] { impl->conn->disconnect(); });
}

bool SIOClient::isConnected() const { return impl_->connected && !impl_->ended; }

SIOClient* SocketIO::connect(const std::string& uri, SocketIODelegate& delegate) { return new SIOClient(uri, &delegate); }

void SocketIO::setConnectTimeout(float seconds) {
    std::lock_guard<std::mutex> lock(settings().mutex);
    // Zero, negative and NaN values all fail the comparison and restore 15 seconds.
    settings().connectTimeout = seconds > 0 ? seconds : 15.0f;
}

float SocketIO::getConnectTimeout() {
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().connectTimeout;
}

void SocketIO::setMaxMessageSize(size_t bytes) {
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().maxMessage = bytes;
}

void SocketIO::setCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().caFile = path;
}

}  // namespace engine
