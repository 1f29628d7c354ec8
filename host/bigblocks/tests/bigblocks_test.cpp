#include "bigblocks/BigBlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

namespace {

constexpr size_t MB = size_t(1) << 20;

// Each test starts with nothing kept and the default policy, and leaves so.
class BigBlocks : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        bigblocks::setPolicy(bigblocks::defaultPolicy());
        bigblocks::letGoOfKept();
    }
};

// Counts its destructions.
struct Held {
    explicit Held(std::atomic<int>& gone) : gone(gone) {}
    ~Held() { ++gone; }
    std::atomic<int>& gone;
};

const char kKind = 0;

TEST_F(BigBlocks, AGivenBackBlockServesTheRequestsItHolds)
{
    constexpr size_t KB = size_t(1) << 10, unit = 64 * KB;
    struct Case {
        size_t asked;
        bool reused;
    };
    // An 8 MB block serves any request up to 8 MB (whole units of 64 KB), a
    // smaller one from its front, the rest staying kept.
    const Case cases[] = {{8 * MB, true},  {5 * MB, true}, {2 * MB + 1, true},
                          {300 * KB, true}, {8 * MB + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        size_t bytes = 8 * MB;
        void* block = bigblocks::take(bytes);
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(bytes, 8 * MB);
        std::memset(block, 7, bytes);
        bigblocks::give(block, bytes);
        EXPECT_EQ(bigblocks::keptBytes(), 8 * MB);

        size_t again = c.asked;
        void* next = bigblocks::take(again);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next == block, c.reused);
        EXPECT_GE(again, c.asked);
        EXPECT_LT(again, c.asked + unit);
        EXPECT_EQ(again % unit, 0u);
        // Fresh memory comes in whole 2 MB pages, the rest of the last one
        // kept; the smaller block kept before went before it was written.
        const size_t rest = c.reused ? 8 * MB - again : (again + 2 * MB - 1) / (2 * MB) * (2 * MB) - again;
        EXPECT_EQ(bigblocks::keptBytes(), rest);
        if (c.reused) {
            EXPECT_EQ(static_cast<unsigned char*>(next)[again - 1], 7);  // its bytes as they were
        }
        // Given back with the size asked for, the front joins the rest again.
        bigblocks::give(next, c.asked);
        EXPECT_EQ(bigblocks::keptBytes(), again + rest);
        size_t whole = again + rest;
        EXPECT_EQ(bigblocks::take(whole), next);
        bigblocks::give(next, whole);
        bigblocks::letGoOfKept();
    }
}

TEST_F(BigBlocks, SmallRequestsAreNotKept)
{
    for (size_t asked : {size_t(100), bigblocks::kBigBlock - 1}) {
        size_t bytes = asked;
        void* p = bigblocks::take(bytes);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(bytes, asked);
        bigblocks::give(p, bytes);
        EXPECT_EQ(bigblocks::keptBytes(), 0u);
    }
}

TEST_F(BigBlocks, FaultingInKeepsTheContents)
{
    // Ranges that start and end inside pages, small and big enough to be
    // shared among threads.
    for (size_t length : {size_t(5000), size_t(3 * MB + 123), size_t(21 * MB + 77)}) {
        SCOPED_TRACE(length);
        std::vector<unsigned char> bytes(length + 64);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 31 + 7);
        const std::vector<unsigned char> before = bytes;
        bigblocks::faultIn(bytes.data() + 13, length);
        EXPECT_TRUE(bytes == before);
        // Several ranges at once.
        const bigblocks::Range ranges[] = {
            {bytes.data() + 1, length / 3}, {nullptr, 5}, {bytes.data() + length / 2, length / 2}};
        bigblocks::faultIn(ranges, 3);
        EXPECT_TRUE(bytes == before);
    }
}

