// Big memory, one facility for the whole process.
//
// A page the system maps afresh costs far more to write the first time
// than one in use (the system zeroes it, and on a virtual machine the
// hypervisor may have to give it memory first: writing 128 MB into fresh
// memory can take from tens of milliseconds to seconds, into memory in use
// about ten), and big memory comes in runs of one size: bake after bake,
// evaluation after evaluation, edit after edit of one table. So:
//
// - fresh big memory is marked for huge pages and faulted in on several
//   threads at once before it is written (page faults run in parallel in
//   the kernel): one fault per 2 MB where small pages take 512, which on a
//   virtual machine whose faults go through the hypervisor is ten to fifty
//   times faster (128 MB on 8 threads: 25 to 100 ms against 1 to 3 s,
//   measured under a load of 40 to 70). A fresh big block is mapped on its
//   own, aligned to 2 MB;
// - what is given back is kept for the next request it can serve, under
//   one policy: at most `Policy::keptBytes` kept in all (the oldest goes
//   first), and nothing kept longer than `Policy::keptFor` unused (let go
//   of on a thread of the facility's own). A kept block larger than a
//   request serves it from its front, the rest staying kept, and pieces
//   given back join the kept blocks next to them again;
// - what is kept goes before fresh memory is written, as far as it is no
//   larger than that memory: faulting in N bytes (a fresh big block, or
//   faultIn) first lets go of the oldest kept things no larger than N, N
//   bytes or more of them, so that the process does not hold both (much
//   fresh memory also gives the C library's free memory back). What is
//   larger stays for a request of its size.
//
// Besides raw blocks, holders of big memory that is not one block (a
// mesh's tables) keep whole objects through keep() / reclaim(), under the
// same policy.
//
// Thread-safe. Knows nothing of the host or of Qt.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace bigblocks {

// Requests from this size on are big blocks; smaller ones go to malloc.
constexpr size_t kBigBlock = size_t(256) << 10;

// At least `bytes` bytes, or nullptr when the system has no memory. A big
// block is whole units of 64 KB (`bytes` is then set to its size), from a
// kept one when one holds it, its old contents left as they were (never
// zeroed: the taker writes what it reads); fresh memory is mapped in whole
// 2 MB pages, the part beyond the request kept for the next ones.
void* take(size_t& bytes) noexcept;
// Gives back what take() gave; `bytes` is the size asked for or the size
// take() set. Big blocks are kept under the policy.
void give(void* block, size_t bytes) noexcept;

// Makes every page of [p, p + bytes) present and writable without
// changing its contents, on several threads when it is big, the whole 2 MB
// pages inside it marked for huge pages first. For memory just allocated
// that is about to be written (a table reserved and then filled): from a
// big block's size on, kept memory goes first (see above).
void faultIn(void* p, size_t bytes) noexcept;
// The same for several ranges at once (one pass of the threads over all).
struct Range {
    void* p = nullptr;
    size_t bytes = 0;
};
void faultIn(const Range* ranges, size_t count) noexcept;

// Working memory: `n` values of T (left as they were: kept memory holds what
// it held, so the taker writes what it reads) on a block taken here while
// it lives. Throws std::bad_alloc when the system has no memory.
template <class T>
class Scratch {
public:
    explicit Scratch(size_t n) : m_bytes(std::max<size_t>(n, 1) * sizeof(T))
    {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        m_data = static_cast<T*>(take(m_bytes));
        if (!m_data) throw std::bad_alloc();
    }
    ~Scratch() { give(m_data, m_bytes); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    T* data() { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    void swap(Scratch& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_bytes, other.m_bytes);
    }

private:
    size_t m_bytes;
    T* m_data;
};

// Tables (standard vectors of any allocator) reserved one after another,
// their fresh memory then faulted in together (one pass of the threads over
// all of them). Nothing may grow or free a reserved table before faultIn().
class FreshTables {
public:
    template <class Table>
    void reserve(Table& table, size_t n)
    {
        if (n <= table.capacity()) return;
        table.reserve(n);
        m_ranges.push_back({table.data() + table.size(), (table.capacity() - table.size()) * sizeof(*table.data())});
    }
    void faultIn()
    {
        bigblocks::faultIn(m_ranges.data(), m_ranges.size());
        m_ranges.clear();
    }

private:
    std::vector<Range> m_ranges;
};

// Kept objects: `kind` tells apart the holders (the address of something
// of the holder's own); `bytes` is the memory the object holds. keep()
// lets go of the object at once when it is too big for the policy. The
// object is destroyed on any thread: its deleter must not need the
// thread that kept it.
void keep(const void* kind, std::shared_ptr<void> object, size_t bytes);
// The object of `kind` kept last that holds at most `mostBytes`, taken out
// of the facility; null when there is none.
std::shared_ptr<void> reclaim(const void* kind, size_t mostBytes);

// The same for an object of type T held alone.
template <class T>
struct KeptObject {
    std::unique_ptr<T> object;
};
template <class T>
void keep(const void* kind, std::unique_ptr<T> object, size_t bytes)
{
    keep(kind, std::make_shared<KeptObject<T>>(KeptObject<T>{std::move(object)}), bytes);
}
template <class T>
std::unique_ptr<T> reclaimAs(const void* kind, size_t mostBytes)
{
    auto kept = std::static_pointer_cast<KeptObject<T>>(reclaim(kind, mostBytes));
    return kept ? std::move(kept->object) : nullptr;
}

// How much is kept, and for how long.
struct Policy {
    size_t keptBytes = 0;                  // in all
    std::chrono::milliseconds keptFor{0};  // unused
};
// The default: up to 1 GB (an eighth of the machine's memory when that is
// less), each thing for 10 seconds unused.
Policy defaultPolicy();
Policy policy();
// Applies at once (what no longer fits goes).
void setPolicy(const Policy& policy);

// Bytes kept now (blocks and objects).
size_t keptBytes();
// Lets go of everything kept.
void letGoOfKept();

// A standard allocator over take/give, for vectors that grow big.
template <typename T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <typename U>
    Allocator(const Allocator<U>&) noexcept
    {}
    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        size_t bytes = n * sizeof(T);
        void* p = take(bytes);
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept { give(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const Allocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const Allocator<U>&) const noexcept
    {
        return false;
    }
};

}  // namespace bigblocks
