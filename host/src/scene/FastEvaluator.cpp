#include "FastEvaluator.h"

#include <hevra/HDataBlock.h>

namespace hevra::scene {

std::unique_ptr<FastEvaluator> FastEvaluator::prepare(Node* node, const HObject& output, std::string* error)
{
    const Attribute* out = attributeOf(output);
    if (!node || node->dead || !node->impl) {
        if (error) *error = "No such node.";
        return nullptr;
    }
    if (!out || out->owner != node->type) {
        if (error) *error = "The node has no such attribute.";
        return nullptr;
    }
    std::unique_ptr<FastEvaluator> e(new FastEvaluator);
    e->m_keep = node->self.lock();
    e->m_node = node;
    e->m_type = node->type;
    e->m_plug = HPlug(node->handle(), output, -1);
    e->m_parallel = node->mpSafe;
    e->m_template.assign(node->values);
    // Bring every connected input into the template, evaluating upstream nodes once.
    const NodeType& type = *node->type;
    if (node->totalIn) {
        std::vector<uint8_t> clean(type.slotCount(), 0), touched(type.slotCount(), 0);
        std::vector<uint8_t> pulled = node->pullTemplate();
        DataBlock block(&type, node, node->scene, &e->m_template, clean.data(), pulled.data(), touched.data());
        for (int s = 0; s < type.slotCount(); ++s) {
            if (pulled[s]) continue;
            const Attribute* a = type.attributes[s];
            HStatus st;
            if (a->array)
                st = node->scene->pullArrayIntoBlock(block, a, error);
            else if (!a->arrayRoot)
                st = node->scene->pullIntoBlock(block, a, error);
            if (!st) return nullptr;
        }
    }
    e->m_simple = e->m_template.typed.empty() && e->m_template.arrays.empty();
    for (const Attribute* a : type.attributes) {
        if (a->typedIndex >= 0) e->m_typedSlots.emplace_back(a->slot, a->typedIndex);
        if (a->array && a->arrayIndex >= 0) e->m_arraySlots.emplace_back(a->slot, a->arrayIndex);
    }
    return e;
}

FastEvaluator::Slot FastEvaluator::slot(const HObject& attribute) const
{
    Slot s;
    const Attribute* a = attributeOf(attribute);
    if (!a || a->owner != m_type || a->arrayRoot || a->offset < 0) return s;
    s.offset = a->offset;
    s.size = a->byteSize;
    s.slot = a->slot;
    s.kind = a->valueKind;
    return s;
}

std::unique_ptr<FastEvaluator::Scratch> FastEvaluator::makeScratch() const
{
    auto s = std::make_unique<Scratch>();
    s->m_values.assign(m_template);
    s->m_clean.assign(m_type->slotCount(), 0);
    s->m_touched.assign(m_type->slotCount(), 0);
    s->m_block = std::make_unique<DataBlock>(m_type, m_node, nullptr, &s->m_values, s->m_clean.data(), nullptr,
                                             s->m_touched.data());
    return s;
}

void FastEvaluator::reset(Scratch& s) const
{
    std::memcpy(s.m_values.words.data(), m_template.words.data(), m_template.words.size() * sizeof(double));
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
    }
    std::memset(s.m_clean.data(), 0, s.m_clean.size());
    std::memset(s.m_touched.data(), 0, s.m_touched.size());
}

HStatus FastEvaluator::compute(Scratch& s) const
{
    HDataBlock block(s.m_block.get());
    if (m_parallel) return m_node->impl->compute(m_plug, block);
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_node->impl->compute(m_plug, block);
}

HStatus FastEvaluator::evaluate(Scratch& s, const Override* overrides, size_t count) const
{
    reset(s);
    unsigned char* bytes = s.m_values.bytes();
    for (size_t i = 0; i < count; ++i)
        std::memcpy(bytes + overrides[i].slot.offset, overrides[i].value, overrides[i].slot.size);
    return compute(s);
}

}  // namespace hevra::scene
