/*
 * Serves small blocks from malloc and big ones as 2 MB-aligned whole huge pages; one mutex-guarded
 * spare keeps the last big block released with toSpare for a later fromSpare request of the same
 * rounded size.
 */
#include "BigBlocks.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#include <sys/mman.h>

namespace weighttable {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

size_t wholePages(size_t bytes)
{
    // Rounds up to a multiple of 2 MB: 3 MB becomes 4 MB.
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

struct Spare {
    std::mutex lock;
    void* block = nullptr;
    size_t bytes = 0;
    ~Spare() { std::free(block); }
};

Spare& spare()
{
    static Spare s;
    return s;
}

}  // namespace

void* allocateBlock(size_t& bytes, bool fromSpare)
{
    if (bytes < kHugePage) return std::malloc(bytes ? bytes : 1);
    bytes = wholePages(bytes);
    if (fromSpare) {
        Spare& s = spare();
        std::lock_guard<std::mutex> hold(s.lock);
        void* kept = std::exchange(s.block, nullptr);
        // A spare of another size is freed, not kept.
        if (kept && s.bytes == bytes) return kept;
        std::free(kept);
    }
    void* p = std::aligned_alloc(kHugePage, bytes);
    if (p) madvise(p, bytes, MADV_HUGEPAGE);
    return p;
}

void releaseBlock(void* block, size_t bytes, bool toSpare)
{
    if (bytes < kHugePage || !block || !toSpare) {
        std::free(block);
        return;
    }
    Spare& s = spare();
    std::lock_guard<std::mutex> hold(s.lock);
    std::free(std::exchange(s.block, block));
    s.bytes = wholePages(bytes);
}

}  // namespace weighttable
