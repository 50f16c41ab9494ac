// A whole demo level played headless by the built-in defence at speed 3, through the real
// loaders: wall time per battle, and the battle time it covers as a multiple of real time
// (`x_realtime`). Loading is inside the timed run; the frame counters say how long the battle was.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/BattleRunner.h"
#include "platform/engine/io/FileUtils.h"

namespace {
void WholeLevel(benchmark::State& state) {
    engine::FileUtils::getInstance()->addSearchPath(BV_ASSETS_DIR);
    BattleRunner runner;
    BattleRunner::Setup setup;
    setup.level = static_cast<int>(state.range(0));
    setup.speed = 3;
    setup.seed = 11;
    double battleSeconds = 0, wall = 0;
    int frames = 0;
    bool won = false;
    for (auto _ : state) {
        BattleRunner::Outcome o = runner.run(setup);
        if (!o.ran) {
            state.SkipWithError(o.error.c_str());
            return;
        }
        battleSeconds += o.frames * setup.dt * setup.speed;
        wall += o.wallSeconds;
        frames = o.frames;
        won = o.won;
    }
    state.counters["x_realtime"] = wall > 0 ? battleSeconds / wall : 0;
    state.counters["frames"] = frames;
    state.counters["won"] = won ? 1 : 0;
}
}  // namespace

BENCHMARK(WholeLevel)->Arg(1)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(1);
