// The scene's evaluation: pulling values through connections, computes in
// their data blocks, deep chains and cycles, dirty propagation.

#include "scene/Scene.h"
#include "scene/ScenePrivate.h"
#include "scene/Dag.h"
#include "scene/DataBlock.h"
#include "scene/NodeWrites.h"

#include <hevra/HDataBlock.h>
#include <hevra/HPlug.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <tuple>

namespace hevra::scene {

using namespace hevra::sdk;
using scenePrivate::fail;

namespace {

// Position of `a`'s leaves among the leaves of its ancestor `q`.
bool leafRange(const Attribute* q, const Attribute* a, size_t& start, size_t& count)
{
    std::vector<const Attribute*> all, mine;
    q->leaves(all);
    a->leaves(mine);
    if (mine.empty()) return false;
    auto it = std::find(all.begin(), all.end(), mine.front());
    if (it == all.end()) return false;
    start = static_cast<size_t>(it - all.begin());
    count = mine.size();
    return start + count <= all.size();
}

}  // namespace

const std::vector<uint8_t>& Node::pullTemplate()
{
    if (pullTemplateValid) return m_pullTemplate;
    const int n = type->slotCount();
    m_pullTemplate.assign(n, 1);
    for (int s = 0; s < n; ++s) {
        if (!inCount[s]) continue;
        const Attribute* a = type->attributes[s];
        // The slot itself, its ancestors and its descendants need a pull.
        for (const Attribute* p = a; p; p = p->parent)
            if (type->contains(p)) m_pullTemplate[p->slot] = 0;
        std::vector<const Attribute*> stack{a};
        while (!stack.empty()) {
            const Attribute* x = stack.back();
            stack.pop_back();
            m_pullTemplate[x->slot] = 0;
            for (auto& c : x->children) stack.push_back(c.get());
        }
    }
    pullTemplateValid = true;
    return m_pullTemplate;
}

// ---------------------------------------------------------------------------
// Evaluation

const Connection* Scene::incomingAt(Node* node, const Attribute* attr, int element, int outer) const
{
    if (!node->totalIn || !node->inCount[attr->slot]) return nullptr;
    int e = attr->arrayRoot ? element : -1;
    int o = attr->arrayRoot && outer > 0 ? outer : 0;
    for (const auto& [place, c] : node->m_in)
        if (c->dst.attr == attr && c->dst.element == e && c->dst.outerIndex() == o) return c;
    return nullptr;
}

bool Scene::descendantConnected(Node* node, const Attribute* attr, int element, int outer) const
{
    if (!node->totalIn) return false;
    std::vector<const Attribute*> stack;
    for (auto& c : attr->children) stack.push_back(c.get());
    while (!stack.empty()) {
        const Attribute* x = stack.back();
        stack.pop_back();
        // Under an array element only that element's connections count.
        if (node->inCount[x->slot] && (!x->arrayRoot || element < 0 || incomingAt(node, x, element, outer)))
            return true;
        for (auto& c : x->children) stack.push_back(c.get());
    }
    return false;
}

const Connection* Scene::incoming(const PlugRef& dst) const
{
    if (!dst.valid()) return nullptr;
    return incomingAt(dst.node, dst.attr, dst.element, dst.outer);
}

std::vector<PlugRef> Scene::outgoing(const PlugRef& src) const
{
    std::vector<PlugRef> out;
    if (!src.node) return out;
    for (const auto& [place, c] : src.node->m_out)
        if (c->src == src) out.push_back(c->dst);
    return out;
}

HStatus Scene::evaluate(const PlugRef& plug, PlugValue& value, std::string* error)
{
    if (!plug.valid()) {
        fail(error, "No such plug.");
        return HStatus::statusInvalidParameter;
    }
    if (plug.attr->array && plug.element < 0) {
        fail(error, "\"" + plugName(plug) + "\" is an array; name one of its elements.");
        return HStatus::statusInvalidParameter;
    }
    EvaluationScope scope(*this);
    return evaluateImpl(plug, value, error, true, 0);
}

HStatus Scene::getNumbers(const PlugRef& plug, std::vector<double>& values, std::string* error)
{
    PlugValue v;
    HStatus st = evaluate(plug, v, error);
    if (!st) return st;
    if (v.kind != PlugValue::kNumbers) {
        fail(error, "\"" + plugName(plug) + "\" does not hold numbers.");
        return HStatus::statusInvalidParameter;
    }
    values = v.numbers;
    return HStatus::statusSuccess;
}

HStatus Scene::evaluateImpl(const PlugRef& start, PlugValue& value, std::string* error, bool allowCompute, int depth)
{
    // Connections into the plug (or into one of its ancestors) are followed
    // in a loop, not by recursion: a chain of connected plugs may be long.
    // Each hop remembers which plug was connected, so that a child can take
    // its part of its parent's value on the way back.
    struct Hop {
        PlugRef plug;
        const Attribute* connected;
    };
    std::vector<Hop> hops;
    PlugRef plug = start;
    for (;;) {
        Node* n = plug.node;
        if (!n->totalIn) break;
        const Connection* c = nullptr;
        const Attribute* q = plug.attr;
        for (; q && n->type->contains(q); q = q->parent)
            if ((c = incomingAt(n, q, plug.element, plug.outer))) break;
        if (!c) break;
        hops.push_back(Hop{plug, q});
        if (hops.size() > m_connections.size()) {  // a plug came round again
            noteCycle(start);
            fail(error, "Evaluation of \"" + plugName(start) + "\" runs in a cycle.");
            return HStatus::statusFailure;
        }
        plug = c->src;
        allowCompute = true;
    }

    Node* n = plug.node;
    const Attribute* a = plug.attr;
    bool done = false;
    // Children with connections of their own.
    if (n->totalIn && a->hasChildren() && descendantConnected(n, a, plug.element, plug.outer)) {
        value = PlugValue{};
        value.kind = PlugValue::kNumbers;
        for (auto& c : a->children) {
            PlugValue v;
            HStatus st = evaluateImpl(PlugRef{n, c.get(), plug.element, plug.outer}, v, error, allowCompute, depth + 1);
            if (!st) return st;
            if (v.kind != PlugValue::kNumbers) {
                fail(error, "\"" + plugName(plug) + "\" does not hold numbers.");
                return HStatus::statusFailure;
            }
            value.numbers.insert(value.numbers.end(), v.numbers.begin(), v.numbers.end());
        }
        done = true;
    }
    if (!done) {
        if (allowCompute && n->type->computed[a->slot] && n->dirty[a->slot]) {
            HStatus st = compute(n, plug, error, depth);
            if (!st) return st;
        }
        readStored(n->values(), *n->type, plug, value);
    }

    for (size_t i = hops.size(); i-- > 0;) {
        const Hop& h = hops[i];
        if (h.connected != h.plug.attr) {
            size_t first = 0, count = 0;
            if (value.kind != PlugValue::kNumbers || !leafRange(h.connected, h.plug.attr, first, count) ||
                first + count > value.numbers.size()) {
                fail(error, "Cannot read \"" + plugName(h.plug) + "\" through its parent's connection.");
                return HStatus::statusFailure;
            }
            PlugValue part;
            part.kind = PlugValue::kNumbers;
            part.numbers.assign(value.numbers.begin() + first, value.numbers.begin() + first + count);
            value = std::move(part);
        }
        h.plug.node->dirty[h.plug.attr->slot] = 0;
    }
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// Deep chains and cycles

Scene::EvaluationScope::EvaluationScope(Scene& scene) : m_scene(scene)
{
    ++m_scene.m_evaluations;
}

Scene::EvaluationScope::~EvaluationScope()
{
    if (--m_scene.m_evaluations == 0) {
        m_scene.m_cycleWarned = false;
        m_scene.m_nestingError.clear();
    }
}

namespace {
void warnOnStandardError(const std::string& text)
{
    std::fprintf(stderr, "// Warning: %s\n", text.c_str());
}
Scene::WarningSink g_warningSink = warnOnStandardError;
}  // namespace

void Scene::setWarningSink(WarningSink sink)
{
    g_warningSink = sink ? sink : warnOnStandardError;
}

void Scene::warn(const std::string& text)
{
    g_warningSink(text);
}

void Scene::noteCycle(const PlugRef& plug)
{
    if (m_cycleWarned) return;
    m_cycleWarned = m_evaluations > 0;  // outside any evaluation scope: each time
    g_warningSink("\"" + plugName(plug) + "\" lies on a dependency cycle; values read around the cycle are zero.");
}

std::string Scene::computeChain(const PlugRef& plug) const
{
    // The plug, then the computes waiting for it, innermost first: the chain
    // in the direction values flow. A long chain shows its two ends.
    std::vector<std::string> names{plugName(plug)};
    for (size_t i = m_computing.size(); i-- > 0;) names.push_back(plugName(m_computing[i]));
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names.size() > 8 && i == 4) {
            out += " -> ... (" + std::to_string(names.size() - 8) + " more)";
            i = names.size() - 4;
        }
        out += (i ? " -> \"" : "\"") + names[i] + "\"";
    }
    return out;
}

