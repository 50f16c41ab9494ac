#pragma once
#include <cstdint>
#include <string>
#include <utility>

class Obj;

// The map of an Obj: entries in one flat block behind a single pointer (an empty map holds
// none), found by a linear scan while small and through an open-addressing index of entry
// positions once larger. One allocation per map instead of one per entry; most values are
// not maps and pay one pointer. Iteration order carries no meaning.
class ObjMap {
public:
    using value_type = std::pair<std::string, Obj*>;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    ObjMap() = default;
    ObjMap(const ObjMap& o);
    ObjMap(ObjMap&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
    ObjMap& operator=(const ObjMap& o) {
        if (this != &o) {
            ObjMap copy(o);
            swap(copy);
        }
        return *this;
    }
    ObjMap& operator=(ObjMap&& o) noexcept {
        ObjMap taken(std::move(o));
        swap(taken);
        return *this;
    }
    ~ObjMap() {
        if (block_) destroy();
    }

    iterator begin() { return block_ ? block_->entries() : nullptr; }
    iterator end() { return block_ ? block_->entries() + block_->size : nullptr; }
    const_iterator begin() const { return block_ ? block_->entries() : nullptr; }
    const_iterator end() const { return block_ ? block_->entries() + block_->size : nullptr; }
    size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return size() == 0; }
    void reserve(size_t n);
    void clear() { destroy(); }
    void swap(ObjMap& o) noexcept { std::swap(block_, o.block_); }

    iterator find(const std::string& key) { return begin() + position(key.data(), key.size()); }
    const_iterator find(const std::string& key) const {
        return begin() + const_cast<ObjMap*>(this)->position(key.data(), key.size());
    }
    iterator find(const char* key, size_t n) { return begin() + position(key, n); }
    size_t count(const std::string& key) const { return find(key) != end() ? 1 : 0; }

    // Appends without looking for the key first: the caller knows it is absent.
    void appendNew(const char* key, size_t n, Obj* value);
    void appendNew(const std::string& key, Obj* value) { appendNew(key.data(), key.size(), value); }
    // Inserts when absent; returns the entry and whether it was inserted.
    std::pair<iterator, bool> emplace(const std::string& key, Obj* value);
    // Removes the entry (the last entry takes its place); returns the position after it.
    iterator erase(iterator it);

    static uint64_t hash(const char* p, size_t n) {
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<unsigned char>(p[i]);
            h *= 1099511628211ull;
        }
        return h;
    }

private:
    static constexpr size_t kLinearLimit = 12;
    // The entries follow the header in the same block.
    struct Block {
        uint32_t size;
        uint32_t capacity;
        uint32_t indexSize;  // slots of index, a power of two; 0 while there is none
        uint32_t* index;     // slots hold entry+1, 0 is empty
        value_type* entries() { return reinterpret_cast<value_type*>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(value_type) == 0, "entries follow the header");

    size_t position(const char* key, size_t n);
    void grow(size_t capacity);
    void rebuildIndex();
    void dropIndex();
    void indexInsert(uint32_t entry);
    void destroy();

    Block* block_ = nullptr;
};
