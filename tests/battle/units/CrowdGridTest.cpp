// CrowdGrid: separation through the grid gives bit-identical battles to the walk over the whole
// group, over a long seeded run with crowds, coincident spawns, flyers, fights and deaths.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/units/HPBar.h"
#include "platform/engine/base/Rand48.h"
#include "tests/battle/units/WalkerFixture.h"

using walkers::Guard;
using walkers::Walkers;

namespace {

struct Snapshot {
    uint64_t serial;
    uint32_t x, y;
    int state;
    float hp;
    bool operator==(const Snapshot& o) const {
        return serial == o.serial && x == o.x && y == o.y && state == o.state && hp == o.hp;
    }
};

uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

}  // namespace

class CrowdRun : public Walkers {
protected:
    void freshMap() {
        map->release();
        engine::AutoreleasePool::getInstance()->clear();
        map = new GameMap();
        map->setHost(&host);
        map->setMapSize(engine::Size(40 * kCell, 30 * kCell));
        map->setSize(40, 30, 0);
        map->setDeterministic(true);
        map->setSeed(7);
    }

    // Guards sent back and forth across the field in groups from shared points, hunting
    // monsters and flyers: every step has crowds, and units die along the way.
    std::vector<std::vector<Snapshot>> run(bool grid, int frameCount) {
        freshMap();
        map->getCrowd().setEnabled(grid);
        block(18, 5, 19, 22);
        engine::Rand48 rng(11);
        auto cellOf = [&](int lo, int hi) { return static_cast<float>(rng.nextInt(lo, hi)); };
        std::vector<Guard*> guards;
        for (int i = 0; i < 60; ++i) {
            // Five guards per spawn point: they start coincident.
            float x = 3 + (i / 5) % 4, y = 4 + (i / 20) * 8;
            guards.push_back(spawn<Guard>("Guard", x, y));
        }
        for (int i = 0; i < 40; ++i) {
            auto* m = spawn<Monster>(i % 4 == 0 ? "Flyer" : "Walker", cellOf(28, 37), cellOf(3, 26));
            m->setWay(nullptr);
        }
        std::vector<std::vector<Snapshot>> trace;
        for (int f = 0; f < frameCount; ++f) {
            if (f % 120 == 0)
                for (Guard* g : guards)
                    if (g->isOnMap()) g->moveTo(engine::Vec2(cellOf(2, 37) * kCell, cellOf(2, 27) * kCell), f % 240 == 0, true);
            map->update(1.0f / 60, f < frameCount / 2 ? 1 : 3);
            if (f % 30 != 0) continue;
            std::vector<Snapshot> s;
            map->forEach(GameMap::kAllGroups, [&](GameObject* u) {
                s.push_back(Snapshot{u->getSerial(), bits(u->getPositionX()), bits(u->getPositionY()), u->getState(),
                                     u->getHPBar()->getValue()});
            });
            trace.push_back(std::move(s));
        }
        return trace;
    }
};

TEST_F(CrowdRun, GridAndBruteForceGiveIdenticalBattles) {
    const int frames = 60 * 40;
    auto brute = run(false, frames);
    auto grid = run(true, frames);
    ASSERT_EQ(brute.size(), grid.size());
    size_t moved = 0;
    for (size_t i = 0; i < brute.size(); ++i) {
        ASSERT_EQ(brute[i].size(), grid[i].size()) << "sample " << i;
        for (size_t k = 0; k < brute[i].size(); ++k) {
            ASSERT_TRUE(brute[i][k] == grid[i][k]) << "sample " << i << " unit " << brute[i][k].serial;
            if (i > 0 && k < brute[i - 1].size() && brute[i][k].x != brute[i - 1][k].x) ++moved;
        }
    }
    // The run is not trivially still: units moved, fought and died.
    EXPECT_GT(moved, 1000u);
    EXPECT_LT(brute.back().size(), brute.front().size());
}
