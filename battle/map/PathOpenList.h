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
// drops, as it keeps its place in the plain list.
class PathOpenList {
public:
    PathOpenList() { heap_.reserve(512); }

    bool empty() const { return heap_.empty(); }
    size_t size() const { return heap_.size(); }

    // Marks every entry untouched and empties the list.
    void reset() {
        for (const Entry& e : heap_) {
            e.state->list = PathNodeState::Untouched;
            e.state->heapIndex = -1;
        }
        heap_.clear();
        added_ = 0;
    }

    void push(PathNodeState* s) {
        s->added = ++added_;
        heap_.push_back(Entry{keyOf(s->f, s->added), s});
        siftUp(heap_.size() - 1);
    }

    // The state's f went down (or stayed).
    void decreased(PathNodeState* s) {
        const size_t i = static_cast<size_t>(s->heapIndex);
        heap_[i].key = keyOf(s->f, s->added);
        siftUp(i);
    }

    PathNodeState* pop() {
        PathNodeState* top = heap_.front().state;
        top->heapIndex = -1;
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
        e.state->heapIndex = static_cast<int32_t>(i);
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
        const size_t n = heap_.size();
        size_t i = 0;
        for (;;) {
            const size_t first = kArity * i + 1;
            if (first >= n) break;
            const size_t end = first + kArity < n ? first + kArity : n;
            size_t best = first;
            for (size_t k = first + 1; k < end; ++k) best = heap_[k].key < heap_[best].key ? k : best;
            if (!(heap_[best].key < e.key)) break;
            place(i, heap_[best]);
            i = best;
        }
        place(i, e);
    }

    std::vector<Entry> heap_;
    uint32_t added_ = 0;
};
