#pragma once
#include <cstddef>

// Blocks of one size for `Obj` values, from 64 KiB chunks with a bitmap of free blocks each.
// A thread takes blocks from the chunks it owns, always the free block with the lowest chunk
// number and address: which blocks a parse gets depends only on which are free, never on the
// order earlier values were freed in, so the same work meets the same memory layout in every
// run (a free list's order drifted with the history and made timings swing). Any thread may
// free any block; a thread's chunks pass to the next thread that needs one when it ends.
namespace objpool {

// Blocks of `blockSize` bytes (the first call fixes it; at most a few hundred bytes).
void* allocate(size_t blockSize);
void release(void* block);

}  // namespace objpool
