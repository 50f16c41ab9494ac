/*
 * Exercises the disk cache of numbered files and the index that records each file's version, size
 * and last use. Files are written at once, but the index reaches disk only through saveMap or the
 * manager's pause, so what a reopened store knows depends on the last save. Opening also cleans
 * up: it drops old entries, removes files the index does not name and wipes the folder if the
 * index is malformed. Each test uses its own folder name so that leftovers can't mix.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Storage.h"
#include "core/SuperManager.h"
#include "platform/engine/io/FileUtils.h"

namespace {

engine::FileUtils* fu() { return engine::FileUtils::getInstance(); }

// The padding varies the length with the id. The double modulo keeps it from 0 to 6 for negative
// ids too: -9 % 7 is -2, plus 7 is 5, giving "file--9#####".
std::string content(long long id) { return "file-" + std::to_string(id) + std::string(static_cast<size_t>((id % 7 + 7) % 7), '#'); }

// A successful save returns the full path of the file, which is the folder followed by the id; a
// failed one returns an empty string.
void put(Storage& s, long long id, long long version = 1) {
    std::string c = content(id);
    ASSERT_EQ(s.saveFile(id, c.data(), static_cast<int>(c.size()), version), s.getFolder() + std::to_string(id));
}

// A failed load gives a null pointer and length 0, which becomes an empty string here; free
// accepts the null.
std::string read(Storage& s, long long id) {
    char* bytes = nullptr;
    int n = s.loadFile(id, bytes);
    std::string out(bytes ? bytes : "", static_cast<size_t>(n));
    std::free(bytes);
    return out;
}

TEST(Storage, SaveLoadAndReopen) {
    {
        Storage s;
        s.createStorage("SaveLoadAndReopen");
        EXPECT_EQ(s.getFolder(), fu()->getWritablePath() + "SaveLoadAndReopen/");
        // The index sits in the same folder as the files and carries the store's own name.
        EXPECT_EQ(s.getMapPath(), s.getFolder() + "SaveLoadAndReopen");
        put(s, 42, 7);
        put(s, -9, 3);  // ids of address-named pictures are negative
        EXPECT_TRUE(s.hasFile(42));
        EXPECT_EQ(s.getVersion(42), 7);
        // An id that was never saved has version 0.
        EXPECT_EQ(s.getVersion(5), 0);
        EXPECT_EQ(s.fullPath(-9), s.getFolder() + "-9");
        EXPECT_EQ(read(s, 42), content(42));
        EXPECT_NE(s.dump().find("Id: 42  => version 7 => Size "), std::string::npos);
        EXPECT_NE(s.dump().find("\nTotal 2 files, "), std::string::npos);
        EXPECT_TRUE(s.saveMap());
    }
    Storage again;
    again.createStorage("SaveLoadAndReopen");
    EXPECT_EQ(again.fileCount(), 2u);
    EXPECT_EQ(again.getVersion(-9), 3);
    EXPECT_EQ(read(again, -9), content(-9));
    char* none = nullptr;
    EXPECT_EQ(again.loadFile(1234, none), 0);
    EXPECT_EQ(none, nullptr);
}

TEST(Storage, ReopeningAHundredFilesKeepsTheFiftyMostRecentlyUsed) {
    {
        Storage s;
        s.createStorage("ReopeningAHundredFilesKeepsTheFiftyMostRecentlyUsed");
        for (long long id = 1; id <= 100; ++id) put(s, id);
        // Using the oldest ten makes them the newest.
        for (long long id = 1; id <= 10; ++id) s.modify(id);
        // The new order of use must be in the index, since the reopened store knows only what was
        // saved there.
        ASSERT_TRUE(s.saveMap());
    }
    Storage s;
    s.createStorage("ReopeningAHundredFilesKeepsTheFiftyMostRecentlyUsed");
    EXPECT_EQ(s.fileCount(), 50u);
    for (long long id = 1; id <= 100; ++id) {
        // After the touches the order of use is 11 to 100, then 1 to 10. The newest fifty are
        // therefore 61 to 100 and 1 to 10.
        bool kept = id <= 10 || id > 60;
        EXPECT_EQ(s.hasFile(id), kept) << id;
        EXPECT_EQ(fu()->isFileExist(s.fullPath(id)), kept) << id;
    }
    // 99 files are left alone.
    for (long long id = 101; id < 150; ++id) put(s, id);
    // The 50 kept files plus ids 101 to 149 make 99, one short of the count that starts the
    // trimming.
    ASSERT_TRUE(s.saveMap());
    Storage t;
    t.createStorage("ReopeningAHundredFilesKeepsTheFiftyMostRecentlyUsed");
    EXPECT_EQ(t.fileCount(), 99u);
}

TEST(Storage, TruncatedFileIsForgottenOthersStay) {
    Storage s;
    s.createStorage("TruncatedFileIsForgottenOthersStay");
    put(s, 1);
    put(s, 2);
    // The index still records the 7 bytes of "file-1#", so the 3 bytes left on disk give the
    // damage away.
    std::string shorter = content(1).substr(0, 3);
    ASSERT_TRUE(fu()->writeStringToFile(shorter, s.fullPath(1)));
    EXPECT_EQ(read(s, 1), "");
    EXPECT_FALSE(s.hasFile(1));
    EXPECT_FALSE(fu()->isFileExist(s.fullPath(1)));
    EXPECT_EQ(read(s, 2), content(2));
    // A file gone from disk is forgotten the same way.
    fu()->removeFile(s.fullPath(2));
    EXPECT_EQ(read(s, 2), "");
    EXPECT_FALSE(s.hasFile(2));
}

TEST(Storage, FilesTheIndexDoesNotNameAreRemovedOnOpen) {
    {
        Storage s;
        s.createStorage("FilesTheIndexDoesNotNameAreRemovedOnOpen");
        put(s, 1);
        ASSERT_TRUE(s.saveMap());
        put(s, 2);  // then the app is killed: the index never names it
        // A name in the style of a temporary file, left as if a write had been cut off.
        ASSERT_TRUE(fu()->writeStringToFile("x", s.getFolder() + "3.tmp77-0"));
    }
    Storage s;
    s.createStorage("FilesTheIndexDoesNotNameAreRemovedOnOpen");
    EXPECT_EQ(read(s, 1), content(1));
    // The sweep must spare the index itself, although no entry names it.
    EXPECT_TRUE(fu()->isFileExist(s.getMapPath()));
    EXPECT_FALSE(fu()->isFileExist(s.fullPath(2)));
    EXPECT_FALSE(fu()->isFileExist(s.getFolder() + "3.tmp77-0"));
}

TEST(Storage, EmptyStoreWritesNoIndex) {
    Storage s;
    s.createStorage("EmptyStoreWritesNoIndex");
    // Saving with nothing to record still succeeds.
    EXPECT_TRUE(s.saveMap());
    EXPECT_FALSE(fu()->isFileExist(s.getMapPath()));
    put(s, 5);
    ASSERT_TRUE(s.saveMap());
    EXPECT_TRUE(fu()->isFileExist(s.getMapPath()));
    s.deleteFile(5);
    EXPECT_FALSE(fu()->isFileExist(s.fullPath(5)));
    // The stale index would name a file that is gone.
    EXPECT_TRUE(s.saveMap());
    EXPECT_FALSE(fu()->isFileExist(s.getMapPath()));
}

// Builds the index's 32-bit fields, low byte first: 1 becomes 01 00 00 00.
std::string le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

TEST(Storage, UntrustworthyIndexWipesTheCache) {
    // One entry takes 28 bytes: id 8, version 8, size 4 and time of use 8. Before the entries come
    // a 4-byte format number, which must be 1, and a 4-byte count.
    std::string entry(28, '\0');
    struct Case {
        const char* what;
        std::string index;
    } cases[] = {
        {"short", std::string("\x01\x00\x00", 3)},
        {"unknown format", le32(2) + le32(1) + entry},
        {"count larger than its bytes", le32(1) + le32(5) + entry},
        {"huge count", le32(1) + le32(0x7fffffff) + entry},
        {"negative count", le32(1) + le32(0xffffffffu)},
        {"trailing bytes", le32(1) + le32(1) + entry + "x"},
    };
    for (const auto& c : cases) {
        {
            Storage s;
            s.createStorage("UntrustworthyIndexWipesTheCache");
            put(s, 77);
            // Replaces the index by hand after file 77 is on disk, so reopening meets a bad index
            // beside a real file.
            ASSERT_TRUE(fu()->writeStringToFile(c.index, s.getMapPath()));
        }
        Storage s;
        s.createStorage("UntrustworthyIndexWipesTheCache");
        EXPECT_EQ(s.fileCount(), 0u) << c.what;
        EXPECT_FALSE(fu()->isFileExist(s.fullPath(77))) << c.what;
        EXPECT_TRUE(fu()->isDirectoryExist(s.getFolder())) << c.what;
        put(s, 78);  // and the cache works afterwards
        EXPECT_EQ(read(s, 78), content(78)) << c.what;
        // Removes the whole folder, so the next case starts from nothing.
        s.cleanCache();
        EXPECT_FALSE(fu()->isDirectoryExist(s.getFolder()));
    }
}

std::string le64(uint64_t v) { return le32(static_cast<uint32_t>(v)) + le32(static_cast<uint32_t>(v >> 32)); }

TEST(Storage, RecencySurvivesThe32BitWrapOfTheClock) {
    Storage s;
    s.createStorage("wrap");
    // A count of 100 is enough to make the reopened store trim to fifty.
    std::string index = le32(1) + le32(100);
    for (long long id = 1; id <= 100; ++id) {
        // Each file holds one byte to match the size of 1 in its entry.
        ASSERT_TRUE(fu()->writeStringToFile("x", s.fullPath(id)));
        // Use times that cross 2^31 milliseconds halfway through.
        index += le64(static_cast<uint64_t>(id)) + le64(1) + le32(1) + le64(0x7FFFFF00ull + 8 * id);
    }
    ASSERT_TRUE(fu()->writeStringToFile(index, s.getMapPath()));
    Storage t;
    t.createStorage("wrap");
    ASSERT_EQ(t.fileCount(), 50u);
    // Times start 256 below 2^31 and rise by 8, so id 32 lands on 2^31 exactly. Read as signed
    // 32-bit numbers, ids 32 to 100 would look older than 1 to 31, and some of 51 to 100 would be
    // dropped.
    for (long long id = 51; id <= 100; ++id) EXPECT_TRUE(t.hasFile(id)) << id;
}

TEST(Storage, FailedWriteForgetsTheFile) {
    Storage s;
    s.createStorage("FailedWriteForgetsTheFile");
    put(s, 3);
    // A folder where the file should go makes the write fail.
    fu()->removeFile(s.fullPath(3));
    ASSERT_TRUE(fu()->createDirectory(s.fullPath(3) + "/x"));
    // The earlier version of the file is forgotten as well, so the index can't point at content
    // that is gone.
    EXPECT_EQ(s.saveFile(3, "abc", 3, 2), "");
    EXPECT_FALSE(s.hasFile(3));
}

TEST(Storage, ManagerSavesTheIndexWhenPaused) {
    SuperManager* m = SuperManager::getInstance();
    m->createStorage("brennvale-resource");
    m->saveFile(10, "abc", 3, 4);
    EXPECT_EQ(m->getVersion(10), 4);  // the cache's getVersion beside the manager's own
    // No saveMap call is made here; pausing alone has to write the index.
    m->pause();
    EXPECT_TRUE(fu()->isFileExist(m->getMapPath()));
    SuperManager::destroyInstance();
}

}  // namespace
