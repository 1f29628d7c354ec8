// Big memory, one facility for the whole process.
//
// A page the system maps afresh costs far more to write the first time
// than one in use (on some machines writing 128 MB into fresh memory takes
// seconds, into memory in use tens of milliseconds), and big memory comes
// in runs of one size: bake after bake, evaluation after evaluation, edit
// after edit of one table. So:
//
// - a fresh big block is mapped on its own, aligned to 2 MB, and faulted
//   in on several threads at once before it is handed out (page faults run
//   in parallel in the kernel). It is not marked for huge pages: on a
//   virtual machine a fresh huge page can cost milliseconds on its first
//   write (128 MB: 450 ms against 50 ms in small pages), and what is in use
//   gains little from them;
// - what is given back is kept for the next request of about its size,
//   under one policy: at most `Policy::keptBytes` kept in all (the oldest
//   goes first), and nothing kept longer than `Policy::keptFor` unused
//   (let go of on a thread of the facility's own);
// - what is kept goes before fresh memory is written: faulting in N bytes
//   (a fresh big block, or faultIn) first lets go of the oldest kept
//   things, N bytes or more of them, so that the process does not hold
//   both (much fresh memory also gives the C library's free memory back).
//
// Besides raw blocks, holders of big memory that is not one block (a
// mesh's tables) keep whole objects through keep() / reclaim(), under the
// same policy.
//
// Thread-safe. Knows nothing of the host or of Qt.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <new>

namespace bigblocks {

// Requests from this size on are big blocks; smaller ones go to malloc.
constexpr size_t kBigBlock = size_t(2) << 20;

// At least `bytes` bytes, or nullptr when the system has no memory. A big
// block is whole 2 MB pages (`bytes` is then set to its size), a kept
// one of about that size when there is one, its old contents left as they
// were (never zeroed: the taker writes what it reads).
void* take(size_t& bytes) noexcept;
// Gives back what take() gave; `bytes` is the size asked for or the size
// take() set. Big blocks are kept under the policy.
void give(void* block, size_t bytes) noexcept;

// Makes every page of [p, p + bytes) present and writable without
// changing its contents, on several threads when it is big. For memory
// just allocated that is about to be written (a table reserved and then
// filled): from a big block's size on, kept memory of that size goes
// first (see above).
void faultIn(void* p, size_t bytes) noexcept;
// The same for several ranges at once (one pass of the threads over all).
struct Range {
    void* p = nullptr;
    size_t bytes = 0;
};
void faultIn(const Range* ranges, size_t count) noexcept;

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
