// Frame cost of a headless scene at several sizes: sprites, labels and colour layers in groups
// of 20, a quarter of them running a looping action. One frame = the action update plus a visit
// into a renderer that draws nothing (the engine's own cost) or into the recording renderer
// (plus its copy of every command). HandLoop is the yardstick: a plain loop that moves the same
// nodes and writes the same transforms and quads into one vertex array.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/engine/actions/ActionManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/actions/Easing.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/image/TextureCache.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/LayerColor.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/text/Label.h"

using namespace engine;

namespace {

constexpr int kGroup = 20;

Texture2D* whiteTexture() {
    std::vector<unsigned char> rgba(32 * 32 * 4, 255);
    RefPtr<Image> img = RefPtr<Image>::adopt(new Image());
    img->initWithRawData(rgba.data(), 32, 32);
    return TextureCache::getInstance()->addImage(img.get(), "bench-white");
}

int animatedCount(int nodes) { return nodes / 4; }

// `nodes` nodes in groups of 20 under nodes/20 containers; `animated` of them, spread evenly,
// run one looping action.
Scene* buildScene(int nodes, int animated) {
    Scene* scene = Scene::create();
    Texture2D* tex = whiteTexture();
    Node* group = nullptr;
    int running = 0;
    for (int i = 0; i < nodes; ++i) {
        if (i % kGroup == 0) {
            group = Node::create();
            group->setPosition(float(i % 1900), float((i / kGroup) % 1000));
            scene->addChild(group, i % 7);
        }
        Node* n;
        switch (i % 10) {
            case 0: n = Label::createWithSystemFont("Score 12345", "Any", 24); break;
            case 1: n = LayerColor::create(Color4B(0, 0, 0, 128), 40, 40); break;
            default: n = Sprite::createWithTexture(tex); break;
        }
        n->setPosition(float(i % kGroup) * 10, float(i % 13) * 10);
        group->addChild(n, i % 3);
        if (running < animated && i % (nodes / animated) == 0) {
            ++running;
            auto* move = Sequence::create({EaseSineInOut::create(MoveBy::create(1.0f, Vec2(30, 0))),
                                           MoveBy::create(1.0f, Vec2(-30, 0))});
            ActionInterval* loop = (i / 4) % 3 == 0   ? static_cast<ActionInterval*>(move)
                                   : (i / 4) % 3 == 1 ? static_cast<ActionInterval*>(Spawn::create({ScaleTo::create(0.5f, 1.2f), FadeTo::create(0.5f, 100)}))
                                                      : RotateBy::create(2.0f, 360);
            n->runAction(RepeatForever::create(loop));
        }
    }
    return scene;
}

void frames(benchmark::State& state, Renderer* renderer) {
    int nodes = int(state.range(0));
    auto* d = Director::getInstance();
    d->reset();
    d->setRenderer(renderer);
    d->runWithScene(buildScene(nodes, animatedCount(nodes)));
    d->stepFrames(2, 1.0f / 60);  // settle
    for (auto _ : state) d->mainLoop(1.0f / 60);
    state.counters["actions"] = double(d->getActionManager()->getNumberOfRunningActions());
    state.counters["ns_per_node"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
    d->setRenderer(nullptr);
    d->reset();
}

// Engine cost: actions, scheduler, visit and command building; the renderer draws nothing.
void BM_SceneFrame(benchmark::State& state) {
    Renderer null;
    frames(state, &null);
}
BENCHMARK(BM_SceneFrame)->Arg(200)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMicrosecond);

// The same with the recording renderer, which copies every command's texts and vertices.
void BM_SceneFrameRecorded(benchmark::State& state) {
    RecordingRenderer rec;
    frames(state, &rec);
}
BENCHMARK(BM_SceneFrameRecorded)->Arg(200)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMicrosecond);

// The same scene with nothing attached: action update and scheduler only.
void BM_SceneActionsOnly(benchmark::State& state) {
    int nodes = int(state.range(0));
    auto* d = Director::getInstance();
    d->reset();
    d->runWithScene(buildScene(nodes, animatedCount(nodes)));
    for (auto _ : state) d->mainLoop(1.0f / 60);
    d->reset();
}
BENCHMARK(BM_SceneActionsOnly)->Arg(2000)->Arg(32000)->Unit(benchmark::kMicrosecond);

