// HWorkers over the host's worker threads (geometry/Parallel.h): each piece
// a task of its own, a piece's exception caught where it ran.
#include "geometry/Parallel.h"

#include <hevra/HWorkers.h>

#include <atomic>
#include <new>

HStatus HWorkers::run(unsigned int count, HWorkFunction work, void* clientData)
{
    if (!work) return HStatus::statusInvalidParameter;
    // The first failure's code; statusSuccess while none.
    std::atomic<int> failure{HStatus::statusSuccess};
    auto piece = [&](size_t index) {
        if (failure.load(std::memory_order_relaxed) != HStatus::statusSuccess) return;
        int code = HStatus::statusSuccess;
        try {
            work(clientData, static_cast<unsigned int>(index));
        } catch (const std::bad_alloc&) {
            code = HStatus::statusInsufficientMemory;
        } catch (...) {
            code = HStatus::statusFailure;
        }
        if (code == HStatus::statusSuccess) return;
        int none = HStatus::statusSuccess;
        failure.compare_exchange_strong(none, code, std::memory_order_relaxed);
    };
    try {
        hevra::geometry::forEach(count, piece);
    } catch (const std::bad_alloc&) {
        // The worker threads' own tasks could not be made.
        return HStatus::statusInsufficientMemory;
    }
    return static_cast<HStatus::StatusCode>(failure.load());
}

unsigned int HWorkers::threadCount()
{
    return static_cast<unsigned int>(hevra::geometry::pieceThreads());
}
