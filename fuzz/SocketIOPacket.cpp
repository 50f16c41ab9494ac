// link: platform
// Realtime packets on arbitrary bytes: the decoder reads or refuses without recursing into
// hostile nesting, and whatever argument the encoder is given goes out as a frame that decodes
// back to the same event; a text argument that is not JSON comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/net/SocketIOPacket.h"

using engine::SocketIOPacket;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    SocketIOPacket::decode(bytes);
    SocketIOPacket::decode("42[\"api\"," + bytes + "]");

    std::string frame = SocketIOPacket::encodeEvent("api", bytes);
    SocketIOPacket back = SocketIOPacket::decode(frame);
    if (back.kind != SocketIOPacket::Kind::Event || back.name != "api") __builtin_trap();
    // Sent as a string of valid UTF-8: the content comes back as it was.
    bool asString = frame.compare(0, 9, "42[\"api\",") == 0 && frame.size() > 9 && frame[9] == '"';
    if (asString && bytes.find('\0') == std::string::npos && back.data.find("\xEF\xBF\xBD") == std::string::npos &&
        back.data != bytes && !(bytes.size() >= 2 && bytes.front() == '"'))
        __builtin_trap();
    // Any name, as the decoder read it or as a caller gave it, goes out as a frame the decoder
    // reads back to the same name (the life-cycle names aside, which it refuses from a peer).
    for (const std::string& name : {bytes, SocketIOPacket::decode("42[" + bytes + "]").name}) {
        SocketIOPacket named = SocketIOPacket::decode(SocketIOPacket::encodeEvent(name, "{}"));
        if (named.kind == SocketIOPacket::Kind::Malformed && named.data.rfind("reserved", 0) == 0) continue;
        SocketIOPacket again = SocketIOPacket::decode(SocketIOPacket::encodeEvent(named.name, "{}"));
        if (named.kind != SocketIOPacket::Kind::Event || again.kind != named.kind || again.name != named.name)
            __builtin_trap();
    }
    return 0;
}
