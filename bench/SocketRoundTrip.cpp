// Request round trips over one realtime connection to the dev server on loopback, through the
// game's own path (sendData -> SIOManager -> socket client -> manager event), and the client's
// CPU time per message.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/SmEvent.h"
#include "net/GameManager.h"
#include "net/SIOManager.h"
#include "platform/engine/base/Director.h"
#include "platform/host/NativeUtil.h"
// The launcher of the dev server that the tests use; compiled into this program alone.
#include "tests/support/DevServer.cpp"

namespace {

struct BenchHost : host::NativeHost {
    std::string deviceId = "bench-" + std::to_string(::getpid());
    void fromCpp(int, const std::string&) override {}
    std::string getNativeData(int code) override { return code == -1 ? deviceId : std::string(); }
    bool isNetworkAvailable() override { return true; }
    bool isAppInstalled(const std::string&) override { return false; }
};

constexpr int kRequest = 4;  // a reply the server builds without touching the database

double clockSeconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double cpuSeconds() { return clockSeconds(CLOCK_PROCESS_CPUTIME_ID); }
double mainThreadCpuSeconds() { return clockSeconds(CLOCK_THREAD_CPUTIME_ID); }

// Takes every queued reply out of the manager; returns how many there were.
int drainReplies(int* failures) {
    GameManager* gm = GameManager::getInstance();
    std::vector<SmEvent*> taken;
    {
        std::lock_guard<std::mutex> lock(gm->eventMutex);
        taken.swap(gm->events);
    }
    int n = 0;
    for (SmEvent* e : taken) {
        if (e->getCode() == kRequest) ++n;
        else ++*failures;
        e->release();
    }
    return n;
}

struct Session {
    DevServer server;
    BenchHost host;
    bool ok = false;
    Session() {
        if (!server.ok()) return;
        host::NativeUtil::setHost(&host);
        std::string session = server.login(host.deviceId);
        if (session.empty()) return;
        GameManager::getInstance()->setSession(session);
        SIOManager::getInstance()->setUrl(server.socketUrl());
        int failures = 0, got = 0;
        sendData(kRequest, nullptr);
        for (int i = 0; i < 5000 && got == 0; ++i) {
            engine::Director::getInstance()->mainLoop(0.001f);
            got += drainReplies(&failures);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ok = got == 1 && failures == 0 && SIOManager::getInstance()->isAuthenticated();
    }
};

Session& session() {
    static Session* s = new Session();
    return *s;
}

// One request, then frames until its reply is in the queue: the latency a screen sees, less
// the frame pacing. The main thread spins through empty frames while it waits; that spinning
// is the benchmark's, so the CPU figure takes the client's threads plus, on the main thread,
// only the send and the frame that took the reply in.
void BM_SocketRoundTrip(benchmark::State& state) {
    Session& s = session();
    if (!s.ok) return state.SkipWithError("dev server not reachable");
    int failures = 0;
    double process0 = cpuSeconds(), main0 = mainThreadCpuSeconds(), mainWork = 0;
    for (auto _ : state) {
        double t0 = mainThreadCpuSeconds();
        sendData(kRequest, nullptr);
        mainWork += mainThreadCpuSeconds() - t0;
        int got = 0;
        while (got == 0 && failures == 0) {
            double f0 = mainThreadCpuSeconds();
            engine::Director::getInstance()->mainLoop(0.0f);
            got = drainReplies(&failures);
            if (got) mainWork += mainThreadCpuSeconds() - f0;
        }
    }
    double otherThreads = (cpuSeconds() - process0) - (mainThreadCpuSeconds() - main0);
    if (failures) state.SkipWithError("a request failed");
    state.SetItemsProcessed(state.iterations());
    state.counters["cpu_us_per_round_trip"] =
        benchmark::Counter((otherThreads + mainWork) * 1e6 / double(state.iterations()));
}
BENCHMARK(BM_SocketRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A burst of requests in flight at once; the main thread sleeps between frames, so the CPU
// figure is the client's own work per message (each request and its reply count as two).
void BM_SocketBurstCpu(benchmark::State& state) {
    Session& s = session();
    if (!s.ok) return state.SkipWithError("dev server not reachable");
    const int burst = int(state.range(0));
    int failures = 0;
    double cpu = 0;
    for (auto _ : state) {
        double c0 = cpuSeconds();
        for (int i = 0; i < burst; ++i) sendData(kRequest, nullptr);
        int got = 0;
        while (got < burst && failures == 0) {
            engine::Director::getInstance()->mainLoop(0.0f);
            got += drainReplies(&failures);
            if (got < burst) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        cpu += cpuSeconds() - c0;
    }
    if (failures) state.SkipWithError("a request failed");
    state.SetItemsProcessed(state.iterations() * burst);
    state.counters["cpu_us_per_msg"] = benchmark::Counter(cpu * 1e6 / double(state.iterations() * burst * 2));
}
BENCHMARK(BM_SocketBurstCpu)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
