// link: net
// The raw TCP channel on loopback against a plain Boost.Asio client of the same bytes, both
// talking to one plain Boost.Asio echo server written here. Bodies of 64 B, 4 KiB and 64 KiB.
//   BM_TcpChannelRoundTrip: one packet in flight; the time is the channel's round trip (packet
//     written as JSON, sent by the client's worker, echoed, reassembled and parsed, handed
//     over); counters give its median and p99 and the plain echo's, and the ratios.
//   BM_TcpChannelStream: 32 packets in flight; packets per second of both and the ratio.
// Each iteration times the channel and the plain client alternately, so both see the same
// machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>

#include "net/Client.h"
#include "net/NetworkHandler.h"
#include "net/Packet.h"

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Echoes every byte back on each connection, on its own thread.
class EchoServer {
public:
    EchoServer() : acceptor_(ioc_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
        accept();
        thread_ = std::thread([this] { ioc_.run(); });
    }
    ~EchoServer() {
        ioc_.stop();
        thread_.join();
    }
    unsigned short port() const { return acceptor_.local_endpoint().port(); }

private:
    struct Session : std::enable_shared_from_this<Session> {
        explicit Session(tcp::socket s) : socket(std::move(s)), buffer(1 << 16) {}
        void read() {
            socket.async_read_some(asio::buffer(buffer), [self = shared_from_this()](boost::system::error_code ec, size_t n) {
                if (ec) return;
                asio::async_write(self->socket, asio::buffer(self->buffer.data(), n),
                                  [self](boost::system::error_code ec2, size_t) {
                                      if (!ec2) self->read();
                                  });
            });
        }
        tcp::socket socket;
        std::vector<char> buffer;
    };
    void accept() {
        acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket s) {
            if (!ec) {
                s.set_option(tcp::no_delay(true));
                std::make_shared<Session>(std::move(s))->read();
            }
            accept();
        });
    }
    asio::io_context ioc_;
    tcp::acceptor acceptor_;
    std::thread thread_;
};

EchoServer& server() {
    static EchoServer s;
    return s;
}

// Counts the packets the channel reassembles and reads.
class Counter : public NetworkHandler {
public:
    void NetEvent(int, EventCode code) override {
        std::lock_guard<std::mutex> l(m);
        if (code == kConnected) connected = true;
        cv.notify_all();
    }
    int NetData(int, char* bytes, int length) override {
        Packet p;
        int size = p.readJson(bytes, length, "");
        if (size <= 0) return size;
        if (!p.isValid()) return -1;
        std::lock_guard<std::mutex> l(m);
        ++received;
        cv.notify_all();
        return size;
    }
    void waitFor(long long count) {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return received >= count; });
    }
    void waitConnected() {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return connected; });
    }
    std::mutex m;
    std::condition_variable cv;
    long long received = 0;
    bool connected = false;
};

struct Channel {
    Channel() {
        client.setAddress("127.0.0.1", std::to_string(server().port()));
        client.startClient(&counter, 1 << 20, 0);
        counter.waitConnected();
    }
    Counter counter;
    Client client;
};

struct PlainClient {
    PlainClient() : socket(ioc) {
        socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), server().port()));
        socket.set_option(tcp::no_delay(true));
    }
    asio::io_context ioc;
    tcp::socket socket;
};

// Writes a burst on the plain socket whenever asked, from a second thread, while the asking
// thread reads, as the channel's worker does, so neither side's socket buffer can fill and
// stall the other.
class PlainWriter {
public:
    PlainWriter(tcp::socket& s, const std::string& b) : socket(s), burst(b), thread([this] { run(); }) {}
    ~PlainWriter() {
        {
            std::lock_guard<std::mutex> l(m);
            quit = true;
        }
        cv.notify_all();
        thread.join();
    }
    void go() {
        std::lock_guard<std::mutex> l(m);
        ++asked;
        cv.notify_all();
    }

private:
    void run() {
        long long done = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> l(m);
                cv.wait(l, [&] { return quit || asked > done; });
                if (quit) return;
            }
            asio::write(socket, asio::buffer(burst));
            ++done;
        }
    }
    tcp::socket& socket;
    const std::string& burst;
    std::mutex m;
    std::condition_variable cv;
    long long asked = 0;
    bool quit = false;
    std::thread thread;
};

