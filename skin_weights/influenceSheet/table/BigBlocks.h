// Memory for big arrays (a table, the weights an edit keeps for undo): a
// block of 2 MB or more lies on whole huge pages, so that a first touch of
// it costs a few page faults rather than one every 4 KB.
//
// The table's blocks go through one spare: the last big one given back is
// kept for the next request of its size, so that an edit copies the table
// it shares with the history into the block the history has just let go
// instead of having the kernel clear and map hundreds of megabytes again.
// A table request of another size frees the spare first.
#pragma once

#include <cstddef>
#include <new>

namespace weighttable {

// At least `bytes` bytes (rounded up to whole huge pages for a big block,
// `bytes` then says how many), or nullptr; `spare`: a table's block.
void* allocateBlock(size_t& bytes, bool spare = false);
// Gives back a block of `bytes` bytes as allocateBlock gave it (the size
// asked for, or the rounded one).
void releaseBlock(void* block, size_t bytes, bool spare = false);

// A standard allocator over allocateBlock, for vectors that grow big.
template <typename T>
struct BigBlockAllocator {
    using value_type = T;
    BigBlockAllocator() = default;
    template <typename U>
    BigBlockAllocator(const BigBlockAllocator<U>&)
    {}
    T* allocate(size_t n)
    {
        size_t bytes = n * sizeof(T);
        void* p = allocateBlock(bytes);
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) { releaseBlock(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const BigBlockAllocator<U>&) const
    {
        return true;
    }
    template <typename U>
    bool operator!=(const BigBlockAllocator<U>&) const
    {
        return false;
    }
};

}  // namespace weighttable
