/*
 * Sends a worker task and a picture request through the GameManager singleton side by side, runs
 * frames until both have reported back, then stops the worker.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "net/GameManager.h"
#include "tests/background/LoopbackHttp.h"
#include "tests/support/Pictures.h"
#include "tests/background/TestPump.h"

// The manager is the game's worker task, pack store and picture downloader in one.
TEST(ManagerBackground, WorkerAndPicturesGoThroughTheManager) {
    GameManager* gm = GameManager::getInstance();
    gm->createStorage("brennvale-resource");
    EXPECT_EQ(gm->getPackFolder(), engine::FileUtils::getInstance()->getWritablePath() + "downloaded/");

    // Atomic because the task body runs on the worker. The plain int below is enough only if the
    // completion function runs on the thread that pumps frames.
    std::atomic<int> worked{0};
    int completed = 0;
    gm->sendTask([&] { ++worked; }, [&] { ++completed; });

    LoopbackHttp server;
    std::string png = pngBytes(40, 40, 0, 0, 0, true);
    server.route("/avatar.png", {200, png, "image/png"});
    bool ok = false;
    std::string path;
    // No sprite is passed: a picture can be requested for its callback alone.
    gm->requestImage(nullptr, server.url("/avatar.png"), "", [&](bool good, const std::string& p) {
        ok = good;
        path = p;
    });
    ASSERT_TRUE(pumpUntil([&] { return completed == 1 && !path.empty(); }));
    EXPECT_EQ(worked, 1);
    EXPECT_TRUE(ok);
    long long id = ImageDownloader::idForAddress(server.url("/avatar.png"));
    EXPECT_TRUE(gm->hasFile(id));
    EXPECT_EQ(path, gm->Storage::fullPath(id));
    gm->stopTask();
    EXPECT_FALSE(gm->isRunning());
}
