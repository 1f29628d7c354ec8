// The scene's undo support: nodes detached and put back whole, stored
// values saved and restored exactly, connections put back in their places.

#include "scene/Scene.h"
#include "scene/ScenePrivate.h"
#include "scene/Dag.h"
#include "scene/NodeWrites.h"
#include "scene/SdkAccess.h"
#include "scene/Skin.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace hevra::scene {

using namespace hevra::sdk;
using scenePrivate::fail;
using scenePrivate::typedKey;

// ---------------------------------------------------------------------------
// Detached nodes

namespace {
// Takes the node off its DAG parent's list of children, erasing every entry equal to it. It does
// nothing when the node or its parent gives no DagNode. The node's own parent pointer is left as
// it is, which is what relinkToParent reads later to find where to go back.
void unlinkFromParent(Node* node)
{
    DagNode* d = DagNode::of(node);
    DagNode* p = d && d->parent ? DagNode::of(d->parent) : nullptr;
    if (!p) return;
    auto& list = p->children;
    list.erase(std::remove(list.begin(), list.end(), node), list.end());
}
// Puts the node back at the end of its parent's list of children, so its old position among its
// siblings is not kept. It is skipped when the parent is dead or the node is already listed, so a
// second call adds no duplicate.
void relinkToParent(Node* node)
{
    DagNode* d = DagNode::of(node);
    DagNode* p = d && d->parent && !d->parent->dead ? DagNode::of(d->parent) : nullptr;
    if (p && std::find(p->children.begin(), p->children.end(), node) == p->children.end()) p->children.push_back(node);
}
}  // namespace

// Takes a node and every live node below it out of the scene without destroying them. The shared
// pointers in out keep them alive, and their connections are saved and then removed. reattachNode
// reverses this and destroyDetached ends it. An unknown node gives statusInvalidParameter; a
// default node or a held binding gives statusFailure, and both refuse before anything changes.
HStatus Scene::detachNode(Node* node, Detached& out, std::string* error)
{
    // The node must be this scene's live entry at its own index, so a stale pointer or a node of
    // another scene is rejected.
    if (!node || node->dead || node->scene != this || node->sceneIndex >= m_nodes.size() ||
        m_nodes[node->sceneIndex].get() != node) {
        fail(error, "No such node.");
        return HStatus::statusInvalidParameter;
    }
    if (node->defaultNode) {
        fail(error, "\"" + node->name() + "\" is a default node; it cannot be deleted.");
        return HStatus::statusFailure;
    }
    // A true result from bindingHolds refuses the deletion before any state is touched.
    if (bindingHolds(node, error)) return HStatus::statusFailure;
    // The group lists the node first, then the live nodes below it in nodesBelow order. out.below
    // keeps the same order from index 1, and destroyDetached walks that order backwards.
    std::vector<Node*> group{node};
    for (Node* b : nodesBelow(node))
        if (!b->dead) group.push_back(b);
    // These shared pointer copies are what keep the nodes alive once their m_nodes entries are set
    // to null below.
    out.node = m_nodes[node->sceneIndex];
    out.below.clear();
    for (size_t i = 1; i < group.size(); ++i) out.below.push_back(m_nodes[group[i]->sceneIndex]);
    out.connections.clear();
    out.destinations.clear();
    out.places.clear();
    // reattachNode reuses a node's old sceneIndex only while m_squeezes still equals this
    // snapshot.
    out.squeezes = m_squeezes;
    // The group's connections (one between two of its nodes counted once),
    // in the scene's order.
    std::vector<uint64_t> places;
    // Every link key of each group node's incoming and outgoing links. A connection between two
    // group nodes appears in one node's m_out and the other's m_in; sorting and unique keep it
    // once. For example, keys {7, 3, 7, 5} become {3, 5, 7}, in ascending place order.
    for (Node* n : group)
        for (const Node::ConnectionLinks* links : {&n->m_in, &n->m_out})
            for (const auto& link : *links) places.push_back(link.first);
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    // Fills three parallel vectors that share one index: the connection, its place, and its
    // destination's stored value.
    for (uint64_t place : places) {
        const Connection& c = m_connections.at(place);
        out.connections.push_back(c);
        out.places.push_back(place);
        // Removing the connection resets (or removes) what its
        // destination stores; kept to put back with it.
        out.destinations.push_back(saveStored(c.dst));
    }
    // Removal starts only after every saveStored has run, so each save sees the destination as it
    // was before any removal reset it. Connections go from the highest place down.
    for (size_t i = places.size(); i-- > 0;) removeConnection(places[i], nullptr);
    // Off its parent's list of children; it keeps its own link to the parent.
    unlinkFromParent(node);
    // Each slot is set to null rather than erased, so the other nodes' sceneIndex values stay
    // valid; m_deleted counts the empty slots. detachedBy ties the node to this record, which
    // destroyDetached checks.
    for (Node* n : group) {
        m_nodes[n->sceneIndex] = nullptr;
        ++m_deleted;
        forgetName(n->name());
        n->dead = true;
        n->detachedBy = &out;
        if (n->type) --n->type->root()->liveNodes;
    }
    return HStatus::statusSuccess;
}

