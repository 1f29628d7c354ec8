// HFnSkinCluster, HItSelectionList, HItGeometry and the dormant colour of
// DAG nodes over the scene.
#include "scene/Components.h"
#include "scene/Edit.h"
#include "scene/MeshShape.h"
#include "scene/SdkAccess.h"
#include "scene/Skin.h"

#include <hevra/HFnDagNode.h>
#include <hevra/HFnSkinCluster.h>
#include <hevra/HItGeometry.h>
#include <hevra/HItSelectionList.h>

#include <numeric>

using namespace hevra::scene;

namespace {

SkinClusterNode* skinOf(const HObject& o)
{
    return SkinClusterNode::of(liveNode(o));
}

// The vertices a component stands for on the cluster's mesh (every vertex
// for a null or complete component); false for a shape the cluster does not
// deform or a component that holds no vertices.
bool targetVertices(const SkinClusterNode* skin, const HDagPath& path, const HObject& component,
                    std::vector<int>& vertices)
{
    Node* shape = skin ? skin->shape() : nullptr;
    if (!shape) return false;
    Node* given = liveNode(path.node());
    // Accepts the cluster's own shape, or a transform whose skin cluster is this one. A path to
    // any other node is refused.
    if (!given || (given != shape && !(isTransform(given) && skinClusterOf(given) == skin))) return false;
    // No component means every vertex: with a vertexCount of 4 this gives {0,1,2,3}.
    if (component.isNull()) {
        vertices.resize(static_cast<size_t>(skin->vertexCount()));
        std::iota(vertices.begin(), vertices.end(), 0);
        return true;
    }
    ComponentRecord* c = componentOf(component);
    // Only vertex components are accepted; face and edge components are refused, not converted.
    if (!c || c->kind() != ComponentKind::vertex) return false;
    vertices = c->resolved(shape);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// HFnSkinCluster

HFnSkinCluster::HFnSkinCluster(const HObject& node, HStatus* st)
{
    setStatus(st, setObject(node));
}

HFn::Type HFnSkinCluster::type() const
{
    return HFn::typeSkinCluster;
}

// One path per influence slot in slot order. An empty slot gets an empty path so that positions
// keep matching the influence indices used by getWeights and setWeights. Returns the number of
// paths.
unsigned int HFnSkinCluster::influenceObjects(HDagPathArray& paths, HStatus* st) const
{
    paths.clear();
    SkinClusterNode* skin = skinOf(m_object);
    if (!skin) {
        setStatus(st, HStatus::statusFailure);
        return 0;
    }
    for (size_t i = 0; i < skin->influenceCount(); ++i) {
        Node* j = skin->influence(i);
        paths.append(j ? HDagPath::getAPathTo(j->handle()) : HDagPath());
    }
    setStatus(st, HStatus::statusSuccess);
    return paths.length();
}

unsigned int HFnSkinCluster::indexForInfluenceObject(const HDagPath& influence, HStatus* st) const
{
    SkinClusterNode* skin = skinOf(m_object);
    Node* j = liveNode(influence.node());
    // A linear search by node. On failure this returns 0, which is also a valid index, so callers
    // must check `st`.
    for (size_t i = 0; skin && j && i < skin->influenceCount(); ++i)
        if (skin->influence(i) == j) {
            setStatus(st, HStatus::statusSuccess);
            return static_cast<unsigned int>(i);
        }
    setStatus(st, HStatus::statusFailure);
    return 0;
}

HStatus HFnSkinCluster::getPathAtIndex(unsigned int index, HDagPath& path) const
{
    SkinClusterNode* skin = skinOf(m_object);
    // Only index 0 is answered, for the single shape the cluster deforms.
    if (!skin || index != 0 || !skin->shape()) return HStatus::statusFailure;
    return HDagPath::getAPathTo(skin->shape()->handle(), path);
}

HStatus HFnSkinCluster::getWeights(const HDagPath& shape, const HObject& components, HDoubleArray& weights,
                                   unsigned int& influenceCount) const
{
    SkinClusterNode* skin = skinOf(m_object);
    std::vector<int> vertices;
    if (!targetVertices(skin, shape, components, vertices)) return HStatus::statusInvalidParameter;
    std::vector<double> out;
    if (!readWeights(skin, vertices, out, nullptr)) return HStatus::statusInvalidParameter;
    // Values stay in the order readWeights gave them. `influenceCount` tells the caller the row
    // length, which the single-influence overload below relies on.
    weights.vector() = std::move(out);
    influenceCount = static_cast<unsigned int>(skin->influenceCount());
    return HStatus::statusSuccess;
}

HStatus HFnSkinCluster::getWeights(const HDagPath& shape, const HObject& components, unsigned int influenceIndex,
                                   HDoubleArray& weights) const
{
    HDoubleArray all;
    unsigned int n = 0;
    HStatus st = getWeights(shape, components, all, n);
    if (!st) return st;
    if (influenceIndex >= n) return HStatus::statusInvalidParameter;
    weights.clear();
    // Rows are per vertex with n values each: for 2 vertices and 3 influences, `all` holds 6
    // values and influence 1 picks all[1] and all[4].
    for (unsigned int k = influenceIndex; k < all.length(); k += n) weights.append(all[k]);
    return HStatus::statusSuccess;
}

HStatus HFnSkinCluster::setWeights(const HDagPath& shape, const HObject& components, unsigned int influenceIndex,
                                   double value, bool normalize, HDoubleArray* oldValues)
{
    SkinClusterNode* skin = skinOf(m_object);
    std::vector<int> vertices;
    if (!targetVertices(skin, shape, components, vertices)) return HStatus::statusInvalidParameter;
    // Only this overload checks the influence index here. The array overload passes its indices
    // unchecked to writeWeights.
    if (influenceIndex >= skin->influenceCount()) return HStatus::statusInvalidParameter;
    // The same value goes to every target vertex for the one influence.
    std::vector<double> values(vertices.size(), value);
    Unrecorded sdk;  // the plug-in command that writes owns its undo
    if (!edit::writeWeights(skin->self(), vertices, {static_cast<int>(influenceIndex)}, values.data(), values.size(),
                            normalize, oldValues ? &oldValues->vector() : nullptr, nullptr))
        return HStatus::statusInvalidParameter;
    return HStatus::statusSuccess;
}

HStatus HFnSkinCluster::setWeights(const HDagPath& shape, const HObject& components, const HIntArray& influenceIndices,
                                   const HDoubleArray& values, bool normalize, HDoubleArray* oldValues)
{
    SkinClusterNode* skin = skinOf(m_object);
    std::vector<int> vertices;
    if (!targetVertices(skin, shape, components, vertices)) return HStatus::statusInvalidParameter;
    std::vector<int> influences(influenceIndices.length());
    for (unsigned int i = 0; i < influenceIndices.length(); ++i) influences[i] = influenceIndices[i];
    // Values and their count are passed as given; no vertex-by-influence shape is checked in this
    // method.
    const std::vector<double>& given = values.vector();
    std::vector<double> old;
    Unrecorded sdk;  // the plug-in command that writes owns its undo
    if (!edit::writeWeights(skin->self(), vertices, influences, given.data(), given.size(), normalize,
                            oldValues ? &old : nullptr, nullptr))
        return HStatus::statusInvalidParameter;
    // Old values are gathered locally and handed over only on success, so a failed call leaves
    // `oldValues` as it was.
    if (oldValues) oldValues->vector() = std::move(old);
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// HFnDagNode: dormant colour

HColor HFnDagNode::dormantColor(HStatus* st) const
{
    Node* n = liveNode(m_object);
    // The status reports only whether the node is live. The colour is still taken from
    // dormantColorOf, even when `n` is null.
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    return dormantColorOf(n);
}

// ---------------------------------------------------------------------------
// HItSelectionList

HItSelectionList::HItSelectionList(const HSelectionList& list, HFn::Type filter, HStatus* st)
    : m_list(list), m_filter(filter)
{
    // Moves to the first matching item so that isDone and the getters are valid straight after
    // construction.
    skip();
    setStatus(st, HStatus::statusSuccess);
}

bool HItSelectionList::matches(size_t index) const
{
    const HSelectionList::Item& item = m_list.items()[index];
    // A deleted node never matches, whatever the filter.
    if (!liveNode(item.node)) return false;
    if (m_filter == HFn::typeNone) return true;
    // A component filter tests the item's component, and items without one never match. Any other
    // filter tests the node.
    if (HFn::parentType(m_filter) == HFn::typeComponent546 || m_filter == HFn::typeComponent546)
        return !item.component.isNull() && item.component.hasFn(m_filter);
    return item.node.hasFn(m_filter);
}

void HItSelectionList::skip()
{
    while (m_index < m_list.items().size() && !matches(m_index)) ++m_index;
}

bool HItSelectionList::isDone(HStatus* st) const
{
    setStatus(st, HStatus::statusSuccess);
    return m_index >= m_list.items().size();
}

HStatus HItSelectionList::next()
{
    // Fails only when already past the end. Stepping past the last match leaves isDone true.
    if (m_index >= m_list.items().size()) return HStatus::statusFailure;
    ++m_index;
    skip();
    return HStatus::statusSuccess;
}

HStatus HItSelectionList::reset()
{
    m_index = 0;
    skip();
    return HStatus::statusSuccess;
}

HStatus HItSelectionList::setFilter(HFn::Type filter)
{
    m_filter = filter;
    // A new filter restarts the walk from the first item.
    return reset();
}

HStatus HItSelectionList::getDependNode(HObject& node) const
{
    if (m_index >= m_list.items().size()) return HStatus::statusFailure;
    node = m_list.items()[m_index].node;
    return HStatus::statusSuccess;
}

HStatus HItSelectionList::getDagPath(HDagPath& path, HObject& component) const
{
    if (m_index >= m_list.items().size()) return HStatus::statusFailure;
    // Uses the same index into the list, so the list's own path rules apply.
    return m_list.getDagPath(static_cast<unsigned int>(m_index), path, component);
}

HStatus HItSelectionList::getDagPath(HDagPath& path) const
{
    HObject ignored;
    return getDagPath(path, ignored);
}

bool HItSelectionList::hasComponents(HStatus* st) const
{
    bool inside = m_index < m_list.items().size();
    setStatus(st, inside ? HStatus::statusSuccess : HStatus::statusFailure);
    // Outside the range this gives false with a failure status.
    return inside && !m_list.items()[m_index].component.isNull();
}

HStatus HItSelectionList::getStrings(HStringArray& strings) const
{
    if (m_index >= m_list.items().size()) return HStatus::statusFailure;
    return m_list.getSelectionStrings(static_cast<unsigned int>(m_index), strings);
}

// ---------------------------------------------------------------------------
// HItGeometry

namespace {

// Gives the node itself if it is a mesh shape, or else the first mesh shape under a transform.
// Unlike component names, intermediate shapes are not skipped here. Anything else gives null.
Node* geometryShape(const HDagPath& path)
{
    Node* n = liveNode(path.node());
    if (MeshShapeNode::of(n)) return n;
    if (!isTransform(n)) return nullptr;
    for (Node* s : shapesOf(n))
        if (MeshShapeNode::of(s)) return s;
    return nullptr;
}

}  // namespace

HItGeometry::HItGeometry(const HDagPath& shape, HStatus* st) : HItGeometry(shape, HObject::kNullObj, st) {}

HItGeometry::HItGeometry(const HObject& shape, HStatus* st) : HItGeometry(HDagPath::getAPathTo(shape), st) {}

// The indices are fixed here. A vertex component is resolved against the shape; any other
// component (null, face or edge) means every vertex, so a mesh of 8 vertices gives 0..7.
HItGeometry::HItGeometry(const HDagPath& shape, const HObject& component, HStatus* st) : m_path(shape)
{
    Node* n = geometryShape(shape);
    if (!n) {
        // On failure `m_indices` stays empty, so the iterator starts out done.
        setStatus(st, HStatus::statusInvalidParameter);
        return;
    }
    ComponentRecord* c = componentOf(component);
    if (c && c->kind() == ComponentKind::vertex) {
        m_indices = c->resolved(n);
    } else {
        m_indices.resize(static_cast<size_t>(MeshShapeNode::of(n)->mesh().numVertices()));
        std::iota(m_indices.begin(), m_indices.end(), 0);
    }
    setStatus(st, HStatus::statusSuccess);
}

bool HItGeometry::isDone(HStatus* st) const
{
    setStatus(st, HStatus::statusSuccess);
    return m_at >= m_indices.size();
}

HStatus HItGeometry::next()
{
    if (m_at >= m_indices.size()) return HStatus::statusFailure;
    ++m_at;
    return HStatus::statusSuccess;
}

HStatus HItGeometry::reset()
{
    m_at = 0;
    return HStatus::statusSuccess;
}

int HItGeometry::index(HStatus* st) const
{
    bool inside = m_at < m_indices.size();
    setStatus(st, inside ? HStatus::statusSuccess : HStatus::statusFailure);
    // Past the end this gives -1 with a failure status.
    return inside ? m_indices[m_at] : -1;
}

int HItGeometry::count(HStatus* st) const
{
    setStatus(st, HStatus::statusSuccess);
    return static_cast<int>(m_indices.size());
}

HPoint HItGeometry::position(HSpace::Space space, HStatus* st) const
{
    // The shape is found again from the path on every call. The index is checked against the
    // current vertex count because the mesh may have lost vertices since construction.
    Node* n = geometryShape(m_path);
    if (!n || m_at >= m_indices.size() || m_indices[m_at] >= MeshShapeNode::of(n)->mesh().numVertices()) {
        setStatus(st, HStatus::statusFailure);
        return HPoint();
    }
    setStatus(st, HStatus::statusSuccess);
    HPoint p = MeshShapeNode::of(n)->mesh().point(m_indices[m_at]);
    // World space applies the shape's world matrix; any other space returns the mesh's own point.
    return space == HSpace::spaceWorld ? p * worldMatrix(n) : p;
}
