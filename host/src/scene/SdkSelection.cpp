// HSelectionList.
#include "scene/Components.h"
#include "scene/Dag.h"
#include "scene/Edit.h"
#include "scene/MeshShape.h"
#include "scene/SdkAccess.h"

#include <hevra/HSelectionList.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>

using namespace hevra::scene;

namespace {

bool sameKind(const HObject& a, const HObject& b)
{
    ComponentRecord* x = componentOf(a);
    ComponentRecord* y = componentOf(b);
    return x && y && x->kind() == y->kind();
}

}  // namespace

// Adds a whole node with no component, storing the node's own handle. A dead or unknown handle is
// refused. With `merge`, an existing item for the same node that also has no component makes the
// call a successful no-op. An item for that node which carries a component does not count, so the
// node is still appended as an item of its own.
HStatus HSelectionList::add(const HObject& node, bool merge)
{
    Node* n = liveNode(node);
    if (!n) return HStatus::statusInvalidParameter;
    if (merge)
        for (const Item& i : m_items)
            if (i.node == node && i.component.isNull()) return HStatus::statusSuccess;
    m_items.push_back(Item{n->handle(), HObject()});
    return HStatus::statusSuccess;
}

// The path must lead to a live DAG node, and a non-null component must be a component record. With
// `merge`, the first item on the same node absorbs the call when both have no component or both
// components are of the same kind. Items on that node with another kind, or where only one side
// has a component, are passed over and a new item is appended.
HStatus HSelectionList::add(const HDagPath& path, const HObject& component, bool merge)
{
    HObject node = path.node();
    Node* n = liveNode(node);
    if (!isDagNode(n)) return HStatus::statusInvalidParameter;
    ComponentRecord* c = componentOf(component);
    if (!component.isNull() && !c) return HStatus::statusInvalidParameter;
    if (merge) {
        for (Item& i : m_items) {
            if (i.node != node) continue;
            if (component.isNull() && i.component.isNull()) return HStatus::statusSuccess;
            if (sameKind(i.component, component)) {
                // Merged into a copy, so that the caller's component object is left alone.
                ComponentRecord* old = componentOf(i.component);
                auto merged = std::make_shared<ComponentRecord>(old->type);
                // `resolved(n)` turns each side into explicit indices on this node, so the merged
                // record is always an element list. The old order is kept and only new indices are
                // appended: old {0,2} with new {2,5} gives {0,2,5}.
                std::vector<int> a = old->resolved(n), b = c->resolved(n);
                merged->elements = a;
                for (int e : b)
                    if (std::find(a.begin(), a.end(), e) == a.end()) merged->elements.push_back(e);
                i.component = HObject(merged);
                return HStatus::statusSuccess;
            }
        }
    }
    m_items.push_back(Item{node, component});
    return HStatus::statusSuccess;
}

// The bool argument is not used. A plain name is looked up as a node (not found gives
// statusNotFound). A component name is added under a path to the mesh shape that
// resolveComponentName picked, not to the node named in the text.
HStatus HSelectionList::add(const HString& name, bool)
{
    HObject node, component;
    bool isComponent = false;
    if (!resolveComponentName(name.str(), node, component, isComponent, nullptr))
        return HStatus::statusInvalidParameter;
    if (!isComponent) {
        Node* n = Scene::active().findNode(name.str());
        return n ? add(n->handle()) : HStatus(HStatus::statusNotFound);
    }
    return add(HDagPath::getAPathTo(node), component);
}

