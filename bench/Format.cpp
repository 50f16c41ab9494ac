// link: core
// The formatters a HUD runs every frame against a single snprintf as the yardstick, and label
// trimming on a long text measured with the FreeType metrics the game installs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/EntryFormat.h"
#include "platform/engine/text/FreeTypeMetrics.h"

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
    static const bool installed = [] {
        engine::FontMetrics::install(std::make_shared<engine::FreeTypeMetrics>());
        return true;
    }();
    (void)installed;
    std::string text(static_cast<size_t>(state.range(0)), 'w');
    for (auto _ : state) benchmark::DoNotOptimize(entry::trimText(text, 200, "", 20));
}
BENCHMARK(BM_TrimText)->Arg(64)->Arg(512);
