#pragma once
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/net/HttpClient.h"

// One HTTP API request of the game: knows its request code and whether its one quick retry
// is still available.
class JsonRequest : public engine::HttpRequest {
public:
    int code = 0;
    bool retry = true;
};

// The HTTP JSON API client: requests leave one at a time in the order they were made, and
// every reply becomes a manager event whose code is the request code. A request that fails
// at once (no response within 2 s) is sent once more after a 2 s pause.
class JsonClient {
public:
    JsonClient();
    virtual ~JsonClient();

    void setJsonUrl(const std::string& url) { jsonUrl = url; }
    const std::string& getJsonUrl() const { return jsonUrl; }
    // Fills both name tables from the configuration's "name" list (code i = i-th name).
    void loadJsonNames();
    void addPair(int code, const std::string& name);
    // The API name of a code; an unknown code gives the name of code 0 ("" when none).
    std::string getJsonName(int code) const;
    // The code of an API name, 0 when unknown.
    int getJsonName(const std::string& name) const;

    // Queues a request for jsonUrl + the code's name with a JSON body (POST; an empty body
    // makes a GET). A code with no registered name is never sent: it fails at once.
    void sendJsonRequest(int code, const std::string& body);
    // The per-frame pump.
    void refresh(float dt);
    void onJsonRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    // Removes the request from the sent list; false when it was not there (aborted).
    bool isJsonRequested(engine::HttpRequest* request);
    // Drops every waiting and sent request; their replies are never delivered.
    void abortJson();

    void setSignature(const std::string& s) { signature = s; }
    const std::string& getSignature() const { return signature; }

    // The transport seam: hands a request to HTTP (the shared HttpClient unless replaced).
    using Transport = std::function<void(engine::HttpRequest*)>;
    void setJsonTransport(Transport t) { transport = std::move(t); }

    size_t waitingCount() const { return waiting.size(); }
    size_t sentCount() const { return sent.size(); }
    bool isJsonBusy() const { return inFlight != nullptr; }
    float getCoolDown() const { return coolDown; }

protected:
    std::string jsonUrl;
    float sendTime = 0;
    JsonRequest* inFlight = nullptr;   // borrowed from sent
    std::vector<JsonRequest*> sent;    // retained
    std::deque<JsonRequest*> waiting;  // retained; new at the front, next out at the back
    float coolDown = 0;
    std::unordered_map<std::string, int> nameToCode;
    std::unordered_map<int, std::string> codeToName;
    std::string signature;
    Transport transport;
};
