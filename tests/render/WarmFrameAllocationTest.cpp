// A warm frame drawn by the SDL back end offscreen (as `play --fast` draws) makes no heap
// allocation at all, at any size: the frame buffers, batches, glyph lists and SDL's own
// blending scratch are reused from frame to frame. Every malloc of the process is counted,
// SDL's and FreeType's included, not only the C++ ones.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/engine/actions/ActionManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/base/Ref.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/image/Texture2D.h"
#include "platform/engine/render/SdlRenderer.h"
#include "platform/engine/scene/LayerColor.h"
#include "platform/engine/scene/Node.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/text/FreeTypeMetrics.h"
#include "platform/engine/text/Label.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counting only, in front of the C library's allocator (operator new comes through here too);
// every test of this program goes through it. Sanitizer builds keep their own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BV_COUNT_ALLOCATIONS 0
#else
#define BV_COUNT_ALLOCATIONS 1
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* malloc(size_t size) {
    ++allocations;
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    ++allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    ++allocations;
    return __libc_realloc(p, size);
}
}
#endif

using namespace engine;

namespace {

// The scene the back end draws: a backdrop, a dim layer (blended colour), sprites of which a
// quarter run a looping action, a clipped group and labels.
Scene* buildScene(Texture2D* tex, int sprites) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(10, 20, 30, 255), 1920, 1080));
    for (int i = 0; i < sprites; ++i) {
        auto* s = Sprite::createWithTexture(tex);
        s->setPosition(float(i * 7 % 1900), float(i * 13 % 1060));
        s->setRotation(float(i % 90));
        if (i % 9 == 0) s->setShaderLook(ShaderLook::Greyscale);
        scene->addChild(s);
        if (i % 4 == 0) s->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    }
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 140), 1920, 1080));
    auto* clip = ClippingRectangleNode::create(Rect(100, 100, 600, 300));
    clip->addChild(LayerColor::create(Color4B(200, 40, 40, 100), 900, 500));
    scene->addChild(clip);
    for (int i = 0; i < 4; ++i) {
        auto* l = Label::createWithSystemFont("Wave " + std::to_string(i), "Arial", 32);
        l->setPosition(200, 200 + 100 * float(i));
        scene->addChild(l);
    }
    return scene;
}

// Allocations of one warm frame of the Director (actions, scheduler, the visit into the
// offscreen back end, the end-of-frame pool).
long warmFrameAllocations(int sprites) {
    auto renderer = SdlRenderer::createOffscreen(320, 180, Size(1920, 1080));
    std::vector<unsigned char> rgba(16 * 16 * 4, 255);
    RefPtr<Image> img = RefPtr<Image>::adopt(new Image());
    img->initWithRawData(rgba.data(), 16, 16);
    RefPtr<Texture2D> tex = RefPtr<Texture2D>::adopt(new Texture2D(img.get(), "white"));
    auto* d = Director::getInstance();
    d->reset();
    d->setRenderer(renderer.get());
    d->runWithScene(buildScene(tex.get(), sprites));
    // Warm: the sprites turn a quarter (and so look the same again) every second, so after a
    // second every overlap, and so every batch count, has been seen once.
    d->stepFrames(61, 1.0f / 60);
    long before = allocations.load();
    d->mainLoop(1.0f / 60);
    long made = allocations.load() - before;
    d->setRenderer(nullptr);
    d->reset();
    return made;
}

TEST(WarmFrame, AllocatesNothingAtAnySize) {
    if (!BV_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    // The count sees C++ allocations, which reach the C library's malloc (called through a
    // volatile pointer, so the compiler cannot leave the allocation out).
    void* (*volatile allocate)(std::size_t) = ::operator new;
    const long probe = allocations.load();
    ::operator delete(allocate(64));
    ASSERT_GT(allocations.load(), probe);
    FontMetrics::install(std::make_shared<FreeTypeMetrics>());
    for (int sprites : {50, 800, 3200}) EXPECT_EQ(warmFrameAllocations(sprites), 0) << sprites << " sprites";
    FontMetrics::install(nullptr);
}

}  // namespace
