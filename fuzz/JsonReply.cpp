// link: bv_all
// Replies to the HTTP JSON requests on arbitrary bodies: every reply becomes exactly one event,
// a JSON object as it came or a transport failure (ec 9999), never an empty success.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "net/GameManager.h"
#include "platform/engine/net/HttpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static std::vector<engine::RefPtr<engine::HttpRequest>> sent;
    static GameManager* gm = [] {
        GameManager* g = GameManager::getInstance();
        g->setJsonTransport([](engine::HttpRequest* r) { sent.push_back(r); });
        g->setJsonUrl("http://api.test/");
        g->addPair(997, "player/login");
        return g;
    }();
    sent.clear();
    gm->sendJsonRequest(997, "{}");
    gm->refresh(0.016f);
    if (sent.size() != 1) __builtin_trap();
    engine::HttpRequest* r = sent[0].get();
    auto* resp = new engine::HttpResponse(r);
    resp->setResult(true, 200, std::string(reinterpret_cast<const char*>(data), size));
    r->getResponseCallback()(nullptr, resp);
    resp->release();

    std::vector<SmEvent*> events;
    {
        std::lock_guard<std::mutex> lock(gm->eventMutex);
        events.swap(gm->events);
    }
    if (events.size() != 1 || events[0]->getCode() != 997) __builtin_trap();
    Obj* payload = events[0]->getObj();
    if (!payload || !payload->is(Obj::Map)) __builtin_trap();
    for (SmEvent* e : events) e->release();
    sent.clear();
    return 0;
}
