// Evaluating one output of one node many times, on any number of threads,
// with values of chosen inputs given per evaluation (a renderer's per-sample
// coordinates, say), without touching the stored scene.
//
//   auto eval = FastEvaluator::prepare(node, outColorAttr, &error);   // main thread
//   FastEvaluator::Slot uv = eval->slot(uvCoordAttr);                 // once
//   auto scratch = eval->makeScratch();                               // once per thread
//   float value[2] = {u, v};
//   FastEvaluator::Override o{uv, value};
//   eval->evaluate(*scratch, &o, 1);                                  // per sample
//   HFloatVector c = scratch->get<HFloatVector>(eval->slot(outColorAttr));
//
// prepare() pulls every connected input of the node once, on the main
// thread, into a template of the node's values; each evaluation copies the
// template into the scratch block, writes the overrides and calls compute,
// so what a compute writes into an input never reaches the next evaluation.
// Nothing is allocated, nothing shared is written and no lock is taken per
// evaluation when the node declared itself safe for parallel evaluation;
// other nodes are evaluated one at a time (under a lock). The node must
// outlive the evaluator.
//
// The scratch block's plain values are read and written by the plug-in
// without calls into the host (the SDK's inline paths); typed values, arrays,
// and every call while failure injection is armed go through the host.
//
// Everything a scratch block writes per evaluation lies in memory of its own,
// aligned and padded to cache lines: blocks made one after another on one
// thread and used on different threads share no cache line.
#pragma once

#include "scene/DataBlock.h"
#include "scene/Scene.h"

#include <hevra/HPlug.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace hevra::scene {

// Bytes that two threads' hot data must keep apart: a cache line and the
// neighbour that adjacent-line prefetching fetches with it.
constexpr std::size_t kFalseSharingRange = 128;

// An allocator whose blocks start on a kFalseSharingRange boundary and span a
// whole number of such ranges.
template <typename T>
struct LineAllocator {
    using value_type = T;
    LineAllocator() = default;
    template <typename U>
    LineAllocator(const LineAllocator<U>&)
    {}
    static std::size_t bytes(std::size_t n)
    {
        return (n * sizeof(T) + kFalseSharingRange - 1) / kFalseSharingRange * kFalseSharingRange;
    }
    T* allocate(std::size_t n)
    {
        return static_cast<T*>(::operator new(bytes(n), std::align_val_t(kFalseSharingRange)));
    }
    void deallocate(T* p, std::size_t n) { ::operator delete(p, bytes(n), std::align_val_t(kFalseSharingRange)); }
    template <typename U>
    bool operator==(const LineAllocator<U>&) const
    {
        return true;
    }
    template <typename U>
    bool operator!=(const LineAllocator<U>&) const
    {
        return false;
    }
};

class FastEvaluator {
public:
    // Where one attribute's value lives in a block.
    struct Slot {
        int offset = -1;  // bytes into the block's values
        int size = 0;
        int slot = -1;  // attribute slot
        unsigned char kind = 0;
        bool valid() const { return offset >= 0; }
    };
    // A value to write before compute: `size` bytes of the slot's layout
    // (a float for float attributes, two floats for a float pair, ...).
    struct Override {
        Slot slot;
        const void* value;
    };

    class alignas(kFalseSharingRange) Scratch {
    public:
        template <typename T>
        const T& get(const Slot& s) const
        {
            return *reinterpret_cast<const T*>(m_values.bytes() + s.offset);
        }
        template <typename T>
        void set(const Slot& s, const T& value)
        {
            std::memcpy(m_values.bytes() + s.offset, &value, sizeof(T));
        }
        ValueStore& values() { return m_values; }
        // Whether the slot's attribute, or one above it, was marked clean.
        bool isClean(const Slot& s) const;

        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;

    private:
        friend class FastEvaluator;
        explicit Scratch(const FastEvaluator& e);

        ValueStore m_values;  // words: its storage padded by a false-sharing range at its end
        std::vector<uint8_t, LineAllocator<uint8_t>> m_clean, m_touched;
        DataBlock m_block;
    };

    static std::unique_ptr<FastEvaluator> prepare(Node* node, const HObject& output, std::string* error = nullptr);

    Slot slot(const HObject& attribute) const;
    std::unique_ptr<Scratch> makeScratch() const;
    // Copies the template into the scratch block (values and clean flags).
    void reset(Scratch& scratch) const;
    // Calls compute on the scratch block as it stands.
    HStatus compute(Scratch& scratch) const;
    // reset + overrides + compute.
    HStatus evaluate(Scratch& scratch, const Override* overrides, size_t count) const;

    bool parallel() const { return m_parallel; }
    const ValueStore& templateValues() const { return m_template; }
    // What every evaluation starts from, to change before the first scratch
    // block is made (stored overrides: NodeSampler).
    ValueStore& templateForWriting() { return m_template; }

private:
    FastEvaluator() = default;

    std::shared_ptr<ObjectRecord> m_keep;
    Node* m_node = nullptr;
    HPxNode* m_impl = nullptr;
    const NodeType* m_type = nullptr;
    HPlug m_plug;
    ValueStore m_template;
    size_t m_valueBytes = 0;
    // Per slot: the offset of a value the plug-in's inline reads may hand
    // out, -1 for values only the host hands out (typed, arrays, none).
    std::vector<int> m_inlineOffsets;
    bool m_parallel = false;
    bool m_simple = false;  // no typed values, no arrays: one memcpy resets the values
    // Typed values and arrays are put back only when the compute touched them.
    std::vector<std::pair<int, int>> m_typedSlots;  // (slot, typed index)
    std::vector<std::pair<int, int>> m_arraySlots;  // (slot, array index)
    mutable std::mutex m_mutex;
};

}  // namespace hevra::scene
