#include "bigblocks/BigBlocks.h"

#include <sys/mman.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bigblocks {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kPage = 4096;

size_t wholeHugePages(size_t bytes)
{
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

// Blocks are handed out and kept in whole units of this size.
constexpr size_t kUnit = size_t(64) << 10;

size_t wholeUnits(size_t bytes)
{
    return (bytes + kUnit - 1) & ~(kUnit - 1);
}

// ---- Faulting in, on several threads ---------------------------------------

// A write that changes nothing, so that the page under `p` is made present
// and writable.
inline void touch(char* p)
{
    __atomic_fetch_add(p, char(0), __ATOMIC_RELAXED);
}

void touchRange(char* first, char* last)
{
    if (first >= last) return;
    touch(first);
    const uintptr_t firstPage = (reinterpret_cast<uintptr_t>(first) + kPage) & ~uintptr_t(kPage - 1);
    for (uintptr_t at = firstPage; at < reinterpret_cast<uintptr_t>(last); at += kPage)
        touch(reinterpret_cast<char*>(at));
}

// Ranges cut into spans that threads take one by one: each whole 2 MB page
// (one fault when it is a huge page), and the small pages of the parts of
// a range outside them in runs of kSmallRun.
struct Job {
    static constexpr size_t kSmallRun = size_t(256) << 10;
    struct Span {
        char* first;
        char* last;
    };
    std::vector<Span> spans;
    std::atomic<size_t> next{0};

    void add(char* first, char* last)
    {
        while (first < last) {
            const uintptr_t at = reinterpret_cast<uintptr_t>(first);
            const uintptr_t end = (at & ~uintptr_t(kHugePage - 1)) + kHugePage;
            const bool whole = (at & (kHugePage - 1)) == 0 && reinterpret_cast<uintptr_t>(last) >= end;
            char* to = std::min(last, reinterpret_cast<char*>(whole ? end : std::min(end, at + kSmallRun)));
            spans.push_back({first, to});
            first = to;
        }
    }
    void run()
    {
        for (size_t i = next.fetch_add(1); i < spans.size(); i = next.fetch_add(1))
            touchRange(spans[i].first, spans[i].last);
    }
};

// Threads that fault in the spans of one job at a time with its caller.
// The caller waits only for the threads that took the job up: one the
// machine has not got round to running by the time the spans are done
// finds the job withdrawn and goes back to sleep (on a busy machine the
// caller would otherwise wait for every thread to get a core).
struct Faulters {
    std::mutex callers;  // one job at a time; other callers touch alone
    std::mutex lock;
    std::condition_variable start, done;
    Job* job = nullptr;  // null: none, or withdrawn
    uint64_t generation = 0;
    int inside = 0;  // threads running the job
    int threads = 0;

    void work()
    {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            start.wait(hold, [&] { return generation != seen; });
            seen = generation;
            Job* mine = job;
            if (!mine) continue;
            ++inside;
            hold.unlock();
            mine->run();
            hold.lock();
            if (--inside == 0) done.notify_one();
        }
    }

    // Runs `job` on the caller and the threads that get to it.
    void run(Job& j)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            job = &j;
            ++generation;
        }
        start.notify_all();
        j.run();
        std::unique_lock<std::mutex> hold(lock);
        job = nullptr;
        done.wait(hold, [&] { return inside == 0; });
    }
};

Faulters& faulters()
{
    // Lives to the end of the process, as its threads do.
    static Faulters* f = [] {
        auto* made = new Faulters;
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const int wanted = static_cast<int>(std::min(cores, 8u)) - 1;
        for (int i = 0; i < wanted; ++i) {
            try {
                std::thread([made] { made->work(); }).detach();
                ++made->threads;
            } catch (...) {
                break;
            }
        }
        return made;
    }();
    return *f;
}

// From this much fresh memory on, the C library's free memory is given
// back before it is written.
constexpr size_t kTrimBefore = size_t(256) << 20;

// Below this a range is faulted in by the caller alone (a fault of a small
// page can cost tens of microseconds: a few MB are worth sharing).
constexpr size_t kSharedFaulting = size_t(1) << 20;

