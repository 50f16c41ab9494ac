// Scrolling the world map: a strip of pages (one per ten levels) with every level flag, panned
// at a steady speed and drawn into the recording renderer each frame. Time is per frame (ms);
// `drawn_pages` is how many pages reached the renderer per frame (off-screen pages must not),
// `draws` the commands per frame and `nodes_visited` the visible nodes a frame walks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "battle/units/Manager.h"
#include "core/EntryCrypto.h"
#include "core/Obj.h"
#include "core/SmEvent.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/Scene.h"
#include "screens/GameWorld.h"
#include "screens/GameWorldItem.h"
#include "ui/SmGridView.h"
#include "ui/SmScreen.h"

namespace {

// An empty stage for the benchmark: it ignores events and draws nothing of its own, so the map
// added beneath it is the content being measured.
class BenchScreen : public SmScreen {
public:
    static BenchScreen* create() {
        auto* s = new BenchScreen();
        s->autorelease();
        return s;
    }
    void processEvent(SmEvent*) override {}
    bool back() override { return true; }
};

std::string folder() {
    // The static is set up once, on the first call, so every run shares one directory. That call
    // also points the engine's file layer at it, which is why writeWorld asks for the folder
    // before it writes anything.
    static std::string dir = [] {
        char tmpl[] = "/tmp/brennvale-bench-XXXXXX";
        const char* made = mkdtemp(tmpl);
        // mkdtemp returns null on failure, and /tmp/ then serves instead. Both forms end in a
        // slash because callers append bare file names.
        std::string d = made ? std::string(made) + "/" : "/tmp/";
        engine::FileUtils::getInstance()->setWritablePath(d);
        engine::FileUtils::getInstance()->addSearchPath(d, true);
        return d;
    }();
    return dir;
}

void writeThumb(const std::string& path) {
    // Four bytes for each of 64 x 36 pixels, 9216 in all, every one set to 200.
    std::vector<unsigned char> rgba(64 * 36 * 4, 200);
    engine::Image img;
    img.initWithRawData(rgba.data(), 64, 36);
    auto png = img.encodePng();
    engine::FileUtils::getInstance()->writeDataToFile(png.data(), png.size(), path);
}

// `levels` flags spread over levels / 10 pages; thumbnails for every page.
void writeWorld(int levels, std::string& mapPath, std::string& worldPath) {
    std::string dir = folder();
    // Integer division, so levels should be a multiple of ten: 55 would give 5 pages and leave
    // five flags without one.
    int pages = levels / 10;
    Obj list(Obj::Array);
    for (int i = 0; i < levels; ++i) {
        Obj* r = Obj::create(Obj::Map);
        // Evaluated left to right in integers: flag 1 gives 128, then 147200 / 720 = 204, so x is
        // 304. Flag 10 lands at 2144, which puts ten flags 2044 units apart.
        r->add("x", 100 + i * 1280 / 10 * 1150 / 720);
        r->add("y", 200 + (i * 137) % 700);
        list.add(r);
    }
    mapPath = dir + "bench_map_" + std::to_string(levels) + ".dat";
    entry::encryptAndSaveWithKey(&list, mapPath, "bench");
    std::string json = "[";
    for (int p = 0; p < pages; ++p) {
        // One empty object per page, the comma going before each but the first: three pages give
        // [{},{},{}].
        json += p ? ",{}" : "{}";
        char name[64];
        std::snprintf(name, sizeof name, "world_map_bg_%02d_thumb.jpg", p + 1);
        writeThumb(dir + name);
    }
    json += "]";
    worldPath = dir + "bench_world_" + std::to_string(levels) + ".json";
    engine::FileUtils::getInstance()->writeDataToFile(json.data(), json.size(), worldPath);
}

int visibleNodes(const engine::Node* n) {
    // A hidden node ends the walk for its whole subtree, so visible children below it are not
    // counted.
    if (!n->isVisible()) return 0;
    int count = 1;
    for (const engine::Node* c : n->getChildren()) count += visibleNodes(c);
    return count;
}

void BM_WorldMapScroll(benchmark::State& state) {
    int levels = int(state.range(0));
    std::string mapPath, worldPath;
    writeWorld(levels, mapPath, worldPath);
    auto* d = engine::Director::getInstance();
    d->reset();
    engine::RecordingRenderer rec;
    d->setRenderer(&rec);
    auto* scene = engine::Scene::create();
    auto* screen = BenchScreen::create();
    scene->addChild(screen);
    SuperManager::getInstance()->setScreen(screen);
    d->runWithScene(scene);
    GameWorld* world = GameWorld::create(mapPath, worldPath);
    screen->addChild(world);
    world->refresh();
    SmGridView* grid = world->getGrid();
    // These two frames run before the timed loop, so first-frame work stays out of the result.
    d->stepFrames(2, 1.0f / 60);
    float end = grid->getMaxOffset(), x = 0, speed = 40;
    long long frames = 0, draws = 0, pagesDrawn = 0, visited = 0;
    for (auto _ : state) {
        x += speed;
        // Turns round at either end. With end 100 and x going from 80 to 120, speed becomes -40
        // and x becomes 40, one step back from 80.
        if (x > end || x < 0) {
            speed = -speed;
            x += 2 * speed;
        }
        grid->setOffset(x, false);
        d->mainLoop(1.0f / 60);
        // The timed part is the offset change and one frame; the counting below would otherwise
        // swell the result.
        state.PauseTiming();
        ++frames;
        draws += static_cast<long long>(rec.entries().size());
        // Each command is traced up to its nearest page, and the set counts a page once however
        // many commands it issued.
        std::set<const GameWorldItem*> pages;
        for (const auto& e : rec.entries())
            for (const engine::Node* n = e.command.node; n; n = n->getParent())
                if (auto* p = dynamic_cast<const GameWorldItem*>(n)) {
                    pages.insert(p);
                    break;
                }
        pagesDrawn += static_cast<long long>(pages.size());
        visited += visibleNodes(scene);
        state.ResumeTiming();
    }
    // Keeps the divisions below from dividing by zero when no frame ran.
    double f = frames ? double(frames) : 1;
    state.counters["pages"] = world->getItemCount();
    state.counters["drawn_pages"] = double(pagesDrawn) / f;
    state.counters["draws"] = double(draws) / f;
    state.counters["nodes_visited"] = double(visited) / f;
    // The renderer is a local of this function, so the director must let go of it before it goes
    // out of scope.
    d->setRenderer(nullptr);
    d->reset();
    SuperManager::destroyInstance();
    Manager::destroyInstance();
}
BENCHMARK(BM_WorldMapScroll)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace
