// One text frame of the realtime protocol (Engine.IO 4 carrying Socket.IO 5), as the client needs it.
#include "platform/engine/net/SocketIOPacket.h"

#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>

#include "platform/engine/io/JsonDepth.h"

namespace engine {

namespace {

// The text is copied into the packet, so why may point into a temporary, as it does for reserved
// names.
SocketIOPacket malformed(const char* why) {
    SocketIOPacket p;
    p.kind = SocketIOPacket::Kind::Malformed;
    p.data = why;
    return p;
}

// Accept recurses once per nesting level, so the depth check in parseWhole also bounds the stack
// used here.
std::string toJson(const rapidjson::Value& v) {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    v.Accept(w);
    return std::string(sb.GetString(), sb.GetSize());
}

// The whole text must be one JSON value (no trailing bytes, no byte-order mark, no zero byte).
bool parseWhole(rapidjson::Document& d, const char* p, size_t n) {
    // The stream reads a zero byte as the end of the text, so one inside would hide what follows.
    if (std::memchr(p, 0, n) || !jsonNestingWithin(p, n)) return false;
    rapidjson::MemoryStream ms(p, n);
    // Reads the bytes as they are: the encoded stream would skip a leading byte-order mark.
    d.ParseStream<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag, rapidjson::UTF8<>>(ms);
    return !d.HasParseError();
}

// Invalid UTF-8 would make the whole text frame unreadable for the peer: each bad byte becomes
// U+FFFD instead.
std::string validUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Sequence length by lead byte, 0 for a byte that cannot start one. 0xC0 and 0xC1 are left
        // out because they could only encode ASCII in two bytes.
        size_t len = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        bool ok = len && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (ok && len > 2) {
            unsigned char d = static_cast<unsigned char>(s[i + 1]);
            // Second bytes that fit the bit pattern but not the standard: overlong forms after
            // 0xE0 and 0xF0, surrogates after 0xED, and values above U+10FFFF after 0xF4.
            ok = !((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F));
        }
        if (ok) {
            out.append(s, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Advances one byte only, so a valid character right after a bad byte survives. A
            // cut-off sequence E2 82 at the end gives two replacement characters.
            ++i;
        }
    }
    return out;
}

// The client looks up peer events and its own notifications in one handler map, so a peer event
// called "connect" would otherwise run the connect handler. The comparison is exact and
// case-sensitive.
bool reservedName(const std::string& name) {
    // Names the client's life cycle uses: only the connection itself may raise them.
    static const char* const kReserved[] = {"connect", "connect_error", "disconnect", "disconnecting",
                                            "newListener", "removeListener"};
    for (const char* r : kReserved)
        if (name == r) return true;
    return false;
}

// Accepts 1 to 3600000 and cuts off the fraction, so 1500.9 gives 1500. A missing, non-numeric or
// out-of-range value gives the fallback, which keeps zero and negative durations out of the
// heartbeat timer.
int intField(const rapidjson::Value& obj, const char* key, int fallback) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd() || !it->value.IsNumber()) return fallback;
    double d = it->value.GetDouble();
    if (d < 1 || d > 3600000) return fallback;
    return int(d);
}