// Marks the whole 2 MB pages inside [first, last) for huge pages: each is
// then one fault where small pages take 512 (on a virtual machine whose
// page faults go through the hypervisor, 128 MB fault in ten to fifty
// times faster so). The part of a range outside them stays in small pages.
void markHuge(char* first, char* last)
{
    const uintptr_t from = (reinterpret_cast<uintptr_t>(first) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(last) & ~uintptr_t(kHugePage - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// ---- Mapping -------------------------------------------------------------------

// A block of `size` bytes (whole huge pages) aligned to 2 MB, or nullptr.
void* mapBlock(size_t size)
{
    const size_t span = size + kHugePage;
    if (span < size) return nullptr;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t at = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (at + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    const size_t head = start - at, tail = span - head - size;
    if (head) ::munmap(raw, head);
    if (tail) ::munmap(reinterpret_cast<void*>(start + size), tail);
    markHuge(reinterpret_cast<char*>(start), reinterpret_cast<char*>(start + size));
    return reinterpret_cast<void*>(start);
}

// ---- What is kept --------------------------------------------------------------

// A kept block or object. Moving one leaves nothing behind to let go of.
struct Entry {
    const void* kind = nullptr;  // null: a block
    void* block = nullptr;
    std::shared_ptr<void> object;
    size_t bytes = 0;
    Clock::time_point since;

    Entry() = default;
    Entry(Entry&& o) noexcept
        : kind(o.kind),
          block(std::exchange(o.block, nullptr)),
          object(std::move(o.object)),
          bytes(o.bytes),
          since(o.since)
    {}
    Entry& operator=(Entry&& o) noexcept
    {
        kind = o.kind;
        block = std::exchange(o.block, nullptr);
        object = std::move(o.object);
        bytes = o.bytes;
        since = o.since;
        return *this;
    }
};

void drop(Entry& e) noexcept
{
    if (e.block) ::munmap(e.block, e.bytes);
    e.block = nullptr;
    e.object.reset();
}

Policy makeDefaultPolicy()
{
    Policy p;
    p.keptBytes = size_t(1) << 30;
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        p.keptBytes = std::min(p.keptBytes, static_cast<size_t>(pages) * static_cast<size_t>(pageSize) / 8);
    p.keptFor = std::chrono::seconds(10);
    return p;
}

struct Facility {
    std::mutex lock;
    std::condition_variable changed;  // wakes the keeper thread
    std::vector<Entry> kept;          // oldest first
    size_t keptBytes = 0;
    Policy policy = makeDefaultPolicy();
    bool keeperStarted = false;
    std::unordered_map<void*, size_t> out;  // big blocks handed out, by size

    // Moves out (into `gone`) what the policy no longer allows: the oldest
    // beyond the budget, and what was kept too long. Under `lock`.
    void trim(std::vector<Entry>& gone, Clock::time_point now)
    {
        size_t i = 0;
        size_t bytes = keptBytes;
        for (; i < kept.size(); ++i) {
            const Entry& e = kept[i];
            if (bytes <= policy.keptBytes && now - e.since < policy.keptFor) break;
            bytes -= e.bytes;
        }
        if (i == 0) return;
        // Entries after the first one kept may have come in later only.
        for (size_t k = 0; k < i; ++k) gone.push_back(std::move(kept[k]));
        kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i));
        keptBytes = bytes;
    }

    // Lets go of the oldest kept entries no larger than `bytes`, `bytes` or
    // more of them in all (all such when they hold less): fresh memory of
    // that size is about to be written, and what is still kept after the
    // caller took what it could reuse is not what it needs. A larger entry
    // stays: a request of its size may still come, and the fresh memory
    // adds less than it holds.
    void makeRoom(size_t bytes) noexcept
    {
        std::vector<Entry> gone;
        {
            std::lock_guard<std::mutex> hold(lock);
            size_t freed = 0;
            try {
                for (size_t i = 0; i < kept.size() && freed < bytes;) {
                    if (kept[i].bytes > bytes) {
                        ++i;
                        continue;
                    }
                    gone.push_back(Entry());  // may throw: before the entry leaves
                    gone.back() = takeOut(i);
                    freed += gone.back().bytes;
                }
            } catch (...) {
                // What is still kept the policy lets go of in time.
            }
        }
        for (Entry& e : gone) drop(e);
    }

    // The keeper: lets go of what was kept too long, off the callers' threads.
    void keeper()
    {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            if (kept.empty()) {
                changed.wait(hold);
                continue;
            }
            const Clock::time_point due = kept.front().since + policy.keptFor;
            if (Clock::now() < due) {
                changed.wait_until(hold, due);
                continue;
            }
            std::vector<Entry> gone;
            trim(gone, Clock::now());
            hold.unlock();
            for (Entry& e : gone) drop(e);
            gone.clear();
            hold.lock();
        }
    }

    // Keeps `e` (or lets go of it when the policy has no room for it).
    void add(Entry& e) noexcept
    {
        std::vector<Entry> gone;
        {
            std::lock_guard<std::mutex> hold(lock);
            const bool room = e.bytes <= policy.keptBytes && policy.keptFor.count() > 0;
            try {
                if (room) {
                    e.since = Clock::now();
                    kept.push_back(std::move(e));  // leaves e as it was when it fails
                    keptBytes += kept.back().bytes;
                    trim(gone, kept.back().since);
                }
            } catch (...) {}
            if (room && !keeperStarted) {
                try {
                    std::thread([this] { keeper(); }).detach();
                    keeperStarted = true;
                } catch (...) {
                    // Rare: without the thread, what is kept goes as newer things come in.
                }
            }
            changed.notify_one();
        }
        drop(e);
        for (Entry& g : gone) drop(g);
    }

    // Takes out the entry at `i`. Under `lock`.
    Entry takeOut(size_t i)
    {
        Entry e = std::move(kept[i]);
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
        keptBytes -= e.bytes;
        return e;
    }
};

Facility& facility()
{
    static Facility* f = new Facility;  // lives to the end of the process, as its thread does
    return *f;
}

}  // namespace