namespace hevra::scene {

namespace {

// What names of components were resolved against: per node name its one
// mesh shape and the shape's element counts (-1 until asked), kept until a
// change notice says what a DAG name stands for may have changed
// (Change::changesDag), so that names that come by the thousand find their
// shape once. Per thread, as the scene is read on the main thread only.
struct ShapeOfName {
    Node* shape = nullptr;
    int counts[3] = {-1, -1, -1};  // by ComponentKind
};

struct ShapesByName {
    // All ones, so the first call on a thread never matches the global stamp, which starts at 0,
    // and the cache is reset and stamped.
    uint64_t stamp = ~uint64_t(0);
    std::unordered_map<std::string, ShapeOfName> shapes;
};

// Bumped once for each change that alters the DAG. Every thread's cache compares its own stamp
// against this value to know whether it is stale.
std::atomic<uint64_t> g_namesStamp{0};

void hearChange(const Change& change)
{
    if (change.changesDag()) g_namesStamp.fetch_add(1, std::memory_order_acq_rel);
}

// Registers the listener during static initialisation; the bool only exists to force that call to
// run.
[[maybe_unused]] const bool g_hearsChanges = watchChanges({"the shapes that names of components stand for", hearChange});

// Returns this thread's cache, emptied and restamped first if any DAG change has been heard since
// it was last filled.
ShapesByName& shapesByName()
{
    thread_local ShapesByName kept;
    const uint64_t stamp = g_namesStamp.load(std::memory_order_acquire);
    if (kept.stamp != stamp) {
        kept.shapes.clear();
        kept.stamp = stamp;
    }
    return kept;
}

}  // namespace

// For a plain name this returns true and leaves `node` and `component` untouched, so the caller
// does its own lookup. For a component name it finds the node's single shown mesh shape (cached
// per name), checks each index against that shape's element count for the kind, and builds a new
// record. It fails, with a message, for an unknown node, for zero or several such shapes, or for
// an index past the end: "x.f[7]" on a 6-face mesh gives 7 >= 6.
bool resolveComponentName(const std::string& text, HObject& node, HObject& component, bool& isComponent,
                          std::string* error)
{
    std::string nodeName;
    ComponentKind kind = ComponentKind::face;
    std::vector<int> elements;
    bool all = false;
    if (!parseComponentName(text, nodeName, kind, elements, all, isComponent, error)) return false;
    if (!isComponent) return true;
    ShapesByName& kept = shapesByName();
    // Taken before the lookups below, so that a change fired while finding the node or reading its
    // shapes can be detected afterwards.
    const uint64_t keptStamp = kept.stamp;
    auto found = kept.shapes.find(nodeName);
    if (found == kept.shapes.end()) {
        Node* n = Scene::active().findNode(nodeName);
        if (!n) {
            if (error) *error = "No object matches name: " + text;
            return false;
        }
        // The mesh shown: intermediate shapes (a history's input) do not count.
        std::vector<Node*> shapes;
        for (Node* s : shapesOf(n))
            if (MeshShapeNode::of(s) && !MeshShapeNode::of(s)->isIntermediate()) shapes.push_back(s);
        if (shapes.size() != 1) {
            if (error) *error = "\"" + nodeName + "\" has no mesh to take \"" + text + "\" from.";
            return false;
        }
        // Reading the flags may have evaluated the graph: kept only when
        // that changed nothing.
        if (const uint64_t now = g_namesStamp.load(std::memory_order_acquire); now != keptStamp) {
            kept.shapes.clear();
            kept.stamp = now;
        }
        found = kept.shapes.emplace(nodeName, ShapeOfName{shapes[0], {-1, -1, -1}}).first;
    }
    Node* shape = found->second.shape;
    // A reference into the cache, so each kind's count is read once per shape and stays until the
    // next DAG change.
    int& count = found->second.counts[static_cast<int>(kind)];
    if (count < 0) count = elementCount(shape, kind);
    for (int e : elements)
        if (e >= count) {
            if (error) *error = "No object matches name: " + text;
            return false;
        }
    // Any kind other than face or edge becomes a vertex component.
    HFn::Type type = kind == ComponentKind::face   ? HFn::typeMeshFaceComponent
                     : kind == ComponentKind::edge ? HFn::typeMeshEdgeComponent
                                                   : HFn::typeMeshVertexComponent;
    auto record = std::make_shared<ComponentRecord>(type);
    // A whole-range name gives a complete record whose count is fixed now; it does not become an
    // element list.
    if (all) {
        record->complete = true;
        record->completeCount = count;
    } else {
        record->elements = std::move(elements);
    }
    node = shape->handle();
    component = HObject(record);
    return true;
}

}  // namespace hevra::scene

