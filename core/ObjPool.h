#pragma once
#include <cstddef>
#include <new>

// Per-thread free lists of small blocks (16 to 1024 bytes, in steps of 16) for Obj values and
// the storage of their arrays and maps. A reply is read into thousands of them and freed at
// once; the general heap spends a fifth of that in its bookkeeping (bins, coalescing), a free
// list a push and a pop. Blocks may be freed on another thread than the one that took them
// and then serve that thread. Memory goes back to these lists, never to the system.
namespace objpool {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BV_OBJ_POOL 0  // let the sanitizers see every block's life
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BV_OBJ_POOL 0
#endif
#endif
#ifndef BV_OBJ_POOL
#define BV_OBJ_POOL 1
#endif

constexpr size_t kGranule = 16;
constexpr size_t kClasses = 64;
constexpr size_t kLargest = kGranule * kClasses;

struct Block {
    Block* next;
};
inline thread_local Block* t_lists[kClasses + 1] = {};

// Takes a new chunk for the class and hands out its first block (the rest in address order).
void* refill(size_t cls);

inline size_t classOf(size_t bytes) { return bytes ? (bytes + kGranule - 1) / kGranule : 1; }

inline void* allocate(size_t bytes) {
    if (!BV_OBJ_POOL || bytes > kLargest) return ::operator new(bytes);
    size_t c = classOf(bytes);
    Block* b = t_lists[c];
    if (!b) return refill(c);
    t_lists[c] = b->next;
    // The next block of the class is where the next value goes: fetch it while this one fills.
    __builtin_prefetch(b->next, 1);
    return b;
}

inline void deallocate(void* p, size_t bytes) noexcept {
    if (!p) return;
    if (!BV_OBJ_POOL || bytes > kLargest) {
        ::operator delete(p);
        return;
    }
    size_t c = classOf(bytes);
    auto* b = static_cast<Block*>(p);
    b->next = t_lists[c];
    t_lists[c] = b;
}

}  // namespace objpool