void* take(size_t& bytes) noexcept
{
    if (bytes < kBigBlock) return std::malloc(bytes ? bytes : 1);
    const size_t size = wholeUnits(bytes);
    if (size < bytes) return nullptr;
    Facility& f = facility();
    try {
        std::unique_lock<std::mutex> hold(f.lock);
        // The smallest kept block that holds `size`: a larger one hands out
        // its front, the rest staying kept (as long unused as it was).
        size_t best = f.kept.size();
        for (size_t i = 0; i < f.kept.size(); ++i) {
            const Entry& e = f.kept[i];
            if (e.block && e.bytes >= size && (best == f.kept.size() || e.bytes < f.kept[best].bytes)) best = i;
        }
        if (best < f.kept.size()) {
            Entry& e = f.kept[best];
            void* const p = e.block;
            f.out.emplace(p, size);  // may throw: before anything changes
            if (e.bytes > size) {
                e.block = static_cast<char*>(e.block) + size;
                e.bytes -= size;
                f.keptBytes -= size;
            } else {
                f.takeOut(best);
            }
            bytes = size;
            return p;
        }
        hold.unlock();
    } catch (...) {
        return nullptr;
    }
    // Fresh memory: whole huge pages, their part beyond `size` kept for the
    // next requests (it joins the front again when that comes back).
    const size_t mapped = wholeHugePages(size);
    if (mapped < size) return nullptr;
    void* p = mapBlock(mapped);
    if (!p) return nullptr;
    try {
        std::lock_guard<std::mutex> hold(f.lock);
        f.out.emplace(p, size);
    } catch (...) {
        ::munmap(p, mapped);
        return nullptr;
    }
    faultIn(p, mapped);
    if (mapped > size) {
        Entry rest;
        rest.block = static_cast<char*>(p) + size;
        rest.bytes = mapped - size;
        f.add(rest);
    }
    bytes = size;
    return p;
}

