#include <benchmark/benchmark.h>

#include <cmath>

#include "battle/map/GameMap.h"
#include "battle/units/Bullet.h"
#include "battle/units/GameObject.h"
#include "battle/units/SkeletonLoader.h"
#include "bench/DemoBattle.h"
#include "platform/engine/base/Ref.h"

namespace {

// One battle frame (1/60 s: the frame stage and one fixed step) with `range(0)` projectiles in
// flight from one demo tower: each advances its skeleton, turns along its curve, moves one
// fixed step, and the archer's arrows also step their fire trail. The flights are long enough
// that none lands during the run.
void stepProjectiles(benchmark::State& state, const char* tower) {
    if (!demo::catalogue()) {
        state.SkipWithError("the demo config.dat is not in the assets");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    engine::RefPtr<GameMap> map(new GameMap());
    map->release();
    map->setMapSize(engine::Size(80 * 24, 60 * 24));
    map->setSize(80, 60, 0);
    map->setDeterministic(true);
    engine::RefPtr<GameObject> shooter(GameObject::create(tower));
    if (!shooter) {
        state.SkipWithError("the demo tower did not load");
        return;
    }
    map->addObject(shooter.get(), engine::Vec2(200, 200));
    shooter->bulletSpeed = 0.0001f;  // 0.1 map points a second: nothing lands
    for (int i = 0; i < count; ++i) {
        float a = 0.0137f * i;
        map->addBullet(Bullet::create(shooter.get(), engine::Vec2(200 + 1500 * std::cos(a), 200 + 1200 * std::sin(a))));
    }
    engine::AutoreleasePool::getInstance()->clear();
    for (auto _ : state) map->update(1.0f / 60, 1);
    if (static_cast<int>(map->getBullets().size()) != count) state.SkipWithError("a projectile landed during the run");
    state.SetItemsProcessed(state.iterations() * count);
    map->killAll(4);
    engine::AutoreleasePool::getInstance()->clear();
}

void BM_ArrowsWithTrails(benchmark::State& state) { stepProjectiles(state, "Archer Tower"); }
void BM_IceShots(benchmark::State& state) { stepProjectiles(state, "Mage Tower"); }
BENCHMARK(BM_ArrowsWithTrails)->Arg(50)->Arg(200)->Arg(800)->ArgName("projectiles");
BENCHMARK(BM_IceShots)->Arg(50)->Arg(200)->Arg(800)->ArgName("projectiles");

}  // namespace
