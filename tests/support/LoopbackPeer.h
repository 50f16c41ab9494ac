#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A peer of the raw TCP channel on 127.0.0.1 for tests, benchmarks and trying the client by
// hand. It reads packets, keeps them, and answers each (echo) or none (silent); it can answer
// one byte per write, send any bytes the test builds (glued packets, garbage, a huge length,
// a bomb) and close a connection mid-packet. Every accepted connection gets its own thread;
// sends and closes go to the newest connection.
class LoopbackPeer {
public:
    enum class Answer { Echo, Silent };

    LoopbackPeer();
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::string port() const { return std::to_string(port_); }
    void setAnswer(Answer a) { answer_ = a; }
    // Echoes (and send()s) one byte per write, with a short pause between bytes.
    void setByteByByte(bool on) { byteByByte_ = on; }
    // Holds every echo this long first.
    void setAnswerDelayMs(int ms) { answerDelayMs_ = ms; }

    // Waits until `count` connections have been accepted.
    bool waitForConnections(int count, int timeoutMs = 3000);
    // Waits until `count` packets have been read in all.
    bool waitForPackets(int count, int timeoutMs = 3000);
    int connections();
    std::vector<std::string> packets();  // every packet read, header included

    // To the newest connection; false when there is none or it is gone.
    bool send(const std::string& bytes);
    void closeNewest();

    // A packet header; the body follows it.
    static std::string header(uint8_t flag, uint16_t type, uint8_t sRid, uint32_t requestID, uint32_t time, uint32_t n);
    // A packet of the given kind with `body` as it is.
    static std::string packet(uint8_t flag, uint16_t type, uint32_t requestID, const std::string& body);
    // A packet whose body is `text` compressed with zlib (flag bit 1), then scrambled with key
    // when one is given (flag bit 0).
    static std::string zipped(uint16_t type, const std::string& text, const std::string& key = "");

private:
    void acceptLoop();
    void serve(int fd);
    bool write(int fd, const std::string& bytes);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<Answer> answer_{Answer::Echo};
    std::atomic<bool> byteByByte_{false};
    std::atomic<int> answerDelayMs_{0};
    std::atomic<bool> quit_{false};
    std::thread acceptor_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::thread> servers_;
    std::vector<int> fds_;
    std::vector<std::string> packets_;
    int accepted_ = 0;
};