void give(void* block, size_t bytes) noexcept
{
    if (!block) return;
    if (bytes < kBigBlock) {
        std::free(block);
        return;
    }
    Facility& f = facility();
    Entry e;
    e.block = block;
    e.bytes = wholeUnits(bytes);
    {
        std::lock_guard<std::mutex> hold(f.lock);
        const auto found = f.out.find(block);
        if (found != f.out.end()) {
            e.bytes = found->second;
            f.out.erase(found);
        }
        // Kept blocks next to it join it: the pieces of a block that served
        // smaller requests come together again.
        for (size_t i = 0; i < f.kept.size();) {
            const Entry& k = f.kept[i];
            char* const at = static_cast<char*>(e.block);
            if (k.block && (static_cast<char*>(k.block) + k.bytes == at || at + e.bytes == k.block)) {
                Entry joined = f.takeOut(i);
                e.block = std::min(at, static_cast<char*>(joined.block));
                e.bytes += joined.bytes;
                continue;
            }
            ++i;
        }
    }
    f.add(e);
}

void faultIn(void* p, size_t bytes) noexcept
{
    const Range range{p, bytes};
    faultIn(&range, 1);
}

void faultIn(const Range* ranges, size_t count) noexcept
{
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!ranges[i].p || ranges[i].bytes == 0) continue;
        char* const first = static_cast<char*>(ranges[i].p);
        if (ranges[i].bytes >= kHugePage) markHuge(first, first + ranges[i].bytes);
        total += ranges[i].bytes;
    }
    // What is kept for reuse goes before fresh memory is written, so that
    // the process does not hold both: the facility's oldest, and before
    // much fresh memory the free memory the C library keeps (giving that
    // back costs milliseconds, small beside writing that much).
    if (total >= kHugePage) facility().makeRoom(total);
#if defined(__GLIBC__)
    if (total >= kTrimBefore) ::malloc_trim(0);
#endif
    auto alone = [&] {
        for (size_t i = 0; i < count; ++i)
            if (ranges[i].p)
                touchRange(static_cast<char*>(ranges[i].p), static_cast<char*>(ranges[i].p) + ranges[i].bytes);
    };
    if (total < kSharedFaulting) return alone();
    Faulters& pool = faulters();
    std::unique_lock<std::mutex> serial(pool.callers, std::try_to_lock);
    if (!serial || pool.threads == 0) return alone();
    Job job;
    try {
        for (size_t i = 0; i < count; ++i)
            if (ranges[i].p)
                job.add(static_cast<char*>(ranges[i].p), static_cast<char*>(ranges[i].p) + ranges[i].bytes);
    } catch (...) {
        return alone();
    }
    pool.run(job);
}

void keep(const void* kind, std::shared_ptr<void> object, size_t bytes)
{
    if (!object) return;
    Entry e;
    e.kind = kind;
    e.object = std::move(object);
    e.bytes = bytes;
    facility().add(e);
}

std::shared_ptr<void> reclaim(const void* kind, size_t mostBytes)
{
    Facility& f = facility();
    std::lock_guard<std::mutex> hold(f.lock);
    for (size_t i = f.kept.size(); i-- > 0;) {
        const Entry& e = f.kept[i];
        if (!e.block && e.kind == kind && e.bytes <= mostBytes) return f.takeOut(i).object;
    }
    return nullptr;
}

Policy defaultPolicy()
{
    return makeDefaultPolicy();
}

Policy policy()
{
    Facility& f = facility();
    std::lock_guard<std::mutex> hold(f.lock);
    return f.policy;
}

void setPolicy(const Policy& policy)
{
    Facility& f = facility();
    std::vector<Entry> gone;
    {
        std::lock_guard<std::mutex> hold(f.lock);
        f.policy = policy;
        f.trim(gone, Clock::now());
        f.changed.notify_one();
    }
    for (Entry& e : gone) drop(e);
}

size_t keptBytes()
{
    Facility& f = facility();
    std::lock_guard<std::mutex> hold(f.lock);
    return f.keptBytes;
}

void letGoOfKept()
{
    Facility& f = facility();
    std::vector<Entry> gone;
    {
        std::lock_guard<std::mutex> hold(f.lock);
        gone = std::move(f.kept);
        f.kept.clear();
        f.keptBytes = 0;
    }
    for (Entry& e : gone) drop(e);
}

}  // namespace bigblocks
