// A warm frame drawn by the SDL back end allocates no more with 800 sprites than with 50: the
// frame buffers, batches and glyph lists are reused from frame to frame.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/engine/actions/ActionManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Ref.h"
#include "platform/engine/image/Image.h"
#include "platform/engine/image/Texture2D.h"
#include "platform/engine/render/SdlRenderer.h"
#include "platform/engine/scene/LayerColor.h"
#include "platform/engine/scene/Node.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/text/FontMetrics.h"
#include "platform/engine/text/FreeTypeMetrics.h"
#include "platform/engine/text/Label.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counting only; every test of this program goes through it. Sanitizer builds keep their own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BV_COUNT_ALLOCATIONS 0
#else
#define BV_COUNT_ALLOCATIONS 1
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

using namespace engine;

namespace {

long warmFrameAllocations(int sprites) {
    auto renderer = SdlRenderer::createOffscreen(320, 180, Size(1920, 1080));
    std::vector<unsigned char> rgba(16 * 16 * 4, 255);
    RefPtr<Image> img = RefPtr<Image>::adopt(new Image());
    img->initWithRawData(rgba.data(), 16, 16);
    RefPtr<Texture2D> tex = RefPtr<Texture2D>::adopt(new Texture2D(img.get(), "white"));
    RefPtr<Node> root(Node::create());
    // A quarter of the sprites run a looping action: the manager's update is part of a frame.
    RefPtr<ActionManager> actions = RefPtr<ActionManager>::adopt(new ActionManager());
    root->addChild(LayerColor::create(Color4B(10, 20, 30, 255), 1920, 1080));
    for (int i = 0; i < sprites; ++i) {
        auto* s = Sprite::createWithTexture(tex.get());
        s->setPosition(float(i * 7 % 1900), float(i * 13 % 1060));
        s->setRotation(float(i % 90));
        root->addChild(s);
        if (i % 4 == 0) {
            s->setActionManager(actions.get());
            s->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        }
    }
    for (int i = 0; i < 4; ++i) {
        auto* l = Label::createWithSystemFont("Wave " + std::to_string(i), "Arial", 32);
        l->setPosition(200, 200 + 100 * float(i));
        root->addChild(l);
    }
    auto frame = [&] {
        actions->update(1.0f / 60);
        renderer->beginFrame();
        root->visit(*renderer, AffineTransform::IDENTITY, 0);
        renderer->endFrame();
    };
    for (int i = 0; i < 3; ++i) frame();
    long before = allocations.load();
    frame();
    return allocations.load() - before;
}

TEST(WarmFrame, AllocationsDoNotGrowWithTheNumberOfSprites) {
    if (!BV_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    FontMetrics::install(std::make_shared<FreeTypeMetrics>());
    long small = warmFrameAllocations(50), large = warmFrameAllocations(800);
    EXPECT_LE(large, small) << "50 sprites: " << small << ", 800 sprites: " << large;
    FontMetrics::install(nullptr);
}

}  // namespace
