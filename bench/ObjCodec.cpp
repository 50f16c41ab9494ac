// link: core
// JSON and binary codecs of Obj against RapidJSON on the three 1 MiB documents of
// JsonDocuments.h (`game`, `twitter`, `numbers`; the `MiB` counter says what was parsed).
// The references are RapidJSON's DOM (parse plus free, the DOM's pool allocator) and its reader
// into a handler that does nothing (`SaxNull`: what parsing costs with nothing built). Ratios
// are taken from interleaved repetitions, as the machine is shared:
//   bench_ObjCodec --benchmark_filter='ParseAndFree|SaxNull' --benchmark_repetitions=10
//                  --benchmark_enable_random_interleaving=true
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/Obj.h"
#include "core/SmBuffer.h"
#include "bench/JsonDocuments.h"

namespace {

using benchdocs::Document;
using benchdocs::documents;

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

void bytesAndSize(benchmark::State& state, const std::string& json) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
    state.counters["MiB"] = static_cast<double>(json.size()) / (1 << 20);
}

// What a reply costs from text to freed tree, which is what the game pays: parse plus free
// for both, so freeing counts as much as allocating.
void ParseAndFreeRawDom(benchmark::State& state, const std::string& json) {
    FaultCounter faults{state};
    for (auto _ : state) {
        auto* doc = new rapidjson::Document;
        doc->Parse(json.c_str(), json.size());
        benchmark::DoNotOptimize(doc->IsObject());
        delete doc;
    }
    bytesAndSize(state, json);
}

void ParseAndFreeObj(benchmark::State& state, const std::string& json) {
    FaultCounter faults{state};
    for (auto _ : state) {
        Obj* o = new Obj();
        benchmark::DoNotOptimize(o->loadFrom(json.data(), static_cast<int>(json.size())));
        o->release();
    }
    bytesAndSize(state, json);
}

// The reader alone, into a handler that accepts every event and builds nothing.
void ParseSaxNull(benchmark::State& state, const std::string& json) {
    for (auto _ : state) {
        rapidjson::BaseReaderHandler<> handler;
        rapidjson::Reader reader;
        rapidjson::StringStream stream(json.c_str());
        benchmark::DoNotOptimize(reader.Parse(stream, handler).IsError());
    }
    bytesAndSize(state, json);
}

// Parse and free apart; each pauses the clock around the other, so these are less exact than
// the pairs above.
void ParseOnlyRawDom(benchmark::State& state, const std::string& json) {
    for (auto _ : state) {
        auto* doc = new rapidjson::Document;
        doc->Parse(json.c_str(), json.size());
        benchmark::DoNotOptimize(doc->IsObject());
        state.PauseTiming();
        delete doc;
        state.ResumeTiming();
    }
    bytesAndSize(state, json);
}

void ParseOnlyObj(benchmark::State& state, const std::string& json) {
    for (auto _ : state) {
        Obj* o = new Obj();
        benchmark::DoNotOptimize(o->loadFrom(json.data(), static_cast<int>(json.size())));
        state.PauseTiming();
        o->release();
        state.ResumeTiming();
    }
    bytesAndSize(state, json);
}

// What the parse leaves for the end of the frame: freeing the tree.
void FreeOnlyObj(benchmark::State& state, const std::string& json) {
    for (auto _ : state) {
        state.PauseTiming();
        Obj* o = new Obj();
        o->loadFrom(json.data(), static_cast<int>(json.size()));
        state.ResumeTiming();
        o->release();
    }
}

void WriteRawDom(benchmark::State& state, const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    for (auto _ : state) {
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        doc.Accept(w);
        benchmark::DoNotOptimize(sb.GetSize());
    }
}

void WriteObj(benchmark::State& state, const std::string& json) {
    Obj o;
    o.loadFrom(json.data(), static_cast<int>(json.size()));
    for (auto _ : state) benchmark::DoNotOptimize(o.toString().size());
}

void BinaryEncode(benchmark::State& state, const std::string& json) {
    Obj o;
    o.loadFrom(json.data(), static_cast<int>(json.size()));
    for (auto _ : state) {
        SmBuffer b(1 << 20);
        benchmark::DoNotOptimize(b.writeObj(&o));
    }
}

void BinaryDecode(benchmark::State& state, const std::string& json) {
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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.getPosition()));
}

// Rows are named BM_<figure>/<document>.
const bool registered = [] {
    using Fn = void (*)(benchmark::State&, const std::string&);
    const std::pair<const char*, Fn> rows[] = {
        {"ParseAndFreeRawDom", ParseAndFreeRawDom}, {"ParseAndFreeObj", ParseAndFreeObj},
        {"ParseSaxNull", ParseSaxNull},             {"ParseOnlyRawDom", ParseOnlyRawDom},
        {"ParseOnlyObj", ParseOnlyObj},             {"FreeOnlyObj", FreeOnlyObj},
        {"WriteRawDom", WriteRawDom},               {"WriteObj", WriteObj},
        {"BinaryEncode", BinaryEncode},             {"BinaryDecode", BinaryDecode},
    };
    for (const auto& row : rows)
        for (const Document& d : documents()) {
            const std::string* json = &d.json;
            Fn fn = row.second;
            benchmark::RegisterBenchmark((std::string("BM_") + row.first + "/" + d.name).c_str(),
                                         [fn, json](benchmark::State& s) { fn(s, *json); })
                // The first pass touches fresh pages: warm up before measuring.
                ->Unit(benchmark::kMillisecond)
                ->MinWarmUpTime(0.1);
        }
    return true;
}();

}  // namespace
