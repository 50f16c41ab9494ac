// A raw TCP connection with its own worker thread.
#include "net/Client.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>
#include <vector>

#include <boost/asio.hpp>

#include "net/NetBuffer.h"

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// The client's worker: one thread for the client's whole life, running every connection's
// handlers, so a reconnection starts no thread.
struct Client::Worker {
    asio::io_context ioc;
    // Keeps ioc.run() from returning while no handler is pending, so the thread outlives the gaps
    // between connections.
    asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(ioc);
    // Declared last because the thread starts at once and needs ioc and guard already built.
    std::thread thread{[this] { ioc.run(); }};
    bool onThisThread() const { return thread.get_id() == std::this_thread::get_id(); }
};

// One session's connection and its socket, used only on the worker thread. Every report
// checks, under the client's mutex, that the session is still current.
struct Client::Connection : std::enable_shared_from_this<Connection> {
    // Host and port are copied while startClient holds the client's mutex, so a later setAddress
    // cannot change a connection under way.
    Connection(Client& c, asio::io_context& io, int s, int bufferSize, int delayMs)
        : client(c), session(s), host(c.host), port(c.port), ioc(io), buffer(bufferSize), delay(delayMs) {}

    Client& client;
    const int session;
    const std::string host, port;
    asio::io_context& ioc;
    tcp::socket socket{ioc};
    tcp::resolver resolver{ioc};
    asio::steady_timer timer{ioc};
    NetBuffer buffer;
    const std::chrono::milliseconds delay;
    // Touched only by handlers on the worker thread; queue() posts its additions there.
    std::deque<std::string> writes;
    // The gathered write points into these strings, so they must stay unchanged until its handler
    // has run.
    std::vector<std::string> sending;  // the write in progress
    // Counts bytes from the moment queue() accepts them until their write completes, so it
    // includes those in sending.
    size_t pendingBytes = 0;  // guarded by writeMutex, as writes
    std::mutex writeMutex;
    // Keeps one async_write outstanding at a time; two at once could mix their bytes on the
    // stream.
    bool writing = false;
    bool ended = false;

    bool current() { return client.session == session; }

    // The state goes to sleep before the handler hears of a failure, so the handler already sees
    // the client as not connected. The mutex is recursive, so the handler may stop or restart the
    // client from inside this call.
    void report(NetworkHandler::EventCode code) {
        std::lock_guard<std::recursive_mutex> lock(client.mutex);
        if (!current()) return;
        if (code != NetworkHandler::kConnected) client.state = kSleep;
        if (client.handler) client.handler->NetEvent(session, code);
    }

