#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/base/Ref.h"

namespace engine {

class SIOClient;

// Receives a client's connection notifications on the main thread.
class SocketIODelegate {
public:
    virtual ~SocketIODelegate() = default;
    virtual void onConnect(SIOClient* client) {}
    virtual void onMessage(SIOClient* client, const std::string& data) {}
    // Exactly once per client, after which nothing more is delivered for it.
    virtual void onClose(SIOClient* client) = 0;
    // A fatal error is followed by onClose; a frame the client cannot read comes alone.
    virtual void onError(SIOClient* client, const std::string& data) = 0;
    virtual void fireEventToScript(SIOClient* client, const std::string& eventName, const std::string& data) {}
};

// One realtime connection to the default namespace, over WebSocket only. Every callback runs
// on the main thread; create, use and release it there. It never reconnects by itself.
class SIOClient : public Ref {
public:
    using EventCallback = std::function<void(SIOClient* client, const std::string& data)>;

    ~SIOClient() override;

    // Named event handlers; "connect" runs once the namespace is joined, "disconnect" when the
    // connection has ended (before the delegate's onClose).
    void on(const std::string& eventName, EventCallback callback);
    // Sends a named event with one argument given as JSON text (an invalid text goes as a string).
    // Ignored once the connection has ended or disconnect was called.
    void emit(const std::string& eventName, const std::string& jsonArg);
    // Ends the connection; the "disconnect" handler and onClose follow.
    void disconnect();
    // True between the "connect" and the end, as seen by the main thread.
    bool isConnected() const;
    const std::string& getUri() const { return uri_; }

    struct Impl;

private:
    friend class SocketIO;
    SIOClient(const std::string& uri, SocketIODelegate* delegate);
    std::string uri_;
    std::shared_ptr<Impl> impl_;
};

class SocketIO {
public:
    // A new client for every call, connecting to "ws://", "wss://", "http://" or "https://"
    // host[:port] (the server's default path "/socket.io/"). The caller owns the returned
    // reference. A malformed address fails through onError and onClose.
    static SIOClient* connect(const std::string& uri, SocketIODelegate& delegate);

    // Process-wide settings, for connections opened afterwards.
    static void setConnectTimeout(float seconds);  // until the namespace is joined (default 15)
    static float getConnectTimeout();
    static void setMaxMessageSize(size_t bytes);    // incoming messages (default 16 MiB)
    static void setCaFile(const std::string& path); // extra trust anchors for "wss"
};

}  // namespace engine
