// Work over a range of indices shared with the process's worker threads
// (TBB) when the range is big enough to pay for them, done by the caller
// alone when it is not.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace hevra::geometry {

// Calls work(first, last) on pieces that cover [0, n) once each. Below
// 2 * grain items the caller does it all in one call (no thread is woken);
// otherwise the pieces, of at least `grain` items, go to the worker threads
// as well. The caller waits for the pieces of this call alone (it takes on
// no other work meanwhile, so it may hold a lock that other work takes).
void forPieces(size_t n, size_t grain, const std::function<void(size_t first, size_t last)>& work);

// Calls work(i) once for every i in [0, n), each index a piece of its own
// (for pieces worth a task each): on the worker threads as well as the
// caller's when n > 1, waiting for this call's pieces alone as forPieces
// does.
void forEach(size_t n, const std::function<void(size_t index)>& work);

// The threads forPieces and forEach may use, the caller's included.
size_t pieceThreads();

// slot = min(slot, value), with the pieces of other threads doing the same
// to it (what they leave is read once the call that ran them returns).
template <class T>
void lowerTo(T& slot, T value)
{
    T seen = __atomic_load_n(&slot, __ATOMIC_RELAXED);
    while (value < seen && !__atomic_compare_exchange_n(&slot, &seen, value, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
    }
}

// The ids in [0, n) for which keep(id) holds, ascending: each piece of
// `grain` ids collects its own, on a worker thread when there are several
// pieces, and the pieces are joined in order. With `blockMayHold`, the ids
// go in blocks of `block`: a block for which blockMayHold(first, count) is
// false is passed over whole.
template <class BlockMayHold, class Keep>
std::vector<int> idsWhere(int n, size_t grain, size_t block, BlockMayHold&& blockMayHold, Keep&& keep)
{
    const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    std::vector<std::vector<int>> found((count + grain - 1) / grain);
    forPieces(found.size(), 2, [&](size_t firstPiece, size_t lastPiece) {
        for (size_t p = firstPiece; p < lastPiece; ++p)
            for (size_t b = p * grain, end = std::min(count, (p + 1) * grain); b < end; b += block) {
                const size_t last = std::min(end, b + block);
                if (!blockMayHold(b, last - b)) continue;
                for (size_t i = b; i < last; ++i)
                    if (keep(static_cast<int>(i))) found[p].push_back(static_cast<int>(i));
            }
    });
    if (found.size() == 1) return std::move(found[0]);
    std::vector<int> ids;
    for (const std::vector<int>& piece : found) ids.insert(ids.end(), piece.begin(), piece.end());
    return ids;
}

template <class Keep>
std::vector<int> idsWhere(int n, size_t grain, Keep&& keep)
{
    return idsWhere(n, grain, grain, [](size_t, size_t) { return true; }, keep);
}

}  // namespace hevra::geometry