// Checks every node of the record before changing anything. Each node must still be dead, still
// own its impl (so destroyDetached has not run), belong to this scene, and not already sit in its
// slot. Otherwise it returns statusFailure.
HStatus Scene::reattachNode(const Detached& d, std::string* error)
{
    std::vector<std::shared_ptr<Node>> group{d.node};
    group.insert(group.end(), d.below.begin(), d.below.end());
    for (auto& n : group) {
        if (!n || !n->dead || !n->impl || n->scene != this ||
            (n->sceneIndex < m_nodes.size() && m_nodes[n->sceneIndex] == n)) {
            fail(error, "The node cannot be put back.");
            return HStatus::statusFailure;
        }
    }
    auto inGroup = [&](const Node* x) {
        return std::find_if(group.begin(), group.end(), [x](auto& n) { return n.get() == x; }) != group.end();
    };
    // A connection end can come back when its node is in the group or is a node outside it that is
    // still alive.
    auto endBack = [&](const PlugRef& p) { return p.node && p.attr && (inGroup(p.node) || !p.node->dead); };
    // A destination outside the group that took another connection since
    // cannot take its old one back: refused before anything changes.
    for (const Connection& c : d.connections)
        if (endBack(c.src) && endBack(c.dst) && !inGroup(c.dst.node) &&
            incomingAt(c.dst.node, c.dst.attr, c.dst.element, c.dst.outer)) {
            fail(error, "The node cannot be put back: \"" + plugName(c.dst) + "\" has another incoming connection.");
            return HStatus::statusFailure;
        }
    for (auto& n : group) {
        // The name goes through uniqueName with the old name, the type's name and the node. The
        // node may come back under a different name when another node has taken its old one.
        NodeWrites::name(*n) = uniqueName(n->name(), n->type->name, n.get());
        n->dead = false;
        n->detachedBy = nullptr;
        ++n->type->root()->liveNodes;
        // Back in its old place when the list kept it free.
        if (d.squeezes == m_squeezes && n->sceneIndex < m_nodes.size() && !m_nodes[n->sceneIndex]) {
            m_nodes[n->sceneIndex] = n;
            --m_deleted;
        } else {
            n->sceneIndex = m_nodes.size();
            m_nodes.push_back(n);
        }
        m_byName[n->name()] = n.get();
        // Every computed slot is marked dirty, so the next pull recomputes it instead of reading
        // values stored before the detach.
        for (int s = 0; s < n->type->slotCount(); ++s)
            if (n->type->computed[s]) n->dirty[s] = 1;
    }
    relinkToParent(d.node.get());
    // Connections come back in the saved ascending place order, each at its old place when that
    // place is free. The destination's saved value is restored after restoreConnection, so it
    // overwrites the array storage that restoreConnection may have created.
    for (size_t i = 0; i < d.connections.size(); ++i) {
        const Connection& c = d.connections[i];
        if (!c.src.valid() || !c.dst.valid()) continue;
        restoreConnection(c, nullptr, i < d.places.size() ? d.places[i] : SIZE_MAX);
        if (i < d.destinations.size()) restoreSaved(c.dst, d.destinations[i]);
    }
    return HStatus::statusSuccess;
}

