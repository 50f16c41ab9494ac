// link: core
// JSON and binary codecs of Obj against a raw RapidJSON DOM, on a document shaped like a unit
// configuration: units are added until it holds 1 MiB of JSON (the `MiB` counter says what
// was parsed).
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/Obj.h"
#include "core/SmBuffer.h"
#include "platform/engine/base/Rand48.h"

namespace {

long minorFaults() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_minflt;
}

// Page faults per iteration beside the time: tells memory taken from the system on every
// pass apart from slow code.
struct FaultCounter {
    benchmark::State& state;
    long start = minorFaults();
    ~FaultCounter() {
        state.counters["faults"] = benchmark::Counter(static_cast<double>(minorFaults() - start),
                                                      benchmark::Counter::kAvgIterations);
    }
};

const std::string& document() {
    static std::string json = [] {
        engine::Rand48 rng(1);
        std::string s = "{\"version\":\"2.2\",\"units\":[";
        for (int u = 0; s.size() < (1u << 20); ++u) {
            if (u) s += ",";
            s += "{\"id\":" + std::to_string(u) + ",\"name\":\"unit_" + std::to_string(u) +
                 "\",\"skeleton\":\"spine/unit" + std::to_string(u % 40) + ".json\",\"group\":" + std::to_string(1 << (u % 3)) +
                 ",\"speed\":" + std::to_string(rng.nextDouble() * 3) + ",\"range\":" + std::to_string(rng.nextDouble() * 6) +
                 ",\"flying\":" + (u % 7 ? "false" : "true") + ",\"levels\":[";
            for (int l = 0; l < 5; ++l) {
                if (l) s += ",";
                s += "{\"hp\":" + std::to_string(100 + rng.nextLong() % 5000) + ",\"damage\":[" +
                     std::to_string(rng.nextLong() % 90) + "," + std::to_string(90 + rng.nextLong() % 90) +
                     "],\"armor\":" + std::to_string(rng.nextDouble()) + ",\"price\":" + std::to_string(rng.nextLong() % 900) + "}";
            }
            s += "]}";
        }
        s += "]}";
        return s;
    }();
    return json;
}

void BM_ParseRawDom(benchmark::State& state) {
    const std::string& json = document();
    for (auto _ : state) {
        auto* doc = new rapidjson::Document;
        doc->Parse(json.c_str(), json.size());
        benchmark::DoNotOptimize(doc->IsObject());
        state.PauseTiming();  // parse only: the tree is freed outside the timing
        delete doc;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * json.size());
    state.counters["MiB"] = static_cast<double>(json.size()) / (1 << 20);
}

void BM_ParseObj(benchmark::State& state) {
    const std::string& json = document();
    for (auto _ : state) {
        Obj* o = new Obj();
        benchmark::DoNotOptimize(o->loadFrom(json.data(), static_cast<int>(json.size())));
        state.PauseTiming();
        o->release();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

// What the parse leaves for the end of the frame: freeing the tree.
void BM_FreeObj(benchmark::State& state) {
    const std::string& json = document();
    for (auto _ : state) {
        state.PauseTiming();
        Obj* o = new Obj();
        o->loadFrom(json.data(), static_cast<int>(json.size()));
        state.ResumeTiming();
        o->release();
    }
}

// What a reply costs from text to freed tree, which is what the game pays: parse plus free
// for both, so the pool's freeing counts as much as its allocation.
void BM_ParseAndFreeRawDom(benchmark::State& state) {
    const std::string& json = document();
    FaultCounter faults{state};
    for (auto _ : state) {
        auto* doc = new rapidjson::Document;
        doc->Parse(json.c_str(), json.size());
        benchmark::DoNotOptimize(doc->IsObject());
        delete doc;
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

void BM_ParseAndFreeObj(benchmark::State& state) {
    const std::string& json = document();
    FaultCounter faults{state};
    for (auto _ : state) {
        Obj* o = new Obj();
        benchmark::DoNotOptimize(o->loadFrom(json.data(), static_cast<int>(json.size())));
        o->release();
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

void BM_WriteRawDom(benchmark::State& state) {
    const std::string& json = document();
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    for (auto _ : state) {
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        doc.Accept(w);
        benchmark::DoNotOptimize(sb.GetSize());
    }
}

void BM_WriteObj(benchmark::State& state) {
    const std::string& json = document();
    Obj o;
    o.loadFrom(json.data(), static_cast<int>(json.size()));
    for (auto _ : state) benchmark::DoNotOptimize(o.toString().size());
}

void BM_BinaryEncode(benchmark::State& state) {
    const std::string& json = document();
    Obj o;
    o.loadFrom(json.data(), static_cast<int>(json.size()));
    for (auto _ : state) {
        SmBuffer b(1 << 20);
        benchmark::DoNotOptimize(b.writeObj(&o));
    }
}

void BM_BinaryDecode(benchmark::State& state) {
    const std::string& json = document();
    Obj o;
    o.loadFrom(json.data(), static_cast<int>(json.size()));
    SmBuffer w(1 << 20);
    w.writeObj(&o);
    for (auto _ : state) {
        SmBuffer r(w.getData(), w.getPosition(), false);
        Obj* back = new Obj(Obj::Null);
        benchmark::DoNotOptimize(r.readObj(back));
        r.data = nullptr;  // borrowed bytes: do not free
        r.length = 0;
        state.PauseTiming();
        back->release();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * w.getPosition());
}

BENCHMARK(BM_ParseRawDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseObj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeObj)->Unit(benchmark::kMillisecond);
// The machine is shared: the headline pair warms up first (the first pass touches fresh
// pages) and reports the median and spread of repeated runs rather than one run.
void stableFigure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.1)->Repetitions(9)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ParseAndFreeRawDom)->Apply(stableFigure);
BENCHMARK(BM_ParseAndFreeObj)->Apply(stableFigure);
BENCHMARK(BM_WriteRawDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteObj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryDecode)->Unit(benchmark::kMillisecond);

}  // namespace
