// The one realtime connection to the game server.
#include "net/SIOManager.h"

#include <algorithm>

#include "core/EventCodes.h"
#include "core/Obj.h"
#include "net/GameManager.h"
#include "net/NativeBridge.h"
#include "platform/engine/base/Director.h"

namespace {
constexpr int kUnauthorizedEvent = 999999;
constexpr const char* kAuthTimeoutKey = "sioAuthenticationTimeout";
}  // namespace

SIOManager* SIOManager::getInstance() {
    static SIOManager* instance = new SIOManager();
    return instance;
}

SIOManager::~SIOManager() {
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    dropClient();
    for (auto& q : queue) q.second->release();
    queue.clear();
}

void SIOManager::send(int id, Obj* params) {
    if (params)
        params->retain();
    else
        params = new Obj();
    // The queue now owns one reference, from the retain above or from the new Obj itself; whoever
    // takes the entry out must release it.
    queue.emplace_back(id, params);
    if (authenticated)
        commit();
    else if (!client)
        connect();
    // else: the connection in progress picks the queue up once authenticated
}

void SIOManager::connect() {
    dropClient();
    authenticated = false;
    client = engine::SocketIO::connect(url, *this);
    engine::SIOClient* c = client;
    c->on("connect", [this](engine::SIOClient* cl, const std::string& d) { onConnected(cl, d); });
    c->on("disconnect", [this](engine::SIOClient* cl, const std::string&) { onClose(cl); });
    c->on("api", [this](engine::SIOClient* cl, const std::string& d) { onJson(cl, d); });
    c->on("authenticated", [this](engine::SIOClient* cl, const std::string& d) { onAuthenticated(cl, d); });
    c->on("unauthorized", [this](engine::SIOClient* cl, const std::string& d) { onUnauthorized(cl, d); });

    // The transport bounds the wait for the connection; this bounds the wait for the server's
    // answer to "authentication", so a silent server cannot hold the queue forever. Measured
    // in real time: it is a network wait, whatever the frame rate.
    unsigned serial = ++connection;
    // Twice the connect time-out, in milliseconds: 5 seconds gives 2000 * 5 = 10000 ms. The timer
    // below polls this deadline every 0.1 s.
    authDeadline = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(long(2000 * engine::SocketIO::getConnectTimeout()));
    engine::Scheduler* s = engine::Director::getInstance()->getScheduler();
    s->unschedule(this, kAuthTimeoutKey);
    s->schedule(this, kAuthTimeoutKey, 0.1f, engine::Scheduler::kRepeatForever, 0.0f, [this, serial](float) {
        // Nothing is left to wait for once the client is gone, authentication has arrived, or
        // another connect() has raised connection past the captured serial.
        if (serial != connection || !client || authenticated) {
            engine::Director::getInstance()->getScheduler()->unschedule(this, kAuthTimeoutKey);
            return;
        }
        if (std::chrono::steady_clock::now() < authDeadline) return;
        engine::Director::getInstance()->getScheduler()->unschedule(this, kAuthTimeoutKey);
        onError(client, "authentication time-out");
    });
}

void SIOManager::dropClient() {
    if (!client) return;
    engine::SIOClient* c = client;
    // Cleared before disconnect(), so a close callback raised from inside it no longer matches
    // client and returns at once, instead of releasing the same client twice.
    client = nullptr;
    c->disconnect();
    c->release();
}

void SIOManager::failAll() {
    // Both lists are emptied before the first event goes out. If handling a failure leads to a new
    // send(), that request lands in the fresh queue and is not failed with the old ones.
    std::vector<int> emitted;
    emitted.swap(outstanding);
    auto queued = std::move(queue);
    queue.clear();
    inFlight = -1;
    for (int id : emitted) pushFailure(id, -1);
    for (auto& q : queued) {
        pushFailure(q.first, -1);
        q.second->release();
    }
}

void SIOManager::close() {
    engine::Director::getInstance()->getScheduler()->unschedule(this, kAuthTimeoutKey);
    dropClient();
    authenticated = false;
    // Dropping them silently would leave their screens waiting, and could lose a battle result.
    failAll();
}

void SIOManager::checkState() {
    // A client still authenticating is left alone here, as the time-out started by connect()
    // covers it.
    if (authenticated && client && !client->isConnected()) close();
}

void SIOManager::commit() {
    // Emits one request per call: of three queued before authentication, the first goes out from
    // onAuthenticated() and the next as replies arrive, or sooner if another send() pushes the
    // front along.
    if (queue.empty()) {
        inFlight = -1;
        return;
    }
    // Copied by value, as pop_front() destroys the pair in the queue.
    auto [id, params] = queue.front();
    queue.pop_front();
    Obj* message = new Obj();
    message->add("id", id);
    message->add("params", params);
    params->release();
    std::string text = message->toString();
    message->release();
    inFlight = id;
    outstanding.push_back(id);
    if (client) client->emit("api", text);
}

