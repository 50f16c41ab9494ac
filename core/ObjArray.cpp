// The array of an Obj.
#include "core/ObjArray.h"

#include <cstring>
#include <stdexcept>

#include "core/ObjPool.h"

namespace {
// Keeps an array's pointers in one pool block, whose byte size blockBytes() derives from the
// capacity plus an 8-byte header. Copying, growing and clearing handle bare pointers and leave
// reference counts alone, so retaining and releasing is up to the caller.
size_t blockBytes(size_t capacity) { return 8 + capacity * sizeof(Obj*); }
}  // namespace

ObjArray::ObjArray(const ObjArray& o) {
    if (o.empty()) return;
    grow(o.size());
    std::memcpy(block_->items(), o.block_->items(), o.size() * sizeof(Obj*));
    block_->size = o.block_->size;
}

void ObjArray::grow(size_t capacity) {
    if (capacity > UINT32_MAX / 2) throw std::length_error("ObjArray too large");
    auto* b = static_cast<Block*>(objpool::allocate(blockBytes(capacity)));
    b->size = 0;
    b->capacity = static_cast<uint32_t>(capacity);
    if (block_) {
        std::memcpy(b->items(), block_->items(), block_->size * sizeof(Obj*));
        b->size = block_->size;
        objpool::deallocate(block_, blockBytes(block_->capacity));
    }
    block_ = b;
}

ObjArray::iterator ObjArray::erase(iterator it) {
    Obj** items = block_->items();
    size_t p = static_cast<size_t>(it - items);
    // The iterator must point at an element: with 4 elements and p = 1, two pointers move down;
    // end() would make the count wrap around.
    std::memmove(items + p, items + p + 1, (block_->size - p - 1) * sizeof(Obj*));
    --block_->size;
    return items + p;
}

void ObjArray::clear() {
    if (!block_) return;
    objpool::deallocate(block_, blockBytes(block_->capacity));
    block_ = nullptr;
}
