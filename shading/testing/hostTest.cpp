/*
 * Host-side helpers for tests: they load plug-ins from the test folders for the life of a scope,
 * find, create and delete nodes, and read and write plug values through scene edits. They also
 * describe a node type's attributes as rows. Each plug helper resolves a node and attribute path
 * through plugOf before it calls the scene. declaredAffects recovers the order in which a plug-in
 * declares attribute dependencies by making the nth declaration fail through an armed hook.
 * journalSince slices the engine journal from a size the caller recorded before acting.
 */
#include "hostTest.h"

#include "scene/Edit.h"

#include <hevra/HFnAttribute.h>
#include <hevra/HFnNumericAttribute.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace shadingtest {

using hevra::scene::Attribute;
using hevra::scene::AttrKind;
using hevra::scene::PlugRef;
using hevra::scene::Scene;

namespace {

// Compares before setting, so a scope that follows another leaves an equal search path untouched.
void usePluginDir()
{
    auto& loader = hevra::engine::plugins();
    // The suite's plug-ins, and the host's test plug-ins in their own folder.
    const std::vector<std::string> path{HEVRA_TEST_PLUGIN_DIR, HEVRA_TESTPLUGINS_DIR};
    if (loader.searchPath() != path) loader.setSearchPath(path);
}

// A null node fails here with "no node" (when error is given) instead of reaching the scene
// lookup.
HStatus plugOf(Node* node, const std::string& path, PlugRef& plug, std::string* error)
{
    if (!node) {
        if (error) *error = "no node";
        return HStatus::statusFailure;
    }
    return Scene::active().findPlug(node, path, &plug, error);
}

}  // namespace

// The load happens in the constructor; its result and message are kept for loaded() and error(),
// so a failed load does not throw.
PluginScope::PluginScope(std::string name) : m_name(std::move(name))
{
    usePluginDir();
    m_loaded = static_cast<bool>(hevra::engine::plugins().load(m_name, nullptr, &m_error));
}

// A scope that never loaded, or already unloaded successfully, does nothing here.
PluginScope::~PluginScope()
{
    if (m_loaded) unload();
}

hevra::engine::PluginRecord* PluginScope::record() const
{
    return hevra::engine::plugins().find(m_name);
}

// Nodes of each registered type are deleted before the engine unload is tried; m_loaded is cleared
// only on success, so after a failed unload the destructor tries again.
HStatus PluginScope::unload(std::string* error)
{
    if (hevra::engine::PluginRecord* r = record())
        for (NodeType* t : r->nodeTypes) deleteNodesOfType(t->name);
    const HStatus st = hevra::engine::plugins().unload(m_name, error);
    if (st) m_loaded = false;
    return st;
}

NodeType* nodeType(const std::string& typeName)
{
    return hevra::scene::registry().find(typeName);
}

// Returns null when the edit creates no node; the edit's status itself is not passed on.
Node* createNode(const std::string& typeName, const std::string& name)
{
    Node* n = nullptr;
    hevra::scene::edit::createNode(typeName, name, &n);
    return n;
}

void deleteNodesOfType(const std::string& typeName)
{
    for (Node* n : Scene::active().nodes())
        if (n->type && n->type->name == typeName) hevra::scene::edit::deleteNode(n);
}

HStatus setValues(Node* node, const std::string& path, const std::vector<double>& v, std::string* error)
{
    PlugRef p;
    const HStatus st = plugOf(node, path, p, error);
    if (!st) return st;
    return hevra::scene::edit::setNumbers(p, v.data(), v.size(), error);
}

HStatus setMatrix(Node* node, const std::string& path, const HMatrix& m, std::string* error)
{
    PlugRef p;
    const HStatus st = plugOf(node, path, p, error);
    if (!st) return st;
    hevra::scene::PlugValue value;
    value.kind = hevra::scene::PlugValue::kMatrix;
    value.matrix = m;
    return hevra::scene::edit::setValue(p, value, error);
}

// An unresolved path yields an empty vector, the same as a plug with no numbers.
std::vector<double> values(Node* node, const std::string& path)
{
    std::vector<double> v;
    PlugRef p;
    if (plugOf(node, path, p, nullptr)) Scene::active().getNumbers(p, v);
    return v;
}

// An unresolved path counts as not dirty.
bool isDirty(Node* node, const std::string& path)
{
    PlugRef p;
    return plugOf(node, path, p, nullptr) && Scene::active().isDirty(p);
}

// Stops at the first plug that cannot be found, leaving that lookup's message in error.
HStatus connect(Node* src, const std::string& srcPath, Node* dst, const std::string& dstPath, std::string* error)
{
    PlugRef s, d;
    HStatus st = plugOf(src, srcPath, s, error);
    if (st) st = plugOf(dst, dstPath, d, error);
    if (!st) return st;
    return hevra::scene::edit::connect(s, d, error);
}

// ---------------------------------------------------------------------------

