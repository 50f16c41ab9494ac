#include <gtest/gtest.h>

#include "platform/engine/net/SocketIOPacket.h"

using engine::SocketIOPacket;
using K = SocketIOPacket::Kind;

TEST(SocketIOPacket, EachFrameDecodesToItsKindNameAndData) {
    struct Case {
        const char* frame;
        K kind;
        const char* name;
        const char* data;
    };
    const Case cases[] = {
        {"2", K::Ping, "", ""},
        {"2probe", K::Ping, "", "probe"},
        {"3", K::Pong, "", ""},
        {"1", K::Close, "", ""},
        {"6", K::Noop, "", ""},
        {"40{\"sid\":\"abc\"}", K::Connect, "", "{\"sid\":\"abc\"}"},
        {"40/,{\"sid\":\"abc\"}", K::Connect, "", "{\"sid\":\"abc\"}"},
        {"41", K::Disconnect, "", ""},
        {"42[\"api\",{\"id\":3,\"result\":{\"ec\":0}}]", K::Event, "api", "{\"id\":3,\"result\":{\"ec\":0}}"},
        // A string argument is handed over as its content: peers that send JSON inside a string work too.
        {"42[\"api\",\"{\\\"id\\\":1}\"]", K::Event, "api", "{\"id\":1}"},
        {"42[\"authenticated\"]", K::Event, "authenticated", ""},
        {"4217[\"api\",1]", K::Event, "api", "1"},  // an acknowledgement id is skipped
        {"42/,[\"api\",[1,2]]", K::Event, "api", "[1,2]"},
        {"42/admin,[\"api\",1]", K::Ignored, "", ""},
        {"43[1]", K::Ignored, "", ""},
        // The game never sends attachments: placeholders are refused, not read as data.
        {"451-[\"bin\",{\"_placeholder\":true,\"num\":0}]", K::Malformed, "", nullptr},
        {"461-[{\"_placeholder\":true,\"num\":0}]", K::Malformed, "", nullptr},
        // Life-cycle names belong to the connection, never to the peer.
        {"42[\"connect\"]", K::Malformed, "", nullptr},
        {"42[\"disconnect\",{}]", K::Malformed, "", nullptr},
        {"42/,[\"connect_error\",1]", K::Malformed, "", nullptr},
        {"44{\"message\":\"Invalid namespace\"}", K::ConnectError, "", "Invalid namespace"},
        {"", K::Malformed, "", nullptr},
        {"9", K::Malformed, "", nullptr},
        {"4", K::Malformed, "", nullptr},
        {"42not json", K::Malformed, "", nullptr},
        {"42[]", K::Malformed, "", nullptr},
        {"42[1,2]", K::Malformed, "", nullptr},
        {"42[\"api\",1", K::Malformed, "", nullptr},
        {"42[\"api\",1]trailing", K::Malformed, "", nullptr},
        {"0not json", K::Malformed, "", nullptr},
    };
    for (const Case& c : cases) {
        SocketIOPacket p = SocketIOPacket::decode(c.frame);
        EXPECT_EQ(p.kind, c.kind) << c.frame;
        EXPECT_EQ(p.name, c.name) << c.frame;
        if (c.data) {
            EXPECT_EQ(p.data, c.data) << c.frame;
        }
    }
}

// Hostile nesting must be refused without recursing: 100,000 levels used to exhaust the stack.
TEST(SocketIOPacket, DeepNestingIsRefusedAndShallowPasses) {
    auto nested = [](const std::string& head, int depth, const std::string& tail) {
        return head + std::string(depth, '[') + std::string(depth, ']') + tail;
    };
    for (const std::string& f : {nested("42[\"api\",", 100000, "]"), nested("0", 100000, ""),
                                 nested("44", 100000, ""), nested("42[\"api\",\"]\",", 600, "]")}) {
        SocketIOPacket p = SocketIOPacket::decode(f);
        EXPECT_TRUE(p.kind == K::Malformed || p.kind == K::ConnectError) << f.substr(0, 20);
    }
    SocketIOPacket ok = SocketIOPacket::decode(nested("42[\"api\",", 500, "]"));
    ASSERT_EQ(ok.kind, K::Event);
    EXPECT_EQ(ok.data.size(), 1000u);
    // Brackets inside strings do not count.
    EXPECT_EQ(SocketIOPacket::decode("42[\"api\",\"" + std::string(2000, '[') + "\"]").kind, K::Event);
    // A zero byte ends nothing: the rest of the frame still has to be read.
    EXPECT_EQ(SocketIOPacket::decode(std::string("42[\"api\",1]\0[\"x\"]", 18)).kind, K::Malformed);
}