void Scene::prepareUpstream(const PlugRef& plug)
{
    // The dirty computed plugs `plug` reads through declared dependencies
    // and connections, found without recursion and evaluated farthest
    // first, so that each of their computes finds its inputs clean and
    // nests no deeper. Failures are left for the evaluation that needs the
    // value to report.
    auto sources = [this](const PlugRef& p, std::vector<PlugRef>& out) {
        Node* n = p.node;
        if (!n->totalIn) return;
        for (const Attribute* q = p.attr; q && n->type->contains(q); q = q->parent)
            if (const Connection* c = incomingAt(n, q, p.element, p.outer)) {
                out.push_back(c->src);
                return;
            }
        if (!n->type->computed[p.attr->slot] || !n->dirty[p.attr->slot]) return;
        for (const auto& [place, c] : n->m_in) {
            const std::vector<int>& affected = n->type->closure[c->dst.attr->slot];
            if (std::find(affected.begin(), affected.end(), p.attr->slot) != affected.end()) out.push_back(c->src);
        }
    };
    struct Item {
        PlugRef plug;
        bool expanded;
    };
    std::vector<Item> stack;
    std::vector<PlugRef> up, order;
    sources(plug, up);
    for (const PlugRef& u : up) stack.push_back(Item{u, false});
    std::set<std::tuple<const Node*, const Attribute*, int>> seen;
    while (!stack.empty()) {
        Item& item = stack.back();
        if (item.expanded) {
            order.push_back(item.plug);
            stack.pop_back();
            continue;
        }
        item.expanded = true;
        const PlugRef p = item.plug;
        if (!p.valid() || !seen.insert({p.node, p.attr, p.element}).second) {
            stack.pop_back();
            continue;
        }
        up.clear();
        sources(p, up);
        for (const PlugRef& u : up) stack.push_back(Item{u, false});
    }
    m_preparing = true;
    for (const PlugRef& p : order) {
        if (!p.valid() || !p.node->type->computed[p.attr->slot] || !p.node->dirty[p.attr->slot]) continue;
        if (p.attr->array && p.element < 0) continue;
        PlugValue ignored;
        std::string why;
        evaluateImpl(p, ignored, &why, true, 0);
    }
    m_preparing = false;
}