// Captures what a plug stores so restoreSaved can put it back exactly; an invalid plug gives an
// empty record. For an array element it records whether the element existed, whether its outer
// element existed when the array is nested, and the element's raw words, plus the typed value for
// a typed attribute. A plug outside an array keeps only its read value.
Scene::SavedPlug Scene::saveStored(const PlugRef& plug) const
{
    SavedPlug saved;
    if (!plug.valid()) return saved;
    if (const Attribute* root = plug.attr->arrayRoot) {
        const ArrayValue* arr = arrayValue(plug.node->values(), root, plug.outer);
        int pos = arr ? arr->find(plug.element) : -1;
        saved.hadElement = pos >= 0;
        if (const Attribute* around = outerArray(root)) {
            const ArrayValue* outerArr = arrayValue(plug.node->values(), around, -1);
            saved.hadOuterElement = outerArr && outerArr->find(plug.outerIndex()) >= 0;
        }
        int size = plug.node->type->arrays[root->arrayIndex].elementWords;
        // Each element takes elementWords words, so the element at pos begins at pos * size. For
        // example, size 3 and pos 2 copy words [6, 9). Nothing is copied when the element is
        // absent.
        if (pos >= 0) saved.elementWords.assign(arr->words.begin() + pos * size, arr->words.begin() + (pos + 1) * size);
        if (plug.attr->kind == AttrKind::typed) readStored(plug.node->values(), *plug.node->type, plug, saved.value);
        return saved;
    }
    readStored(plug.node->values(), *plug.node->type, plug, saved.value);
    return saved;
}

// Inverse of saveStored. An element that did not exist before is removed again, along with its
// typed entry, an inner array it leaves empty, and an outer element that was created to hold it.
// An element that did exist is created if needed and gets its saved words and typed value back.
// Dirtying starts from the array's root slot.
void Scene::restoreSaved(const PlugRef& plug, const SavedPlug& saved)
{
    if (!plug.valid()) return;
    if (const Attribute* root = plug.attr->arrayRoot) {
        ValueStore& store = NodeWrites::values(*plug.node);
        int size = plug.node->type->arrays[root->arrayIndex].elementWords;
        ArrayValue* arr = arrayValue(store, root, plug.outer, false);
        int pos = arr ? arr->find(plug.element) : -1;
        if (!saved.hadElement) {
            if (pos >= 0) {
                arr->indices.erase(arr->indices.begin() + pos);
                arr->words.erase(arr->words.begin() + pos * size, arr->words.begin() + (pos + 1) * size);
                if (plug.attr->kind == AttrKind::typed) store.typedElements.erase(typedKey(plug));
                // The inner array's entry, keyed by array index and outer index, is dropped once
                // its last element goes. This happens only for outer indices above 0.
                if (arr->indices.empty() && plug.outer > 0) store.innerArrays.erase({root->arrayIndex, plug.outer});
            }
            // The element of the outer array made to hold it goes too.
            const Attribute* around = outerArray(root);
            // The outer element is removed only when the saved record says it was absent, so an
            // outer element that was already there stays.
            ArrayValue* outerArr = around && !saved.hadOuterElement ? arrayValue(store, around, -1, false) : nullptr;
            const int at = outerArr ? outerArr->find(plug.outerIndex()) : -1;
            if (at >= 0) {
                const int outerSize = plug.node->type->arrays[around->arrayIndex].elementWords;
                outerArr->indices.erase(outerArr->indices.begin() + at);
                outerArr->words.erase(outerArr->words.begin() + at * outerSize,
                                      outerArr->words.begin() + (at + 1) * outerSize);
            }
        } else if (static_cast<int>(saved.elementWords.size()) == size) {
            // storageFor with true makes the element if it is missing. The array is then looked up
            // again because that call may have created it.
            storageFor(store, *plug.node->type, plug.attr, plug.element, true, plug.outer);
            arr = arrayValue(store, root, plug.outer, false);
            pos = arr->find(plug.element);
            std::copy(saved.elementWords.begin(), saved.elementWords.end(), arr->words.begin() + pos * size);
            if (saved.value.kind == PlugValue::kTyped) writeValue(store, *plug.node->type, plug, saved.value, false);
        }
        dirtyFrom(plug.node, root->slot, false);
        return;
    }
    if (saved.value.kind != PlugValue::kNone)
        writeValue(NodeWrites::values(*plug.node), *plug.node->type, plug, saved.value, false);
    dirtyFrom(plug.node, plug.attr->slot, false);
}