TEST_F(BigBlocks, KeptMemoryGoesBeforeFreshMemoryIsWritten)
{
    bigblocks::setPolicy({100 * MB, std::chrono::minutes(10)});
    std::atomic<int> gone[4] = {{0}, {0}, {0}, {0}};
    for (int i = 0; i < 3; ++i) bigblocks::keep(&kKind, std::make_unique<Held>(gone[i]), 4 * MB);

    // 6 MB about to be written: the oldest kept, 6 MB or more of them, go.
    std::vector<unsigned char> fresh(6 * MB);
    bigblocks::faultIn(fresh.data(), fresh.size());
    EXPECT_EQ(gone[0] + gone[1], 2);
    EXPECT_EQ(gone[2], 0);
    EXPECT_EQ(bigblocks::keptBytes(), 4 * MB);
    // Less than a big block leaves what is kept.
    bigblocks::faultIn(fresh.data(), MB);
    EXPECT_EQ(gone[2], 0);

    // A fresh big block: the rest goes; given back, the block is kept.
    size_t bytes = 4 * MB;
    void* block = bigblocks::take(bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(gone[2], 1);
    EXPECT_EQ(bigblocks::keptBytes(), 0u);
    bigblocks::give(block, bytes);
    EXPECT_EQ(bigblocks::keptBytes(), 4 * MB);
    // A block served from what is kept is no fresh memory: nothing goes.
    bigblocks::keep(&kKind, std::make_unique<Held>(gone[3]), 4 * MB);
    EXPECT_EQ(bigblocks::take(bytes), block);
    EXPECT_EQ(gone[3], 0);
    EXPECT_EQ(bigblocks::keptBytes(), 4 * MB);
    bigblocks::give(block, bytes);
    // Fresh memory lets go of nothing larger than itself.
    std::atomic<int> large{0};
    bigblocks::keep(&kKind, std::make_unique<Held>(large), 16 * MB);
    bigblocks::faultIn(fresh.data(), fresh.size());
    EXPECT_EQ(gone[3], 1);
    EXPECT_EQ(large, 0);
    EXPECT_EQ(bigblocks::keptBytes(), 16 * MB);
    // What is kept goes while the counters it writes to still live.
    bigblocks::letGoOfKept();
    EXPECT_EQ(large, 1);
}

TEST_F(BigBlocks, TheOldestGoesFirstBeyondTheBudget)
{
    bigblocks::setPolicy({10 * MB, std::chrono::minutes(10)});
    std::atomic<int> gone[3] = {{0}, {0}, {0}};
    for (auto& g : gone) bigblocks::keep(&kKind, std::make_unique<Held>(g), 4 * MB);
    EXPECT_EQ(gone[0], 1);
    EXPECT_EQ(gone[1] + gone[2], 0);
    EXPECT_EQ(bigblocks::keptBytes(), 8 * MB);

    // The one kept last first, within the bound asked for, of its kind only.
    EXPECT_EQ(bigblocks::reclaimAs<Held>(&gone, 100 * MB), nullptr);
    EXPECT_EQ(bigblocks::reclaimAs<Held>(&kKind, 4 * MB - 1), nullptr);
    std::unique_ptr<Held> last = bigblocks::reclaimAs<Held>(&kKind, 4 * MB);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(&last->gone, &gone[2]);
    EXPECT_EQ(bigblocks::keptBytes(), 4 * MB);

    // Too big to keep at all: let go of at once, and nothing else goes.
    std::atomic<int> big{0};
    bigblocks::keep(&kKind, std::make_unique<Held>(big), 11 * MB);
    EXPECT_EQ(big, 1);
    EXPECT_EQ(bigblocks::keptBytes(), 4 * MB);

    // A smaller budget applies at once.
    bigblocks::setPolicy({2 * MB, std::chrono::minutes(10)});
    EXPECT_EQ(gone[1], 1);
    EXPECT_EQ(bigblocks::keptBytes(), 0u);
    EXPECT_EQ(gone[2], 0);  // reclaimed: the taker's now
}

TEST_F(BigBlocks, WhatIsKeptTooLongIsLetGoOf)
{
    bigblocks::setPolicy({100 * MB, std::chrono::milliseconds(20)});
    std::atomic<int> gone{0};
    bigblocks::keep(&kKind, std::make_unique<Held>(gone), 4 * MB);
    size_t bytes = 6 * MB;
    bigblocks::give(bigblocks::take(bytes), bytes);
    // Let go of by the facility's own thread, with no further call.
    for (int i = 0; i < 1000 && (gone == 0 || bigblocks::keptBytes() != 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(bigblocks::keptBytes(), 0u);
}

TEST_F(BigBlocks, VectorsGrowOnTheAllocator)
{
    std::vector<int, bigblocks::Allocator<int>> values;
    for (int i = 0; i < 3'000'000; ++i) values.push_back(i);  // through small and big blocks
    std::vector<int, bigblocks::Allocator<int>> copy = values;
    values.clear();
    values.shrink_to_fit();
    std::vector<int> expected(3'000'000);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), expected.begin(), expected.end()));
}

}  // namespace
