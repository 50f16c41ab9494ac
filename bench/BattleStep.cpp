// One fixed combat step of walking units at 50, 200, 800 and 3,200 units on an 80 x 60 cell field:
// three quarters monsters walking six lanes toward the Town Center, one quarter defenders
// posted beside the lanes that hunt them; nobody dies, so the load stays the same. A step is
// every unit's action: separation, target searches, path requests, walking, attacks (the
// per-frame work between steps -- skeletons, path answers -- runs untimed). FixedStep runs it
// with the crowd grid and with the walk over the whole group; Frame adds the per-frame work
// (path searches inline, no worker threads); Separation times only the pushes every walker
// gets in one step, both ways, on the same crowd. FixedStep/crowded grows the field with the
// units (80 x 60 cells at 800, side by sqrt(n / 800)), so the crowding stays the same and the
// growth shows what the searches cost, not how much busier the field became. `allocs` counts
// operator new calls per measured step. UnreachableTargets is
// the worst target search: every defender looks once over monsters that are all walled in, so
// every candidate fails (one bounded flood per search, then a straight-line test per candidate). TowerStep times the towers' share of a
// step on a besieged field: a quarter of the units are archer, bomb and mage towers beside the
// lanes, the rest monsters walking them; the towers pick their targets and start their attacks
// (the shots their attack events launch, and everyone else's step, run untimed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/map/WayPointGroup.h"
#include "battle/units/DynamicObject.h"
#include "battle/units/HPBar.h"
#include "battle/units/Info.h"
#include "battle/units/Monster.h"
#include "battle/units/Tower.h"
#include "bench/DemoBattle.h"
#include "platform/engine/actions/ActionManager.h"
#include "battle/units/UnitCatalogue.h"
#include "platform/engine/base/Rand48.h"
#include "platform/engine/base/Ref.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counting only. Not inlined: the compiler would otherwise pair malloc with a sized delete.
__attribute__((noinline)) void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr float kCell = 24;
constexpr float kStep = 1.0f / 60;

class Defender : public DynamicObject {
public:
    float getFindRange() override { return radius + vision; }
    int getFindFlag() override { return 1; }
    engine::Vec2 getFindCenter() override { return getPosition(); }
};

void undying(GameObject* u) {
    u->getHPBar()->setMaxValue(1000000000);
    u->getHPBar()->value = 1e9f;
}

struct Field {
    GameMap* map = nullptr;
    WayPointGroup* roads = nullptr;
    std::vector<DynamicObject*> walkers;
    std::vector<Defender*> defenders;
    std::vector<Tower*> towers;

    // Every cell coordinate below is multiplied by `scale`: 1 is the 80 x 60 field with six
    // lanes; a larger field has more lanes, nine cells apart, so the units per lane stay too.
    float scale = 1;
    int laneCount = 6;

    explicit Field(float s = 1) : scale(s), laneCount(std::max(1, static_cast<int>(std::lround(6 * s)))) {
        if (demo::catalogue())
            map = demo::newField(static_cast<int>(std::ceil(80 * s)), static_cast<int>(std::ceil(60 * s)), kCell);
    }
    ~Field() {
        if (map) map->release();
        if (roads) roads->release();
        engine::AutoreleasePool::getInstance()->clear();
    }
    bool ok() const { return map && !walkers.empty(); }

    template <class T>
    T* add(const char* name, float cx, float cy) {
        Info* info = UnitCatalogue::getInfo(name);
        if (!info) return nullptr;
        T* u = new T();
        u->init(info);
        u->autorelease();
        undying(u);
        map->addObject(u, engine::Vec2(cx * kCell, cy * kCell));
        return u;
    }

    void lanes() {
        roads = new WayPointGroup();
        for (int k = 0; k < laneCount; ++k) {
            auto* p = new WayPointPath();
            float y = (6 + k * 9 * 6.f / laneCount) * scale;
            p->add(engine::Vec2(1 * scale * kCell, y * kCell));
            p->add(engine::Vec2(40 * scale * kCell, (y + 2 * scale) * kCell));
            p->add(engine::Vec2(76 * scale * kCell, 30 * scale * kCell));
            roads->add(p);
            p->release();
        }
    }

