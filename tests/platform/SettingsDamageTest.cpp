// The settings file as a damaged disk or a crash leaves it: what survives of the player's
// data in each case, above all the device identifier that names the account.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

#include "battle/units/Manager.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"
#include "platform/host/DesktopHost.h"

namespace {
namespace fs = std::filesystem;
using engine::FileUtils;
using engine::UserDefault;
using host::DesktopHost;

struct Damage {
    const char* name;
    std::function<void(const std::string& file)> harm;
    bool said;         // the load says what it found
    bool badCopyKept;  // the damaged text is set aside as ".bad"
};

class SettingsDamage : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = FileUtils::getInstance()->getWritablePath();
        clean();
    }
    void TearDown() override {
        FileUtils::getInstance()->setWritablePath(dir_);
        clean();
    }
    void clean() {
        auto* ud = UserDefault::getInstance();
        std::error_code ec;
        for (auto p : {ud->getFilePath(), ud->getBackupPath(), ud->getBadPath()}) fs::remove_all(p, ec);
        ud->reload();
    }
    std::string dir_;
};

TEST_F(SettingsDamage, TheDeviceIdentifierAndEveryReadableKeySurviveEachDamage) {
    const std::vector<Damage> table = {
        {"cut to its first 60 bytes",
         [](const std::string& f) {
             std::string t = FileUtils::getInstance()->getStringFromFile(f);
             FileUtils::getInstance()->writeStringToFile(t.substr(0, 60), f);
         },
         true, true},
        {"cut inside a number",
         [](const std::string& f) {
             std::string t = FileUtils::getInstance()->getStringFromFile(f);
             FileUtils::getInstance()->writeStringToFile(t.substr(0, t.find("1234") + 2), f);
         },
         true, true},
        {"right syntax, wrong types",
         [](const std::string& f) {
             std::string t = FileUtils::getInstance()->getStringFromFile(f);
             t.replace(t.find("17"), 2, "\"lots\"");
             size_t id = t.find("\"hostDeviceId\":") + 15;
             t.replace(id, 34, "42");
             FileUtils::getInstance()->writeStringToFile(t, f);
         },
         false, false},
        {"emptied", [](const std::string& f) { FileUtils::getInstance()->writeStringToFile("", f); }, true, true},
        {"not an object", [](const std::string& f) { FileUtils::getInstance()->writeStringToFile("[1,2]", f); }, true, true},
        {"a folder in its place",
         [](const std::string& f) {
             fs::remove(f);
             fs::create_directories(f + "/inside");
         },
         true, false},
        {"deleted", [](const std::string& f) { fs::remove(f); }, true, false},
    };
    auto* ud = UserDefault::getInstance();
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        clean();
        DesktopHost hostApp;
        const std::string id = hostApp.getNativeData(DesktopHost::kDeviceId);
        ASSERT_EQ(id.size(), 32u);
        ud->setIntegerForKey("energy", 17);
        ud->setIntegerForKey("stars", 1234);
        ud->setStringForKey("zname", "player");
        c.harm(ud->getFilePath());
        ud->reload();

        EXPECT_EQ(hostApp.getNativeData(DesktopHost::kDeviceId), id) << "a new identifier is a new account";
        EXPECT_EQ(ud->getIntegerForKey("energy", 50), 17);
        EXPECT_EQ(ud->getIntegerForKey("stars", 0), 1234) << "never a shorter number from a cut file";
        EXPECT_EQ(ud->getStringForKey("zname", ""), "player");
        EXPECT_EQ(!ud->loadMessage().empty(), c.said);
        EXPECT_EQ(FileUtils::getInstance()->isFileExist(ud->getBadPath()), c.badCopyKept);

        // The next write keeps the good values, and a second damage still finds them.
        EXPECT_TRUE(ud->setIntegerForKey("energy", 16));
        ud->reload();
        EXPECT_EQ(hostApp.getNativeData(DesktopHost::kDeviceId), id);
        EXPECT_EQ(ud->getIntegerForKey("stars", 0), 1234);
        EXPECT_EQ(ud->getIntegerForKey("energy", 0), 16);
    }
}

// Without any copy a wrong type still falls back for that key only; what the file holds is
// kept aside before anything overwrites it.
TEST_F(SettingsDamage, AWrongTypeWithNoCopyFallsBackForThatKeyOnly) {
    auto* ud = UserDefault::getInstance();
    const std::string text = R"({"energy":"lots","stars":3,"hostDeviceId":42})";
    FileUtils::getInstance()->writeStringToFile(text, ud->getFilePath());
    ud->reload();
    EXPECT_EQ(ud->getIntegerForKey("energy", 50), 50);
    EXPECT_EQ(ud->getIntegerForKey("stars", 0), 3);
    EXPECT_EQ(ud->getStringForKey("hostDeviceId", "none"), "none");
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(ud->getBadPath()), text);
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(ud->getFilePath()), text) << "a read rewrites nothing";
}

// A folder that cannot be written: every set says it did not reach the disk, the values and
// the device identifier hold for the run, and energy is not spent (it would be whole again
// at the next launch).
TEST_F(SettingsDamage, AnUnwritableFolderKeepsTheRunsValuesAndRefusesSpendingEnergy) {
    const std::string aFile = dir_ + "plain-file";
    FileUtils::getInstance()->writeStringToFile("x", aFile);
    for (std::string folder : {std::string("/proc/nope/bv"), aFile + "/bv"}) {
        SCOPED_TRACE(folder);
        FileUtils::getInstance()->setWritablePath(folder);
        auto* ud = UserDefault::getInstance();
        ud->reload();
        EXPECT_FALSE(ud->flush());
        DesktopHost hostApp;
        const std::string id = hostApp.getNativeData(DesktopHost::kDeviceId);
        EXPECT_EQ(hostApp.getNativeData(DesktopHost::kDeviceId), id);
        EXPECT_FALSE(ud->setIntegerForKey("level", 4));
        EXPECT_EQ(ud->getIntegerForKey("level", 0), 4);

        Manager::destroyInstance();
        Manager* m = Manager::getInstance();
        const int before = m->getEnergy();
        ASSERT_GE(before, 3);
        EXPECT_FALSE(m->useEnergy(3));
        EXPECT_EQ(m->getEnergy(), before);
        Manager::destroyInstance();
    }
}

TEST_F(SettingsDamage, AReadOnlyFolderIsUnwritable) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes through permissions";
    const std::string folder = dir_ + "read-only/";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    FileUtils::getInstance()->setWritablePath(folder);
    UserDefault::getInstance()->reload();
    EXPECT_FALSE(UserDefault::getInstance()->setIntegerForKey("level", 4));
    fs::permissions(folder, fs::perms::owner_all);
}

// Any path that is not a readable regular file is a failed read, never an abort.
TEST(FileUtilsRead, FoldersAndDevicesAreFailedReads) {
    auto* fu = FileUtils::getInstance();
    std::string out = "old";
    for (std::string path : {fu->getWritablePath(), std::string("/dev/zero"), std::string("/proc/nope")}) {
        EXPECT_FALSE(fu->getContents(path, out)) << path;
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(fu->getStringFromFile(path).empty());
    }
}

}  // namespace