HStatus Scene::compute(Node* n, const PlugRef& plug, std::string* error, int depth)
{
    if (n->evaluating) {
        noteCycle(plug);
        fail(error, "Evaluation of \"" + plugName(plug) + "\" runs in a cycle.");
        return HStatus::statusFailure;
    }
    // A compute asks for its inputs from inside, so a chain of computes
    // nests. Deep down a chain its far end is evaluated first instead; what
    // still nests past kMaxComputeNesting (a compute that reads inputs it
    // declares no dependency on) is refused before the stack runs out.
    if (m_computing.size() >= kPrepareNesting && !m_preparing) prepareUpstream(plug);
    if (m_computing.size() >= static_cast<size_t>(kMaxComputeNesting)) {
        // The computes the refusal unwinds through fail with this text, not
        // their own: it names the chain.
        m_nestingError = "Evaluation of \"" + plugName(plug) + "\" nests more than " +
                         std::to_string(kMaxComputeNesting) + " computes: " + computeChain(plug) + ".";
        fail(error, m_nestingError);
        return HStatus::statusFailure;
    }
    const NodeType& type = *n->type;
    const int slots = type.slotCount();
    ValueStore values;
    values.assign(n->values());
    std::vector<uint8_t> clean(slots, 0), touched(slots, 0);
    std::vector<uint8_t> pulled = n->pullTemplate();
    DataBlock block(&type, n, this, &values, clean.data(), pulled.data(), touched.data());
    HDataBlock hblock(&block);
    HPlug hplug(n->handle(), n->attributeHandle(plug.attr), plug.element);
    std::shared_ptr<ObjectRecord> keepAlive = n->self.lock();
    n->evaluating = true;
    m_computing.push_back(plug);
    HStatus st = n->impl ? n->impl->compute(hplug, hblock) : HStatus(HStatus::statusFailure);
    m_computing.pop_back();
    n->evaluating = false;
    if (!m_nestingError.empty()) st = HStatus::statusFailure;  // an input it read was refused
    (void)depth;
    if (st == HStatus::statusUnknownParameter) {
        // Not a plug the node computes: the stored value stands.
        n->dirty[plug.attr->slot] = 0;
        return HStatus::statusSuccess;
    }
    // Outputs the compute wrote go back into the node; inputs it wrote stay in the block.
    std::vector<uint8_t> copiedArray(type.arrays.size(), 0);
    for (int s = 0; s < slots; ++s) {
        if (!type.computed[s] || !(touched[s] || clean[s])) continue;
        const Attribute* a = type.attributes[s];
        if (a->arrayRoot) {
            int idx = a->arrayRoot->arrayIndex;
            if (!copiedArray[idx]) {
                NodeWrites::values(*n).arrays[idx] = values.arrays[idx];
                copiedArray[idx] = 1;
            }
        } else if (a->kind == AttrKind::typed) {
            if (a->typedIndex >= 0) NodeWrites::values(*n).typed[a->typedIndex] = values.typed[a->typedIndex];
        } else if (a->offset >= 0 && a->byteSize > 0) {
            std::memcpy(NodeWrites::values(*n).bytes() + a->offset, values.bytes() + a->offset, a->byteSize);
        }
    }
    if (!st) {
        fail(error, m_nestingError.empty() ? "The compute of \"" + plugName(plug) + "\" failed." : m_nestingError);
        return st;
    }
    for (int s = 0; s < slots; ++s)
        if (clean[s]) n->dirty[s] = 0;
    return HStatus::statusSuccess;
}