namespace {

// Light data is checked before kind. Compounds are labelled by their first child's kind plus child
// count: three float children give "float3", two float3 children give "float32", and no children
// give "?0".
std::string kindOf(const Attribute* a)
{
    if (a->api == HFn::typeLightDataAttribute) return "lightData";
    switch (a->kind) {
        case AttrKind::enumeration:
            return "enum";
        case AttrKind::matrix:
            return a->floatMatrix ? "fmatrix" : "matrix";
        case AttrKind::numeric:
            switch (a->numericType) {
                case HNumericTypes::numericBoolean:
                    return "bool";
                case HNumericTypes::numericInt:
                    return "int";
                case HNumericTypes::numericFloat:
                    return "float";
                case HNumericTypes::numericDouble:
                    return "double";
                case HNumericTypes::numericShort:
                    return "short";
                case HNumericTypes::numericAddr:
                    return "addr";
                // Numeric types not listed above fall back to "numeric".
                default:
                    return "numeric";
            }
        case AttrKind::numericCompound:
        case AttrKind::compound:
            return (a->children.empty() ? std::string("?") : kindOf(a->children.front().get())) +
                   std::to_string(a->children.size());
        default:
            return "other";
    }
}

}  // namespace

// One row per attribute in the type's attribute order; an unregistered type gives no rows.
std::vector<HostAttribute> hostAttributes(const std::string& typeName)
{
    std::vector<HostAttribute> out;
    NodeType* t = nodeType(typeName);
    if (!t) return out;
    for (Attribute* a : t->attributes) {
        HostAttribute d;
        d.name = a->longName;
        d.shortName = a->shortName;
        d.parent = a->parent ? a->parent->longName : std::string();
        d.kind = kindOf(a);
        std::vector<const Attribute*> leaves;
        a->leaves(leaves);
        // Matrix attributes keep an empty default list; other attributes get one default per leaf,
        // for example three for a float3.
        if (a->kind != AttrKind::matrix)
            for (const Attribute* l : leaves) d.def.push_back(l->defaultValue);
        if (a->hasSoftMin) d.softMin = a->softMinValue;
        if (a->hasSoftMax) d.softMax = a->softMaxValue;
        if (a->hasMin) d.min = a->minValue;
        if (a->hasMax) d.max = a->maxValue;
        d.storable = a->storable, d.keyable = a->keyable, d.readable = a->readable, d.writable = a->writable;
        d.hidden = a->hidden, d.usedAsColor = a->usedAsColor, d.array = a->array;
        d.disconnect = a->disconnectBehavior;
        d.fields = a->fields;
        out.push_back(d);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> declaredAffects(const std::string& plugin, const std::string& typeName,
                                                                 std::string* error)
{
    using Pair = std::pair<std::string, std::string>;
    // Reads the affects table as long-name pairs; returns false when the type is not registered.
    // Repeated declarations collapse into one pair.
    auto declared = [&](std::set<Pair>& pairs) {
        NodeType* t = nodeType(typeName);
        if (!t) return false;
        for (int s = 0; s < t->slotCount(); ++s)
            for (int d : t->affects[s]) pairs.insert({t->attributes[s]->longName, t->attributes[d]->longName});
        return true;
    };
    std::vector<Pair> order;
    std::set<Pair> all;
    {
        // The first load records every declared pair, and the scope unloads before the search
        // begins.
        PluginScope p(plugin);
        if (!p.loaded() || !declared(all)) {
            if (error) *error = "cannot load " + plugin + ": " + p.error();
            return order;
        }
    }
    const int count = static_cast<int>(all.size());
    // For each n, the nth attributeAffects call is made to fail on reload, and the single pair
    // that goes missing is taken as the nth declaration. With pairs {a→b, a→c}, if failing call 1
    // leaves only a→c, then a→b came first.
    for (int n = 1; n <= count; ++n) {
        hevra::hooks::arm("HPxNode::attributeAffects", n);
        std::set<Pair> seen;
        {
            PluginScope p(plugin);
            // Disarmed right after loading, so the injected failure touches only registration.
            hevra::hooks::disarmAll();
            declared(seen);
        }
        std::vector<Pair> missing;
        std::set_difference(all.begin(), all.end(), seen.begin(), seen.end(), std::back_inserter(missing));
        // Anything other than exactly one missing pair means the order cannot be told, so the
        // whole result is dropped.
        if (missing.size() != 1) {
            if (error) *error = "declaration " + std::to_string(n) + " is not a single new pair";
            return {};
        }
        order.push_back(missing.front());
    }
    hevra::hooks::clearInjected();
    return order;
}

// A start at or past the end gives an empty list; otherwise the entries from position from onward
// are copied.
std::vector<hevra::engine::JournalEntry> journalSince(size_t from)
{
    const auto& j = hevra::engine::journal();
    if (from >= j.size()) return {};
    return std::vector<hevra::engine::JournalEntry>(j.begin() + static_cast<long>(from), j.end());
}

}  // namespace shadingtest
