#pragma once
#include <string>

namespace engine {

// One text frame of the realtime protocol (Engine.IO 4 carrying Socket.IO 5), as the client
// needs it: the transport packets, and the default-namespace packets inside "message".
struct SocketIOPacket {
    enum class Kind {
        Open,          // "0{...}": handshake with the heartbeat timing
        Close,         // "1"
        Ping,          // "2": the server's heartbeat; answered with "3" and the same payload
        Pong,          // "3"
        Noop,          // "6"
        Connect,       // "40": the namespace was joined
        Disconnect,    // "41"
        Event,         // "42[...]": a named event
        ConnectError,  // "44{...}"
        Ignored,       // acknowledgements and other namespaces
        // Anything this client cannot or will not read: bad JSON, nesting deeper than 512,
        // binary attachments, events under the life-cycle names ("connect", "disconnect", ...).
        Malformed,
    };

    Kind kind = Kind::Malformed;
    std::string name;  // event name
    // Event: the first argument as JSON text (a string argument is returned as its content, so a
    // peer sending a JSON text inside a string works the same); Ping: the probe payload;
    // ConnectError: the reason; Malformed: why.
    std::string data;
    int pingInterval = 25000;  // Open, milliseconds
    int pingTimeout = 20000;
    long long maxPayload = 0;

    static SocketIOPacket decode(const std::string& frame);

    // "42[name,arg]": an argument that is one whole, valid JSON text is sent as the value itself,
    // anything else as a string.
    static std::string encodeEvent(const std::string& name, const std::string& jsonArg);
    static std::string encodeConnect() { return "40"; }
    static std::string encodeDisconnect() { return "41"; }
    static std::string encodePong(const std::string& probe) { return "3" + probe; }
};

}  // namespace engine
