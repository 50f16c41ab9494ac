// A whole frame drawn by the SDL back end through its software renderer at 1280 x 720 (the
// 1920 x 1080 design area scaled down): 2,000 sprites of 32 x 32 points, 500 of them running a
// looping action, plus 20 labels. One frame = actions, the scene visit, batching and the
// software rasterisation. Pictures come from one sheet (Sheet) or from eight separate textures
// whose sprites interleave (Eight: batches break where the texture changes). Unbatched draws
// every command with its own geometry call, to show what batching saves.
// BattleFrame draws a battlefield of 50, 200 or 800 units (half monsters, half soldiers in
// facing lines, their skeletons animating) the same way, with one fixed battle step per frame.
// Counters per frame: commands, drawCalls (after batching), textureUploads (after the first
// frame; firstFrameUploads for the first).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "battle/map/GameMap.h"
#include "battle/units/GameObject.h"
#include "battle/units/HPBar.h"
#include "battle/units/Info.h"
#include "battle/units/UnitCatalogue.h"
#include "bench/DemoBattle.h"
#include "platform/engine/actions/ActionManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/image/SpriteFrame.h"
#include "platform/engine/image/TextureCache.h"
#include "platform/engine/render/SdlRenderer.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/text/FreeTypeMetrics.h"
#include "platform/engine/text/Label.h"
#include "platform/skeleton/SkeletonAnimation.h"

using namespace engine;

namespace {

constexpr int kSprites = 2000, kAnimated = 500, kLabels = 20;

Texture2D* picture(const std::string& key, int w, int h, uint8_t shade) {
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = shade;
        rgba[i + 1] = uint8_t(255 - shade);
        rgba[i + 2] = uint8_t((i / 4) % 255);
        rgba[i + 3] = (i / 4) % 7 == 0 ? 128 : 255;  // some translucent pixels, as real art has
    }
    RefPtr<Image> img = RefPtr<Image>::adopt(new Image());
    img->initWithRawData(rgba.data(), w, h);
    return TextureCache::getInstance()->addImage(img.get(), key);
}

// Eight 32 x 32 pictures, either as frames of one 256 x 32 sheet or as eight textures.
std::vector<SpriteFrame*> frames(bool sheet) {
    std::vector<SpriteFrame*> out;
    Texture2D* atlas = sheet ? picture("bench-sheet", 256, 32, 90) : nullptr;
    for (int i = 0; i < 8; ++i) {
        Texture2D* t = sheet ? atlas : picture("bench-picture-" + std::to_string(i), 32, 32, uint8_t(30 * i));
        SpriteFrame* f = SpriteFrame::create(t, Rect(sheet ? float(32 * i) : 0, 0, 32, 32));
        f->retain();
        out.push_back(f);
    }
    return out;
}

Scene* buildScene(const std::vector<SpriteFrame*>& pictures) {
    Scene* scene = Scene::create();
    for (int i = 0; i < kSprites; ++i) {
        Sprite* s = Sprite::createWithSpriteFrame(pictures[size_t(i) % pictures.size()]);
        s->setPosition(float((i * 37) % 1900 + 10), float((i * 53) % 1060 + 10));
        scene->addChild(s);
        if (i % (kSprites / kAnimated) == 0) {
            auto* move = Sequence::create({MoveBy::create(1.0f, Vec2(40, 0)), MoveBy::create(1.0f, Vec2(-40, 0))});
            ActionInterval* loop = i % 3 == 0   ? static_cast<ActionInterval*>(move)
                                   : i % 3 == 1 ? static_cast<ActionInterval*>(RotateBy::create(2.0f, 360))
                                                : Sequence::create({FadeTo::create(0.5f, 100), FadeTo::create(0.5f, 255)});
            s->runAction(RepeatForever::create(loop));
        }
    }
    for (int i = 0; i < kLabels; ++i) {
        Label* l = Label::createWithSystemFont("Gold " + std::to_string(1000 + i), "Arial", 28);
        l->setPosition(float(100 + (i % 5) * 380), float(100 + (i / 5) * 250));
        scene->addChild(l, 1);
    }
    return scene;
}

