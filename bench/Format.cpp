// link: core
// The formatters a HUD runs every frame, and label trimming on a long text (one measurement
// per removed character) against a single snprintf as the yardstick.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/EntryFormat.h"

static void BM_Snprintf(benchmark::State& state) {
    char buf[64];
    int i = 0;
    for (auto _ : state) {
        std::snprintf(buf, sizeof buf, "%d/%d %s", ++i, 10, "ok");
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_Snprintf);

static void BM_FormatString(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(entry::formatString("%d/%d %s", ++i, 10, "ok"));
}
BENCHMARK(BM_FormatString);

static void BM_FormatMoney(benchmark::State& state) {
    entry::setDelim(",", ".");
    long long v = 1234567;
    for (auto _ : state) benchmark::DoNotOptimize(entry::formatMoney(v++, 6));
}
BENCHMARK(BM_FormatMoney);

static void BM_FormatMoney2(benchmark::State& state) {
    entry::setDelim(",", ".");
    long long v = 1234567;
    for (auto _ : state) benchmark::DoNotOptimize(entry::formatMoney2(v++, true));
}
BENCHMARK(BM_FormatMoney2);

static void BM_TrimText(benchmark::State& state) {
    std::string text(static_cast<size_t>(state.range(0)), 'w');
    for (auto _ : state) benchmark::DoNotOptimize(entry::trimText(text, 200, "", 20));
}
BENCHMARK(BM_TrimText)->Arg(64)->Arg(512);
