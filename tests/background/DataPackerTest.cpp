/*
 * Writes pack lists, both valid and damaged, into the packer's folder and checks that it reads
 * either all records or none.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/DataPacker.h"
#include "core/SmBuffer.h"
#include "platform/engine/io/FileUtils.h"

namespace {
// count goes into the header and records is how many really follow, so a test can make the two
// disagree.
std::string packInfos(int format, int count, int records) {
    SmBuffer b;
    b.putInt(format);
    b.putInt(count);
    for (int i = 0; i < records; ++i) {
        b.putString("pack" + std::to_string(i));
        b.putInt(i);
        b.putInt(10 * i);
        b.putInt(-i);
    }
    return std::string(b.getData(), size_t(b.getPosition()));
}
}  // namespace

TEST(DataPacker, MakesItsFoldersAndReadsPackInfos) {
    auto* fu = engine::FileUtils::getInstance();
    const std::string dir = fu->getWritablePath() + "downloaded/";
    {
        // This first packer only creates the folders; the list is written after it is gone, and
        // the second one reads it while being constructed.
        DataPacker p;
        EXPECT_EQ(p.getPackFolder(), dir);
        EXPECT_TRUE(fu->isDirectoryExist(dir + "downloadcache/"));
        EXPECT_TRUE(p.getPackInfos().empty());
    }
    fu->writeStringToFile(packInfos(3, 2, 2), dir + "packinfos.dat");
    DataPacker p;
    ASSERT_EQ(p.getPackInfos().size(), 2u);
    EXPECT_EQ(p.getPackFormat(), 3);
    EXPECT_EQ(p.getPackInfos()[1].name, "pack1");
    EXPECT_EQ(p.getPackInfos()[1].b, 10);
    EXPECT_EQ(p.getPackInfos()[1].c, -1);
}

TEST(DataPacker, CorruptPackInfosGiveNoRecords) {
    auto* fu = engine::FileUtils::getInstance();
    DataPacker p;
    std::string good = packInfos(1, 3, 3);
    struct Case { const char* name; std::string bytes; };
    // Six bytes end inside the second header number, and cutting five removes the last number and
    // part of the one before. The huge count has a single record behind it.
    for (const Case& c : {Case{"short header", good.substr(0, 6)}, Case{"cut record", good.substr(0, good.size() - 5)},
                          Case{"count too big", packInfos(1, 2000000000, 1)}, Case{"negative count", packInfos(1, -1, 0)}}) {
        fu->writeStringToFile(c.bytes, p.getPackFolder() + "packinfos.dat");
        EXPECT_FALSE(p.readPackInfos(p.getPackFolder() + "packinfos.dat")) << c.name;
        EXPECT_TRUE(p.getPackInfos().empty()) << c.name;
    }
    // A path given without a final slash gets one.
    p.setPath(fu->getWritablePath() + "elsewhere");
    EXPECT_EQ(p.getPackFolder(), fu->getWritablePath() + "elsewhere/");
}
