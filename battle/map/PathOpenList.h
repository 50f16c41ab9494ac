#pragma once
#include <cstdint>
#include <vector>

#include "battle/map/PathNode.h"

// The search's open list: pops the entry with the smallest f and, among equal f, the one
// added most recently -- exactly the entry a backward linear scan with a strict "<" would
// pick -- in logarithmic time. A binary min-heap on (f, insertion number descending); an
// entry whose f drops is moved up in place, keeping its insertion number.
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
        heap_.push_back(Entry{s->f, ++added_, s});
        siftUp(heap_.size() - 1);
    }

    // The entry's f went down (or stayed); its place in the insertion order does not change.
    void decreased(PathNodeState* s) {
        size_t i = static_cast<size_t>(s->heapIndex);
        heap_[i].f = s->f;
        siftUp(i);
    }

    PathNodeState* pop() {
        PathNodeState* top = heap_.front().state;
        top->heapIndex = -1;
        Entry last = heap_.back();
        heap_.pop_back();
        if (!heap_.empty()) {
            heap_[0] = last;
            siftDown(0);
        }
        return top;
    }

private:
    struct Entry {
        float f;
        uint32_t added;
        PathNodeState* state;
    };
    static bool before(const Entry& a, const Entry& b) { return a.f < b.f || (a.f == b.f && a.added > b.added); }

    void place(size_t i, const Entry& e) {
        heap_[i] = e;
        e.state->heapIndex = static_cast<int32_t>(i);
    }
    void siftUp(size_t i) {
        Entry e = heap_[i];
        while (i > 0) {
            size_t parent = (i - 1) / 2;
            if (!before(e, heap_[parent])) break;
            place(i, heap_[parent]);
            i = parent;
        }
        place(i, e);
    }
    void siftDown(size_t i) {
        Entry e = heap_[i];
        const size_t n = heap_.size();
        for (;;) {
            size_t child = 2 * i + 1;
            if (child >= n) break;
            if (child + 1 < n && before(heap_[child + 1], heap_[child])) ++child;
            if (!before(heap_[child], e)) break;
            place(i, heap_[child]);
            i = child;
        }
        place(i, e);
    }

    std::vector<Entry> heap_;
    uint32_t added_ = 0;
};
