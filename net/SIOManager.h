#pragma once
#include <chrono>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/net/SocketIO.h"

class Obj;

// The one realtime connection to the game server. Opened by the first request, it
// authenticates with the player's session and then carries "api" requests: {"id", "params"}
// out, {"id", "result"} back. Replies and failures become manager events under the request id.
class SIOManager : public engine::SocketIODelegate {
public:
    static SIOManager* getInstance();
    ~SIOManager() override;

    void onClose(engine::SIOClient* client) override;
    void onError(engine::SIOClient* client, const std::string& message) override;
    virtual std::string getUrl() { return url; }
    virtual void setUrl(std::string u) { url = std::move(u); }

    // Queues the request (params is retained; null sends an empty map) and sends it when
    // authenticated, or opens the connection when there is none.
    void send(int id, Obj* params);
    void connect();
    // Drops the connection. Requests still waiting for a reply or still queued fail with ec -1.
    void close();
    // Closes a connection that died while nobody was looking.
    void checkState();
    // Emits the first queued request, if any.
    void commit();
    void pushFailure(int id, int ec);

    void onConnected(engine::SIOClient* client, const std::string& data);
    void onAuthenticated(engine::SIOClient* client, const std::string& data);
    void onUnauthorized(engine::SIOClient* client, const std::string& data);
    void onJson(engine::SIOClient* client, const std::string& data);

    bool isAuthenticated() const { return authenticated; }
    engine::SIOClient* getClient() const { return client; }
    size_t queueSize() const { return queue.size(); }
    // Ids emitted and not yet answered, oldest first.
    const std::vector<int>& getOutstanding() const { return outstanding; }
    int getInFlight() const { return inFlight; }

    // The version sent with "authentication".
    static constexpr const char* kProtocolVersion = "20171214";

protected:
    SIOManager() = default;
    // Forgets the client (releasing it) after disconnecting it.
    void dropClient();
    // Fails every emitted-and-unanswered request, then every queued one, with ec -1.
    void failAll();

    engine::SIOClient* client = nullptr;  // retained
    bool authenticated = false;
    std::string url;
    std::deque<std::pair<int, Obj*>> queue;  // params retained until sent
    int inFlight = -1;                       // the last id emitted and not yet answered
    std::vector<int> outstanding;            // every id emitted and not yet answered
    unsigned connection = 0;                 // counts connect() calls, for the authentication time-out
    std::chrono::steady_clock::time_point authDeadline;
};

// The one way screens talk to the server: adds "deviceId", "session" and "platform" to params
// (retained; null makes a new map), sends over HTTP when json is set and over the realtime
// connection otherwise, and lifts the manager's event delay so the reply is handled at once.
void sendData(int id, Obj* params, bool json = false);

// The log-in (997 over HTTP): the host's push token, the protocol version, the request
// signature, and whether the server should send the unit configuration along.
constexpr int kLoginRequest = 997;
void sendLogin(bool askForUnits);
