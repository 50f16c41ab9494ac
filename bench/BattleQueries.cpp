// The battlefield's range and nearest queries and one combat step, at 50, 200 and 800 units on
// an 80 x 60 cell field: half monsters, half soldiers, in facing lines. Times are per query and
// per step; the complexity line shows how they grow with the number of units.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"
#include "battle/units/HPBar.h"
#include "battle/units/Info.h"
#include "battle/units/SkeletonLoader.h"
#include "battle/units/UnitCatalogue.h"
#include "bench/DemoBattle.h"
#include "platform/engine/base/Rand48.h"
#include "platform/engine/base/Ref.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace {

constexpr float kCell = 24;

// Attacks whatever it targets; looks for the nearest opponent every 0.25 s.
class Brawler : public GameObject {
public:
    void updateAnimation() override {
        if (!skeleton) return;
        skeleton->setAnimation(0, state == ATTACKING ? "attack" : "idle", state != ATTACKING);
    }
    void action(float dt) override {
        if (!isReady(dt) || state == ATTACKING) return;
        if (targetTimer <= 0) {
            setTarget(GameMap::getInstance()->find(this, opponentsOf(group)));
            targetTimer = 0.25f;
        }
        if (attackTimer <= 0 && hasTarget()) doFire(getTarget());
    }
};

struct Field {
    GameMap* map = nullptr;
    std::vector<GameObject*> units;

    explicit Field(int n) {
        if (!demo::catalogue()) return;
        map = demo::newField(80, 60, kCell);
        Info* monster = UnitCatalogue::getInfo("Goblin");
        Info* soldier = UnitCatalogue::getInfo("Footman");
        if (!monster || !soldier) return;
        for (int i = 0; i < n; ++i) {
            auto* u = new Brawler();
            u->init(i % 2 ? soldier : monster);
            u->autorelease();
            u->getHPBar()->setMaxValue(1000000000);
            u->getHPBar()->value = 1e9f;  // nobody dies: the same load every step
            int row = (i / 2) / 40, col = (i / 2) % 40;
            float x = (2 + col * 1.9f) * kCell, y = (2 + row * 4 + (i % 2) * 1.5f) * kCell;
            map->addObject(u, engine::Vec2(x, y));
            units.push_back(u);
        }
        engine::AutoreleasePool::getInstance()->clear();
    }
    ~Field() {
        if (map) map->release();
        engine::AutoreleasePool::getInstance()->clear();
    }
};

void BM_FindObjectsAroundPoint(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)));
    if (f.units.empty()) return state.SkipWithError("demo units not found in the assets");
    engine::Rand48 pick(3);
    size_t found = 0;
    for (auto _ : state) {
        GameObject* u = f.units[pick.nextLong() % f.units.size()];
        found += f.map->findObjects(u->getPhysicsPosition(), 1, 3 * kCell, nullptr, 32).size();
    }
    benchmark::DoNotOptimize(found);
    state.SetComplexityN(state.range(0));
}

void BM_FindObjectsAroundUnit(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)));
    if (f.units.empty()) return state.SkipWithError("demo units not found in the assets");
    engine::Rand48 pick(3);
    size_t found = 0;
    for (auto _ : state) {
        GameObject* u = f.units[pick.nextLong() % f.units.size()];
        found += f.map->findObjects(u, 6, 4 * kCell, nullptr, 3).size();
    }
    benchmark::DoNotOptimize(found);
    state.SetComplexityN(state.range(0));
}

void BM_FindNearest(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)));
    if (f.units.empty()) return state.SkipWithError("demo units not found in the assets");
    engine::Rand48 pick(3);
    GameObject* last = nullptr;
    for (auto _ : state) {
        GameObject* u = f.units[pick.nextLong() % f.units.size()];
        last = f.map->find(u, GameObject::opponentsOf(u->getGroup()));
    }
    benchmark::DoNotOptimize(last);
    state.SetComplexityN(state.range(0));
}

// One 1/60 s frame: every unit's clock (skeleton and attachments), one fixed step of actions
// with their target searches, and the hits of the "attack" events.
void BM_CombatStep(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)));
    if (f.units.empty()) return state.SkipWithError("demo units not found in the assets");
    for (int i = 0; i < 60; ++i) f.map->update(1.0f / 60, 1);  // warm: everyone has a target
    for (auto _ : state) f.map->update(1.0f / 60, 1);
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_FindObjectsAroundPoint)->Arg(50)->Arg(200)->Arg(800)->Complexity();
BENCHMARK(BM_FindObjectsAroundUnit)->Arg(50)->Arg(200)->Arg(800)->Complexity();
BENCHMARK(BM_FindNearest)->Arg(50)->Arg(200)->Arg(800)->Complexity();
BENCHMARK(BM_CombatStep)->Arg(50)->Arg(200)->Arg(800)->Complexity();

}  // namespace