namespace {

// The attribute and everything below it now hold their pulled values in the block.
void markPulled(DataBlock& block, const Attribute* a)
{
    std::vector<const Attribute*> stack{a};
    while (!stack.empty()) {
        const Attribute* x = stack.back();
        stack.pop_back();
        block.pulled[x->slot] = 1;
        for (auto& c : x->children) stack.push_back(c.get());
    }
}

}  // namespace

HStatus Scene::pullIntoBlock(DataBlock& block, const Attribute* a, std::string* error)
{
    Node* n = block.node;
    EvaluationScope scope(*this);
    PlugValue v;
    HStatus st = evaluateImpl(PlugRef{n, a, -1}, v, error, false, 1);
    if (!st) return st;
    writeValue(*block.values, *block.type, PlugRef{n, a, -1}, v, false);
    markPulled(block, a);
    return HStatus::statusSuccess;
}

HStatus Scene::pullArrayIntoBlock(DataBlock& block, const Attribute* arrayAttr, std::string* error)
{
    Node* n = block.node;
    EvaluationScope scope(*this);
    // The connections into the array's elements, element by element and
    // in the scene's order within each (the outermost plug first), as they
    // stand before any is evaluated.
    std::vector<Connection> into;
    for (const auto& [place, c] : n->m_in)
        if (c->dst.attr->arrayRoot == arrayAttr) into.push_back(*c);
    std::stable_sort(into.begin(), into.end(),
                     [](const Connection& a, const Connection& b) { return a.dst.element < b.dst.element; });
    for (const Connection& c : into) {
        PlugValue v;
        HStatus st = evaluateImpl(c.src, v, error, true, 1);
        if (!st) return st;
        writeValue(*block.values, *block.type, c.dst, v, false);
    }
    markPulled(block, arrayAttr);
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// Dirty propagation

namespace {
// Written on the main thread; read and reset by the edit path as it posts
// the change's notice.
std::atomic<unsigned> g_reached{0};
}  // namespace

unsigned Scene::takeReached()
{
    return g_reached.exchange(0, std::memory_order_acq_rel);
}

namespace {

// The plugs a dirty propagation reached: most reach a few, looked through
// in place; past that they go into a set.
class Reached {
public:
    bool insert(Node* n, int slot)
    {
        const std::pair<Node*, int> key{n, slot};
        if (m_many.empty()) {
            if (std::find(m_few.begin(), m_few.end(), key) != m_few.end()) return false;
            if (m_few.size() < kFew) {
                m_few.push_back(key);
                return true;
            }
            m_many.insert(m_few.begin(), m_few.end());
        }
        return m_many.insert(key).second;
    }

private:
    static constexpr size_t kFew = 16;
    std::vector<std::pair<Node*, int>> m_few;
    std::set<std::pair<Node*, int>> m_many;
};

}  // namespace

void Scene::dirtyFrom(Node* node, int slot, bool includeSelf)
{
    Reached visited;
    std::vector<std::tuple<Node*, int, bool>> work{{node, slot, includeSelf}};
    bool transformReached = false, dagReached = false;
    while (!work.empty()) {
        auto [n, s, self] = work.back();
        work.pop_back();
        if (!visited.insert(n, s)) continue;
        const bool transform = isTransform(n);
        if (!transformReached && (transform || isDagNode(n))) {
            if (transform) {
                g_reached.fetch_or(reachedTransform | reachedDag, std::memory_order_acq_rel);
                transformReached = dagReached = true;
            } else if (!dagReached) {
                g_reached.fetch_or(reachedDag, std::memory_order_acq_rel);
                dagReached = true;
            }
        }
        const NodeType& type = *n->type;
        const Attribute* origin = type.attributes[s];
        bool moves = false;
        for (int t : type.closure[s]) {
            const Attribute* a = type.attributes[t];
            bool isOriginOrBelow = a == origin || origin->isAncestorOf(a);
            if (self || !isOriginOrBelow) n->dirty[t] = 1;
            moves = moves || (transform && a->named("matrix"));
            if (!n->outCount[t]) continue;
            for (const auto& [place, c] : n->m_out)
                if (c->src.attr == a) work.emplace_back(c->dst.node, c->dst.attr->slot, true);
        }
        // A transform's matrix changed: the world-space outputs of every
        // shape below it go dirty, and what reads them.
        if (moves) worldOutputsBelow(n, work);
    }
}

void Scene::worldOutputsBelow(Node* node, std::vector<std::tuple<Node*, int, bool>>& work)
{
    std::vector<Node*> below{node};
    while (!below.empty()) {
        Node* n = below.back();
        below.pop_back();
        for (Node* c : dagChildren(n)) below.push_back(c);
        if (n == node) continue;
        for (const Attribute* a : n->type->attributes)
            if (a->worldSpace) work.emplace_back(n, a->slot, true);
    }
}

void Scene::dagPlaceChanged(Node* node)
{
    std::vector<std::tuple<Node*, int, bool>> work;
    worldOutputsBelow(node, work);
    if (const NodeType* type = node->type)
        for (const Attribute* a : type->attributes)
            if (a->worldSpace) work.emplace_back(node, a->slot, true);
    for (auto& [n, slot, self] : work) dirtyFrom(n, slot, self);
}

bool Scene::isDirty(const PlugRef& plug) const
{
    return plug.valid() && plug.node->dirty[plug.attr->slot] != 0;
}

}  // namespace hevra::scene
