/*
 * Times two costs of skeleton playback: advancing 500 looping nodes by one frame, and creating a
 * single node with its animation set. Both benchmarks draw on one skeleton data object, loaded on
 * first use and kept for the life of the process, so file reading and parsing stay outside the
 * timed loops.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/io/FileUtils.h"
#include "platform/engine/base/Ref.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/skeleton/SkeletonData.h"

namespace {

skeleton::SkeletonData* demoMonster() {
    // The static initialiser runs once, so a failed load is remembered as null and later callers
    // skip with an error instead of retrying.
    static skeleton::SkeletonData* data = [] {
        engine::FileUtils::getInstance()->addSearchPath(BV_ASSETS_DIR);
        skeleton::Atlas* atlas = skeleton::Atlas::createFromFile("demo/monster.atlas");
        if (!atlas) return static_cast<skeleton::SkeletonData*>(nullptr);
        skeleton::SkeletonJson json(atlas);
        skeleton::SkeletonData* d = json.readSkeletonDataFile("demo/monster.json");
        atlas->release();
        return d;
    }();
    return data;
}

// 500 nodes of one skeleton walking (a looping animation with two events), phases spread so
// events fire on some nodes every frame; one 1/60 s frame per iteration.
void BM_Advance500Nodes(benchmark::State& state) {
    skeleton::SkeletonData* data = demoMonster();
    if (!data) {
        state.SkipWithError("demo/monster not found in the assets");
        return;
    }
    const char* animation = state.range(0) ? "walk" : "idle";
    std::vector<engine::RefPtr<skeleton::SkeletonAnimation>> nodes;
    long events = 0;
    for (int i = 0; i < 500; ++i) {
        engine::RefPtr<skeleton::SkeletonAnimation> n(skeleton::SkeletonAnimation::createWithData(data));
        n->setEventListener([&events](skeleton::TrackEntry*, const skeleton::Event&) { ++events; });
        // Neighbours start 0.0123 s apart, less than the 0.0167 s step, and node 499 starts at
        // about 6.14 s.
        n->setAnimation(0, animation, true)->setTrackTime(i * 0.0123f);
        nodes.push_back(n);
    }
    // The RefPtrs in nodes keep the skeletons alive when the pool drops its references.
    engine::AutoreleasePool::getInstance()->clear();
    for (auto _ : state)
        for (auto& n : nodes) n->update(1.0f / 60);
    state.counters["events/frame"] = benchmark::Counter(double(events) / state.iterations());
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_Advance500Nodes)->Arg(0)->Arg(1)->ArgName("walk");

// What a projectile or effect costs to make: a node on already-loaded data.
void BM_CreateNode(benchmark::State& state) {
    skeleton::SkeletonData* data = demoMonster();
    if (!data) {
        state.SkipWithError("demo/monster not found in the assets");
        return;
    }
    for (auto _ : state) {
        skeleton::SkeletonAnimation* n = skeleton::SkeletonAnimation::createWithData(data);
        n->setAnimation(0, "walk", true);
        benchmark::DoNotOptimize(n);
        // Emptying the pool inside the loop keeps nodes from piling up, and its cost counts in the
        // measured time.
        engine::AutoreleasePool::getInstance()->clear();
    }
}
BENCHMARK(BM_CreateNode);

}  // namespace