// The wire bytes of a packet whose JSON body is exactly `body` bytes: {"d":"xx...x"}.
std::string wireOf(int body, unsigned id) {
    auto* p = new Packet();
    p->setFlag(0);
    p->setType(1);
    p->setRequestID(id);
    p->add("d", std::string(static_cast<size_t>(body - 8), 'x'));
    std::string bytes;
    p->writeJson(bytes);
    p->release();
    return bytes;
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
    return v[i];
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_TcpChannelRoundTrip(benchmark::State& state) {
    const int body = static_cast<int>(state.range(0));
    Channel channel;
    PlainClient plain;
    const std::string wire = wireOf(body, 0);
    std::vector<char> back(wire.size());
    std::vector<double> ours, theirs;
    long long sent = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        const std::string bytes = wireOf(body, static_cast<unsigned>(++sent));
        channel.client.sendData(bytes.data(), static_cast<int>(bytes.size()));
        channel.counter.waitFor(sent);
        auto t1 = Clock::now();
        asio::write(plain.socket, asio::buffer(wire));
        asio::read(plain.socket, asio::buffer(back));
        auto t2 = Clock::now();
        ours.push_back(seconds(t1 - t0));
        theirs.push_back(seconds(t2 - t1));
        state.SetIterationTime(seconds(t1 - t0));
    }
    const double om = percentile(ours, 0.5), tm = percentile(theirs, 0.5);
    const double o99 = percentile(ours, 0.99), t99 = percentile(theirs, 0.99);
    state.counters["median_us"] = om * 1e6;
    state.counters["p99_us"] = o99 * 1e6;
    state.counters["asio_median_us"] = tm * 1e6;
    state.counters["asio_p99_us"] = t99 * 1e6;
    state.counters["ratio_median"] = tm > 0 ? om / tm : 0;
    state.counters["ratio_p99"] = t99 > 0 ? o99 / t99 : 0;
    state.counters["packets_per_s"] = om > 0 ? 1.0 / om : 0;
    state.counters["asio_packets_per_s"] = tm > 0 ? 1.0 / tm : 0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TcpChannelRoundTrip)->Arg(64)->Arg(4096)->Arg(65536)->UseManualTime()->Unit(benchmark::kMicrosecond);

constexpr int kInFlight = 32;

void BM_TcpChannelStream(benchmark::State& state) {
    const int body = static_cast<int>(state.range(0));
    Channel channel;
    PlainClient plain;
    std::string burst;
    for (int i = 0; i < kInFlight; ++i) burst += wireOf(body, 0);
    std::vector<char> back(burst.size());
    PlainWriter writer(plain.socket, burst);
    double ourTime = 0, theirTime = 0;
    long long sent = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kInFlight; ++i) {
            const std::string bytes = wireOf(body, static_cast<unsigned>(++sent));
            channel.client.sendData(bytes.data(), static_cast<int>(bytes.size()));
        }
        channel.counter.waitFor(sent);
        auto t1 = Clock::now();
        writer.go();
        asio::read(plain.socket, asio::buffer(back));
        auto t2 = Clock::now();
        ourTime += seconds(t1 - t0);
        theirTime += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    const double packets = static_cast<double>(state.iterations()) * kInFlight;
    state.counters["packets_per_s"] = ourTime > 0 ? packets / ourTime : 0;
    state.counters["asio_packets_per_s"] = theirTime > 0 ? packets / theirTime : 0;
    state.counters["ratio_rate"] = theirTime > 0 && ourTime > 0 ? (packets / ourTime) / (packets / theirTime) : 0;
    state.SetItemsProcessed(static_cast<int64_t>(packets));
}
BENCHMARK(BM_TcpChannelStream)->Arg(64)->Arg(4096)->Arg(65536)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
