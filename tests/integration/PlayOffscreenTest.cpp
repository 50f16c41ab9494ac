// The brennvale program with no display at all: frames drawn offscreen and saved as PNG
// snapshots whose paths it prints; a snapshot folder it cannot make is reported and the run
// still finishes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/engine/image/Image.h"
#include "platform/engine/io/FileUtils.h"

namespace {

const std::string kProgram = std::string(BV_ASSETS_DIR) + "/../app/brennvale";

struct PlayRun {
    int status = -1;
    std::string out;
};

// Runs the program without a display, its writable folder inside the test's own.
PlayRun play(const std::string& command, const std::string& args) {
    std::string home = engine::FileUtils::getInstance()->getWritablePath() + "player";
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY BRENNVALE_WRITABLE_DIR='" + home + "' '" + kProgram +
                      "' " + command + " --fast --mute " + args + " 2>&1";
    PlayRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    r.status = ::pclose(p);
    return r;
}

TEST(PlayOffscreen, SavesSnapshotsOfTheDemoScreenAndPrintsTheirPaths) {
    if (::access(kProgram.c_str(), X_OK) != 0) GTEST_SKIP() << kProgram << " is not built";
    std::string dir = engine::FileUtils::getInstance()->getWritablePath() + "shots";
    PlayRun r = play("snapshot '" + dir + "'", "--demo --every 20 --frames 45 --size 480x270");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("offscreen 480x270"), std::string::npos) << r.out;
    // Every 20th frame and the last: three of 45.
    std::vector<std::string> paths;
    for (size_t at = r.out.find("snapshot: "); at != std::string::npos; at = r.out.find("snapshot: ", at + 1))
        paths.push_back(r.out.substr(at + 10, r.out.find('\n', at) - at - 10));
    ASSERT_EQ(paths.size(), 3u) << r.out;
    for (const std::string& path : paths) {
        EXPECT_EQ(path.rfind(dir + "/frame-", 0), 0u) << path;
        engine::Image shot;
        ASSERT_TRUE(shot.initWithImageFile(path)) << path;
        EXPECT_EQ(shot.getWidth(), 480);
        // The popup's panel is in the middle.
        engine::Image::Pixel p = shot.pixel(240, 100);
        EXPECT_GT(p.b, p.r) << path;
    }
}

TEST(PlayOffscreen, AFolderThatCannotBeMadeIsReportedAndTheRunGoesOn) {
    if (::access(kProgram.c_str(), X_OK) != 0) GTEST_SKIP() << kProgram << " is not built";
    PlayRun r = play("snapshot /proc/brennvale-no", "--frames 5 --size 160x90");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("snapshot: cannot make the folder /proc/brennvale-no/"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frames: "), std::string::npos) << r.out;
}

}  // namespace
