// link: net
// The realtime connection's "api" replies on arbitrary text, with two requests waiting: every
// reply becomes exactly one event, a map under the id it names, or (unreadable, so matched to
// nothing) the oldest waiting request's failure with ec -1; never a success of request 0.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/Obj.h"
#include "core/SuperManager.h"
#include "net/SIOManager.h"

namespace {
// The connection as it stands after two requests went out (no client: the reply is the test's).
struct WaitingTwo : SIOManager {
    WaitingTwo() { outstanding = {5, 7}; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    SuperManager* m = SuperManager::getInstance();
    Obj parsed;
    const bool readable = parsed.loadFrom(text.data(), static_cast<int>(text.size())) && parsed.is(Obj::Map);
    {
        WaitingTwo sio;
        sio.onJson(nullptr, text);
        const std::vector<int>& left = sio.getOutstanding();
        if (!readable && left != std::vector<int>{7}) __builtin_trap();
        if (readable && left.size() != (parsed.getInt("id", 0) == 5 || parsed.getInt("id", 0) == 7 ? 1u : 2u))
            __builtin_trap();
    }
    std::vector<SmEvent*> events;
    {
        std::lock_guard<std::mutex> lock(m->eventMutex);
        events.swap(m->events);
    }
    if (events.size() != 1) __builtin_trap();
    SmEvent* e = events[0];
    if (!readable && (e->getCode() != 5 || !e->getObj() || e->getObj()->getInt("ec", 0) != -1)) __builtin_trap();
    if (readable && (e->getCode() != parsed.getInt("id", 0) || !e->getObj())) __builtin_trap();
    for (SmEvent* ev : events) ev->release();
    return 0;
}