TEST(SocketIOPacket, OpenCarriesHeartbeatTiming) {
    SocketIOPacket p = SocketIOPacket::decode(
        "0{\"sid\":\"x\",\"upgrades\":[],\"pingInterval\":300,\"pingTimeout\":200,\"maxPayload\":1000000}");
    ASSERT_EQ(p.kind, K::Open);
    EXPECT_EQ(p.pingInterval, 300);
    EXPECT_EQ(p.pingTimeout, 200);
    EXPECT_EQ(p.maxPayload, 1000000);
    // Missing or absurd timings fall back to the protocol defaults.
    SocketIOPacket q = SocketIOPacket::decode("0{\"pingInterval\":-5}");
    ASSERT_EQ(q.kind, K::Open);
    EXPECT_EQ(q.pingInterval, 25000);
    EXPECT_EQ(q.pingTimeout, 20000);
}

TEST(SocketIOPacket, EncodeEventRoundTrips) {
    struct Case {
        const char* name;
        const char* arg;
        const char* frame;
    };
    const Case cases[] = {
        {"api", "{\"id\":1,\"params\":{\"a\":\"b\"}}", "42[\"api\",{\"id\":1,\"params\":{\"a\":\"b\"}}]"},
        {"authentication", "{}", "42[\"authentication\",{}]"},
        // Not JSON: travels as a string, so it can never break out of the array.
        {"api", "1],[\"evil\"", "42[\"api\",\"1],[\\\"evil\\\"\"]"},
        {"quo\"te", "2", "42[\"quo\\\"te\",2]"},
        // Accepted by a lenient reader, but not one whole JSON text: these go as strings.
        {"api", "\xEF\xBB\xBF{}", "42[\"api\",\"\xEF\xBB\xBF{}\"]"},
    };
    for (const Case& c : cases) {
        std::string f = SocketIOPacket::encodeEvent(c.name, c.arg);
        EXPECT_EQ(f, c.frame);
        SocketIOPacket p = SocketIOPacket::decode(f);
        ASSERT_EQ(p.kind, K::Event) << f;
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.data, c.arg);
    }
    // Stray bytes that no peer could read as UTF-8 travel as U+FFFD.
    EXPECT_EQ(SocketIOPacket::encodeEvent("api", "\xEF{}"), "42[\"api\",\"\xEF\xBF\xBD{}\"]");
    EXPECT_EQ(SocketIOPacket::encodeEvent("api", "\xBF" "1\xBB"), "42[\"api\",\"\xEF\xBF\xBD" "1\xEF\xBF\xBD\"]");
    std::string zero("1\0junk", 6);
    EXPECT_EQ(SocketIOPacket::encodeEvent("api", zero), "42[\"api\",\"1\\u0000junk\"]");
    EXPECT_EQ(SocketIOPacket::decode(SocketIOPacket::encodeEvent("api", zero)).data, zero);
    EXPECT_EQ(SocketIOPacket::encodePong("probe"), "3probe");
    EXPECT_EQ(SocketIOPacket::encodeConnect(), "40");
}

// Whatever name the decoder hands out or a caller gives, the encoder sends a frame the decoder
// reads back to the same name: an escaped lone surrogate or raw bytes that are no UTF-8 went
// out raw and the frame was then refused, by the peer and by our own decoder.
TEST(SocketIOPacket, EveryEventNameSurvivesARoundTrip) {
    const std::string names[] = {
        SocketIOPacket::decode("42[\"\\uDDDD\"]").name,
        SocketIOPacket::decode("42[\"a\\uD800b\"]").name,
        "\xED\xB7\x9D",
        "\xFFname",
        "api",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        SocketIOPacket once = SocketIOPacket::decode(SocketIOPacket::encodeEvent(name, "{}"));
        ASSERT_EQ(once.kind, K::Event) << once.data;
        SocketIOPacket twice = SocketIOPacket::decode(SocketIOPacket::encodeEvent(once.name, "{}"));
        ASSERT_EQ(twice.kind, K::Event);
        EXPECT_EQ(twice.name, once.name);
    }
    EXPECT_EQ(SocketIOPacket::decode(SocketIOPacket::encodeEvent("api", "{}")).name, "api");
}