SocketIOPacket decodeMessage(const std::string& frame) {
    // frame[0] == '4': a Socket.IO packet follows.
    if (frame.size() < 2) return malformed("empty message");
    char type = frame[1];
    size_t pos = 2;
    if (pos < frame.size() && frame[pos] == '/') {
        size_t comma = frame.find(',', pos);
        std::string nsp = frame.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        if (nsp != "/") {
            SocketIOPacket p;
            p.kind = SocketIOPacket::Kind::Ignored;
            return p;
        }
        pos = comma == std::string::npos ? frame.size() : comma + 1;
    }
    SocketIOPacket p;
    switch (type) {
        case '0':
            p.kind = SocketIOPacket::Kind::Connect;
            p.data = frame.substr(pos);
            return p;
        case '1':
            p.kind = SocketIOPacket::Kind::Disconnect;
            return p;
        case '2': {
            while (pos < frame.size() && frame[pos] >= '0' && frame[pos] <= '9') ++pos;  // ack id
            rapidjson::Document d;
            if (!parseWhole(d, frame.data() + pos, frame.size() - pos) || !d.IsArray() || d.Empty() ||
                !d[0].IsString())
                return malformed("event is not a JSON array led by a name (or nests too deep)");
            // An escape may spell a lone surrogate, which is no UTF-8: the name is mended as the
            // encoder mends one, so a name read here goes out again unchanged.
            std::string name = validUtf8(std::string(d[0].GetString(), d[0].GetStringLength()));
            if (reservedName(name)) return malformed(("reserved event name from the peer: " + name).c_str());
            p.kind = SocketIOPacket::Kind::Event;
            p.name = std::move(name);
            if (d.Size() > 1) {
                const rapidjson::Value& a = d[1];
                if (a.IsString())
                    p.data.assign(a.GetString(), a.GetStringLength());
                else
                    p.data = toJson(a);
            }
            return p;
        }
        case '4': {
            p.kind = SocketIOPacket::Kind::ConnectError;
            rapidjson::Document d;
            if (parseWhole(d, frame.data() + pos, frame.size() - pos) && d.IsObject() && d.HasMember("message") &&
                d["message"].IsString())
                p.data = d["message"].GetString();
            else
                p.data = frame.substr(pos);
            return p;
        }
        case '3':
            p.kind = SocketIOPacket::Kind::Ignored;
            return p;
        case '5':
        case '6':
            // The game never sends attachments; their placeholders must not pass for data.
            return malformed("binary attachment refused");
        default:
            return malformed("unknown packet type");
    }
}

}  // namespace

// Looks at the first character only to choose the branch; an empty frame is turned away before it
// is read.
SocketIOPacket SocketIOPacket::decode(const std::string& frame) {
    if (frame.empty()) return malformed("empty frame");
    SocketIOPacket p;
    switch (frame[0]) {
        case '0': {
            rapidjson::Document d;
            if (!parseWhole(d, frame.data() + 1, frame.size() - 1) || !d.IsObject())
                return malformed("open packet is not a JSON object");
            p.kind = Kind::Open;
            // The packet's own defaults serve as fallbacks, so an open packet without timing still
            // gives a usable heartbeat.
            p.pingInterval = intField(d, "pingInterval", p.pingInterval);
            p.pingTimeout = intField(d, "pingTimeout", p.pingTimeout);
            auto it = d.FindMember("maxPayload");
            if (it != d.MemberEnd() && it->value.IsNumber()) {
                double v = it->value.GetDouble();  // saturated: the peer's number may be any size
                // Converting a double outside the range of long long is undefined, hence the
                // limits: -5 gives 0, and 1e30 gives 9000000000000000000.
                p.maxPayload = !(v > 0) ? 0 : v >= 9.0e18 ? 9000000000000000000LL : (long long)v;
            }
            return p;
        }
        case '1':
            p.kind = Kind::Close;
            return p;
        case '2':
            p.kind = Kind::Ping;
            p.data = frame.substr(1);
            return p;
        case '3':
            p.kind = Kind::Pong;
            return p;
        case '4':
            return decodeMessage(frame);
        case '5':
            p.kind = Kind::Ignored;
            return p;
        case '6':
            p.kind = Kind::Noop;
            return p;
        default:
            return malformed("unknown transport packet");
    }
}

std::string SocketIOPacket::encodeEvent(const std::string& name, const std::string& jsonArg) {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    // The name too: raw bytes that are no UTF-8 would make the peer (and our decoder) refuse
    // the whole frame.
    const std::string safeName = validUtf8(name);
    w.String(safeName.data(), rapidjson::SizeType(safeName.size()));
    std::string out = "42[";
    out.append(sb.GetString(), sb.GetSize());
    rapidjson::Document d;
    if (parseWhole(d, jsonArg.data(), jsonArg.size())) {
        out += ',';
        out += jsonArg;  // one whole value: it cannot break out of the array
    } else {
        std::string text = validUtf8(jsonArg);
        sb.Clear();
        w.Reset(sb);
        w.String(text.data(), rapidjson::SizeType(text.size()));
        out += ',';
        out.append(sb.GetString(), sb.GetSize());
    }
    out += ']';
    return out;
}

}  // namespace engine