// Re-adds each item of `other` through the matching `add` overload, so components on the same node
// merge by kind. Dead nodes are dropped silently, and refused adds are ignored: the result is
// always success.
HStatus HSelectionList::merge(const HSelectionList& other, bool mergeWithExisting)
{
    for (const Item& i : other.m_items) {
        Node* n = liveNode(i.node);
        if (!n) continue;
        if (isDagNode(n))
            add(HDagPath::getAPathTo(i.node), i.component, mergeWithExisting);
        else
            add(i.node, mergeWithExisting);
    }
    return HStatus::statusSuccess;
}

unsigned int HSelectionList::length(HStatus* st) const
{
    setStatus(st, HStatus::statusSuccess);
    return static_cast<unsigned int>(m_items.size());
}

bool HSelectionList::isEmpty(HStatus* st) const
{
    setStatus(st, HStatus::statusSuccess);
    return m_items.empty();
}

HStatus HSelectionList::clear()
{
    m_items.clear();
    return HStatus::statusSuccess;
}

HStatus HSelectionList::remove(unsigned int index)
{
    if (index >= m_items.size()) return HStatus::statusInvalidParameter;
    // Later items move down one place, so indices taken before this call shift.
    m_items.erase(m_items.begin() + index);
    return HStatus::statusSuccess;
}

HStatus HSelectionList::getDependNode(unsigned int index, HObject& node) const
{
    // A node deleted since it was added is refused here, even though it is still in the list.
    if (index >= m_items.size() || !liveNode(m_items[index].node)) return HStatus::statusInvalidParameter;
    node = m_items[index].node;
    return HStatus::statusSuccess;
}

HStatus HSelectionList::getDagPath(unsigned int index, HDagPath& path, HObject& component) const
{
    if (index >= m_items.size()) return HStatus::statusInvalidParameter;
    // The path is looked up again from the stored node on every call; a node with no path gives
    // failure. The component is returned as stored and may be null.
    HStatus st = HDagPath::getAPathTo(m_items[index].node, path);
    if (!st) return HStatus::statusFailure;
    component = m_items[index].component;
    return HStatus::statusSuccess;
}

HStatus HSelectionList::getDagPath(unsigned int index, HDagPath& path) const
{
    HObject ignored;
    return getDagPath(index, path, ignored);
}

namespace hevra::scene {

// The names of one item: "node", or one "shape.f[a:b]" per run of elements.
std::vector<std::string> selectionItemNames(const HObject& node, const HObject& component)
{
    Node* n = liveNode(node);
    // A deleted node yields no names at all, so getSelectionStrings can return fewer strings than
    // length().
    if (!n) return {};
    ComponentRecord* c = componentOf(component);
    // An item without a component record is named by its node alone.
    if (!c) return {n->name()};
    return componentNames(n->name(), c->kind(), c->resolved(n));
}

}  // namespace hevra::scene

// Flattens every item's names in list order. One item may give several strings, one per run of
// elements, or none if its node is gone.
HStatus HSelectionList::getSelectionStrings(HStringArray& strings) const
{
    strings.clear();
    for (const Item& i : m_items)
        for (const std::string& s : selectionItemNames(i.node, i.component)) strings.append(HString(s));
    return HStatus::statusSuccess;
}

HStatus HSelectionList::getSelectionStrings(unsigned int index, HStringArray& strings) const
{
    // Only the range is checked; a dead node simply yields an empty array with success.
    if (index >= m_items.size()) return HStatus::statusInvalidParameter;
    strings.clear();
    for (const std::string& s : selectionItemNames(m_items[index].node, m_items[index].component))
        strings.append(HString(s));
    return HStatus::statusSuccess;
}