    Monster* goblinOn(int lane, float x) {
        WayPointPath* way = roads->at(lane % laneCount);
        const engine::Vec2 at(x * scale * kCell, way->at(0).y + 2 * kCell * x * scale / 40);
        auto* m = add<Monster>("Goblin", at.x / kCell, at.y / kCell);
        if (!m) return nullptr;
        m->setWayGroup(roads);
        m->setWay(way);
        walkers.push_back(m);
        return m;
    }

    // Monsters on lanes, defenders beside them, warmed up for 3 s.
    void walking(int n) {
        if (!map) return;
        lanes();
        if (GameObject* home = add<GameObject>("Town Center", 76 * scale, 30 * scale)) undying(home);
        engine::Rand48 rng(5);
        for (int i = 0; i < n; ++i) {
            if (i % 4 == 3) {
                float x = 8 + static_cast<float>(rng.nextDouble()) * 60, y = 8 + (i / 4) % laneCount * 9 * 6.f / laneCount;
                if (auto* d = add<Defender>("Footman", x * scale, y * scale)) {
                    walkers.push_back(d);
                    defenders.push_back(d);
                }
                continue;
            }
            goblinOn(i, 1 + static_cast<float>(rng.nextDouble()) * 60);
        }
        for (int f = 0; f < 180; ++f) map->update(kStep, 1);
        engine::AutoreleasePool::getInstance()->clear();
    }

    // Towers in rows beside the lanes, a quarter of the units; monsters walking the lanes.
    void besieged(int n) {
        if (!map) return;
        lanes();
        const char* kinds[] = {"Archer Tower", "Bomb Tower", "Mage Tower"};
        engine::Rand48 rng(9);
        for (int i = 0; i < n; ++i) {
            if (i % 4 != 3) {
                goblinOn(i, 1 + static_cast<float>(rng.nextDouble()) * 60);
                continue;
            }
            const int k = i / 4;
            auto* t = dynamic_cast<Tower*>(GameObject::create(kinds[k % 3]));
            if (!t) continue;
            const float x = 4 + (k / 6) * 68.f / (n / 24 + 1), y = 6 + (k % 6) * 9 + 4 + 2 * x / 40;
            map->addObject(t, engine::Vec2(x * kCell, y * kCell));
            towers.push_back(t);
        }
        for (int f = 0; f < 60; ++f) map->update(kStep, 1);
        engine::AutoreleasePool::getInstance()->clear();
    }

    // Defenders on open ground; monsters each walled into a cell of their own.
    void unreachable(int n) {
        if (!map) return;
        for (int i = 0; i < n / 2; ++i) {
            int cx = 44 + (i % 16) * 2, cy = 2 + (i / 16) * 2 % 56;
            for (int x = cx - 1; x <= cx + 1; ++x)
                for (int y = cy - 1; y <= cy + 1; ++y)
                    if (x != cx || y != cy) map->setFlag(x, y, PathNode::Obstacle);
            if (auto* m = add<Monster>("Goblin", cx + 0.5f, cy + 0.5f)) walkers.push_back(m);
        }
        for (int i = 0; i < n - n / 2; ++i)
            if (auto* d = add<Defender>("Footman", 40 - (i % 8) * 0.6f, 2 + (i / 8) % 56)) {
                d->vision = 20 * kCell;  // every walled-in monster is in sight
                walkers.push_back(d);
                defenders.push_back(d);
            }
        engine::AutoreleasePool::getInstance()->clear();
    }
};

// One measured iteration is one frame: at speed S (1 or 3) the frame's update covers S fixed
// steps of game time, as GameMap::update runs them.
void stepLoop(benchmark::State& state, bool grid, bool wholeFrame, int speed = 1, bool crowded = false) {
    const int n = static_cast<int>(state.range(0));
    const float scale = crowded ? std::sqrt(n / 800.f) : 1.f;
    // The field is set up again every 5 s of battle, so every measured step is of the same
    // busy kind (walkers under way, fights starting), not of a field that has settled.
    constexpr int kWindow = 300;
    std::unique_ptr<Field> f;
    int steps = kWindow;
    double moving = 0, samples = 0;
    long allocations = 0, measured = 0;
    for (auto _ : state) {
        if (steps == kWindow) {
            state.PauseTiming();
            f.reset();
            f = std::make_unique<Field>(scale);
            f->walking(n);
            if (!f->ok()) return state.SkipWithError("demo units not found in the assets");
            f->map->getCrowd().setEnabled(grid);
            steps = 0;
            state.ResumeTiming();
        }
        if (!wholeFrame) state.PauseTiming();
        f->map->updateFrame(kStep * speed);
        if (steps % 30 < speed) {
            for (DynamicObject* w : f->walkers) moving += w->isMoving() ? 1 : 0;
            samples += 1;
        }
        if (!wholeFrame) state.ResumeTiming();
        const long before = g_allocations.load();
        for (int i = 0; i < speed && steps < kWindow; ++i, ++steps) f->map->fixedStep(kStep);
        allocations += g_allocations.load() - before;
        ++measured;
        f->map->runPostedActions();
    }
    state.counters["moving"] = samples > 0 ? moving / samples : 0;
    state.counters["allocs"] = measured > 0 ? static_cast<double>(allocations) / measured : 0;
    state.SetComplexityN(state.range(0));
}

