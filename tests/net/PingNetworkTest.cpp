// The ping monitor against a loopback peer: round trips measured and averaged, a slow answer
// and a silent peer reported, a connection stuck connecting reset and a sleeping one restarted.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "net/PingListener.h"
#include "net/PingNetwork.h"
#include "tests/support/LoopbackPeer.h"

namespace {

struct Listener : PingListener {
    std::vector<std::pair<bool, float>> states;
    void onPingState(bool slow, float meanMs) override { states.emplace_back(slow, meanMs); }
};

constexpr float kInterval = 0.2f;

class Ping : public ::testing::Test {
protected:
    void SetUp() override {
        ping.setupTime(kInterval, 1.0f);
        ping.setListener(&listener);
        ping.start("127.0.0.1", peer.port());
        ASSERT_TRUE(frameUntil([&] { return ping.getClient().isConnected(); }));
    }
    // Frames of `dt` of game time, in real time, until pred holds.
    bool frameUntil(const std::function<bool()>& pred, float dt = 0.0f, double seconds = 3) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            ping.update(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // One interval: the ping goes out, then frames of no game time until it is answered.
    bool roundTrip() {
        size_t before = listener.states.size();
        ping.update(kInterval);
        return frameUntil([&] { return listener.states.size() > before; });
    }

    LoopbackPeer peer;
    Listener listener;
    PingNetwork ping;
};

TEST(PingDefaults, ProductionTimesAndANeverStartedMonitorDoesNothing) {
    PingNetwork fresh;
    EXPECT_FLOAT_EQ(fresh.getInterval(), PingNetwork::kDefaultInterval);
    EXPECT_FLOAT_EQ(fresh.getConnectLimit(), PingNetwork::kDefaultConnectLimit);
    EXPECT_FLOAT_EQ(PingNetwork::kDefaultInterval, 5.0f);
    EXPECT_FLOAT_EQ(PingNetwork::kDefaultConnectLimit, 10.0f);
    PingNetwork* game = PingNetwork::getInstance();
    EXPECT_FALSE(game->isStarted());
    EXPECT_FLOAT_EQ(game->getInterval(), PingNetwork::kDefaultInterval);
    for (int i = 0; i < 1000; ++i) game->update(1.0f);
    EXPECT_TRUE(game->getClient().isSleep());
    EXPECT_EQ(game->getSampleCount(), 0);
}

TEST_F(Ping, RoundTripsAreMeasuredAndTheMeanKeepsTheLastFive) {
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(roundTrip()) << i;
    EXPECT_EQ(ping.getSampleCount(), PingNetwork::kSamples);
    EXPECT_GT(ping.getResponseTime(), 0.0f);
    EXPECT_LT(ping.getResponseTime(), 1000.0f);
    EXPECT_EQ(peer.packets().size(), 7u);
}

TEST_F(Ping, AnAnswerSlowerThanTheMeanIsSlowAndHalvesTheInterval) {
    peer.setAnswerDelayMs(5);
    for (int i = 0; i < PingNetwork::kSamples; ++i) ASSERT_TRUE(roundTrip());
    peer.setAnswerDelayMs(150);
    ASSERT_TRUE(roundTrip());
    EXPECT_TRUE(listener.states.back().first);
    EXPECT_TRUE(ping.isSlow());
    EXPECT_GT(ping.getLastSample(), 1.2f * 5);
    // Slow: the next ping goes out after half the interval.
    size_t sent = peer.packets().size();
    peer.setAnswerDelayMs(0);
    ping.update(kInterval / 2);
    ASSERT_TRUE(peer.waitForPackets(static_cast<int>(sent) + 1));
    ASSERT_TRUE(frameUntil([&] { return !ping.isSlow(); }));  // a fast answer again
}

TEST_F(Ping, ASilentPeerIsReportedSlowWithinOneInterval) {
    ASSERT_TRUE(roundTrip());
    float mean = ping.getResponseTime();
    peer.setAnswer(LoopbackPeer::Answer::Silent);
    ping.update(kInterval);  // the ping that will get no answer
    ASSERT_TRUE(peer.waitForPackets(2));
    size_t before = listener.states.size();
    ping.update(kInterval * 0.5f);
    EXPECT_EQ(listener.states.size(), before);
    EXPECT_EQ(peer.packets().size(), 2u);
    ping.update(kInterval * 0.5f);
    ASSERT_EQ(listener.states.size(), before + 1);
    EXPECT_TRUE(listener.states.back().first);
    EXPECT_FLOAT_EQ(listener.states.back().second, mean);  // no sample is made up
    ASSERT_TRUE(peer.waitForPackets(3));  // and the next ping went out
}

TEST_F(Ping, AConnectionStuckConnectingIsResetAndASleepingOneRestarted) {
    ping.setupTime(kInterval, 0.05f);
    ping.getClient().stopClient();
    ping.update(kInterval);  // asleep: restarted (connecting during its delay)
    EXPECT_TRUE(ping.getClient().isConnecting());
    ping.update(0.1f);  // past the limit
    EXPECT_TRUE(ping.getClient().isSleep());
    ping.setupTime(kInterval, 1.0f);
    ping.update(kInterval);
    ASSERT_TRUE(frameUntil([&] { return ping.getClient().isConnected(); }));
    EXPECT_TRUE(peer.waitForConnections(2));
}

}  // namespace
