#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/SmAudioManager.h"
#include "platform/engine/audio/AudioEngine.h"
#include "platform/engine/io/FileUtils.h"

// A battle frame's worth of sound requests: 200 units asking for a handful of sounds, then the
// scan that plays each once, then the sounds stopped again.
static void BM_Request200AndScan(benchmark::State& state) {
    engine::FileUtils::getInstance()->addSearchPath(BV_ASSETS_DIR);
    SmAudioManager* am = SmAudioManager::getInstance();
    am->setSoundExt(".ogg");
    const std::vector<std::string> names = {"click", "upgrade", "missing1", "missing2", "missing3"};
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) am->requestSound(names[i % names.size()]);
        am->scan();
        state.PauseTiming();
        am->stopAllSound();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Request200AndScan);

// What the battle's sound scheduler hands the audio manager in one frame: 15 sounds of a small
// catalogue, most of them without a file (a demo build ships few sounds), then stopped again.
static void BM_BattleFrameSounds(benchmark::State& state) {
    engine::FileUtils::getInstance()->addSearchPath(BV_ASSETS_DIR);
    engine::FileUtils::getInstance()->setPopupNotify(false);
    SmAudioManager* am = SmAudioManager::getInstance();
    am->setSoundExt(".ogg");
    const std::vector<std::string> names = {"click", "arrow_hit", "orc_die", "upgrade", "cannon_fly"};
    for (auto _ : state) {
        for (int i = 0; i < 15; ++i) benchmark::DoNotOptimize(am->playSound(names[i % names.size()]));
        state.PauseTiming();
        am->stopAllSound();
        state.ResumeTiming();
    }
    engine::FileUtils::getInstance()->setPopupNotify(true);
}
BENCHMARK(BM_BattleFrameSounds);