void BM_FixedStep(benchmark::State& state, bool grid) { stepLoop(state, grid, false); }
void BM_FixedStepCrowded(benchmark::State& state) { stepLoop(state, true, false, 1, true); }
// The whole frame: skeletons, path answers (searched inline, no worker threads) and the fixed
// steps of one frame, at speed 1 (one step) and at speed 3 (the speed-up button: three).
void BM_Frame(benchmark::State& state, int speed) { stepLoop(state, true, true, speed); }

void BM_Separation(benchmark::State& state, bool grid) {
    Field f;
    f.walking(static_cast<int>(state.range(0)));
    if (!f.ok()) return state.SkipWithError("demo units not found in the assets");
    CrowdGrid& crowd = f.map->getCrowd();
    crowd.setEnabled(true);
    float sum = 0;
    for (auto _ : state) {
        if (grid) crowd.refresh();  // the per-step rebuild is part of the grid's price
        for (DynamicObject* w : f.walkers) {
            engine::Vec2 s = grid ? crowd.pushFromGrid(w) : crowd.pushBruteForce(w);
            sum += s.x;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetComplexityN(state.range(0));
}

void BM_UnreachableTargets(benchmark::State& state) {
    Field f;
    f.unreachable(static_cast<int>(state.range(0)));
    if (!f.ok()) return state.SkipWithError("demo units not found in the assets");
    int found = 0;
    for (auto _ : state)
        for (Defender* d : f.defenders) found += d->findTarget() ? 1 : 0;
    benchmark::DoNotOptimize(found);
    state.counters["found"] = found;
    state.SetComplexityN(state.range(0));
}

void BM_TowerStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    constexpr int kWindow = 300;  // a fresh field every 5 s of battle, as for FixedStep
    std::unique_ptr<Field> f;
    int steps = kWindow;
    double aiming = 0, samples = 0;
    for (auto _ : state) {
        if (steps == kWindow) {
            state.PauseTiming();
            f.reset();
            f = std::make_unique<Field>();
            f->besieged(n);
            if (!f->ok() || f->towers.empty()) return state.SkipWithError("demo units not found in the assets");
            steps = 0;
            state.ResumeTiming();
        }
        state.PauseTiming();
        GameMap* map = f->map;
        map->updateFrame(kStep);
        map->getFixedActionManager()->update(kStep);
        map->getCrowd().refresh();
        map->forEach(Info::kEnemy, [](GameObject* u) { u->action(kStep * u->getScaleTime()); });
        if (steps % 30 == 0) {
            for (Tower* t : f->towers) aiming += t->getTarget() ? 1 : 0;
            samples += 1;
        }
        state.ResumeTiming();
        for (Tower* t : f->towers) t->action(kStep);
        state.PauseTiming();
        map->runPostedActions();
        ++steps;
        state.ResumeTiming();
    }
    state.counters["towers"] = f ? static_cast<double>(f->towers.size()) : 0;
    state.counters["aiming"] = samples > 0 ? aiming / samples : 0;
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_TowerStep)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK_CAPTURE(BM_FixedStep, grid, true)->Arg(50)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_FixedStepCrowded)->Arg(50)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK_CAPTURE(BM_FixedStep, bruteForce, false)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK_CAPTURE(BM_Frame, speed1, 1)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK_CAPTURE(BM_Frame, speed3, 3)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK_CAPTURE(BM_Separation, grid, true)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK_CAPTURE(BM_Separation, bruteForce, false)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_UnreachableTargets)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond)->Complexity();
