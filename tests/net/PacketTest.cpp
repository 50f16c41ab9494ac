// The packet wire format: header layout, framing of partial and oversized input, bodies
// scrambled, compressed, unreadable or too large once inflated, and the debug dump.
#include <gtest/gtest.h>

#include <string>

#include "core/EntryCrypto.h"
#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "net/Packet.h"
#include "tests/support/LoopbackPeer.h"

namespace {

// Serialises a packet and checks that writeJson returns the number of bytes it put in the string,
// so each test that writes through here covers that count too.
std::string written(Packet& p) {
    std::string out;
    int n = p.writeJson(out);
    EXPECT_EQ(n, static_cast<int>(out.size()));
    return out;
}

// The expected header takes flag, type, SRid, request id, time and body length in that order. The
// last 7 is the length of {"a":1}; getSize adds the 16 header bytes, giving 23.
TEST(Packet, WritesTheHeaderLittleEndianThenCompactJson) {
    Packet p;
    p.setFlag(0);
    p.setType(0x0102);
    p.setSRid(7);
    p.setRequestID(0x0A0B0C0D);
    p.setTime(0x01020304);
    p.add("a", 1);
    const std::string body = "{\"a\":1}";
    EXPECT_EQ(written(p), LoopbackPeer::header(0, 0x0102, 7, 0x0A0B0C0D, 0x01020304, 7) + body);
    EXPECT_EQ(p.getSize(), 16 + 7);

    Packet fresh;
    EXPECT_EQ(fresh.getSRid(), 128);
    Packet::setDefaultFlag(Packet::kFlagCipher);
    Packet scrambled;
    EXPECT_EQ(scrambled.getFlag(), Packet::kFlagCipher);
    // The default flag is static and shared, so it goes back to 0 here. Otherwise a later packet
    // that never calls setCipher, such as the raw one in a test below, would start out with the
    // cipher flag.
    Packet::setDefaultFlag(0);
    scrambled.setCipher(false);
    EXPECT_EQ(scrambled.getFlag(), 0);
}

// A result of 0 means more bytes are needed, a positive one is the length of the first packet, and
// -1 refuses the announced length. With a 100-byte body, 66 bytes are 16 + 50 and give 0, while
// 136 bytes give 116 and leave the 20 glued on for the next call. In 32 bits 0xFFFFFFF8 + 16 wraps
// to 8, which would look complete, so the limit must hold before anything is added.
TEST(Packet, IsAPacketOnlyOnceItsWholeBodyHasArrivedAndNeverWhenOversized) {
    const std::string body(100, ' ');
    const std::string whole = LoopbackPeer::packet(0, 1, 0, body);
    struct Case {
        const char* name;
        std::string bytes;
        int expected;
    } cases[] = {
        {"15 bytes", whole.substr(0, 15), 0},
        {"header announcing 100 with 50 present", whole.substr(0, 66), 0},
        {"complete", whole, 116},
        {"complete with the next glued on", whole + whole.substr(0, 20), 116},
        {"empty body", LoopbackPeer::header(0, 1, 0, 0, 0, 0), 16},
        {"one past the limit", LoopbackPeer::header(0, 1, 0, 0, 0, Packet::kMaxBodyLength + 1), -1},
        {"length near 2^32 (16 + n would wrap)", LoopbackPeer::header(0, 1, 0, 0, 0, 0xFFFFFFF8u), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Packet::isPacket(c.bytes.data(), static_cast<int>(c.bytes.size())), c.expected);
        Packet p;
        // readJson has to frame the input exactly as isPacket does, including the 0 and -1
        // results.
        EXPECT_EQ(p.readJson(c.bytes.data(), static_cast<int>(c.bytes.size()), ""), c.expected);
    }
    EXPECT_EQ(Packet::isPacket(nullptr, 100), 0);
}

TEST(Packet, EveryBodyKindReadsBackAsWritten) {
    SuperManager::getInstance()->setSessionKey("session-key");
    struct Case {
        const char* name;
        bool cipher;
        std::string key;  // empty: the manager's session key on both sides
        bool array;
    } cases[] = {
        {"plain map", false, "", false},
        {"plain array", false, "", true},
        {"scrambled with its key", true, "own-key", false},
        {"scrambled with the session key", true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Packet out;
        out.setType(9);
        out.setRequestID(77);
        out.setTime(123456);
        out.setKey(c.key);
        out.setCipher(c.cipher);
        if (c.array) {
            out.setObjType(Obj::Array);
            out.add("x");
            out.add(2);
        } else {
            out.add("name", "caf\xC3\xA9");
            out.add("n", 3);
        }
        std::string bytes = written(out);
        if (c.cipher) {
            EXPECT_EQ(bytes.find("name"), std::string::npos);
        }
        Packet in;
        // The reader gets the session key spelled out while the writer's own key was empty, so in
        // the last row a match shows that the writer fell back to the manager's key.
        std::string key = c.key.empty() ? "session-key" : c.key;
        ASSERT_EQ(in.readJson(bytes.data(), static_cast<int>(bytes.size()), key), static_cast<int>(bytes.size()));
        EXPECT_TRUE(in.isValid());
        EXPECT_EQ(in.getType(), 9);
        EXPECT_EQ(in.getRequestID(), 77u);
        EXPECT_EQ(in.getTime(), 123456u);
        EXPECT_EQ(in.getSRid(), 128);
        EXPECT_EQ(in.toString(), out.toString());
    }

    // A raw body is sent as it is; an empty one reads as a valid empty map.
    Packet raw;
    const char text[] = "[1,2]";
    // The length 5 leaves out the terminating zero of text. Once raw data is set, add no longer
    // changes what is sent.
    raw.setData(text, 5, true);
    raw.add("ignored", 1);
    std::string bytes = written(raw);
    EXPECT_EQ(bytes.substr(16), "[1,2]");
    Packet in;
    in.readJson(bytes.data(), static_cast<int>(bytes.size()), "");
    EXPECT_EQ(in.toString(), "[1,2]");
    std::string empty = LoopbackPeer::header(0, 4, 128, 0, 0, 0);
    Packet none;
    EXPECT_EQ(none.readJson(empty.data(), 16, ""), 16);
    EXPECT_TRUE(none.isValid());
    EXPECT_EQ(none.toString(), "{}");
}

// A complete packet with a bad body still returns its full size, so a stream reader can step over
// it to the next one; isValid and the substituted {"ec":28} tell that the body was lost.
TEST(Packet, AnUnreadableBodyIsConsumedAndReadsAsErrorTwentyEight) {
    const std::string json = "{\"gold\":5}";
    std::string scrambled = json;
    // Scrambles the copy in place. The wrong-key row uses the plain JSON under the cipher flag
    // instead, so undoing the scramble with "right" yields bytes that do not parse.
    entry::xorEncrypt(&scrambled[0], static_cast<int>(scrambled.size()), "right");
    // Far beyond the inflate cap, yet small on the wire.
    const std::string bomb = LoopbackPeer::zipped(3, std::string(Packet::kMaxBodyLength + 1, '0'));
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"not JSON", LoopbackPeer::packet(0, 3, 0, "hello"), false},
        {"JSON with trailing garbage", LoopbackPeer::packet(0, 3, 0, json + "x"), false},
        {"scrambled, right key", LoopbackPeer::packet(Packet::kFlagCipher, 3, 0, scrambled), true},
        {"scrambled, wrong key", LoopbackPeer::packet(Packet::kFlagCipher, 3, 0, json), false},
        {"compressed", LoopbackPeer::zipped(3, json), true},
        {"compressed then scrambled", LoopbackPeer::zipped(3, json, "right"), true},
        {"compressed flag on a plain body", LoopbackPeer::packet(Packet::kFlagZip, 3, 0, json), false},
        {"inflates past the limit", bomb, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Packet p;
        EXPECT_EQ(p.readJson(c.bytes.data(), static_cast<int>(c.bytes.size()), "right"), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(p.isValid(), c.valid);
        EXPECT_EQ(p.toString(), c.valid ? json : "{\"ec\":28}");
    }
}

// Masking applies to the printed text alone: the value of session must be gone, while an ordinary
// entry such as gold stays readable.
TEST(Packet, TheDumpShowsTheHeaderButNeitherTheKeyNorSecrets) {
    Packet p;
    p.setKey("k-e-y");
    p.setType(12);
    p.add("session", "abc123");
    p.add("gold", 5);
    std::string dump = p.print("> ");
    EXPECT_NE(dump.find("type=12"), std::string::npos);
    EXPECT_NE(dump.find("gold"), std::string::npos);
    EXPECT_EQ(dump.find("abc123"), std::string::npos);
    EXPECT_EQ(dump.find("k-e-y"), std::string::npos);
    EXPECT_EQ(p.getString("session", ""), "abc123");  // the packet itself is untouched
}

}  // namespace