// Writes a saved value straight over a plug's storage, with none of restoreSaved's element
// bookkeeping, then dirties from the plug's slot.
void Scene::restoreStored(const PlugRef& plug, const PlugValue& value)
{
    if (!plug.valid()) return;
    writeValue(NodeWrites::values(*plug.node), *plug.node->type, plug, value, false);
    dirtyFrom(plug.node, plug.attr->slot, false);
}

// Returns the place key of the link from src to dst in dst's incoming links, or SIZE_MAX when
// there is none or dst has no node. A result of 0 from placeIn means not found; 0 is never a
// place, because restoreConnection refuses it.
size_t Scene::connectionPlace(const PlugRef& src, const PlugRef& dst) const
{
    const uint64_t place = dst.node ? placeIn(dst.node->m_in, src, dst) : 0;
    return place ? place : SIZE_MAX;
}

// Links a saved connection again. It fails with statusInvalidParameter when either plug is
// invalid, and with statusFailure when the destination element already has an incoming connection.
// It then restores the connection counts, array storage and dirtiness that the link needs.
HStatus Scene::restoreConnection(const Connection& c, std::string* error, size_t place)
{
    if (!c.src.valid() || !c.dst.valid()) {
        fail(error, "Both plugs of a connection must exist.");
        return HStatus::statusInvalidParameter;
    }
    if (incomingAt(c.dst.node, c.dst.attr, c.dst.element, c.dst.outer)) {
        fail(error, "\"" + plugName(c.dst) + "\" has another incoming connection.");
        return HStatus::statusFailure;
    }
    // Back in its old place while that is free; otherwise (or with none) after
    // the last.
    const bool free = place != SIZE_MAX && place != 0 && place <= m_lastPlace && !m_connections.count(place);
    linkConnection(free ? place : ++m_lastPlace, c);
    ++c.src.node->outCount[c.src.attr->slot];
    ++c.dst.node->inCount[c.dst.attr->slot];
    ++c.dst.node->totalIn;
    // The destination's incoming connections changed, so its cached pull template is marked stale.
    c.dst.node->pullTemplateValid = false;
    if (c.dst.attr->arrayRoot)
        storageFor(NodeWrites::values(*c.dst.node), *c.dst.node->type, c.dst.attr, c.dst.element, true, c.dst.outer);
    dirtyFrom(c.dst.node, c.dst.attr->slot, true);
    return HStatus::statusSuccess;
}

// Destroys the plug-in node objects of the record's nodes that are still out of the scene through
// this record. The record's shared pointers and connections are then dropped. A node that was put
// back, or detached again by another record, keeps its impl.
void Scene::destroyDetached(Detached& d)
{
    std::vector<std::shared_ptr<Node>> group{d.node};
    group.insert(group.end(), d.below.begin(), d.below.end());
    // Deepest first; only nodes that are still out of the scene, taken out
    // through this record (not put back and taken out again by another).
    for (size_t i = group.size(); i-- > 0;) {
        Node* n = group[i].get();
        if (!n || !n->dead || !n->impl || n->detachedBy != &d) continue;
        if (n->sceneIndex < m_nodes.size() && m_nodes[n->sceneIndex] == group[i]) continue;
        HPxNode* impl = n->impl;
        n->impl = nullptr;
        // The HPxNode's link to the scene node is cleared before it is deleted, so
        // NodeAccess::node gives null from then on.
        NodeAccess::setNode(*impl, nullptr);
        delete impl;
    }
    d.node.reset();
    d.below.clear();
    d.connections.clear();
}

}  // namespace hevra::scene
