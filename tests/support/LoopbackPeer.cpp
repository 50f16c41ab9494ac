/*
 * Accepts loopback TCP connections and cuts their byte streams into packets that tests can wait
 * for, inspect and have echoed. One thread accepts, and starts a serve() thread for each
 * connection. The mutex guards the descriptors, packets and accepted count, and the condition
 * variable wakes the waiting calls when these grow; the answer settings are atomics read per
 * packet. The static builders assemble packets byte by byte, including compressed and scrambled
 * ones.
 */
#include "tests/support/LoopbackPeer.h"

#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>

#include "core/EntryCrypto.h"
#include "net/Packet.h"
#include "tests/net/Loopback.h"

namespace {
// Writes the lowest byte first: 0x0102 in 2 bytes becomes 02 01.
void putLE(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
}  // namespace

LoopbackPeer::LoopbackPeer() {
    listenFd_ = loopbackSocket(16, &port_);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackPeer::~LoopbackPeer() {
    quit_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    // Joined before the lists are walked, so no connection or thread can be added during the
    // teardown.
    acceptor_.join();
    ::close(listenFd_);
    {
        std::lock_guard<std::mutex> l(m_);
        for (int fd : fds_)
            if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    }
    // Joined without the mutex, because serve() may still need it to store a packet. Descriptors
    // are closed only afterwards, so no thread uses a number the system has reused.
    for (auto& t : servers_) t.join();
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
}

void LoopbackPeer::acceptLoop() {
    while (!quit_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms limit lets the loop notice quit_ even when nobody connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard<std::mutex> l(m_);
        fds_.push_back(fd);
        ++accepted_;
        servers_.emplace_back([this, fd] { serve(fd); });
        cv_.notify_all();
    }
}

void LoopbackPeer::serve(int fd) {
    std::string pending;
    char chunk[65536];
    while (!quit_) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        pending.append(chunk, static_cast<size_t>(n));
        for (;;) {
            // One recv may hold part of a packet or several: a negative size ends the connection,
            // 0 waits for more bytes, and a positive one is the length to cut off.
            int size = Packet::isPacket(pending.data(), static_cast<int>(pending.size()));
            if (size < 0) {
                ::shutdown(fd, SHUT_RDWR);
                return;
            }
            if (size == 0) break;
            std::string one = pending.substr(0, static_cast<size_t>(size));
            pending.erase(0, static_cast<size_t>(size));
            {
                std::lock_guard<std::mutex> l(m_);
                packets_.push_back(one);
                cv_.notify_all();
            }
            // The packet is already stored, so a silent peer still satisfies waitForPackets().
            if (answer_ != Answer::Echo) continue;
            if (answerDelayMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answerDelayMs_.load()));
            if (!write(fd, one)) return;
        }
    }
}

bool LoopbackPeer::write(int fd, const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error result instead of SIGPIPE. A
    // short write counts as failure.
    if (!byteByByte_) return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    for (char c : bytes) {
        if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
}

bool LoopbackPeer::waitForConnections(int count, int timeoutMs) {
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return accepted_ >= count; });
}

bool LoopbackPeer::waitForPackets(int count, int timeoutMs) {
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs),
                        [&] { return static_cast<int>(packets_.size()) >= count; });
}

int LoopbackPeer::connections() {
    std::lock_guard<std::mutex> l(m_);
    return accepted_;
}

std::vector<std::string> LoopbackPeer::packets() {
    std::lock_guard<std::mutex> l(m_);
    return packets_;
}

bool LoopbackPeer::send(const std::string& bytes) {
    int fd;
    {
        std::lock_guard<std::mutex> l(m_);
        if (fds_.empty()) return false;
        fd = fds_.back();
    }
    return write(fd, bytes);
}

void LoopbackPeer::closeNewest() {
    std::lock_guard<std::mutex> l(m_);
    // Shuts down without closing: serve() wakes from recv and ends, and the destructor closes the
    // descriptor.
    if (!fds_.empty()) ::shutdown(fds_.back(), SHUT_RDWR);
}

// The fields take 1 + 2 + 1 + 4 + 4 + 4 = 16 bytes, with numbers little-endian. n is written as
// given, so it may disagree with the body that follows.
std::string LoopbackPeer::header(uint8_t flag, uint16_t type, uint8_t sRid, uint32_t requestID, uint32_t time,
                                 uint32_t n) {
    std::string h;
    h.push_back(static_cast<char>(flag));
    putLE(h, type, 2);
    h.push_back(static_cast<char>(sRid));
    putLE(h, requestID, 4);
    putLE(h, time, 4);
    putLE(h, n, 4);
    return h;
}

std::string LoopbackPeer::packet(uint8_t flag, uint16_t type, uint32_t requestID, const std::string& body) {
    return header(flag, type, 128, requestID, 0, static_cast<uint32_t>(body.size())) + body;
}

std::string LoopbackPeer::zipped(uint16_t type, const std::string& text, const std::string& key) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string body(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&body[0]), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), Z_BEST_COMPRESSION);
    // compressBound gave the worst case; compress2 put the real length in size, and the unused
    // tail is cut so that the header counts only real bytes.
    body.resize(size);
    uint8_t flag = Packet::kFlagZip;
    if (!key.empty()) {
        // Scrambling comes after compression and works in place, so the length stays the same; a
        // reader must undo it before inflating.
        entry::xorEncrypt(&body[0], static_cast<int>(body.size()), key);
        flag |= Packet::kFlagCipher;
    }
    return packet(flag, type, 0, body);
}
