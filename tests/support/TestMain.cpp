#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/engine/io/FileUtils.h"
#include "platform/engine/base/Ref.h"

// Every test program gets its own empty writable directory, so tests never touch the
// player's files or each other's.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    char tmpl[] = "/tmp/brennvale-test-XXXXXX";
    if (const char* dir = mkdtemp(tmpl)) engine::FileUtils::getInstance()->setWritablePath(dir);
    engine::FileUtils::getInstance()->addSearchPath(BV_ASSETS_DIR);
    int rc = RUN_ALL_TESTS();
    // Most tests run no frame loop; what they autoreleased is released here, before the leak checker looks.
    engine::AutoreleasePool::getInstance()->clear();
    std::string cmd = std::string("rm -rf '") + tmpl + "'";
    if (std::system(cmd.c_str()) != 0) return rc;
    return rc;
}
