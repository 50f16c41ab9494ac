/*
 * Checks the binary codec that writes an Obj tree into a growing byte buffer and rebuilds it from
 * those bytes. A value starts with a type tag and a 16-bit count, followed by its children, and a
 * reader stops with its failed flag set when the data runs out. Null children are left out on
 * writing, so comparisons have to skip them. Exact bytes, buffer growth, random round trips and
 * the refusal of cut, corrupt or oversized data are covered in turn.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Obj.h"
#include "core/SmBuffer.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/base/Rand48.h"

namespace {

std::vector<unsigned char> bytesOf(const SmBuffer& b) {
    // The capacity may exceed what was written, so the copy ends at the position.
    return std::vector<unsigned char>(b.getData(), b.getData() + b.getPosition());
}

TEST(SmBuffer, GoldenEncodingOfASmallMap) {
    Obj m;
    m.add("a", 1);
    SmBuffer b(4);
    ASSERT_TRUE(b.writeObj(&m));
    // Map tag 02, count 01 00, key length 01 00, the letter a as 61, Int tag 04, then 1 in four
    // bytes, low byte first.
    std::vector<unsigned char> want = {0x02, 0x01, 0x00, 0x01, 0x00, 0x61, 0x04, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(bytesOf(b), want);
}

TEST(SmBuffer, PrimitivesAreLittleEndian) {
    SmBuffer b(1);
    // Just the low 16 bits are kept: 0x12345 is stored as 45 23 and reads back as 0x2345.
    b.putShort(0x12345);
    b.putInt(-2);
    b.putInt64(0x0102030405060708LL);
    b.putDouble(1.5);
    b.putString("hé");
    std::vector<unsigned char> bytes = bytesOf(b);
    // A string is a two-byte length and its UTF-8 bytes; é takes two of them, so the text counts
    // 3.
    ASSERT_EQ(bytes.size(), 2u + 4 + 8 + 8 + 2 + 3);
    EXPECT_EQ(bytes[0], 0x45);
    EXPECT_EQ(bytes[1], 0x23);
    EXPECT_EQ(bytes[2], 0xfe);
    EXPECT_EQ(bytes[6], 0x08);
    EXPECT_EQ(bytes[13], 0x01);

    SmBuffer r(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), true);
    EXPECT_EQ(r.getShort(), 0x2345);
    EXPECT_EQ(r.getInt(), -2);
    EXPECT_EQ(r.getInt64(), 0x0102030405060708LL);
    EXPECT_EQ(r.getDouble(), 1.5);
    EXPECT_EQ(r.getString(), "hé");
    // Reading exactly to the end is no failure; the flag is set by the next read.
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.getChar(), 0);  // past the end
    EXPECT_TRUE(r.failed());
}

TEST(SmBuffer, AFullBufferGrowsByWhatTheWriteNeedsAndKeepsItsBytes) {
    struct Case {
        int write;
        int expectCapacity;
    } cases[] = {{1, 10}, {3, 12}};  // byte by byte: 8 -> 10 -> 12
    for (auto c : cases) {
        SmBuffer b(8);
        // Fills the buffer exactly, so the next write is the first that has to grow it.
        for (int i = 0; i < 8; ++i) b.putChar('x');
        ASSERT_EQ(b.bufferLength(), 8);
        for (int i = 0; i < c.write; ++i) b.putChar('y');
        EXPECT_EQ(b.bufferLength(), c.expectCapacity) << c.write;
        EXPECT_EQ(b.getData()[7], 'x');
    }
    SmBuffer four(8);
    four.putInt64(1);
    four.putInt(7);  // one 4-byte write: 8 -> 12
    EXPECT_EQ(four.bufferLength(), 12);
    SmBuffer b(0);
    b.setPosition(5);
    // Moving the position past the end grows the buffer too, even from a capacity of 0.
    EXPECT_GE(b.bufferLength(), 10);
}

// Returns a tree that the caller must release. Above depth 3 the draw is capped at 4, which rules
// out the recursive branch, so no container lies deeper than level 4.
Obj* randomTree(engine::Rand48& rng, int depth) {
    Obj* v = new Obj(rng.nextInt(0, 1) ? Obj::Map : Obj::Array);
    int n = rng.nextInt(0, 6);
    for (int i = 0; i < n; ++i) {
        Obj* c;
        switch (rng.nextInt(0, depth > 3 ? 4 : 6)) {
            case 0: c = new Obj(static_cast<int>(rng.nextLong()) - (1 << 30)); break;
            case 1: c = new Obj(static_cast<long long>(rng.nextLong()) * 1000003LL); break;
            case 2: c = new Obj(rng.nextDouble() * 1000 - 500); break;
            // Letters beyond ASCII make the byte length differ from the number of characters.
            case 3: c = new Obj(std::string("ünï-") + std::to_string(rng.nextLong())); break;
            case 4: c = new Obj(Obj::Null); break;
            default: c = randomTree(rng, depth + 1); break;
        }
        if (v->type == Obj::Map) v->add("k" + std::to_string(i), c);
        else v->add(c);
        c->release();
    }
    return v;
}

// Compares non-null content: the codec drops Null children.
void expectSameTree(const Obj* a, const Obj* b) {
    // A failed ASSERT returns from this call alone, which requires a void function; callers
    // further up carry on comparing.
    ASSERT_EQ(a->type, b->type);
    if (a->type == Obj::Map) {
        int nonNull = 0;
        for (auto& kv : a->map) {
            if (kv.second->type == Obj::Null) continue;
            ++nonNull;
            ASSERT_TRUE(b->contain(kv.first));
            expectSameTree(kv.second, b->at(kv.first));
        }
        // Looking up the keys of a would miss extra ones in b, so the sizes are compared as well.
        EXPECT_EQ(nonNull, b->size());
    } else if (a->type == Obj::Array) {
        // Counts places in b, where Nulls are gone: for 1, Null, "x" in a, the "x" is compared
        // with index 1 of b.
        int j = 0;
        for (const Obj* c : a->array) {
            if (c->type == Obj::Null) continue;
            ASSERT_LT(j, b->size());
            expectSameTree(c, b->at(j++));
        }
        EXPECT_EQ(j, b->size());
    } else {
        EXPECT_EQ(a->string, b->string);
        EXPECT_EQ(a->number, b->number);
    }
}

TEST(SmBuffer, RandomTreesRoundTripWithTypes) {
    // The fixed seed gives the same trees on each run, so a failure can be repeated.
    engine::Rand48 rng(42);
    for (int i = 0; i < 200; ++i) {
        Obj* tree = randomTree(rng, 0);
        SmBuffer w(16);
        ASSERT_TRUE(w.writeObj(tree));
        SmBuffer r(w.getData(), w.getPosition(), true);
        // Starts as Null; readObj gives it the type named by the leading tag.
        Obj back(Obj::Null);
        ASSERT_TRUE(r.readObj(&back));
        expectSameTree(tree, &back);
        tree->release();
    }
}

TEST(SmBuffer, NullElementsAreDropped) {
    Obj a(Obj::Array);
    a.add(1);
    Obj* n = new Obj(Obj::Null);
    a.add(n);
    n->release();
    a.add("x");
    SmBuffer w(8);
    // The stored count has to be 2, not 3, or the reader would look for an element that was not
    // written.
    ASSERT_TRUE(w.writeObj(&a));
    SmBuffer r(w.getData(), w.getPosition(), true);
    Obj back(Obj::Null);
    ASSERT_TRUE(r.readObj(&back));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.getInt(0), 1);
    EXPECT_EQ(back.getString(1), "x");
}

TEST(SmBuffer, EveryTruncationFailsCleanly) {
    engine::Rand48 rng(7);
    Obj* tree = randomTree(rng, 0);
    tree->add(std::string("tail"));
    SmBuffer w(16);
    ASSERT_TRUE(w.writeObj(tree));
    for (int cut = 0; cut < w.getPosition(); ++cut) {
        // An exact-size copy, so a read past the end would show under the sanitizers.
        SmBuffer r(w.getData(), cut, true);
        Obj back(Obj::Null);
        EXPECT_FALSE(r.readObj(&back)) << cut;
        EXPECT_TRUE(r.failed());
    }
    tree->release();
}

TEST(SmBuffer, CorruptTagsAndCountsFail) {
    const std::vector<std::vector<unsigned char>> inputs = {
        {0x01, 0x01, 0x00, 0x09},                    // unknown element tag
        {0x01, 0x05, 0x00, 0x04, 1, 0, 0, 0},        // count larger than the data
        {0x02, 0x01, 0x00, 0xff, 0xff, 'a'},         // key longer than the data
        {0x01, 0x01, 0x00, 0x03, 0x10, 0x00, 'x'},   // text longer than the data
    };
    for (const auto& in : inputs) {
        SmBuffer r(reinterpret_cast<const char*>(in.data()), static_cast<int>(in.size()), true);
        Obj back(Obj::Null);
        EXPECT_FALSE(r.readObj(&back));
    }
    // A negative count reads as nothing, as the format takes it signed.
    std::vector<unsigned char> negative = {0x01, 0xff, 0xff};
    // As a signed 16-bit number, ff ff is -1, so no elements follow and the result is an empty
    // array.
    SmBuffer r(reinterpret_cast<const char*>(negative.data()), 3, true);
    Obj back(Obj::Null);
    EXPECT_TRUE(r.readObj(&back));
    EXPECT_EQ(back.size(), 0);
}

TEST(SmBuffer, WritersRefuseWhatTheFormatCannotHold) {
    Obj big(Obj::Array);
    // One element past the limit: the writer has to report failure, not store a count that wrapped
    // round.
    for (int i = 0; i < SmBuffer::kMaxCount + 1; ++i) big.add(i);
    SmBuffer w1(16);
    EXPECT_FALSE(w1.writeObj(&big));

    Obj longText(Obj::Array);
    longText.add(std::string(SmBuffer::kMaxText + 1, 'x'));
    SmBuffer w2(16);
    EXPECT_FALSE(w2.writeObj(&longText));

    Obj fits(Obj::Array);
    // The limit itself is allowed, so the check must refuse only longer texts.
    fits.add(std::string(SmBuffer::kMaxText, 'x'));
    SmBuffer w3(16);
    EXPECT_TRUE(w3.writeObj(&fits));
}

TEST(SmBuffer, ScalarAtTheTopIsItsTagAndZeroCount) {
    Obj s("x");
    SmBuffer w(4);
    ASSERT_TRUE(w.writeObj(&s));
    // The text "x" is not written at all, so a scalar keeps its value only as a child of a map or
    // array.
    std::vector<unsigned char> want = {0x03, 0x00, 0x00};
    EXPECT_EQ(bytesOf(w), want);
}

TEST(SmBuffer, ReadersAddToWhatTheTargetHolds) {
    Obj m;
    m.add("b", 2);
    SmBuffer w(4);
    ASSERT_TRUE(w.writeObj(&m));
    SmBuffer r(w.getData(), w.getPosition(), true);
    Obj target;
    // The target is not cleared first, so a caller wanting just the stored content must pass an
    // empty one.
    target.add("a", 1);
    ASSERT_TRUE(r.readObj(&target));
    EXPECT_EQ(target.size(), 2);
}

TEST(SmBuffer, ASavedBufferReadsBackAndAMissingFileReadsAsEmpty) {
    Obj m;
    m.add("level", 3);
    SmBuffer w(4);
    ASSERT_TRUE(w.writeObj(&m));
    ASSERT_TRUE(w.save("buffer-test.bin"));
    SmBuffer r(engine::FileUtils::getInstance()->getWritablePath() + "buffer-test.bin");
    Obj back(Obj::Null);
    ASSERT_TRUE(r.readObj(&back));
    EXPECT_EQ(back.getInt("level", 0), 3);
    // Opening a missing file raises no error by itself; the failure shows once something is read.
    SmBuffer missing(std::string("/no/such/file"));
    EXPECT_EQ(missing.bufferLength(), 0);
    Obj none(Obj::Null);
    EXPECT_FALSE(missing.readObj(&none));
}

}  // namespace
