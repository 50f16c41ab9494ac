#include "platform/engine/net/SocketIOPacket.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace engine {

namespace {

SocketIOPacket malformed(const char* why) {
    SocketIOPacket p;
    p.kind = SocketIOPacket::Kind::Malformed;
    p.data = why;
    return p;
}

std::string toJson(const rapidjson::Value& v) {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    v.Accept(w);
    return std::string(sb.GetString(), sb.GetSize());
}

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
            d.Parse(frame.data() + pos, frame.size() - pos);
            if (d.HasParseError() || !d.IsArray() || d.Empty() || !d[0].IsString())
                return malformed("event is not a JSON array led by a name");
            p.kind = SocketIOPacket::Kind::Event;
            p.name.assign(d[0].GetString(), d[0].GetStringLength());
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
            d.Parse(frame.data() + pos, frame.size() - pos);
            if (!d.HasParseError() && d.IsObject() && d.HasMember("message") && d["message"].IsString())
                p.data = d["message"].GetString();
            else
                p.data = frame.substr(pos);
            return p;
        }
        case '3':
        case '5':
        case '6':
            p.kind = SocketIOPacket::Kind::Ignored;
            return p;
        default:
            return malformed("unknown packet type");
    }
}

}  // namespace

SocketIOPacket SocketIOPacket::decode(const std::string& frame) {
    if (frame.empty()) return malformed("empty frame");
    SocketIOPacket p;
    switch (frame[0]) {
        case '0': {
            rapidjson::Document d;
            d.Parse(frame.data() + 1, frame.size() - 1);
            if (d.HasParseError() || !d.IsObject()) return malformed("open packet is not a JSON object");
            p.kind = Kind::Open;
            p.pingInterval = intField(d, "pingInterval", p.pingInterval);
            p.pingTimeout = intField(d, "pingTimeout", p.pingTimeout);
            auto it = d.FindMember("maxPayload");
            if (it != d.MemberEnd() && it->value.IsNumber()) p.maxPayload = (long long)it->value.GetDouble();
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
    w.String(name.data(), rapidjson::SizeType(name.size()));
    std::string out = "42[";
    out.append(sb.GetString(), sb.GetSize());
    rapidjson::Document d;
    d.Parse(jsonArg.data(), jsonArg.size());
    if (!d.HasParseError()) {
        out += ',';
        out += jsonArg;  // one complete value: the parser refuses trailing text
    } else {
        sb.Clear();
        w.Reset(sb);
        w.String(jsonArg.data(), rapidjson::SizeType(jsonArg.size()));
        out += ',';
        out.append(sb.GetString(), sb.GetSize());
    }
    out += ']';
    return out;
}

}  // namespace engine
