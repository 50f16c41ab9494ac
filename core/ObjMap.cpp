// The map of an Obj.
#include "core/ObjMap.h"

#include <cstring>

namespace {
inline uint64_t hashKey(const char* p, size_t n) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 1099511628211ull;
    }
    return h;
}
inline bool same(const std::string& s, const char* p, size_t n) {
    return s.size() == n && std::memcmp(s.data(), p, n) == 0;
}
}  // namespace

size_t ObjMap::position(const char* key, size_t n) {
    if (entries_.size() <= kLinearLimit) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (same(entries_[i].first, key, n)) return i;
        return entries_.size();
    }
    if (!index_) rebuildIndex();
    const std::vector<uint32_t>& index = *index_;
    size_t mask = index.size() - 1;
    for (size_t slot = hashKey(key, n) & mask;; slot = (slot + 1) & mask) {
        uint32_t e = index[slot];
        if (e == 0) return entries_.size();
        if (same(entries_[e - 1].first, key, n)) return e - 1;
    }
}

void ObjMap::rebuildIndex() {
    size_t cap = 16;
    while (cap < entries_.size() * 2) cap <<= 1;
    if (!index_) index_ = std::make_unique<std::vector<uint32_t>>();
    index_->assign(cap, 0);
    for (size_t i = 0; i < entries_.size(); ++i) indexInsert(static_cast<uint32_t>(i));
}

void ObjMap::indexInsert(uint32_t entry) {
    std::vector<uint32_t>& index = *index_;
    size_t mask = index.size() - 1;
    const std::string& k = entries_[entry].first;
    size_t slot = hashKey(k.data(), k.size()) & mask;
    while (index[slot] != 0) slot = (slot + 1) & mask;
    index[slot] = entry + 1;
}

void ObjMap::appendNew(std::string key, Obj* value) {
    entries_.emplace_back(std::move(key), value);
    if (!index_) return;
    if (entries_.size() * 2 > index_->size())
        rebuildIndex();
    else
        indexInsert(static_cast<uint32_t>(entries_.size() - 1));
}

std::pair<ObjMap::iterator, bool> ObjMap::emplace(const std::string& key, Obj* value) {
    size_t p = position(key.data(), key.size());
    if (p != entries_.size()) return {entries_.begin() + p, false};
    appendNew(key, value);
    return {entries_.end() - 1, true};
}

ObjMap::iterator ObjMap::erase(iterator it) {
    size_t p = static_cast<size_t>(it - entries_.begin());
    if (p + 1 != entries_.size()) entries_[p] = std::move(entries_.back());
    entries_.pop_back();
    index_.reset();  // positions moved; rebuilt on the next large look-up
    return entries_.begin() + p;
}
