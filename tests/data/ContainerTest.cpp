/*
 * Tests how Obj trees are kept in encrypted containers, along with the file helpers beneath them.
 * A container is a two-byte key length, low byte first, then the key and then the body holding the
 * tree. encryptAndSave and openAndDecrypt work on files, while encryptContainer and
 * decryptContainer do the same in memory. Reading adds to the target on success and must leave it
 * untouched on failure.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/EntryCrypto.h"
#include "core/EntryFiles.h"
#include "core/Obj.h"
#include "platform/engine/io/FileUtils.h"

namespace {

std::string writable(const std::string& name) { return engine::FileUtils::getInstance()->getWritablePath() + name; }

// Mixes Int, Int64, Double, text and nested containers. The caller owns the result and adopts it
// into a RefPtr.
Obj* sampleTree() {
    Obj* root = new Obj(Obj::Map);
    root->add("int", 7);
    root->add("big", 1LL << 40);
    root->add("pi", 3.25);
    root->add("text", "héllo");
    Obj* list = Obj::create(Obj::Array);
    list->add("a");
    list->add(2);
    Obj* inner = Obj::create(Obj::Map);
    inner->add("deep", "yes");
    list->add(inner);
    root->add("list", list);
    return root;
}

TEST(Scramble, ChainedXorMatchesItsDefinitionAndRoundTrips) {
    const std::string key = "k3y";
    std::string plain = "The quick brown fox";
    std::string c = plain;
    // Scrambling happens in place, so it runs on a copy and plain stays for comparison.
    entry::xorEncrypt(&c[0], static_cast<int>(c.size()), key);
    unsigned char prev = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        // Combines the previous scrambled byte, the key byte and the plain byte, with the key
        // starting over after its end. As prev begins at 0, the first byte is 'T' ^ 'k', or 0x54 ^
        // 0x6b = 0x3f.
        unsigned char expect = prev ^ static_cast<unsigned char>(key[i % key.size()]) ^ static_cast<unsigned char>(plain[i]);
        ASSERT_EQ(static_cast<unsigned char>(c[i]), expect) << i;
        prev = expect;
    }
    EXPECT_EQ(static_cast<unsigned char>(c[0]), static_cast<unsigned char>('T' ^ 'k'));
    std::string back = c;
    entry::xorDecrypt(&back[0], static_cast<int>(back.size()), key);
    EXPECT_EQ(back, plain);
    // Chained: changing one plain byte changes every scrambled byte after it.
    std::string other = plain;
    other[3] ^= 1;
    entry::xorEncrypt(&other[0], static_cast<int>(other.size()), key);
    // The flipped bit travels on through each previous byte, so all later bytes differ by that
    // same bit and none can match.
    for (size_t i = 3; i < plain.size(); ++i) EXPECT_NE(other[i], c[i]) << i;
    EXPECT_EQ(other.substr(0, 3), c.substr(0, 3));
}

TEST(Container, RoundTripKeepsTheTree) {
    engine::RefPtr<Obj> tree = engine::RefPtr<Obj>::adopt(sampleTree());
    ASSERT_TRUE(entry::encryptAndSave(tree.get(), writable("box.bin"), 12));
    char* raw = nullptr;
    int n = entry::readFile(writable("box.bin"), raw);
    // Two length bytes and a 12-byte key make 14, so anything beyond that is body.
    ASSERT_GT(n, 14);
    EXPECT_EQ(static_cast<unsigned char>(raw[0]) | (static_cast<unsigned char>(raw[1]) << 8), 12);
    // The generated key consists of printable ASCII.
    for (int i = 2; i < 14; ++i) EXPECT_TRUE(raw[i] >= 32 && raw[i] <= 126);
    // readFile hands over a buffer that the caller must free.
    std::free(raw);

    Obj back(Obj::Map);
    ASSERT_TRUE(entry::openAndDecrypt(&back, writable("box.bin")));
    EXPECT_EQ(back.toString(), tree->toString());
    // Int and Int64 look alike in the JSON text, so the types need a check of their own.
    EXPECT_EQ(back.at("big")->getObjType(), Obj::Int64);
    EXPECT_EQ(back.at("int")->getObjType(), Obj::Int);

    // Reading adds to what the target holds: its own keys stay, the file's win on a clash.
    Obj small(Obj::Map);
    small.add("a", 1);
    small.add("b", "file");
    ASSERT_TRUE(entry::encryptAndSave(&small, writable("small.bin"), 3));
    Obj held(Obj::Map);
    held.add("b", "held");
    held.add("c", 3);
    ASSERT_TRUE(entry::openAndDecrypt(&held, writable("small.bin")));
    EXPECT_EQ(held.size(), 3);
    EXPECT_EQ(held.getString("b", ""), "file");
    EXPECT_EQ(held.getInt("c", 0), 3);
    EXPECT_EQ(held.getInt("a", 0), 1);
}

TEST(Container, BadContainersFailAndLeaveTheTargetAlone) {
    engine::RefPtr<Obj> tree = engine::RefPtr<Obj>::adopt(sampleTree());
    std::string good;
    ASSERT_TRUE(entry::encryptContainer(tree.get(), "abcd", good));

    std::string zeroKey = good;
    zeroKey[0] = 0;
    zeroKey[1] = 0;
    std::string keyPastEnd = good;
    keyPastEnd[0] = static_cast<char>(0xff);
    keyPastEnd[1] = static_cast<char>(0xff);
    // Keeps the length and the four key bytes, six in all, so the failure has to come from the
    // body.
    std::string garbage = good.substr(0, 6) + std::string(40, '\x5a');
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"one byte", good.substr(0, 1)},
        {"zero key length", zeroKey},
        {"key longer than the file", keyPastEnd},
        {"key only", good.substr(0, 6)},
        {"truncated body", good.substr(0, good.size() - 3)},
        {"body not an encoding", garbage},
    };
    for (const auto& c : cases) {
        Obj target(Obj::Map);
        // An entry already present reveals a partial read, above all for the truncated body, whose
        // first bytes are still right.
        target.add("kept", 1);
        EXPECT_FALSE(entry::decryptContainer(c.bytes.data(), static_cast<int>(c.bytes.size()), &target)) << c.what;
        EXPECT_EQ(target.toString(), "{\"kept\":1}") << c.what;
    }
    Obj target(Obj::Map);
    EXPECT_FALSE(entry::openAndDecrypt(&target, writable("missing.bin")));
}

TEST(Container, RefusesValuesOverTheFormatLimits) {
    Obj big(Obj::Array);
    // 32768 is one more than a signed 16-bit count can hold.
    for (int i = 0; i < 32768; ++i) big.add(i);
    EXPECT_FALSE(entry::encryptAndSave(&big, writable("big.bin"), 4));
    // A refused value leaves no file behind, so encoding has to succeed before anything is
    // written.
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(writable("big.bin")));
    std::string out;
    EXPECT_FALSE(entry::encryptContainer(&big, "", out));
}

TEST(Files, WritesReadsAndFoldersWorkAndAMissingFileReadsAsNothing) {
    ASSERT_TRUE(entry::writeFile(writable("f.txt"), "abc", 3));
    EXPECT_EQ(entry::getFileSize(writable("f.txt")), 3);
    EXPECT_EQ(entry::getFileSize(writable("nothing")), 1);  // -1 of a missing file, as its absolute value
    // Starts as a non-null pointer to show that readFile resets it even when there is nothing to
    // read.
    char* out = reinterpret_cast<char*>(1);
    EXPECT_EQ(entry::readFile(writable("nothing"), out), 0);
    EXPECT_EQ(out, nullptr);
    // Creates both levels in one call.
    EXPECT_TRUE(entry::createFolder(writable("a/b")));
    EXPECT_TRUE(entry::writeFile(writable("a/b/c"), "", 0));
    // The folder still contains b and its file, so removal has to work on the whole tree.
    EXPECT_TRUE(entry::removeFolder(writable("a")));
    EXPECT_FALSE(engine::FileUtils::getInstance()->isDirectoryExist(writable("a")));
}

}  // namespace
