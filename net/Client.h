#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "net/NetworkHandler.h"

// A raw TCP connection with its own worker thread. startClient connects to (host, port) after
// a delay, trying every resolved address and once more after another delay, then receives
// into a NetBuffer and hands the unread data to the handler until the handler refuses it, the
// peer fails, or the client is stopped. Every start or stop begins a new session; a worker of
// an older session reports nothing more. The handler is called under the client's mutex.
class Client {
public:
    enum State { kSleep = 0, kConnecting = 1, kConnected = 2 };
    // Bytes waiting to be written beyond which sendData refuses (a peer that stopped reading).
    static constexpr size_t kMaxPendingWrite = 8u << 20;

    // The manager's channel.
    static Client* getInstance();

    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void setAddress(const std::string& h, const std::string& p);
    // Stops any previous connection, then connects on a new worker thread.
    void startClient(NetworkHandler* h, int bufferSize, int delayMs);
    // Queues the bytes for writing: all of them are written, or the handler gets kFailed and
    // the connection ends. False (nothing queued) when not connected or too much is waiting.
    bool sendData(const char* bytes, int length);
    // Closes the socket, forgets the handler and starts a new session; the handler is not
    // called again once this returns. Safe from the handler.
    void stopClient();
    // A new session: a worker of the old one stops at its next step.
    int nextSession();

    bool isConnected() const { return state == kConnected; }
    bool isConnecting() const { return state == kConnecting; }
    bool isSleep() const { return state == kSleep; }
    // The current session number (what the handler is called with).
    int getID() const { return session; }

    // Fields, as the rest of the system knows them.
    int delay = 0;
    int bufferSize = 0;
    NetworkHandler* handler = nullptr;
    std::string host, port;
    std::atomic<int> state{kSleep};
    std::atomic<bool> running{false};
    std::atomic<int> session{0};
    std::recursive_mutex mutex;

private:
    struct Worker;
    struct Connection;
    friend struct Connection;
    std::unique_ptr<Worker> worker;  // started by the first startClient
    std::shared_ptr<Connection> connection;
};
