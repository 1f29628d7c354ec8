/*
 * Builds an evaluator for one output of one node and runs it many times on per-thread scratch
 * blocks. prepare checks the node and the output, copies the node's values into a template, pulls
 * every connected input into it once under one evaluation scope, and records which slots hold
 * typed values, arrays or plain inline values. Each Scratch takes a copy of the template and
 * points its DataBlock at its own value, clean and touched buffers. evaluate resets a scratch from
 * the template, writes the overrides at their slot offsets and calls compute, which takes the
 * mutex only when the node is not marked safe for parallel evaluation.
 */
#include "scene/FastEvaluator.h"

#include "scene/Hooks.h"

#include <hevra/HDataBlock.h>

namespace hevra::scene {

std::unique_ptr<FastEvaluator> FastEvaluator::prepare(Node* node, const HObject& output, std::string* error)
{
    const Attribute* out = attributeOf(output);
    if (!node || node->dead || !node->impl) {
        if (error) *error = "No such node.";
        return nullptr;
    }
    if (!out || !node->type->contains(out)) {
        if (error) *error = "The node has no such attribute.";
        return nullptr;
    }
    std::unique_ptr<FastEvaluator> e(new FastEvaluator);
    // Holds a shared reference from the node's own self pointer, alongside the raw pointers copied
    // below.
    e->m_keep = node->self.lock();
    e->m_node = node;
    e->m_impl = node->impl;
    e->m_type = node->type;
    e->m_plug = HPlug(node->handle(), output, -1);
    e->m_parallel = node->mpSafe;
    e->m_template.assign(node->values());
    // Bring every connected input into the template, evaluating upstream nodes once.
    const NodeType& type = *node->type;
    if (node->totalIn) {
        Scene::EvaluationScope scope(*node->scene);  // the inputs are pulled as one evaluation
        std::vector<uint8_t> clean(type.slotCount(), 0), touched(type.slotCount(), 0);
        // Slots that pullTemplate already filled are marked nonzero and skipped by the loop.
        std::vector<uint8_t> pulled = node->pullTemplate();
        DataBlock block(&type, node, node->scene, &e->m_template, clean.data(), pulled.data(), touched.data());
        for (int s = 0; s < type.slotCount(); ++s) {
            if (pulled[s]) continue;
            const Attribute* a = type.attributes[s];
            HStatus st;
            // An array attribute is pulled whole; an attribute that is neither an array nor under
            // an array root is pulled on its own; a non-array attribute under an array root is
            // pulled by neither call.
            if (a->array)
                st = node->scene->pullArrayIntoBlock(block, a, error);
            else if (!a->arrayRoot)
                st = node->scene->pullIntoBlock(block, a, error);
            if (!st) return nullptr;
        }
    }
    // The byte count that reset and evaluate copy with one memcpy; for example, 5 words give 40
    // bytes.
    e->m_valueBytes = e->m_template.words.size() * sizeof(double);
    e->m_simple = e->m_template.typed.empty() && e->m_template.arrays.empty();
    e->m_inlineOffsets.assign(type.slotCount(), -1);
    for (const Attribute* a : type.attributes) {
        if (a->typedIndex >= 0) e->m_typedSlots.emplace_back(a->slot, a->typedIndex);
        if (a->array && a->arrayIndex >= 0) e->m_arraySlots.emplace_back(a->slot, a->arrayIndex);
        // Only a value lying wholly inside the words gets an inline offset. With 40 value bytes, a
        // slot at offset 36 of size 8 ends at 44 and keeps -1.
        const bool plain = !a->arrayRoot && a->offset >= 0 && a->valueKind != hevra::sdk::vkTyped &&
                           a->valueKind != hevra::sdk::vkNone &&
                           static_cast<size_t>(a->offset) + static_cast<size_t>(a->byteSize) <= e->m_valueBytes;
        if (plain) e->m_inlineOffsets[a->slot] = a->offset;
    }
    return e;
}

FastEvaluator::Slot FastEvaluator::slot(const HObject& attribute) const
{
    Slot s;
    const Attribute* a = attributeOf(attribute);
    // Returns a Slot with offset -1 (valid() false) for an unknown attribute, one of another type,
    // an array root, or one with no offset.
    if (!a || !m_type->contains(a) || a->arrayRoot || a->offset < 0) return s;
    s.offset = a->offset;
    s.size = a->byteSize;
    s.slot = a->slot;
    s.kind = a->valueKind;
    return s;
}

// The block starts with null buffers and is pointed at this scratch's vectors only after they are
// filled, because assign may move their storage.
FastEvaluator::Scratch::Scratch(const FastEvaluator& e)
    : m_block(e.m_type, e.m_node, nullptr, &m_values, nullptr, nullptr, nullptr)
{
    // The values get a false-sharing range of spare room after them (their
    // start is a heap block's start; what lies before it is the block's
    // header or the spare room of what was allocated before).
    m_values.words.reserve(e.m_template.words.size() + kFalseSharingRange / sizeof(double));
    // The reserve above leaves capacity for this copy, so assign keeps the padded storage.
    m_values.words.assign(e.m_template.words.begin(), e.m_template.words.end());
    m_values.typed = e.m_template.typed;
    m_values.arrays = e.m_template.arrays;
    m_clean.assign(e.m_type->slotCount(), 0);
    m_touched.assign(e.m_type->slotCount(), 0);
    m_block.bytes = m_values.bytes();
    m_block.clean = m_clean.data();
    m_block.touched = m_touched.data();
    m_block.inlineOffsets = e.m_inlineOffsets.data();
}

bool FastEvaluator::Scratch::isClean(const Slot& s) const
{
    // An invalid Slot (slot -1) or an out-of-range slot reads as not clean.
    if (s.slot < 0 || s.slot >= m_block.type->slotCount()) return false;
    return m_block.isClean(m_block.type->attributes[s.slot]);
}

std::unique_ptr<FastEvaluator::Scratch> FastEvaluator::makeScratch() const
{
    return std::unique_ptr<Scratch>(new Scratch(*this));
}

void FastEvaluator::reset(Scratch& s) const
{
    std::memcpy(s.m_values.bytes(), m_template.bytes(), m_valueBytes);
    // Typed values and arrays are put back only where the compute touched them, and the touched
    // flags are cleared afterwards; simple nodes have none to restore.
    if (!m_simple) {
        for (auto [slot, index] : m_typedSlots)
            if (s.m_touched[slot]) s.m_values.typed[index] = m_template.typed[index];
        for (auto [slot, index] : m_arraySlots)
            if (s.m_touched[slot]) {
                ArrayValue& to = s.m_values.arrays[index];
                const ArrayValue& from = m_template.arrays[index];
                to.indices.assign(from.indices.begin(), from.indices.end());
                to.words.assign(from.words.begin(), from.words.end());
            }
        std::memset(s.m_touched.data(), 0, s.m_touched.size());
    }
    // Clean flags are always cleared, so every evaluation recomputes from the fresh values.
    std::memset(s.m_clean.data(), 0, s.m_clean.size());
}

HStatus FastEvaluator::compute(Scratch& s) const
{
    // The inline paths run unless failure injection is armed (every call
    // must then reach the host to be counted and failed).
    const bool fast = !hooks::detail::g_armed.load(std::memory_order_relaxed);
    // The flag is written only when it differs from what the block already holds.
    if (s.m_block.fast != fast) s.m_block.fast = fast;
    HDataBlock block(&s.m_block, &s.m_block, fast ? m_type : nullptr);
    // For a node not marked parallel-safe, the mutex makes compute calls from every scratch of
    // this evaluator run one at a time.
    if (m_parallel) return m_impl->compute(m_plug, block);
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_impl->compute(m_plug, block);
}

namespace {
template <size_t N>
inline void put(unsigned char* to, const void* from)
{
    std::memcpy(to, from, N);
}
}  // namespace

HStatus FastEvaluator::evaluate(Scratch& s, const Override* overrides, size_t count) const
{
    // A simple node needs only the word copy and the clean flags cleared, which skips reset's
    // typed and array loops.
    if (m_simple) {
        std::memcpy(s.m_values.bytes(), m_template.bytes(), m_valueBytes);
        std::memset(s.m_clean.data(), 0, s.m_clean.size());
    } else {
        reset(s);
    }
    unsigned char* bytes = s.m_values.bytes();
    // Overrides are written after the reset so they replace the template values. For example, a
    // float-pair slot has size 8 and is copied by put<8>.
    for (size_t i = 0; i < count; ++i) {
        unsigned char* to = bytes + overrides[i].slot.offset;
        const void* from = overrides[i].value;
        switch (overrides[i].slot.size) {  // the usual sizes without a call
            case 1:
                put<1>(to, from);
                break;
            case 4:
                put<4>(to, from);
                break;
            case 8:
                put<8>(to, from);
                break;
            case 12:
                put<12>(to, from);
                break;
            case 16:
                put<16>(to, from);
                break;
            default:
                std::memcpy(to, from, overrides[i].slot.size);
                break;
        }
    }
    return compute(s);
}

}  // namespace hevra::scene
