#include "core/ObjPool.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace objpool {

namespace {

constexpr size_t kChunkBytes = 64 * 1024;  // chunks are aligned to their size
constexpr size_t kHeaderBytes = 512;
constexpr size_t kWords = 16;  // up to 1024 blocks per chunk

struct Pool;

struct Chunk {
    // Set = free. The owning thread keeps `local` with plain reads and writes; other threads
    // free into `remote`, which the owner takes over when `local` runs dry.
    uint64_t local[kWords];
    std::atomic<uint64_t> remote[kWords];
    std::atomic<Pool*> owner;
    size_t index;  // within the owner's list
    size_t blockSize;
    size_t blocks;
    char* block(size_t i) { return reinterpret_cast<char*>(this) + kHeaderBytes + i * blockSize; }
};
static_assert(sizeof(Chunk) <= kHeaderBytes, "chunk header too large");

struct Pool {
    std::vector<Chunk*> chunks;
    size_t hint = 0;  // no free block in chunks below this one, as far as this thread knows
};

std::mutex g_orphanMutex;
std::vector<Chunk*>* g_orphans = new std::vector<Chunk*>();  // never freed: blocks outlive threads

// The calling thread's pool (plain pointers, readable at any time of the thread's life); the
// holder makes it on first use and orphans its chunks when the thread ends.
thread_local Pool* t_pool = nullptr;
thread_local bool t_ended = false;
thread_local Pool* t_lastResort = nullptr;  // for values made while the thread is ending

struct PoolHolder {
    PoolHolder() { t_pool = new Pool(); }
    ~PoolHolder() {
        std::lock_guard<std::mutex> lock(g_orphanMutex);
        for (Chunk* c : t_pool->chunks) {
            c->owner.store(nullptr, std::memory_order_relaxed);
            g_orphans->push_back(c);
        }
        delete t_pool;
        t_pool = nullptr;
        t_ended = true;
    }
};
thread_local PoolHolder t_holder;

Pool* currentPool() {
    if (t_pool) return t_pool;
    if (!t_ended) {
        (void)&t_holder;  // constructs it, which sets t_pool
        if (t_pool) return t_pool;
    }
    if (!t_lastResort) t_lastResort = new Pool();
    return t_lastResort;
}

void* claimLocal(Chunk* c) {
    for (size_t w = 0; w < kWords; ++w) {
        uint64_t bits = c->local[w];
        if (!bits) continue;
        c->local[w] = bits & (bits - 1);  // the lowest free block
        return c->block(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
    }
    return nullptr;
}

void* claim(Chunk* c) {
    if (void* p = claimLocal(c)) return p;
    bool any = false;
    for (size_t w = 0; w < kWords; ++w) {
        if (!c->remote[w].load(std::memory_order_relaxed)) continue;
        c->local[w] |= c->remote[w].exchange(0, std::memory_order_acquire);
        any = true;
    }
    return any ? claimLocal(c) : nullptr;
}

void adopt(Pool* pool, Chunk* c) {
    c->owner.store(pool, std::memory_order_relaxed);
    c->index = pool->chunks.size();
    pool->chunks.push_back(c);
}

Chunk* newChunk(size_t blockSize) {
    void* memory = ::operator new(kChunkBytes, std::align_val_t(kChunkBytes));
    auto* c = new (memory) Chunk();
    c->blockSize = blockSize;
    c->blocks = (kChunkBytes - kHeaderBytes) / blockSize;
    if (c->blocks > kWords * 64) c->blocks = kWords * 64;
    for (size_t w = 0; w < kWords; ++w) {
        size_t first = w * 64;
        uint64_t bits = 0;
        if (first + 64 <= c->blocks) bits = ~uint64_t(0);
        else if (first < c->blocks) bits = (uint64_t(1) << (c->blocks - first)) - 1;
        c->local[w] = bits;
        c->remote[w].store(0, std::memory_order_relaxed);
    }
    return c;
}

}  // namespace

void* allocate(size_t blockSize) {
    Pool* pool = currentPool();
    for (size_t i = pool->hint; i < pool->chunks.size(); ++i)
        if (void* p = claim(pool->chunks[i])) {
            pool->hint = i;
            return p;
        }
    // Other threads may have freed blocks below the hint.
    for (size_t i = 0; i < pool->hint && i < pool->chunks.size(); ++i)
        if (void* p = claim(pool->chunks[i])) {
            pool->hint = i;
            return p;
        }
    size_t before = pool->chunks.size();
    {
        std::lock_guard<std::mutex> lock(g_orphanMutex);
        for (Chunk* c : *g_orphans) adopt(pool, c);
        g_orphans->clear();
    }
    for (size_t i = before; i < pool->chunks.size(); ++i)
        if (void* p = claim(pool->chunks[i])) {
            pool->hint = i;
            return p;
        }
    adopt(pool, newChunk(blockSize));
    pool->hint = pool->chunks.size() - 1;
    return claim(pool->chunks.back());
}

void release(void* block) {
    auto* c = reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(block) & ~(uintptr_t(kChunkBytes) - 1));
    size_t i = (static_cast<char*>(block) - c->block(0)) / c->blockSize;
    const uint64_t bit = uint64_t(1) << (i % 64);
    Pool* pool = t_pool;
    // Only this thread ever makes itself the owner, and nobody else changes it while it lives.
    if (pool && c->owner.load(std::memory_order_relaxed) == pool) {
        c->local[i / 64] |= bit;
        if (c->index < pool->hint) pool->hint = c->index;
    } else {
        c->remote[i / 64].fetch_or(bit, std::memory_order_release);
    }
}

}  // namespace objpool
