#pragma once
#include <cstddef>
#include <cstdint>

class Obj;

// The array of an Obj: its elements in one block behind a single pointer (an empty array holds
// none), so that the many values that are not arrays pay one pointer for it. The subset of a
// vector's interface the system uses.
class ObjArray {
public:
    using value_type = Obj*;
    using iterator = Obj**;
    using const_iterator = Obj* const*;

    ObjArray() = default;
    ObjArray(const ObjArray& o);
    ObjArray(ObjArray&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
    ObjArray& operator=(const ObjArray& o) {
        if (this != &o) {
            ObjArray copy(o);
            swap(copy);
        }
        return *this;
    }
    ObjArray& operator=(ObjArray&& o) noexcept {
        ObjArray taken(static_cast<ObjArray&&>(o));
        swap(taken);
        return *this;
    }
    ~ObjArray() {
        if (block_) clear();
    }

    iterator begin() { return block_ ? block_->items() : nullptr; }
    iterator end() { return block_ ? block_->items() + block_->size : nullptr; }
    const_iterator begin() const { return block_ ? block_->items() : nullptr; }
    const_iterator end() const { return block_ ? block_->items() + block_->size : nullptr; }
    size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return size() == 0; }
    Obj*& operator[](size_t i) { return block_->items()[i]; }
    Obj* const& operator[](size_t i) const { return block_->items()[i]; }
    Obj*& back() { return block_->items()[block_->size - 1]; }

    void push_back(Obj* v) {
        if (!block_ || block_->size == block_->capacity) grow(block_ ? block_->capacity * 2u : 4u);
        block_->items()[block_->size++] = v;
    }
    void reserve(size_t n) {
        if (n > (block_ ? block_->capacity : 0)) grow(n);
    }
    // Removes the element, keeping the order of the rest; returns the position after it.
    iterator erase(iterator it);
    // Drops the elements (without releasing them) and the storage.
    void clear();
    void swap(ObjArray& o) noexcept {
        Block* b = block_;
        block_ = o.block_;
        o.block_ = b;
    }

private:
    // The elements follow the header in the same block.
    struct Block {
        uint32_t size;
        uint32_t capacity;
        Obj** items() { return reinterpret_cast<Obj**>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(Obj*) == 0, "elements follow the header");

    void grow(size_t capacity);

    Block* block_ = nullptr;
};
