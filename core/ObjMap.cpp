// The map of an Obj.
#include "core/ObjMap.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <tuple>

#include "core/ObjPool.h"

namespace {
// Stores and finds the entries of a map. Every keyed look-up goes through position(), which scans
// small maps and probes a hash index for larger ones; that index is built at the first look-up
// that needs it, extended by appendNew() and thrown away by erase(). Entries are addressed by
// position, so growing the block keeps the index valid, while pointers and iterators into the old
// block die. The Obj pointers are copied and dropped without touching their reference counts.
inline bool same(const std::string& s, const char* p, size_t n) {
    return s.size() == n && std::memcmp(s.data(), p, n) == 0;
}
}  // namespace

ObjMap::ObjMap(const ObjMap& o) {
    if (o.empty()) return;
    grow(o.size());
    // Keys in the source are already unique, so no look-up is needed. The index is not copied; the
    // new map builds its own when a look-up first wants one.
    for (const value_type& e : o) appendNew(e.first, e.second);
}

void ObjMap::destroy() {
    if (!block_) return;
    value_type* e = block_->entries();
    for (uint32_t i = 0; i < block_->size; ++i) e[i].~value_type();
    // Has to come before the block is freed, because the index pointer and its size are stored in
    // that block.
    dropIndex();
    objpool::deallocate(block_, sizeof(Block) + block_->capacity * sizeof(value_type));
    block_ = nullptr;
}

void ObjMap::reserve(size_t n) {
    if (n > (block_ ? block_->capacity : 0)) grow(n);
}

void ObjMap::grow(size_t capacity) {
    if (capacity > UINT32_MAX / 2) throw std::length_error("ObjMap too large");
    auto* b = static_cast<Block*>(objpool::allocate(sizeof(Block) + capacity * sizeof(value_type)));
    b->size = 0;
    b->capacity = static_cast<uint32_t>(capacity);
    b->indexSize = 0;
    b->index = nullptr;
    if (block_) {
        value_type* from = block_->entries();
        value_type* to = b->entries();
        for (uint32_t i = 0; i < block_->size; ++i) {
            new (to + i) value_type(std::move(from[i]));
            from[i].~value_type();
        }
        b->size = block_->size;
        b->indexSize = block_->indexSize;  // positions are unchanged
        b->index = block_->index;
        objpool::deallocate(block_, sizeof(Block) + block_->capacity * sizeof(value_type));
    }
    block_ = b;
}

size_t ObjMap::position(const char* key, size_t n) {
    const size_t count = size();
    if (count <= kLinearLimit) {
        const value_type* e = begin();
        for (size_t i = 0; i < count; ++i)
            if (same(e[i].first, key, n)) return i;
        // The count stands for "not found", which makes find() return end().
        return count;
    }
    if (!block_->index) rebuildIndex();
    const uint32_t* index = block_->index;
    const value_type* e = block_->entries();
    size_t mask = block_->indexSize - 1;
    for (size_t slot = hash(key, n) & mask;; slot = (slot + 1) & mask) {
        uint32_t i = index[slot];
        // An empty slot ends the probe. One always exists, since the index is kept at most half
        // full; without that, looking up an absent key would loop forever.
        if (i == 0) return count;
        if (same(e[i - 1].first, key, n)) return i - 1;
    }
}

void ObjMap::dropIndex() {
    if (!block_ || !block_->index) return;
    objpool::deallocate(block_->index, block_->indexSize * sizeof(uint32_t));
    block_->index = nullptr;
    block_->indexSize = 0;
}

void ObjMap::rebuildIndex() {
    // Doubles until at least half the slots stay free: 13 entries need 26, so 16 becomes 32.
    size_t cap = 16;
    while (cap < block_->size * 2u) cap <<= 1;
    dropIndex();
    block_->index = static_cast<uint32_t*>(objpool::allocate(cap * sizeof(uint32_t)));
    // Pool blocks come back with old contents, and any non-zero slot would be read as an entry.
    std::memset(block_->index, 0, cap * sizeof(uint32_t));
    block_->indexSize = static_cast<uint32_t>(cap);
    for (uint32_t i = 0; i < block_->size; ++i) indexInsert(i);
}

void ObjMap::indexInsert(uint32_t entry) {
    uint32_t* index = block_->index;
    size_t mask = block_->indexSize - 1;
    const std::string& k = block_->entries()[entry].first;
    size_t slot = hash(k.data(), k.size()) & mask;
    while (index[slot] != 0) slot = (slot + 1) & mask;
    index[slot] = entry + 1;
}

void ObjMap::appendNew(const char* key, size_t n, Obj* value) {
    if (!block_ || block_->size == block_->capacity) grow(block_ ? block_->capacity * 2u : 4u);
    new (block_->entries() + block_->size) value_type(std::piecewise_construct, std::forward_as_tuple(key, n),
                                                      std::forward_as_tuple(value));
    uint32_t entry = block_->size++;
    if (!block_->index) return;
    // With 32 slots the 16th entry still fits (32 > 32 is false); the 17th gives 34 and rebuilds
    // with 64.
    if (block_->size * 2u > block_->indexSize)
        rebuildIndex();
    else
        indexInsert(entry);
}

std::pair<ObjMap::iterator, bool> ObjMap::emplace(const std::string& key, Obj* value) {
    size_t p = position(key.data(), key.size());
    if (p != size()) return {begin() + p, false};
    appendNew(key, value);
    return {end() - 1, true};
}

ObjMap::iterator ObjMap::erase(iterator it) {
    size_t p = static_cast<size_t>(it - begin());
    value_type* e = block_->entries();
    // Skipped when the erased entry is itself the last, which would otherwise be moved onto
    // itself.
    if (p + 1 != block_->size) e[p] = std::move(e[block_->size - 1]);
    e[--block_->size].~value_type();
    dropIndex();  // positions moved; rebuilt on the next large look-up
    return begin() + p;
}
