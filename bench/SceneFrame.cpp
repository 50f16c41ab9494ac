// Frame cost of a headless scene: 2,000 nodes (sprites, labels, layers) of which 500 run
// actions, one frame = the action update plus a visit into the recording renderer.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/actions/ActionManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/actions/Easing.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/text/Label.h"
#include "platform/engine/scene/LayerColor.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/image/TextureCache.h"

using namespace engine;

namespace {

Texture2D* whiteTexture() {
    std::vector<unsigned char> rgba(32 * 32 * 4, 255);
    RefPtr<Image> img = RefPtr<Image>::adopt(new Image());
    img->initWithRawData(rgba.data(), 32, 32);
    return TextureCache::getInstance()->addImage(img.get(), "bench-white");
}

// 2,000 nodes in groups of 20 under 100 containers; every fourth node runs one looping action.
Scene* buildScene(int nodes, int animated) {
    Scene* scene = Scene::create();
    Texture2D* tex = whiteTexture();
    Node* group = nullptr;
    int running = 0;
    for (int i = 0; i < nodes; ++i) {
        if (i % 20 == 0) {
            group = Node::create();
            group->setPosition(float(i % 1900), float((i / 20) % 1000));
            scene->addChild(group, i % 7);
        }
        Node* n;
        switch (i % 10) {
            case 0: n = Label::createWithSystemFont("Score 12345", "Any", 24); break;
            case 1: n = LayerColor::create(Color4B(0, 0, 0, 128), 40, 40); break;
            default: n = Sprite::createWithTexture(tex); break;
        }
        n->setPosition(float(i % 20) * 10, float(i % 13) * 10);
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

void BM_SceneFrame(benchmark::State& state) {
    auto* d = Director::getInstance();
    d->reset();
    RecordingRenderer renderer;
    d->setRenderer(&renderer);
    d->runWithScene(buildScene(2000, 500));
    d->stepFrames(2, 1.0f / 60);  // settle
    for (auto _ : state) {
        d->mainLoop(1.0f / 60);
        benchmark::DoNotOptimize(renderer.entries().size());
    }
    state.counters["draws"] = double(renderer.entries().size());
    state.counters["actions"] = double(d->getActionManager()->getNumberOfRunningActions());
    state.SetLabel("per frame");
    d->reset();
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);

// The same scene with nothing attached: action update and scheduler only.
void BM_SceneActionsOnly(benchmark::State& state) {
    auto* d = Director::getInstance();
    d->reset();
    d->runWithScene(buildScene(2000, 500));
    for (auto _ : state) d->mainLoop(1.0f / 60);
    state.SetLabel("per frame");
    d->reset();
}
BENCHMARK(BM_SceneActionsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