void report(benchmark::State& state, const SdlRenderer& renderer, double firstUploads, double uploads, double frames) {
    const auto& last = renderer.lastFrame();
    state.counters["commands"] = last.commands;
    state.counters["drawCalls"] = last.drawCalls;
    state.counters["textureUploads"] = frames > 0 ? uploads / frames : 0;
    state.counters["firstFrameUploads"] = firstUploads;
}

void renderFrame(benchmark::State& state, bool sheet, bool batching) {
    FontMetrics::install(std::make_shared<FreeTypeMetrics>());
    auto renderer = SdlRenderer::createOffscreen(1280, 720, Size(1920, 1080));
    if (!renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    renderer->setBatching(batching);
    std::vector<SpriteFrame*> pictures = frames(sheet);
    auto* d = Director::getInstance();
    d->reset();
    d->setRenderer(renderer.get());
    d->runWithScene(buildScene(pictures));
    d->mainLoop(1.0f / 60);
    double firstUploads = renderer->lastFrame().textureUploads;
    d->mainLoop(1.0f / 60);
    double uploads = 0, frames = 0;
    for (auto _ : state) {
        d->mainLoop(1.0f / 60);
        uploads += renderer->lastFrame().textureUploads;
        ++frames;
    }
    report(state, *renderer, firstUploads, uploads, frames);
    state.counters["actions"] = double(d->getActionManager()->getNumberOfRunningActions());
    d->setRenderer(nullptr);
    d->reset();
    for (SpriteFrame* f : pictures) f->release();
    TextureCache::getInstance()->removeAllTextures();
}

// Units that walk in place: the skeletons animate, nobody fights, so every frame costs the same.
void BM_BattleFrame(benchmark::State& state) {
    constexpr float kCell = 24;
    const bool ready = demo::catalogue();
    Info* monster = UnitCatalogue::getInfo("Goblin");
    Info* soldier = UnitCatalogue::getInfo("Footman");
    if (!ready || !monster || !soldier) return state.SkipWithError("demo units not found in the assets");
    auto renderer = SdlRenderer::createOffscreen(1280, 720, Size(1920, 1080));
    if (!renderer) return state.SkipWithError("no software renderer");
    auto* d = Director::getInstance();
    d->reset();
    d->setRenderer(renderer.get());
    Scene* scene = Scene::create();
    GameMap* map = demo::newField(80, 45, kCell);
    scene->addChild(map);
    int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* u = new GameObject();
        u->init(i % 2 ? soldier : monster);
        u->autorelease();
        int row = (i / 2) / 40, col = (i / 2) % 40;
        map->addObject(u, Vec2((2 + col * 1.9f) * kCell, (2 + (row * 4) % 40 + (i % 2) * 1.5f) * kCell));
        if (u->getSkeleton()) u->getSkeleton()->setAnimation(0, "walk", true);
    }
    d->runWithScene(scene);
    auto frame = [&] {
        map->update(1.0f / 60, 1);
        d->mainLoop(1.0f / 60);
    };
    frame();
    double firstUploads = renderer->lastFrame().textureUploads;
    frame();
    double uploads = 0, frames = 0;
    for (auto _ : state) {
        frame();
        uploads += renderer->lastFrame().textureUploads;
        ++frames;
    }
    report(state, *renderer, firstUploads, uploads, frames);
    state.counters["units"] = n;
    // BV_BENCH_SNAPSHOT=dir keeps the last frame as a picture, to look at what was measured.
    if (const char* dir = std::getenv("BV_BENCH_SNAPSHOT"))
        renderer->saveSnapshot(std::string(dir) + "/battle-" + std::to_string(n) + ".png");
    d->setRenderer(nullptr);
    d->reset();
    map->release();
    AutoreleasePool::getInstance()->clear();
}

void BM_RenderFrameSheet(benchmark::State& state) { renderFrame(state, true, true); }
void BM_RenderFrameEight(benchmark::State& state) { renderFrame(state, false, true); }
void BM_RenderFrameSheetUnbatched(benchmark::State& state) { renderFrame(state, true, false); }

}  // namespace

BENCHMARK(BM_RenderFrameSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameEight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameSheetUnbatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleFrame)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
