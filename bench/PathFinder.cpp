// link: battle
// Grid searches on 80 x 45, 256 x 256 and 512 x 512 benchmark maps: the finder's heap open
// list against the plain linear-scan open list, on the same search loop and callbacks.
// Both must give identical paths. At exit a table gives the median time per search of each
// over its measured runs and their ratio: how much the heap open list gains over a linear-scan
// one (the textbook baseline, not an earlier version of the finder). The 512 x 512 linear
// scans take seconds a pass, so they run one pass per repetition, five repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "battle/map/PathFinder.h"
#include "battle/map/PathWorker.h"
#include "platform/engine/base/Rand48.h"
#include "tests/paths/PathTestGrid.h"

namespace {

const std::string kMaps = std::string(BV_TEST_DATA) + "/maps/";

struct Problem {
    int sx, sy, gx, gy;
};

struct MapSet {
    pathtest::Grid grid;
    std::vector<Problem> problems;
    std::unique_ptr<PathFinder> finder;
};

// The search variants: an exact A* (octile estimate, obstacles not expanded) and the
// game's unit search (ground distance in cells plus a penalty on blocked cells, times 32,
// nothing refused).
struct Estimate {
    PathEstimate estimate;
    PathBlocked expandBlocked;
};

Estimate estimateNamed(const std::string& name) {
    if (name == "octile") {
        return {[](PathNode* n, PathNode* g) { return pathtest::octile(n, g); },
                [](PathNode* n) { return n->getFlag() != PathNode::Open; }};
    }
    return {[](PathNode* n, PathNode* g) {
                return (distance(n, g) / PathFinder::cellSize() + (n->getFlag() != PathNode::Open ? 1024.0f : 0.0f)) * 32.0f;
            },
            PathBlocked()};
}

void attach(MapSet& set) {
    set.finder = std::make_unique<PathFinder>();
    set.finder->setSize(set.grid.width, set.grid.height, 0);
    set.finder->setFlags(set.grid.flags.data(), set.grid.width, set.grid.height);
}

// Seeded pairs of open cells at least minSpan apart that an exact search connects.
void randomProblems(MapSet& set, int count, int minSpan, uint64_t seed) {
    engine::Rand48 rng(seed);
    const Estimate exact = estimateNamed("octile");
    PathWorker* w = set.finder->getFastCheck();
    for (int tries = 0; static_cast<int>(set.problems.size()) < count && tries < 100000; ++tries) {
        Problem p{rng.nextInt(0, set.grid.width - 1), rng.nextInt(0, set.grid.height - 1), rng.nextInt(0, set.grid.width - 1),
                  rng.nextInt(0, set.grid.height - 1)};
        if (set.grid.blocked(p.sx, p.sy) || set.grid.blocked(p.gx, p.gy)) continue;
        if (std::abs(p.sx - p.gx) + std::abs(p.sy - p.gy) < minSpan) continue;
        if (!w->doFind(set.finder->getNode(p.sx, p.sy), set.finder->getNode(p.gx, p.gy), exact.estimate, nullptr, exact.expandBlocked)) continue;
        set.problems.push_back(p);
    }
}

MapSet& mapSet(const std::string& name) {
    static std::map<std::string, MapSet> sets;
    auto it = sets.find(name);
    if (it != sets.end()) return it->second;
    MapSet& set = sets[name];
    if (name == "80x45") {
        set.grid = pathtest::crop(pathtest::loadMap(kMaps + "rmtst01.map"), 80, 45);
        attach(set);
        randomProblems(set, 32, 40, 1);
    } else if (name.rfind("256x256/", 0) == 0) {
        set.grid = pathtest::crop(pathtest::loadMap(kMaps + name.substr(8) + ".map"), 256, 256);
        attach(set);
        randomProblems(set, 12, 150, 2);
    } else {
        // A whole 512 x 512 map with the longest problems of its scenario file.
        set.grid = pathtest::loadMap(kMaps + name.substr(8) + ".map");
        attach(set);
        auto scen = pathtest::loadScenarios(kMaps + name.substr(8) + ".map.scen", set.grid.height);
        std::stable_sort(scen.begin(), scen.end(), [](const auto& a, const auto& b) { return a.optimal > b.optimal; });
        for (size_t i = 0; i < scen.size() && set.problems.size() < 6; ++i) {
            set.problems.push_back({scen[i].sx, scen[i].sy, scen[i].gx, scen[i].gy});
        }
    }
    return set;
}

// Every run of a benchmark leaves a sample; the table takes the median of the runs with the
// most iterations (the measured repetitions, not the runs that sized them).
struct Samples {
    std::vector<std::pair<long, double>> runs;  // iterations, ms per search
    void add(long iterations, double ms) { runs.emplace_back(iterations, ms); }
    double median() const {
        long most = 0;
        for (const auto& r : runs) most = std::max(most, r.first);
        std::vector<double> v;
        for (const auto& r : runs)
            if (r.first == most) v.push_back(r.second);
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    size_t measured() const {
        long most = 0;
        for (const auto& r : runs) most = std::max(most, r.first);
        return static_cast<size_t>(std::count_if(runs.begin(), runs.end(), [most](const auto& r) { return r.first == most; }));
    }
};

struct Timing {
    Samples heap, linear;
    bool identical = true;
    long expanded = 0;
};
std::map<std::string, Timing>& timings() {
    static std::map<std::string, Timing> t;
    return t;
}

// Prints the ratios once every benchmark has run.
struct Summary {
    Summary() { timings(); }  // built first, so it outlives this object
    ~Summary() {
        if (timings().empty()) return;
        std::printf("\n%-34s %12s %12s %12s %10s %5s\n", "searches (median ms per search)", "heap", "linear scan",
                    "linear/heap", "paths", "runs");
        for (auto& [name, t] : timings()) {
            double heap = t.heap.median(), linear = t.linear.median();
            if (heap <= 0 || linear <= 0) continue;
            std::printf("%-34s %12.3f %12.3f %11.1fx %10s %2zu/%zu\n", name.c_str(), heap, linear, linear / heap,
                        t.identical ? "identical" : "DIFFER", t.heap.measured(), t.linear.measured());
        }
    }
} summary;

// One pass over a map's problems; returns the raw paths.
std::vector<Path> solveAll(MapSet& set, const Estimate& e, bool linear, long* expanded) {
    static std::map<const MapSet*, std::unique_ptr<pathsearch::StateGrid>> grids;
    static pathtest::LinearOpenList linearOpen;
    std::vector<Path> paths;
    PathWorker* fast = set.finder->getFastCheck();
    auto& grid = grids[&set];
    if (!grid) grid = std::make_unique<pathsearch::StateGrid>(set.finder->getNode(0, 0), set.grid.width, set.grid.height);
    for (const Problem& p : set.problems) {
        PathNode* s = set.finder->getNode(p.sx, p.sy);
        PathNode* g = set.finder->getNode(p.gx, p.gy);
        PathNodeState* found;
        if (!linear) {
            found = fast->doFind(s, g, e.estimate, nullptr, e.expandBlocked);
        } else {
            // The same callbacks, wrapped the way the worker wraps them.
            auto h = [&e](PathNode* n, PathNode* goal) { return e.estimate ? e.estimate(n, goal) : 0.0f; };
            auto blocked = [&e](PathNode* n) { return e.expandBlocked ? e.expandBlocked(n) : false; };
            pathsearch::StateGrid& lg = *grid;
            found = pathsearch::search(lg, linearOpen, s, g, h,
                                       [&lg, &blocked](PathNode* n, PathNodeState** out) { pathsearch::findNeighbors(lg, n, out, blocked); });
        }
        paths.push_back(found ? pathsearch::backtrace(found) : Path());
        if (expanded) *expanded += static_cast<long>(linear ? grid->closed.size() : 0);
    }
    return paths;
}

void runSearches(benchmark::State& state, const std::string& mapName, const std::string& estimateName, bool linear) {
    MapSet& set = mapSet(mapName);
    if (set.grid.width == 0 || set.problems.empty()) {
        state.SkipWithError("map missing");
        return;
    }
    const Estimate e = estimateNamed(estimateName);
    Timing& t = timings()[mapName + " " + estimateName];
    if (linear) {
        // Checked once, in the same run: both open lists must give the very same paths.
        long expanded = 0;
        t.identical = solveAll(set, e, false, nullptr) == solveAll(set, e, true, &expanded);
        t.expanded = expanded / static_cast<long>(set.problems.size());
        if (!t.identical) state.SkipWithError("the open lists gave different paths");
    }
    long iterations = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(solveAll(set, e, linear, nullptr));
        ++iterations;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    const double perSearch = ms / static_cast<double>(iterations * static_cast<long>(set.problems.size()));
    (linear ? t.linear : t.heap).add(iterations, perSearch);
    state.counters["searches"] = benchmark::Counter(static_cast<double>(set.problems.size()));
    state.counters["ms_per_search"] = perSearch;
    if (linear) {
        state.counters["expanded_per_search"] = static_cast<double>(t.expanded);
        state.counters["identical"] = t.identical ? 1 : 0;
    }
}

int registerAll() {
    const char* maps[] = {"80x45", "256x256/AR0011SR", "256x256/random512-10-0", "512x512/AR0011SR",
                          "512x512/random512-10-0", "512x512/maze512-1-0", "512x512/16room_000"};
    for (const char* m : maps) {
        for (const char* est : {"octile", "game"}) {
            for (bool linear : {false, true}) {
                const std::string name = std::string("PathSearch/") + m + "/" + est + (linear ? "/linear" : "/heap");
                auto* b = benchmark::RegisterBenchmark(name.c_str(), [m = std::string(m), est = std::string(est), linear](benchmark::State& s) {
                    runSearches(s, m, est, linear);
                });
                b->Unit(benchmark::kMillisecond);
                if (std::string(m).rfind("512", 0) == 0 && linear) b->Iterations(1)->Repetitions(5);
            }
        }
    }
    return 0;
}
const int registered = registerAll();

}  // namespace
