// The HTTP JSON API client.
#include "net/JsonClient.h"

#include <algorithm>

#include "core/EntryScale.h"
#include "core/Obj.h"
#include "core/SuperManager.h"

namespace {

// The payload for a request that got no usable reply: listeners see "ec" 9999 and the HTTP status,
// or -1 when the request was never sent.
Obj* transportFailure(long status) {
    Obj* o = new Obj();
    o->add("ec", 9999);
    o->add("httpCode", static_cast<int>(status));
    return o;
}

}  // namespace

JsonClient::JsonClient() = default;

JsonClient::~JsonClient() {
    // Nothing may call back into a destroyed client.
    for (JsonRequest* r : sent) {
        // With a `transport` installed the requests never went to `HttpClient`, so there is
        // nothing to cancel there.
        if (!transport) engine::HttpClient::getInstance()->cancel(r);
        r->release();
    }
    for (JsonRequest* r : waiting) r->release();
}

void JsonClient::loadJsonNames() {
    Obj* names = SuperManager::getInstance()->config.at("name");
    if (names && names->is(Obj::Array)) {
        // A name's position in the config array is its request code.
        for (int i = 0; i < names->size(); ++i) addPair(i, names->getString(i));
    }
    inFlight = nullptr;
    coolDown = 0;
}

void JsonClient::addPair(int code, const std::string& name) {
    auto old = codeToName.find(code);
    // Keeps the two maps in step when a code is renamed. The old name is removed just if it still
    // leads to this code: after (1, "a") and (2, "a"), renaming 1 to "b" must leave "a" leading to
    // 2.
    if (old != codeToName.end()) {
        auto back = nameToCode.find(old->second);
        if (back != nameToCode.end() && back->second == code) nameToCode.erase(back);
    }
    codeToName[code] = name;
    nameToCode[name] = code;
}

std::string JsonClient::getJsonName(int code) const {
    auto it = codeToName.find(code);
    if (it != codeToName.end()) return it->second;
    // An unknown code gets the name of code 0, or an empty string when that is not set either.
    it = codeToName.find(0);
    return it != codeToName.end() ? it->second : std::string();
}

int JsonClient::getJsonName(const std::string& name) const {
    auto it = nameToCode.find(name);
    return it != nameToCode.end() ? it->second : 0;
}

void JsonClient::sendJsonRequest(int code, const std::string& body) {
    auto name = codeToName.find(code);
    if (name == codeToName.end()) {
        // Posting it to code 0's path would run some other request on the server.
        SuperManager::getInstance()->pushEvent(code, transportFailure(-1));
        return;
    }
    auto* r = new JsonRequest();
    r->code = code;
    r->setRequestType(body.empty() ? engine::HttpRequest::Type::GET : engine::HttpRequest::Type::POST);
    r->setUrl(jsonUrl + name->second);
    r->setTag(name->second);
    r->setHeaders({"Content-Type: application/json; charset=utf-8"});
    r->setRequestData(body.data(), body.size());
    r->setResponseCallback([this](engine::HttpClient* c, engine::HttpResponse* resp) { onJsonRequestCompleted(c, resp); });
    // New requests enter at the front and `refresh` takes from the back, so they go out in the
    // order they were made.
    waiting.push_front(r);
}

void JsonClient::refresh(float dt) {
    // The call that brings the cool-down to zero still returns, so sending resumes on the
    // following call.
    if (coolDown > 0) {
        coolDown -= dt;
        return;
    }
    if (inFlight || waiting.empty()) return;
    JsonRequest* r = waiting.back();
    waiting.pop_back();
    // One request is out at a time. It is recorded here and in `sent`, which takes over the
    // queue's reference, before being handed on, so a transport that answers within the call is
    // still recognised.
    inFlight = r;
    sent.push_back(r);
    sendTime = entry::currentTime();
    if (transport)
        transport(r);
    else
        engine::HttpClient::getInstance()->send(r);
}

// Claims the request rather than just testing for it: a match is taken off `sent` and released, so
// asking again for the same request gives false.
bool JsonClient::isJsonRequested(engine::HttpRequest* request) {
    auto it = std::find(sent.begin(), sent.end(), request);
    if (it == sent.end()) return false;
    JsonRequest* r = *it;
    sent.erase(it);
    r->release();
    return true;
}

void JsonClient::onJsonRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response) return;
    auto* r = dynamic_cast<JsonRequest*>(response->getHttpRequest());
    if (!r) return;
    auto it = std::find(sent.begin(), sent.end(), r);
    if (it == sent.end()) return;  // aborted
    sent.erase(it);                // the list's reference is ours now

    long status = response->getResponseCode();
    // A status of -1 within 2 s of sending earns one more try: `retry` is cleared, and the request
    // goes to the back, ahead of all others, with its reference. After a 2 s pause it is sent
    // again; a second -1, or one that came after 2 s or more, is reported as a failure.
    if (status == -1 && r == inFlight && r->retry && entry::currentTime() - sendTime < 2.0f) {
        r->retry = false;
        waiting.push_back(r);  // next out
        inFlight = nullptr;
        coolDown = 2.0f;
        return;
    }
    if (r == inFlight) inFlight = nullptr;

    Obj* payload = nullptr;
    if (response->isSucceed() && status == 200) {
        const std::vector<char>* data = response->getResponseData();
        payload = new Obj();
        // A body that is not a JSON object (a proxy's error page, a cut-off reply, a bare `true`)
        // is a failure, not an empty success.
        if (!payload->loadFrom(data->data(), static_cast<int>(data->size())) || !payload->is(Obj::Map)) {
            payload->release();
            payload = transportFailure(status);
        }
    } else {
        payload = transportFailure(status);
    }
    // Copied first, since the release may destroy the request.
    int code = r->code;
    r->release();
    SuperManager::getInstance()->pushEvent(code, payload);
}

// Drops everything without pushing events, so callers hear nothing. A reply that still comes in is
// ignored, as its request is no longer in `sent`.
void JsonClient::abortJson() {
    for (JsonRequest* r : sent) {
        if (!transport) engine::HttpClient::getInstance()->cancel(r);
        r->release();
    }
    sent.clear();
    for (JsonRequest* r : waiting) r->release();
    waiting.clear();
    inFlight = nullptr;
    coolDown = 0;
}