void SIOManager::pushFailure(int id, int ec) {
    Obj* o = new Obj();
    o->add("ec", ec);
    SuperManager::getInstance()->pushEvent(id, o);
}

void SIOManager::onConnected(engine::SIOClient* c, const std::string&) {
    if (c != client) {
        c->disconnect();
        return;
    }
    Obj* auth = new Obj();
    auth->add("session", GameManager::getInstance()->getSession());
    auth->add("deviceId", entry::getNativeData(entry::kNativeDeviceId));
    auth->add("version", kProtocolVersion);
    std::string text = auth->toString();
    auth->release();
    client->emit("authentication", text);
}

void SIOManager::onAuthenticated(engine::SIOClient* c, const std::string&) {
    if (c != client) return;
    engine::Director::getInstance()->getScheduler()->unschedule(this, kAuthTimeoutKey);
    authenticated = true;
    commit();
}

void SIOManager::onUnauthorized(engine::SIOClient* c, const std::string&) {
    if (c != client) return;
    engine::Director::getInstance()->getScheduler()->unschedule(this, kAuthTimeoutKey);
    Obj* o = new Obj();
    o->add("ec", 403);
    SuperManager::getInstance()->pushEvent(kUnauthorizedEvent, o);
    for (auto& q : queue) q.second->release();
    queue.clear();
    authenticated = false;
    inFlight = -1;
    // A refused session cannot be used again: without this the connection would stay half
    // open, and every later request would wait in the queue for ever. The next request
    // reconnects with the session current by then.
    std::vector<int> emitted;
    // The ids are moved out and the client dropped before the failures are pushed, so a send()
    // made in answer finds no client and opens a new connection.
    emitted.swap(outstanding);
    dropClient();
    for (int id : emitted) pushFailure(id, -1);
}

void SIOManager::onJson(engine::SIOClient* c, const std::string& data) {
    if (c != client) return;
    Obj* message = new Obj();
    if (!message->loadFrom(data.data(), static_cast<int>(data.size())) || !message->is(Obj::Map)) {
        // Unreadable: it cannot be matched to a request, so the oldest waiting one fails
        // rather than pass as a success of request 0.
        message->release();
        if (!outstanding.empty()) {
            int id = outstanding.front();
            outstanding.erase(outstanding.begin());
            pushFailure(id, -1);
        }
        commit();
        return;
    }
    int id = message->getInt("id", 0);
    // result is part of message, so it is retained before message is released. A reply without one
    // is delivered as an empty object.
    Obj* result = message->at("result");
    if (result)
        result->retain();
    else
        result = new Obj();
    message->release();
    // One reply clears one entry, the oldest with that id: outstanding {5, 7, 5} and a reply for 5
    // leave {7, 5}.
    auto it = std::find(outstanding.begin(), outstanding.end(), id);
    if (it != outstanding.end()) outstanding.erase(it);  // an id nobody asked for is still delivered
    SuperManager::getInstance()->pushEvent(id, result);
    commit();
}

void SIOManager::onError(engine::SIOClient* c, const std::string&) {
    // The null test matters when there is no client: a null c would equal it and pass the
    // comparison.
    if (!c || c != client) return;
    // The message is not logged: transport errors can quote what was sent.
    std::vector<int> emitted;
    emitted.swap(outstanding);
    inFlight = -1;
    for (int id : emitted) pushFailure(id, -1);
    // An authenticated connection survives the error and moves on to the next queued request;
    // before authentication the error ends the connection.
    if (authenticated)
        commit();
    else
        onClose(c);
}

void SIOManager::onClose(engine::SIOClient* c) {
    if (!c || c != client) return;
    engine::Director::getInstance()->getScheduler()->unschedule(this, kAuthTimeoutKey);
    // Pushed before failAll(), so the closed-socket event precedes the failures of single
    // requests.
    SuperManager::getInstance()->pushEvent(EventCode::kSocketClosed, "");
    dropClient();
    authenticated = false;
    failAll();
}

void sendData(int id, Obj* params, bool json) {
    // The fields are written into the caller's own object, not a copy, so they are still there
    // after the call. The retain here covers this function; send() takes its own for the queue.
    GameManager* gm = GameManager::getInstance();
    if (params)
        params->retain();
    else
        params = new Obj();
    params->add("deviceId", entry::getNativeData(entry::kNativeDeviceId));
    params->add("session", gm->getSession());
    params->add("platform", gm->platform);
    if (json)
        gm->sendJsonRequest(id, params->toString());
    else
        SIOManager::getInstance()->send(id, params);
    params->release();
    gm->delay(0);
}

void sendLogin(bool askForUnits) {
    Obj* body = Obj::create(Obj::Map);
    body->add("deviceToken", entry::getNativeData(entry::kNativePushToken));
    body->add("version", SIOManager::kProtocolVersion);
    body->add("signature", GameManager::getInstance()->getSignature());
    body->add("config", askForUnits ? 1 : 0);
    sendData(kLoginRequest, body, true);
}
