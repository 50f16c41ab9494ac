/*
 * Exercises picture loading in the background and the loading task that a screen runs on top of
 * it. Pictures are written to disk, requests are made on the main thread, and the frame loop is
 * pumped until the callbacks have arrived. The loader holds a reference to each owner while its
 * loads are pending, so the tests read reference counts to see when it lets go. Cancelling an
 * owner, aborting a task or destroying its screen must silence callbacks still to come, even when
 * a decode is already under way.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/SmListener.h"
#include "core/SmLoading.h"
#include "net/ImageAsyncLoader.h"
#include "platform/engine/image/Texture2D.h"
#include "platform/engine/image/TextureCache.h"
#include "tests/support/Pictures.h"
#include "tests/background/TestPump.h"

namespace {
struct Owner : engine::Ref {};

// One delivery as the callback saw it; r is the red value of a pixel, or -1 when there was no
// texture.
struct Arrival {
    std::string file;
    bool texture;
    int r;
    std::thread::id thread;
};

ImageAsyncLoader* loader() { return ImageAsyncLoader::getInstance(); }
}  // namespace

TEST(ImageAsyncLoader, DecodesInTheBackgroundAndDeliversInOrderOnTheMainThread) {
    std::string red = writeFile("red.png", pngBytes(8, 4, 250, 0, 0));
    std::string blue = writeFile("blue.png", pngBytes(4, 4, 0, 0, 250));
    std::string broken = writeFile("broken.png", "<html>502</html>");
    // adopt takes over the reference from new without adding one, so the count is 1 and anything
    // above that belongs to the loader.
    engine::RefPtr<Owner> owner = engine::RefPtr<Owner>::adopt(new Owner());
    std::vector<Arrival> got;
    auto record = [&](const std::string& f, engine::Texture2D* t) {
        got.push_back({f, t != nullptr, t ? t->pixel(1, 1).r : -1, std::this_thread::get_id()});
    };
    // Two good files, one that is not a picture and one that does not exist: failures are
    // delivered too, in their place in the order.
    for (const std::string& f : {red, blue, broken, std::string("no/such.png")}) loader()->loadAsync(owner.get(), f, record);
    EXPECT_TRUE(got.empty());
    EXPECT_GT(owner->getReferenceCount(), 1u);  // held while its loads are pending
    ASSERT_TRUE(pumpUntil([&] { return got.size() == 4; }));
    EXPECT_EQ(got[0].file, red);
    EXPECT_TRUE(got[0].texture);
    EXPECT_EQ(got[0].r, 250);
    EXPECT_EQ(got[1].file, blue);
    // 0 is the blue picture's red value; a missing texture would have given -1.
    EXPECT_EQ(got[1].r, 0);
    EXPECT_FALSE(got[2].texture);  // does not decode
    EXPECT_FALSE(got[3].texture);  // missing
    for (auto& a : got) EXPECT_EQ(a.thread, std::this_thread::get_id());
    pumpFor(0.02);
    EXPECT_TRUE(loader()->isIdle());
    EXPECT_EQ(owner->getReferenceCount(), 1u);

    // Now cached: delivered at once.
    auto* tex = engine::TextureCache::getInstance()->getTextureForKey(red);
    ASSERT_NE(tex, nullptr);
    engine::Texture2D* immediate = nullptr;
    // No frame is pumped here, so the callback must run inside loadAsync itself.
    loader()->loadAsync(owner.get(), red, [&](const std::string&, engine::Texture2D* t) { immediate = t; });
    EXPECT_EQ(immediate, tex);
}

TEST(ImageAsyncLoader, CancelStopsEveryCallbackOfThatOwner) {
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) files.push_back(writeFile("c" + std::to_string(i) + ".png", pngBytes(64, 64, 1, 2, 3, true)));
    engine::RefPtr<Owner> gone = engine::RefPtr<Owner>::adopt(new Owner());
    engine::RefPtr<Owner> kept = engine::RefPtr<Owner>::adopt(new Owner());
    int goneCalls = 0, keptCalls = 0;
    // Both owners ask for the same files, so cancelling one must not take the pictures away from
    // the other.
    for (auto& f : files) {
        loader()->loadAsync(gone.get(), f, [&](const std::string&, engine::Texture2D*) { ++goneCalls; });
        loader()->loadAsync(kept.get(), f + "", [&](const std::string&, engine::Texture2D*) { ++keptCalls; });
    }
    engine::Director::getInstance()->mainLoop(1.f / 60);  // one load is now being decoded
    loader()->cancel(gone.get());
    // The references go at once, including the one for the load being decoded, and not when the
    // decode ends.
    EXPECT_EQ(gone->getReferenceCount(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return loader()->isIdle(); }));
    EXPECT_EQ(goneCalls, 0);
    EXPECT_GE(keptCalls, 5);
}

// An owner that leaves the loader when it dies, as the long-lived loaders do.
struct SelfCancelling : engine::Ref {
    // Runs inside the loader's own cancel when that drops the last reference, so cancel is entered
    // a second time from within itself.
    ~SelfCancelling() override { ImageAsyncLoader::getInstance()->cancel(this); }
};

TEST(ImageAsyncLoader, CancelDropsTheLastReferenceOfTheDecodingOwnerWithoutDeadlock) {
    std::string f = writeFile("large.png", pngBytes(1024, 1024, 5, 6, 7, true));
    auto* owner = new SelfCancelling();
    bool called = false;
    loader()->loadAsync(owner, f, [&](const std::string&, engine::Texture2D*) { called = true; });
    // Gives up the test's reference; the raw pointer stays valid just as long as the load is
    // pending.
    owner->release();  // only the loader holds it now
    engine::Director::getInstance()->mainLoop(1.f / 60);  // its load is being decoded
    // If the loader released the owner while holding a lock that cancel needs, this call would
    // hang. The pointer must not be used afterwards.
    loader()->cancel(owner);  // the owner dies here and cancels itself again
    ASSERT_TRUE(pumpUntil([&] { return loader()->isIdle(); }));
    EXPECT_FALSE(called);
}

TEST(SmLoading, PreloadsTheListReportingBytesThenFinishes) {
    std::string a = pngBytes(16, 16, 9, 9, 9), b = pngBytes(32, 32, 1, 1, 1, true);
    std::string pa = writeFile("pa.png", a), pb = writeFile("pb.png", b);
    SmListener screen;
    SmLoading* task = screen.createLoadingTask();
    ASSERT_EQ(screen.getLoadingTasks().size(), 1u);
    std::vector<std::pair<int, int>> progress;
    int done = 0;
    task->add(pa);
    task->add("missing.png");  // counts one byte
    task->add(pb);
    task->setOnProgress([&](int l, int t) { progress.emplace_back(l, t); });
    task->setOnDone([&] { ++done; });
    task->execute();
    ASSERT_TRUE(pumpUntil([&] { return done == 1; }));
    // Progress counts file bytes, with one for the missing file so that it still moves the bar.
    // There is one report of 0 at the start and one after each of the three files.
    const int total = int(a.size() + 1 + b.size());
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress[0], std::make_pair(0, total));
    EXPECT_EQ(progress[1], std::make_pair(int(a.size()), total));
    EXPECT_EQ(progress[2], std::make_pair(int(a.size()) + 1, total));
    EXPECT_EQ(progress[3], std::make_pair(total, total));
    EXPECT_TRUE(screen.getLoadingTasks().empty());
    EXPECT_NE(engine::TextureCache::getInstance()->getTextureForKey(pb), nullptr);
    // Pumps on for a moment to show that the done callback does not come a second time.
    pumpFor(0.02);
    EXPECT_EQ(done, 1);
}

TEST(SmLoading, EmptyListFinishesAtOnceAndCachedFilesDoNotRecurse) {
    SmListener screen;
    SmLoading* empty = screen.createLoadingTask();
    std::vector<std::pair<int, int>> progress;
    bool done = false;
    empty->setOnProgress([&](int l, int t) { progress.emplace_back(l, t); });
    empty->setOnDone([&] { done = true; });
    empty->execute();
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    // An empty list still reports once, as 0 of 0, before it finishes.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 0}}));

    // Textures already cached are handed over at once; the list is walked in a loop, not one
    // call deeper per file (a long list would exhaust the stack).
    loader();
    std::string p = writeFile("same.png", pngBytes(2, 2, 5, 5, 5));
    ASSERT_NE(engine::TextureCache::getInstance()->addImage(p), nullptr);
    SmLoading* many = screen.createLoadingTask();
    for (int i = 0; i < 200; ++i) many->add(p);
    std::vector<const char*> depth;
    many->setOnProgress([&](int, int) {
        char here;
        // The address of a local variable stands for the stack depth. If each file were handled
        // one call deeper, the last address would differ from the first.
        depth.push_back(&here);
    });
    int finished = 0;
    many->setOnDone([&] { ++finished; });
    // Drives the task by hand instead of through execute, so the entire list runs inside this one
    // call, without frames in between.
    many->updateTotal();
    many->next("");
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(many->isDone());
    // The report at the start and one for each of the 200 files.
    ASSERT_EQ(depth.size(), 201u);
    EXPECT_EQ(depth.front(), depth.back());
    engine::Director::getInstance()->mainLoop(0);  // the finished task goes with the frame's pool
}

TEST(SmLoading, AbortCancelsTheLoadAndNeverFinishes) {
    loader();  // installs itself as the preloading path
    std::string p = writeFile("big.png", pngBytes(256, 256, 0, 0, 0, true));
    int done = 0, progress = 0;
    {
        SmListener screen;
        SmLoading* task = screen.createLoadingTask();
        task->add(p);
        task->add(p);
        task->setOnDone([&] { ++done; });
        task->setOnProgress([&](int, int) { ++progress; });
        task->execute();
        // The first report comes before any file is loaded, so the task is aborted with its first
        // load still outstanding.
        ASSERT_TRUE(pumpUntil([&] { return progress == 1; }));
        task->abort();
        EXPECT_TRUE(screen.getLoadingTasks().empty());
    }
    // A screen that goes away with a task still running aborts it too.
    {
        SmListener screen;
        SmLoading* task = screen.createLoadingTask();
        task->add(p);
        task->setOnDone([&] { ++done; });
        task->execute();
        engine::Director::getInstance()->mainLoop(1.f / 60);  // started: its load is queued
        EXPECT_FALSE(loader()->isIdle());
    }
    ASSERT_TRUE(pumpUntil([&] { return loader()->isIdle(); }));
    // Leaves time for a late callback before the counts are checked. The one progress report is
    // from the first task; the second task sets no progress callback.
    pumpFor(0.05);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(progress, 1);
}
