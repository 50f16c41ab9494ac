#pragma once
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>

#include "net/Client.h"
#include "net/NetworkHandler.h"

class PingListener;

// The response-time monitor of the raw TCP channel, on a connection of its own. Once started,
// every interval (halved while slow) it sends a ping packet when connected and no ping is
// waiting; the peer answers with a packet of the same type and request id. The mean of the
// last five response times is kept; an answer above 1.2 x the mean, or none within the
// interval, is slow. A connection still connecting past the limit is dropped, and a sleeping
// one is restarted after the interval. update does nothing until start.
class PingNetwork : private NetworkHandler {
public:
    static constexpr float kDefaultInterval = 5.0f;       // seconds between pings
    static constexpr float kDefaultConnectLimit = 10.0f;  // seconds a connection may take
    static constexpr unsigned short kPingType = 0;
    static constexpr int kSamples = 5;
    static constexpr float kSlowFactor = 1.2f;
    static constexpr int kBufferSize = 51200;
    static constexpr int kDelayMs = 200;

    static PingNetwork* getInstance();

    PingNetwork() = default;
    ~PingNetwork() override;

    void setupTime(float interval, float connectLimit);
    float getInterval() const { return interval; }
    float getConnectLimit() const { return connectLimit; }
    void setListener(PingListener* l) { listener = l; }
    void start(const std::string& host, const std::string& port);
    void stop();
    bool isStarted() const { return started; }
    // Main thread, every frame.
    void update(float dt);
    // The manager's channel received a packet.
    void onPacketArrived() { ++packetsArrived; }

    bool isSlow() const { return slow; }
    float getResponseTime() const { return meanMs; }  // milliseconds
    float getLastSample() const { return lastMs; }
    int getSampleCount() const { return static_cast<int>(samples.size()); }
    Client& getClient() { return client; }

    std::atomic<long long> packetsArrived{0};

private:
    void NetEvent(int id, EventCode code) override {}
    int NetData(int id, char* bytes, int length) override;
    void sendPing();
    void addSample(float ms);
    void report();

    Client client;
    PingListener* listener = nullptr;
    float interval = kDefaultInterval;
    float connectLimit = kDefaultConnectLimit;
    bool started = false;
    bool slow = false;
    float timer = 0;
    float connectingTime = 0;
    float meanMs = 0, lastMs = 0;
    std::deque<float> samples;
    unsigned sequence = 0;
    bool pending = false;

    // Shared with the worker thread; never held while calling into the client.
    std::mutex answerMutex;
    unsigned waitingFor = 0;  // request id of the ping in flight, 0 for none
    std::chrono::steady_clock::time_point sentAt;
    bool answered = false;
    float answerMs = 0;
};
