// HWorkers: every piece run once and its writes seen after the call, the
// pieces spread over the host's worker threads, a piece that throws
// reported as a failure (never reaching the caller or ending the program),
// pieces that run pieces of their own.
#include <hevra/HWorkers.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(SdkWorkers, EveryPieceRunsOnceAndItsWritesAreSeenAfterTheCall)
{
    for (unsigned count : {0u, 1u, 2u, 7u, 100000u}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> runs(count);
        std::vector<unsigned> written(count, 0);  // plain writes, one piece each
        const HStatus st = HWorkers::run(count, [&](unsigned i) {
            runs[i].fetch_add(1, std::memory_order_relaxed);
            written[i] = 3 * i + 1;
        });
        EXPECT_TRUE(st);
        int wrong = 0;
        for (unsigned i = 0; i < count; ++i)
            if ((runs[i].load() != 1 || written[i] != 3 * i + 1) && ++wrong <= 5)
                ADD_FAILURE() << "piece " << i << " ran " << runs[i].load() << " times, wrote " << written[i];
    }
}

// The plain function form, with its client data.
void addIndex(void* data, unsigned int index)
{
    static_cast<std::atomic<long long>*>(data)->fetch_add(index);
}

TEST(SdkWorkers, APlainFunctionGetsItsClientData)
{
    std::atomic<long long> sum{0};
    EXPECT_TRUE(HWorkers::run(1000, addIndex, &sum));
    EXPECT_EQ(sum.load(), 999LL * 1000 / 2);
    EXPECT_EQ(HWorkers::run(3, nullptr, &sum), HStatus::statusInvalidParameter);
}

TEST(SdkWorkers, PiecesRunOnTheHostsWorkerThreads)
{
    const unsigned threads = HWorkers::threadCount();
    ASSERT_GE(threads, 1u);
    if (threads == 1) GTEST_SKIP() << "one processor: every piece runs on the caller";
    // Each piece waits (a while at most) until pieces have run on two
    // threads: on a busy machine a worker may be slow to come.
    std::mutex mutex;
    std::set<std::thread::id> seen;
    std::atomic<bool> two{false};
    const std::thread::id caller = std::this_thread::get_id();
    EXPECT_TRUE(HWorkers::run(64, [&](unsigned) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            seen.insert(std::this_thread::get_id());
            if (seen.size() >= 2) two = true;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!two && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    }));
    EXPECT_GE(seen.size(), 2u);
    seen.erase(caller);
    EXPECT_FALSE(seen.empty()) << "a worker thread took pieces";
}

TEST(SdkWorkers, APieceThatThrowsFailsTheRunAndNothingElse)
{
    struct Case {
        const char* what;
        std::function<void()> fault;
        HStatus::StatusCode code;
    };
    const std::vector<Case> table = {
        {"an exception", [] { throw std::runtime_error("piece failed"); }, HStatus::statusFailure},
        {"out of memory", [] { throw std::bad_alloc(); }, HStatus::statusInsufficientMemory},
        {"not an exception class", [] { throw 7; }, HStatus::statusFailure},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        std::vector<std::atomic<int>> runs(5000);
        const HStatus st = HWorkers::run(5000, [&](unsigned i) {
            runs[i].fetch_add(1);
            if (i == 1234) c.fault();
        });
        EXPECT_EQ(st, c.code);
        EXPECT_EQ(runs[1234].load(), 1);
        for (unsigned i = 0; i < 5000; ++i) ASSERT_LE(runs[i].load(), 1) << "piece " << i;
    }
    // The workers still serve the next run in full.
    std::atomic<int> ran{0};
    EXPECT_TRUE(HWorkers::run(5000, [&](unsigned) { ++ran; }));
    EXPECT_EQ(ran.load(), 5000);
}

TEST(SdkWorkers, APieceMayRunPiecesOfItsOwn)
{
    std::vector<std::atomic<int>> runs(40 * 50);
    EXPECT_TRUE(HWorkers::run(40, [&](unsigned outer) {
        EXPECT_TRUE(HWorkers::run(50, [&](unsigned inner) { runs[outer * 50 + inner].fetch_add(1); }));
    }));
    for (unsigned i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << i;
}

}  // namespace
