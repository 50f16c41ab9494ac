#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "battle/map/PathNode.h"

// The search's open list: pops the entry with the smallest f and, among equal f, the one
// added most recently -- exactly the entry a backward linear scan with a strict "<" over an
// order-keeping list would pick -- in logarithmic time.
//
// A 4-ary min-heap with decrease-key. Each entry carries one 64-bit key that orders by f
// and then by insertion number, descending; a state keeps its insertion number when its f
// drops, as it keeps its place in the plain list. The number lives only in the key; the
// state's `slot` holds its position in the heap.
class PathOpenList {
public:
    PathOpenList() { heap_.reserve(512); }

    bool empty() const { return heap_.empty(); }
    size_t size() const { return heap_.size(); }

    // Marks every entry untouched and empties the list.
    void reset() {
        for (const Entry& e : heap_) e.state->slot = PathNodeState::Untouched;
        heap_.clear();
        added_ = 0;
    }

    void push(PathNodeState* s) {
        heap_.push_back(Entry{keyOf(s->f, ++added_), s});
        siftUp(heap_.size() - 1);
    }

    // The state's f went down (or stayed).
    void decreased(PathNodeState* s) {
        const size_t i = static_cast<size_t>(s->slot);
        heap_[i].key = keyOf(s->f, static_cast<uint32_t>(~heap_[i].key));
        siftUp(i);
    }

    // The popped state is left untouched; the search marks it closed.
    PathNodeState* pop() {
        PathNodeState* top = heap_.front().state;
        top->slot = PathNodeState::Untouched;
        const Entry last = heap_.back();
        heap_.pop_back();
        if (!heap_.empty()) siftDown(last);
        return top;
    }

    // Smaller keys pop first: f ascending, then insertion number descending. The float's bits
    // are mapped to an unsigned order that agrees with "<" on every non-NaN value (with -0
    // folded into +0, which "<" does not tell apart).
    static uint64_t keyOf(float f, uint32_t added) {
        f += 0.0f;
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        bits = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
        return (static_cast<uint64_t>(bits) << 32) | static_cast<uint32_t>(~added);
    }

private:
    static constexpr size_t kArity = 4;
    struct Entry {
        uint64_t key;
        PathNodeState* state;
    };

    void place(size_t i, const Entry& e) {
        heap_[i] = e;
        e.state->slot = static_cast<int32_t>(i);
    }
    void siftUp(size_t i) {
        const Entry e = heap_[i];
        while (i > 0) {
            const size_t parent = (i - 1) / kArity;
            if (!(e.key < heap_[parent].key)) break;
            place(i, heap_[parent]);
            i = parent;
        }
        place(i, e);
    }
    void siftDown(const Entry& e) {
        Entry* h = heap_.data();
        const size_t n = heap_.size();
        size_t i = 0;
        for (;;) {
            const size_t first = kArity * i + 1;
            size_t best;
            if (first + kArity <= n) {
                // All four children present: the smallest by arithmetic rather than branches,
                // which the random order of the keys would mispredict.
                const uint64_t k0 = h[first].key, k1 = h[first + 1].key, k2 = h[first + 2].key, k3 = h[first + 3].key;
                const size_t c01 = k1 < k0, c23 = k3 < k2;
                const uint64_t ka = c01 ? k1 : k0, kb = c23 ? k3 : k2;
                const size_t cab = kb < ka;
                best = first + (cab ? 2 + c23 : c01);
            } else {
                if (first >= n) break;
                best = first;
                for (size_t k = first + 1; k < n; ++k) best = h[k].key < h[best].key ? k : best;
            }
            if (!(h[best].key < e.key)) break;
            place(i, h[best]);
            i = best;
        }
        place(i, e);
    }

    std::vector<Entry> heap_;
    uint32_t added_ = 0;
};
