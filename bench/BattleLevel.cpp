// A whole demo level played headless by the built-in defence at speed 3, through the real
// loaders. The time column is the battle alone (manual time: the frames from the first to the
// last, loading left out), and `x_realtime` is the battle time it covers over that same wall
// time; `load_ms` is what loading took on top, per run. `lookups` counts the file look-ups
// along the search paths per run, loading included (a warm battle frame makes none). Five
// runs per level, so the figure is a mean, not one sample.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/BattleRunner.h"
#include "platform/engine/io/FileUtils.h"

namespace {
void WholeLevel(benchmark::State& state) {
    auto* files = engine::FileUtils::getInstance();
    files->addSearchPath(BV_ASSETS_DIR);
    BattleRunner runner;
    BattleRunner::Setup setup;
    setup.level = static_cast<int>(state.range(0));
    setup.speed = 3;
    setup.seed = 11;
    double battleSeconds = 0, wall = 0, loading = 0;
    long lookups = 0, runs = 0;
    int frames = 0;
    bool won = false;
    for (auto _ : state) {
        const long asked = files->getLookupCount();
        const auto begin = std::chrono::steady_clock::now();
        BattleRunner::Outcome o = runner.run(setup);
        const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (!o.ran) {
            state.SkipWithError(o.error.c_str());
            return;
        }
        state.SetIterationTime(o.wallSeconds);
        battleSeconds += o.frames * setup.dt * setup.speed;
        wall += o.wallSeconds;
        loading += total - o.wallSeconds;
        lookups += files->getLookupCount() - asked;
        ++runs;
        frames = o.frames;
        won = o.won;
    }
    state.counters["x_realtime"] = wall > 0 ? battleSeconds / wall : 0;
    state.counters["load_ms"] = runs > 0 ? 1000 * loading / static_cast<double>(runs) : 0;
    state.counters["lookups"] = runs > 0 ? static_cast<double>(lookups) / static_cast<double>(runs) : 0;
    state.counters["frames"] = frames;
    state.counters["won"] = won ? 1 : 0;
}
}  // namespace

BENCHMARK(WholeLevel)->Arg(1)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
