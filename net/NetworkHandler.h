#pragma once

// What a TCP Client reports to. Both calls come on the client's worker thread, under the
// client's mutex, and only while the client's session is the one that made the call.
class NetworkHandler {
public:
    enum EventCode {
        kConnected = -2000000000,
        kConnectFailed = -1999999999,
        kClosed = -1999999998,
        kFailed = -1999999997,  // receive or send failed, or the peer broke the format
    };

    virtual ~NetworkHandler() = default;
    virtual void NetEvent(int id, EventCode code) = 0;
    // Bytes consumed from the unread data: 0 waits for more, negative ends the connection.
    virtual int NetData(int id, char* bytes, int length) = 0;
};
