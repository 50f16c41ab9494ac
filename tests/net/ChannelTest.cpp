// The raw TCP channel end to end against a loopback peer: the manager opens it, the client's
// worker reassembles packets, and they reach the screen as events on the main thread; bad
// input from the peer flags a packet or ends the connection, never more.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/EventCodes.h"
#include "core/SmEvent.h"
#include "core/SmEventTarget.h"
#include "net/Client.h"
#include "net/GameManager.h"
#include "net/Packet.h"
#include "tests/net/Loopback.h"
#include "tests/support/LoopbackPeer.h"

namespace {

struct Got {
    int code;
    int flag;
    bool packet;
    bool valid;
    unsigned requestID;
    std::string body;
    bool onMainThread;
};

struct Screen : SmEventTarget {
    std::vector<Got> got;
    std::thread::id main = std::this_thread::get_id();
    void processEvent(SmEvent* e) override {
        auto* p = dynamic_cast<Packet*>(e->getObj());
        got.push_back({e->getCode(), e->getFlag(), p != nullptr, p && p->isValid(), p ? p->getRequestID() : 0,
                       e->getObj() ? e->getObj()->toString() : "", std::this_thread::get_id() == main});
    }
    int count(int code) const {
        int n = 0;
        for (const Got& g : got) n += g.code == code;
        return n;
    }
};

constexpr int kConnected = NetworkHandler::kConnected;
constexpr int kFailed = NetworkHandler::kFailed;

class Channel : public ::testing::Test {
protected:
    void SetUp() override {
        SuperManager::destroyInstance();
        m = GameManager::getInstance();
        m->setScreen(&screen);
        m->setIp("127.0.0.1");
        m->setPort(peer.port());
        m->setProxyIp("127.0.0.1");
        m->setProxyPort(proxy.port());
        m->setProxyKey("proxy-key");
        m->setSessionKey("proxy-key");
        m->stampKeyHour();
    }
    void TearDown() override {
        m->closeNetwork(false);
        m->setScreen(nullptr);
        SuperManager::destroyInstance();
    }
    // Main-thread frames until pred holds (false after `seconds`).
    bool stepUntil(const std::function<bool()>& pred, double seconds = 3) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            m->step(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool open() {
        int before = screen.count(kConnected);
        int accepted = peer.connections() + proxy.connections();
        m->openNetwork();
        // Connected on both ends: the peer's next send goes to this connection.
        return stepUntil([&] {
            return screen.count(kConnected) > before && peer.connections() + proxy.connections() > accepted;
        });
    }
    static std::string bytesOf(Packet& p) {
        std::string out;
        p.writeJson(out);
        return out;
    }
    // Frames for a while, so that anything still on its way arrives.
    void settle() {
        for (int i = 0; i < 30; ++i) {
            m->step(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    LoopbackPeer peer, proxy;
    Screen screen;
    GameManager* m = nullptr;
};

TEST_F(Channel, OpensDirectWhileTheKeyIsFreshAndIpIsSetElseThroughTheProxy) {
    ASSERT_TRUE(open());
    EXPECT_TRUE(m->isDirectNetwork());
    EXPECT_EQ(peer.connections(), 1);
    EXPECT_EQ(m->checkTimeout, -1);  // the connection answered: the watchdog stopped
    EXPECT_EQ(screen.got[0].flag, Client::getInstance()->getID());
    EXPECT_TRUE(Client::getInstance()->isConnected());

    m->resetKey();  // expired: the next opening goes through the proxy
    EXPECT_TRUE(Client::getInstance()->isSleep());
    EXPECT_EQ(screen.got.size(), 1u);
    ASSERT_TRUE(stepUntil([&] { return screen.count(EventCode::kNetworkClosed) == 1; }));
    ASSERT_TRUE(open());
    EXPECT_FALSE(m->isDirectNetwork());
    EXPECT_EQ(proxy.connections(), 1);

    m->stampKeyHour();
    m->setIp("");
    ASSERT_TRUE(open());
    EXPECT_FALSE(m->isDirectNetwork());
    EXPECT_EQ(proxy.connections(), 2);
}

TEST_F(Channel, EveryPacketKindMakesTheRoundTripAndArrivesOnTheMainThread) {
    ASSERT_TRUE(open());
    Packet plain, scrambled, list, empty;
    plain.setType(5);
    plain.add("gold", 10);
    scrambled.setType(6);
    scrambled.setCipher(true);  // with the session key, which the first packet makes the proxy key
    scrambled.add("secret", "x");
    list.setType(7);
    list.setObjType(Obj::Array);
    list.add(1);
    empty.setType(8);
    std::string all = bytesOf(plain) + bytesOf(scrambled) + bytesOf(list) + bytesOf(empty);
    ASSERT_TRUE(Client::getInstance()->sendData(all.data(), static_cast<int>(all.size())));
    // The client never compresses; the peer does, once the echoes are back.
    ASSERT_TRUE(stepUntil([&] { return screen.got.size() == 5; }));
    ASSERT_TRUE(peer.send(LoopbackPeer::zipped(9, "{\"zip\":[1,2,3]}")));

    ASSERT_TRUE(stepUntil([&] { return screen.got.size() == 6; }));
    std::vector<std::pair<int, std::string>> expected = {
        {kConnected, ""}, {5, "{\"gold\":10}"}, {6, "{\"secret\":\"x\"}"}, {7, "[1]"}, {8, "{}"}, {9, "{\"zip\":[1,2,3]}"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(screen.got[i].code, expected[i].first);
        EXPECT_EQ(screen.got[i].body, expected[i].second);
        EXPECT_TRUE(screen.got[i].onMainThread);
        if (i > 0) {
            EXPECT_TRUE(screen.got[i].valid);
        }
    }
    EXPECT_GT(m->keyHour, 0);  // the first packet stamped the key
}

TEST_F(Channel, PacketsSplitAtEveryByteAndGluedTogetherArriveWholeAndInOrder) {
    ASSERT_TRUE(open());
    peer.setByteByByte(true);
    std::string glued;
    for (unsigned i = 1; i <= 3; ++i) {
        Packet p;
        p.setType(20);
        p.setRequestID(i);
        p.add("i", static_cast<int>(i));
        glued += bytesOf(p);
    }
    // One write of three packets, echoed one byte per write.
    ASSERT_TRUE(Client::getInstance()->sendData(glued.data(), static_cast<int>(glued.size())));
    ASSERT_TRUE(stepUntil([&] { return screen.count(20) == 3; }));
    for (unsigned i = 1; i <= 3; ++i) EXPECT_EQ(screen.got[i].requestID, i);
    EXPECT_TRUE(Client::getInstance()->isConnected());
}

TEST_F(Channel, BadInputFlagsThePacketOrEndsTheConnectionAndNothingElse) {
    const std::string bomb = LoopbackPeer::zipped(31, std::string(Packet::kMaxBodyLength + 1, '{'));
    const std::string half = LoopbackPeer::packet(0, 31, 0, "{\"a\":1234567890}");
    struct Case {
        const char* name;
        std::string bytes;
        bool closeAfter;
        bool throughProxy;  // the smaller buffer
        int event;          // what the screen hears
        bool connectedAfter;
    } cases[] = {
        {"garbage body", LoopbackPeer::packet(0, 31, 0, "\x01\xFE garbage"), false, false, 31, true},
        {"wrong key", LoopbackPeer::packet(Packet::kFlagCipher, 31, 0, "{\"a\":1}"), false, false, 31, true},
        {"inflate bomb", bomb, false, false, 31, true},
        {"huge length", LoopbackPeer::header(0, 31, 0, 0, 0, 0xFFFFFFF0u) + "xxxx", false, false, kFailed, false},
        {"garbage header", std::string(64, '\xFF'), false, false, kFailed, false},
        {"closed mid-packet", half.substr(0, half.size() - 5), true, false, kFailed, false},
        {"larger than the buffer", LoopbackPeer::packet(0, 31, 0, std::string(GameManager::kProxyBuffer, ' ')), false,
         true, kFailed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.got.clear();
        if (c.throughProxy) m->setIp("");
        // Flagged packets leave the connection up for the next case.
        if (!Client::getInstance()->isConnected() || c.throughProxy) {
            ASSERT_TRUE(open());
        }
        LoopbackPeer& to = c.throughProxy ? proxy : peer;
        ASSERT_TRUE(to.send(c.bytes));
        if (c.closeAfter) to.closeNewest();
        ASSERT_TRUE(stepUntil([&] { return screen.count(c.event) == 1; }));
        settle();
        EXPECT_EQ(Client::getInstance()->isConnected(), c.connectedAfter);
        if (c.event == 31) {
            EXPECT_FALSE(screen.got.back().valid);
            EXPECT_EQ(screen.got.back().body, "{\"ec\":28}");
        }
        EXPECT_EQ(screen.got.size(), screen.count(kConnected) + 1u);  // (connected,) then only that
        m->setIp("127.0.0.1");
    }
}

TEST_F(Channel, APeerThatFloodsAFrozenQueueLosesItsOwnPacketsAndTheConnection) {
    ASSERT_TRUE(open());
    m->delay(9999);
    m->pushEvent(EventCode::kPurchaseCompleted, "receipt");
    m->pushEvent(5, "an HTTP reply");
    std::string flood;
    for (int i = 0; i < GameManager::kMaxQueuedPackets + 10; ++i) flood += LoopbackPeer::packet(0, 40, 0, "{}");
    ASSERT_TRUE(peer.send(flood));
    auto failed = [&] {
        std::lock_guard<std::mutex> lock(m->eventMutex);
        return !m->events.empty() && m->events.back()->getCode() == kFailed;
    };
    ASSERT_TRUE(stepUntil(failed));
    m->delay(0);
    ASSERT_TRUE(stepUntil([&] { return screen.got.size() == 4; }));
    settle();
    ASSERT_EQ(screen.got.size(), 4u);
    EXPECT_EQ(screen.got[0].code, kConnected);
    EXPECT_EQ(screen.got[1].code, EventCode::kPurchaseCompleted);
    EXPECT_EQ(screen.got[2].code, 5);
    EXPECT_EQ(screen.got[3].code, kFailed);
    EXPECT_FALSE(Client::getInstance()->isConnected());
}

TEST_F(Channel, CloseNetworkStopsTheClientAndLeavesOnlyTheClosedEvent) {
    ASSERT_TRUE(open());
    m->delay(9999);
    ASSERT_TRUE(peer.send(LoopbackPeer::packet(0, 41, 0, "{}")));
    ASSERT_TRUE(stepUntil([&] { return m->eventCount() == 1; }));
    m->closeNetwork(true);
    EXPECT_TRUE(Client::getInstance()->isSleep());
    peer.send(LoopbackPeer::packet(0, 42, 0, "{}"));
    settle();
    ASSERT_EQ(screen.got.size(), 2u);
    EXPECT_EQ(screen.got[1].code, EventCode::kNetworkClosed);
    EXPECT_FALSE(Client::getInstance()->sendData("x", 1));
}

TEST_F(Channel, ARefusedConnectionIsReportedOnceAfterTheRetry) {
    m->setPort(std::to_string(deadPort()));
    m->openNetwork();
    ASSERT_TRUE(stepUntil([&] { return screen.count(NetworkHandler::kConnectFailed) == 1; }));
    settle();
    EXPECT_EQ(screen.got.size(), 1u);
    EXPECT_TRUE(Client::getInstance()->isSleep());
    EXPECT_EQ(m->checkTimeout, -1);
}

TEST_F(Channel, TheWatchdogClosesANetworkThatNeverAnswers) {
    m->openNetwork();
    Client::getInstance()->stopClient();  // as if the connection hung: no event will come
    EXPECT_FLOAT_EQ(m->checkTimeout, 10.0f);
    for (int i = 0; i < 101; ++i) m->step(0.1f);
    ASSERT_EQ(screen.count(EventCode::kNetworkClosed), 1);
}

TEST(NetworkKey, StaysGoodForFiveHoursAfterItsStampInHoursSinceTheEpoch) {
    SuperManager::destroyInstance();
    SuperManager* m = SuperManager::getInstance();
    EXPECT_TRUE(m->isKeyTimeout());  // never stamped
    m->stampKeyHour();
    const int now = m->keyHour;
    EXPECT_EQ(now, static_cast<int>(SuperManager::getRealTime() / 3600000));
    EXPECT_FALSE(m->isKeyTimeout());
    m->keyHour = now - 5;
    EXPECT_FALSE(m->isKeyTimeout());
    m->keyHour = now - 6;
    EXPECT_TRUE(m->isKeyTimeout());
    m->stampKeyHour();
    m->resetKey();
    EXPECT_EQ(m->keyHour, SuperManager::kExpiredKeyHour);
    EXPECT_TRUE(m->isKeyTimeout());
    SuperManager::destroyInstance();
}

TEST(NetworkKey, TheScratchBufferIsAtLeastItsMinimumAndReusedWhileLargeEnough) {
    SuperManager::destroyInstance();
    SuperManager* m = SuperManager::getInstance();
    char* first = m->getNetworkBuffer(10);
    EXPECT_EQ(m->networkBufferSize, SuperManager::kMinNetworkBuffer);
    EXPECT_EQ(m->getNetworkBuffer(SuperManager::kMinNetworkBuffer), first);
    m->getNetworkBuffer(SuperManager::kMinNetworkBuffer + 1);
    EXPECT_EQ(m->networkBufferSize, SuperManager::kMinNetworkBuffer + 1);
    EXPECT_EQ(m->getNetworkBuffer(-1), nullptr);
    SuperManager::destroyInstance();
}

}  // namespace
