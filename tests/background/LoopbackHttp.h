/*
 * Serves canned replies to the tests and counts requests per path. An accepting thread starts one
 * handler thread per connection; the handler reads the request headers, looks up the path, waits
 * if the route asks for it, then sends the reply and closes. m_ guards the routes, the counts, the
 * handler list and both flags, and cv_ wakes waiting handlers when release() or the destructor
 * sets a flag.
 */
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A tiny HTTP/1.0 server on 127.0.0.1 for tests: one thread, one connection at a time per
// route handler thread. Routes give (status, body); a route may hold its reply until released,
// or never answer at all.
class LoopbackHttp {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
        bool hold = false;   // wait for release() before answering
        bool never = false;  // keep the connection open and never answer
    };

    LoopbackHttp() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free one. getsockname reads it back after the bind, and
        // url() builds addresses from it.
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    // quit_ is set and announced first so that waiting handlers leave, then the listening socket
    // is shut down to get the acceptor out of accept. The acceptor is joined before the handlers
    // because it is the thread that adds to handlers_. No lock is held while joining, since
    // handlers need m_ to finish.
    ~LoopbackHttp() {
        {
            std::lock_guard<std::mutex> l(m_);
            quit_ = true;
        }
        cv_.notify_all();
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        acceptor_.join();
        for (auto& t : handlers_) t.join();
    }

    void route(const std::string& path, Reply r) {
        std::lock_guard<std::mutex> l(m_);
        routes_[path] = std::move(r);
    }
    void release() {
        {
            std::lock_guard<std::mutex> l(m_);
            // Stays set for the server's lifetime: requests to held routes after this are answered
            // without waiting.
            released_ = true;
        }
        cv_.notify_all();
    }
    int hits(const std::string& path) {
        std::lock_guard<std::mutex> l(m_);
        return hits_[path];
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void acceptLoop() {
        for (;;) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::lock_guard<std::mutex> l(m_);
            // Checked under the lock, so no handler is added once the destructor has set quit_.
            if (quit_) {
                ::close(c);
                return;
            }
            handlers_.emplace_back([this, c] { serve(c); });
        }
    }

    void serve(int c) {
        std::string req;
        char buf[2048];
        while (req.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, size_t(n));
        }
        std::string path;
        size_t sp = req.find(' ');
        // For "GET /a.png HTTP/1.0" the spaces are at 3 and 10, so this takes 10 - 3 - 1 = 6
        // characters from index 4: "/a.png".
        if (sp != std::string::npos) path = req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
        Reply r;
        bool found;
        {
            std::unique_lock<std::mutex> l(m_);
            // Counted before any wait, and for unknown paths too, so a held request already shows
            // in hits().
            hits_[path]++;
            auto it = routes_.find(path);
            found = it != routes_.end();
            // A copy, so the reply can be sent after the lock is dropped.
            if (found) r = it->second;
            // With never set and hold unset, only quit_ can end this wait. The wait gives up m_,
            // so other connections are served meanwhile.
            if (found && (r.hold || r.never)) cv_.wait(l, [&] { return quit_ || (r.hold && released_); });
            if (quit_ && found && (r.hold || r.never)) {
                ::close(c);
                return;
            }
        }
        if (!found) r = Reply{404, "<html>not found</html>", "text/html"};
        std::string head = "HTTP/1.0 " + std::to_string(r.status) + " X\r\nContent-Type: " + r.contentType +
                           "\r\nContent-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n";
        std::string all = head + r.body;
        size_t off = 0;
        // send may take only part of the data, so the loop goes on from off. MSG_NOSIGNAL turns a
        // client that has hung up into an error return instead of a signal that would end the test
        // program.
        while (off < all.size()) {
            ssize_t n = ::send(c, all.data() + off, all.size() - off, MSG_NOSIGNAL);
            if (n <= 0) break;
            off += size_t(n);
        }
        ::close(c);
    }

    int fd_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> handlers_;
    std::mutex m_;
    std::condition_variable cv_;
    std::map<std::string, Reply> routes_;
    std::map<std::string, int> hits_;
    bool released_ = false;
    bool quit_ = false;
};
