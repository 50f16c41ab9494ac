// Per-thread free lists of small blocks for Obj values and their containers.
#include "core/ObjPool.h"

#include <mutex>
#include <vector>

namespace objpool {

namespace {
// Chunks stay reachable for the life of the process (blocks migrate between threads' lists).
void registerChunk(void* chunk) {
    static std::mutex mutex;
    static auto* chunks = new std::vector<void*>();
    std::lock_guard<std::mutex> lock(mutex);
    chunks->push_back(chunk);
}
}  // namespace

void* refill(size_t cls) {
    const size_t size = cls * kGranule;
    // Small blocks come 16 KiB at a time, large ones at least 32 to a chunk.
    const size_t count = size * 32 > (16u << 10) ? 32 : (16u << 10) / size;
    char* chunk = static_cast<char*>(::operator new(count * size));
    registerChunk(chunk);
    for (size_t i = count; i-- > 1;) {  // handed out in address order
        auto* b = reinterpret_cast<Block*>(chunk + i * size);
        b->next = t_lists[cls];
        t_lists[cls] = b;
    }
    return chunk;
}

}  // namespace objpool