    // Each pending handler holds self, which keeps the connection alive after the client has
    // dropped its pointer. A cancelled timer arrives with an error and goes no further.
    void start() {
        timer.expires_after(delay);
        timer.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
            if (!ec) self->resolve(0);
        });
    }

    void resolve(int attempt) {
        if (!current()) return end();
        // The resolver fills the port into every address, IPv6 ones included.
        resolver.async_resolve(host, port,
                               [self = shared_from_this(), attempt](const boost::system::error_code& ec,
                                                                    tcp::resolver::results_type results) {
                                   if (ec) return self->retry(attempt);
                                   self->connect(results, attempt);
                               });
    }

    void connect(const tcp::resolver::results_type& results, int attempt) {
        asio::async_connect(socket, results,
                            [self = shared_from_this(), attempt](const boost::system::error_code& ec, const tcp::endpoint&) {
                                if (ec) return self->retry(attempt);
                                self->connected();
                            });
    }

    // Attempt 0 leads to one more try, attempt 1 to kConnectFailed. With a delay of 500 ms, the
    // first lookup starts after 500 ms and the second 500 ms after the first failure.
    void retry(int attempt) {
        if (!current()) return end();
        if (attempt > 0) {
            report(NetworkHandler::kConnectFailed);
            return end();
        }
        boost::system::error_code ignored;
        socket.close(ignored);
        timer.expires_after(delay);
        timer.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
            if (!ec) self->resolve(1);
        });
    }

    void connected() {
        {
            // The session check and the state change share one lock; otherwise a stop between them
            // would have its kSleep overwritten by this old connection.
            std::lock_guard<std::recursive_mutex> lock(client.mutex);
            if (!current()) return end();
            client.state = kConnected;
        }
        boost::system::error_code ignored;
        // Small messages go out at once instead of being held back to be merged. The connection
        // works without the option, so an error is ignored.
        socket.set_option(tcp::no_delay(true), ignored);
        report(NetworkHandler::kConnected);
        read();
    }

    // The next read starts only after deliver() has finished with the buffer, so the data is not
    // moved or overwritten while the handler looks at it.
    void read() {
        if (!current()) return end();
        socket.async_read_some(asio::buffer(buffer.tail(), static_cast<size_t>(buffer.space())),
                               [self = shared_from_this()](const boost::system::error_code& ec, size_t n) {
                                   // After end() closes the socket, the aborted read lands here
                                   // and fail() returns without a report.
                                   if (ec) return self->fail();
                                   self->buffer.received(static_cast<int>(n));
                                   if (self->deliver()) self->read();
                               });
    }

    // Hands the unread data to the handler until it waits for more; false when the connection ended.
    bool deliver() {
        while (buffer.unreadLength() > 0) {
            int used;
            {
                std::lock_guard<std::recursive_mutex> lock(client.mutex);
                if (!current() || !client.handler) {
                    end();
                    return false;
                }
                // A negative result refuses the data, zero waits for more, and a positive one is
                // the number of bytes used. With 10 bytes unread, a result of 4 leaves 6 for
                // another call; a result of 0 then goes back to reading.
                used = client.handler->NetData(session, buffer.unread(), buffer.unreadLength());
            }
            if (used < 0) {
                fail();
                return false;
            }
            if (used == 0) break;
            // The clamp keeps a handler that claims more than it was given from moving past the
            // unread data.
            buffer.consume(std::min(used, buffer.unreadLength()));
        }
        // A message larger than the whole buffer could never complete.
        if (buffer.full()) {
            fail();
            return false;
        }
        return true;
    }

    // Runs on the sender's thread. The limit is checked and the bytes reserved under one lock, so
    // concurrent senders cannot pass it together. With 5 MiB waiting, another 4 MiB is refused
    // whole, since 9 exceeds the 8 MiB limit.
    bool queue(const char* bytes, int length) {
        {
            std::lock_guard<std::mutex> lock(writeMutex);
            if (ended || pendingBytes + static_cast<size_t>(length) > kMaxPendingWrite) return false;
            pendingBytes += static_cast<size_t>(length);
        }
        // The bytes are copied because the caller's memory may be gone when the worker runs this.
        asio::post(ioc, [self = shared_from_this(), bytes = std::string(bytes, static_cast<size_t>(length))]() mutable {
            self->writes.push_back(std::move(bytes));
            // If a write is in progress, its completion calls writeNext and picks these bytes up.
            if (!self->writing) self->writeNext();
        });
        return true;
    }

    // Everything queued goes out in one gathered write.
    void writeNext() {
        if (writes.empty() || ended) {
            writing = false;
            return;
        }
        writing = true;
        sending.clear();
        while (!writes.empty()) {
            sending.push_back(std::move(writes.front()));
            writes.pop_front();
        }
        std::vector<asio::const_buffer> buffers;
        buffers.reserve(sending.size());
        for (const std::string& s : sending) buffers.push_back(asio::buffer(s));
        asio::async_write(socket, buffers, [self = shared_from_this()](const boost::system::error_code& ec, size_t n) {
            {
                std::lock_guard<std::mutex> lock(self->writeMutex);
                size_t total = 0;
                for (const std::string& s : self->sending) total += s.size();
                self->pendingBytes -= total;
            }
            if (ec) return self->fail();
            self->writeNext();
        });
    }

    // A broken connection can fail both its read and its write; the ended check lets only the
    // first be reported.
    void fail() {
        if (ended) return;
        report(NetworkHandler::kFailed);
        end();
    }

    // May run more than once. Cancelling and closing make the pending handlers complete, which
    // releases their hold on the connection.
    void end() {
        {
            std::lock_guard<std::mutex> lock(writeMutex);
            ended = true;
        }
        // The handler may have started a new session during the report, and that session's running
        // flag must stay set.
        if (current()) client.running = false;
        boost::system::error_code ignored;
        timer.cancel();
        resolver.cancel();
        socket.close(ignored);
    }
};

Client* Client::getInstance() {
    static Client* instance = new Client();  // lives for the whole run
    return instance;
}

Client::Client() = default;

// Must not run on the worker thread, so not from a handler call: a thread cannot join itself.
Client::~Client() {
    stopClient();
    if (!worker) return;
    // Every connection has been told to end: the thread finishes their handlers and returns.
    worker->guard.reset();
    worker->thread.join();
}

void Client::setAddress(const std::string& h, const std::string& p) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    host = h;
    port = p;
}

// Unlike stopClient, this leaves the state, handler and socket alone; the old connection ends
// itself at its next session check.
int Client::nextSession() {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return ++session;
}

// The new connection takes the number stopClient has just produced: from session 3, the stop makes
// 4, and the handler is called with 4.
void Client::startClient(NetworkHandler* h, int size, int delayMs) {
    stopClient();
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!worker) worker = std::make_unique<Worker>();
    handler = h;
    bufferSize = size;
    delay = std::max(0, delayMs);
    state = kConnecting;
    running = true;
    connection = std::make_shared<Connection>(*this, worker->ioc, session, size, delay);
    asio::post(worker->ioc, [c = connection] { c->start(); });
}

// The shared pointer is copied under the mutex, so a stop on another thread cannot destroy the
// connection while queue() runs.
bool Client::sendData(const char* bytes, int length) {
    std::shared_ptr<Connection> c;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (state != kConnected || !connection) return false;
        c = connection;
    }
    // Zero length counts as sent while connected; a negative length, or null with a positive one,
    // is refused.
    if (!bytes || length <= 0) return length == 0;
    return c->queue(bytes, length);
}

// Taking the mutex waits for a handler call in progress on the worker, and the new session number
// blocks later ones. That is why no call follows the return.
void Client::stopClient() {
    std::shared_ptr<Connection> c;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        ++session;
        handler = nullptr;
        state = kSleep;
        running = false;
        c = std::move(connection);
    }
    // A connection exists only once startClient has made the worker, so worker is not null below
    // this line.
    if (!c) return;
    // The socket belongs to the worker thread: it closes it there.
    if (worker->onThisThread())
        c->end();
    else
        asio::post(worker->ioc, [c] { c->end(); });
}
