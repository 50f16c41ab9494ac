#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Obj;

// The map of an Obj: entries in one flat array, found by a linear scan while small and
// through an open-addressing index of entry positions once larger. One allocation per map
// instead of one per entry. Iteration order carries no meaning.
class ObjMap {
public:
    using value_type = std::pair<std::string, Obj*>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    ObjMap() = default;
    ObjMap(const ObjMap& o) : entries_(o.entries_) {}
    ObjMap(ObjMap&& o) noexcept : entries_(std::move(o.entries_)), index_(std::move(o.index_)) {}
    ObjMap& operator=(const ObjMap& o) {
        if (this != &o) {
            entries_ = o.entries_;
            index_.reset();
        }
        return *this;
    }
    ObjMap& operator=(ObjMap&& o) noexcept {
        entries_ = std::move(o.entries_);
        index_ = std::move(o.index_);
        return *this;
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void reserve(size_t n) { entries_.reserve(n); }
    void clear() {
        entries_.clear();
        index_.reset();
    }
    void swap(ObjMap& o) noexcept {
        entries_.swap(o.entries_);
        index_.swap(o.index_);
    }

    iterator find(const std::string& key) { return entries_.begin() + position(key.data(), key.size()); }
    const_iterator find(const std::string& key) const {
        return entries_.begin() + const_cast<ObjMap*>(this)->position(key.data(), key.size());
    }
    iterator find(const char* key, size_t n) { return entries_.begin() + position(key, n); }
    size_t count(const std::string& key) const { return find(key) != end() ? 1 : 0; }

    // Appends without looking for the key first: the caller knows it is absent.
    void appendNew(std::string key, Obj* value);
    // Inserts when absent; returns the entry and whether it was inserted.
    std::pair<iterator, bool> emplace(const std::string& key, Obj* value);
    // Removes the entry (the last entry takes its place); returns the position after it.
    iterator erase(iterator it);

private:
    static constexpr size_t kLinearLimit = 12;
    size_t position(const char* key, size_t n);
    void rebuildIndex();
    void indexInsert(uint32_t entry);

    std::vector<value_type> entries_;
    // Slots hold entry+1, 0 is empty; no index while small. Behind a pointer to keep every
    // value small, as most maps never need one.
    std::unique_ptr<std::vector<uint32_t>> index_;
};