// The yardstick: the same nodes as flat records, the animated ones moved, scaled, faded or
// turned by a formula, every node's world transform recomputed from its group's and four
// vertices and six indices written per quad (labels only their box).
struct Flat {
    float x, y, scale, rotation, w, h;
    uint8_t opacity;
    int kind;  // 0 label, 1 layer, 2 sprite
    int motion;  // -1 still, 0 move, 1 scale and fade, 2 rotate
    AffineTransform local;
};

AffineTransform localOf(const Flat& f) {
    constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
    float rad = -f.rotation * kDegToRad, cs = std::cos(rad), sn = std::sin(rad);
    AffineTransform t{cs * f.scale, sn * f.scale, -sn * f.scale, cs * f.scale, 0, 0};
    float ax = f.w / 2, ay = f.h / 2;
    t.tx = f.x - (t.a * ax + t.c * ay);
    t.ty = f.y - (t.b * ax + t.d * ay);
    return t;
}

void BM_HandLoop(benchmark::State& state) {
    int nodes = int(state.range(0)), animated = animatedCount(nodes);
    std::vector<Flat> flat(static_cast<size_t>(nodes));
    std::vector<AffineTransform> groups(size_t((nodes + kGroup - 1) / kGroup));
    for (int i = 0; i < nodes; ++i) {
        Flat& f = flat[size_t(i)];
        f = Flat{float(i % kGroup) * 10, float(i % 13) * 10, 1, 0, 32, 32, 255, 2, -1, {}};
        if (i % 10 == 0) f.kind = 0, f.w = 150, f.h = 28;
        if (i % 10 == 1) f.kind = 1, f.w = f.h = 40;
        if (i % (nodes / animated) == 0) f.motion = (i / 4) % 3;
        f.local = localOf(f);
        if (i % kGroup == 0)
            groups[size_t(i / kGroup)] = AffineTransform{1, 0, 0, 1, float(i % 1900), float((i / kGroup) % 1000)};
    }
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Rect> boxes;
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        vertices.clear();
        indices.clear();
        boxes.clear();
        for (int i = 0; i < nodes; ++i) {
            Flat& f = flat[size_t(i)];
            if (f.motion >= 0) {
                float phase = std::fmod(t, 2.0f);
                if (f.motion == 0) f.x = float(i % kGroup) * 10 + 30 * (phase < 1 ? phase : 2 - phase);
                if (f.motion == 1) f.scale = 1 + 0.2f * std::fmin(phase, 0.5f) * 2, f.opacity = uint8_t(255 - 155 * std::fmin(phase, 0.5f) * 2);
                if (f.motion == 2) f.rotation = 180 * phase;
                f.local = localOf(f);
            }
            AffineTransform world = f.local.then(groups[size_t(i / kGroup)]);
            Rect r(0, 0, f.w, f.h);
            if (f.kind == 0) {
                boxes.push_back(world.apply(r));
                continue;
            }
            Color4B c(255, 255, 255, f.opacity);
            uint16_t b = uint16_t(vertices.size());
            vertices.push_back(Vertex{world.apply(Vec2(0, 0)), c, Vec2(0, 1)});
            vertices.push_back(Vertex{world.apply(Vec2(0, f.h)), c, Vec2(0, 0)});
            vertices.push_back(Vertex{world.apply(Vec2(f.w, f.h)), c, Vec2(1, 0)});
            vertices.push_back(Vertex{world.apply(Vec2(f.w, 0)), c, Vec2(1, 1)});
            for (uint16_t k : {0, 1, 2, 0, 2, 3}) indices.push_back(uint16_t(b + k));
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(boxes.data());
    }
    state.counters["ns_per_node"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_HandLoop)->Arg(200)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMicrosecond);

// Building a scene, entering it and leaving it (replaced by an empty scene, then freed).
void BM_SceneBuildEnterLeave(benchmark::State& state) {
    int nodes = int(state.range(0));
    auto* d = Director::getInstance();
    d->reset();
    d->runWithScene(Scene::create());
    d->mainLoop(0);
    for (auto _ : state) {
        d->replaceScene(buildScene(nodes, animatedCount(nodes)));
        d->mainLoop(0);  // enters
        d->replaceScene(Scene::create());
        d->mainLoop(0);  // leaves and frees
    }
    state.counters["ns_per_node"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
    d->reset();
}
BENCHMARK(BM_SceneBuildEnterLeave)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

}  // namespace
