/*
 * Implements NodeSampler over a FastEvaluator prepared for one output attribute. Stored overrides
 * (setStored, clearArray) change the evaluator's template, which every block is reset to, so they
 * must come before blocks are made; named overrides live in m_overrides and start() copies them
 * over each reset block. forRows spreads rows over threads, each with its own scratch block, and
 * keeps one status per thread.
 */
#include "scene/NodeSampler.h"

#include <algorithm>
#include <thread>

namespace hevra::scene {

std::unique_ptr<NodeSampler> NodeSampler::prepare(Node* node, const std::string& output, std::string* error)
{
    // A null node or type gives a null attribute, reported as a missing attribute.
    const Attribute* a = node && node->type ? node->type->findAttribute(output) : nullptr;
    if (!a) {
        if (error) *error = "The node has no attribute \"" + output + "\".";
        return nullptr;
    }
    // error is passed through, so FastEvaluator's own message reaches the caller.
    std::unique_ptr<FastEvaluator> eval = FastEvaluator::prepare(node, node->attributeHandle(a), error);
    if (!eval) return nullptr;
    std::unique_ptr<NodeSampler> s(new NodeSampler);
    s->m_node = node;
    s->m_eval = std::move(eval);
    return s;
}

HStatus NodeSampler::setStored(const std::string& plug, const std::vector<double>& numbers, std::string* error)
{
    PlugRef ref;
    HStatus st = m_node->scene->findPlug(m_node, plug, &ref, error);
    // On a plug that cannot be found, findPlug's status and error are returned and nothing is
    // written.
    if (!st) return st;
    setStored(ref, numbers);
    return HStatus::statusSuccess;
}

void NodeSampler::setStored(const PlugRef& plug, const std::vector<double>& numbers)
{
    PlugValue value;
    value.kind = PlugValue::kNumbers;
    value.numbers = numbers;
    // Written into the evaluator's template, not the node, so the scene's stored values stay as
    // they are.
    m_node->scene->writeValue(m_eval->templateForWriting(), *m_node->type, plug, value, true);
}

HStatus NodeSampler::clearArray(const std::string& attribute, std::string* error)
{
    const Attribute* a = m_node->type->findAttribute(attribute);
    // Only an attribute with an array value of its own can be cleared.
    if (!a || !a->array || a->arrayIndex < 0) {
        if (error) *error = "\"" + attribute + "\" is not an array attribute of the node.";
        return HStatus::statusInvalidParameter;
    }
    // An empty ArrayValue in the template: every later block starts with no elements.
    m_eval->templateForWriting().arrays[static_cast<size_t>(a->arrayIndex)] = ArrayValue();
    return HStatus::statusSuccess;
}

NodeSampler::Slot NodeSampler::slot(const std::string& attribute, int size) const
{
    const Attribute* a = m_node->type->findAttribute(attribute);
    const Slot s = a ? m_eval->slot(m_node->attributeHandle(a)) : Slot();
    // A size of 0 accepts any slot; otherwise, asked with size 12, a slot of 8 bytes gives an
    // invalid Slot.
    return s.valid() && (size == 0 || s.size == size) ? s : Slot();
}

std::unique_ptr<NodeSampler::Scratch> NodeSampler::makeScratch() const
{
    return m_eval->makeScratch();
}

HStatus NodeSampler::setOverride(const std::string& attribute, const void* value, size_t size, std::string* error)
{
    const Slot s = slot(attribute, static_cast<int>(size));
    if (!s.valid()) {
        if (error) *error = "Cannot write \"" + attribute + "\" with " + std::to_string(size) + " bytes.";
        return HStatus::statusInvalidParameter;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(value);
    // The bytes are copied, so the caller's buffer need not outlive the call; a second override of
    // the same attribute is kept too, and start writes it later, so it wins.
    m_overrides.emplace_back(s, std::vector<unsigned char>(bytes, bytes + size));
    return HStatus::statusSuccess;
}

void NodeSampler::start(Scratch& scratch) const
{
    // Reset first so the overrides land on top of the template, in the order they were set.
    m_eval->reset(scratch);
    unsigned char* bytes = scratch.values().bytes();
    for (const auto& [s, data] : m_overrides) std::memcpy(bytes + s.offset, data.data(), data.size());
}

HStatus NodeSampler::run(Scratch& scratch) const
{
    start(scratch);
    return compute(scratch);
}

HStatus NodeSampler::forRows(int rows, int threads, const std::function<HStatus(Scratch&, int)>& row) const
{
    // Fewer than one thread runs everything on the calling thread.
    threads = std::max(1, threads);
    std::vector<HStatus> status(static_cast<size_t>(threads));
    auto work = [&](int first) {
        std::unique_ptr<Scratch> scratch = makeScratch();
        // Thread t takes rows t, t + threads, ...: with 10 rows and 3 threads, thread 0 gets 0, 3,
        // 6, 9, thread 1 gets 1, 4, 7 and thread 2 gets 2, 5, 8.
        for (int y = first; y < rows; y += threads) {
            const HStatus st = row(*scratch, y);
            if (!st) {
                // Each thread writes only its own entry, so the vector needs no lock.
                status[static_cast<size_t>(first)] = st;
                return;
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
    // The calling thread works as thread 0 before joining the others.
    work(0);
    for (std::thread& t : pool) t.join();
    // The failure of the lowest-numbered failing thread is returned, not the earliest in time.
    for (const HStatus& st : status)
        if (!st) return st;
    return HStatus::statusSuccess;
}

}  // namespace hevra::scene
