// Scrolling the friends popup through a list of 500 / 5,000 friends: the grid's offset moves at
// a steady speed and the frame (layout of the rows in view, drawing into the recording
// renderer) is timed. Time is per frame; `rows_alive` is how many row nodes the grid keeps
// (only the rows in view and its pool, whatever the list's length).
#include <benchmark/benchmark.h>

#include <string>

#include "battle/units/Manager.h"
#include "core/Obj.h"
#include "core/SmEvent.h"
#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/Scene.h"
#include "screens/FriendListing.h"
#include "ui/SmGridView.h"
#include "ui/SmScreen.h"

namespace {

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

void BM_FriendListingScroll(benchmark::State& state) {
    const int count = int(state.range(0));
    auto* d = engine::Director::getInstance();
    d->reset();
    engine::FileUtils::getInstance()->addSearchPath(BV_ASSETS_DIR, true);
    GameManager::getInstance()->loadConfig("BRENNVALE");
    engine::RecordingRenderer rec;
    d->setRenderer(&rec);
    auto* scene = engine::Scene::create();
    auto* screen = BenchScreen::create();
    scene->addChild(screen);
    SuperManager::getInstance()->setScreen(screen);
    d->runWithScene(scene);

    Obj* list = Obj::create(Obj::Array);
    for (int i = 0; i < count; ++i) {
        Obj* f = Obj::create(Obj::Map);
        f->add("name", "Friend " + std::to_string(i));
        f->add("level", 1 + i % 40);
        f->add("star", std::to_string(i % 120));
        list->add(f);
    }
    FriendListing* popup = FriendListing::getInstance();
    popup->setData(list, FriendListing::FRIENDS);
    popup->show();
    d->stepFrames(30, 1.0f / 60);
    SmGridView* grid = popup->getGrid();
    float end = grid->getMaxOffset(), y = 0, speed = 60;
    for (auto _ : state) {
        y += speed;
        if (y > end || y < 0) {
            speed = -speed;
            y += 2 * speed;
        }
        grid->setOffset(y, false);
        d->mainLoop(1.0f / 60);
    }
    state.counters["rows_alive"] = double(grid->getContent()->getChildrenCount());
    FriendListing::destroyInstance();
    d->setRenderer(nullptr);
    d->reset();
    SuperManager::destroyInstance();
    Manager::destroyInstance();
}
BENCHMARK(BM_FriendListingScroll)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
