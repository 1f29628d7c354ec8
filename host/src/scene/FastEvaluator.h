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
// template into the scratch block, writes the overrides and calls compute.
// Nothing is allocated and no lock is taken per evaluation when the node
// declared itself safe for parallel evaluation; other nodes are evaluated
// one at a time (under a lock). The node must outlive the evaluator.
#pragma once

#include "DataBlock.h"
#include "Scene.h"

#include <hevra/HPlug.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hevra::scene {

class FastEvaluator {
public:
    // Where one attribute's value lives in a block.
    struct Slot {
        int offset = -1;  // bytes into the block's values
        int size = 0;
        int slot = -1;    // attribute slot
        unsigned char kind = 0;
        bool valid() const { return offset >= 0; }
    };
    // A value to write before compute: `size` bytes of the slot's layout
    // (a float for float attributes, two floats for a float pair, ...).
    struct Override {
        Slot slot;
        const void* value;
    };

    class Scratch {
    public:
        template <typename T>
        const T& get(const Slot& s) const { return *reinterpret_cast<const T*>(m_values.bytes() + s.offset); }
        template <typename T>
        void set(const Slot& s, const T& value) { std::memcpy(m_values.bytes() + s.offset, &value, sizeof(T)); }
        ValueStore& values() { return m_values; }
        bool isClean(const Slot& s) const { return m_clean[s.slot] != 0; }

    private:
        friend class FastEvaluator;
        ValueStore m_values;
        std::vector<uint8_t> m_clean, m_touched;
        std::unique_ptr<DataBlock> m_block;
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

private:
    FastEvaluator() = default;

    std::shared_ptr<ObjectRecord> m_keep;
    Node* m_node = nullptr;
    const NodeType* m_type = nullptr;
    HPlug m_plug;
    ValueStore m_template;
    bool m_parallel = false;
    bool m_simple = false;  // no typed values, no arrays: one memcpy resets the values
    // Typed values and arrays are put back only when the compute touched them.
    std::vector<std::pair<int, int>> m_typedSlots;  // (slot, typed index)
    std::vector<std::pair<int, int>> m_arraySlots;  // (slot, array index)
    mutable std::mutex m_mutex;
};

}  // namespace hevra::scene
