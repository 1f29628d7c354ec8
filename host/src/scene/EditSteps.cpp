// The edit path's undo steps (scene/EditSteps.h says how the path's files
// stack up): each puts one kind of change back or makes it again through the
// scene's mutators, and posts the notice of what it changed.
#include "scene/EditSteps.h"

#include "scene/CurveShape.h"
#include "scene/Dag.h"
#include "scene/MeshShape.h"
#include "scene/Shading.h"
#include "scene/Skin.h"

#include <hevra/HFnData.h>

#include <algorithm>

namespace hevra::scene::editpath {

// ---------------------------------------------------------------------------
// Shared helpers

Scene& sceneOf(const Node* node)
{
    // A null node, or one with no scene, falls back to Scene::active().
    return node && node->scene ? *node->scene : Scene::active();
}

void fail(std::string* error, const std::string& text)
{
    // A null error pointer means the caller wants no text.
    if (error) *error = text;
}

bool putValue(const PlugRef& plug, const PlugValue& v, std::string& error)
{
    Scene& sc = sceneOf(plug.node);
    // The setter is chosen by the kind of value stored. Kinds not listed count as success and
    // write nothing.
    switch (v.kind) {
        case PlugValue::kNumbers:
            return static_cast<bool>(writes(sc).setNumbers(plug, v.numbers.data(), v.numbers.size(), &error));
        case PlugValue::kMatrix:
            return static_cast<bool>(writes(sc).setMatrix(plug, v.matrix, &error));
        case PlugValue::kTyped:
            if (plug.attr->dataType == HFnData::dataString)
                return static_cast<bool>(writes(sc).setString(plug, v.data.str.str(), &error));
            // Typed data other than strings is put back with restoreStored. That path is not a
            // checked setter, so the lock is tested here first.
            if (sc.isLocked(plug)) {
                error = "\"" + sc.plugName(plug) + "\" is locked; its value cannot be set.";
                return false;
            }
            writes(sc).restoreStored(plug, v);
            return true;
        default:
            return true;
    }
}

bool writeVisibility(Node* node, bool visible)
{
    PlugRef plug;
    Scene& sc = sceneOf(node);
    // Fails for non-DAG nodes and for nodes with no "visibility" plug. Otherwise it writes 1.0 for
    // visible and 0.0 for hidden.
    if (!isDagNode(node) || !sc.findPlug(node, "visibility", &plug)) return false;
    const double v = visible ? 1.0 : 0.0;
    return static_cast<bool>(writes(sc).setNumbers(plug, &v, 1));
}

int madeBy(const Scene& sc, const PlugRef& plug)
{
    // Returns which elements setting this plug would create: none if the element exists, otherwise
    // the element. kMadeOuter is added too when the element sits inside an outer array whose
    // element at outerIndex is also missing. takeOutMade removes exactly these flags.
    if (sc.hasElement(plug)) return 0;
    const Attribute* around = Scene::outerArray(plug.attr->arrayRoot);
    if (around && !sc.hasElement(PlugRef{plug.node, around, plug.outerIndex()})) return kMadeElement | kMadeOuter;
    return kMadeElement;
}

Assignment snapshot(Node* shape)
{
    Assignment a;
    a.shape = shape;
    DagNode* d = DagNode::of(shape);
    a.whole = held(d->shadingGroup);
    // Face groups keep the order of faceShadingGroups. Groups whose owners have expired become
    // null entries.
    for (Node* g : d->faceShadingGroups) a.faces.push_back(held(g));
    return a;
}

namespace {

bool gone(std::string& error)
{
    error = "the node no longer exists.";
    return false;
}

// Takes out again what setting a value made.
bool takeOutMade(const PlugRef& plug, int made, std::string& error)
{
    Scene& sc = sceneOf(plug.node);
    // The inner element is removed first and the outer array element after it, since the inner one
    // lives inside the outer.
    if ((made & kMadeElement) && !writes(sc).removeElement(plug, &error)) return false;
    if (made & kMadeOuter) {
        const Attribute* around = Scene::outerArray(plug.attr->arrayRoot);
        if (around && !writes(sc).removeElement(PlugRef{plug.node, around, plug.outerIndex()}, &error)) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Nodes

PresenceStep::~PresenceStep()
{
    // If the step still holds a detached node when it dies, the scene destroys that node.
    if (m_detached.node) writes(m_detached.node.get()).destroyDetached(m_detached);
}

size_t PresenceStep::bytes() const
{
    return sizeof *this + m_detached.below.capacity() * sizeof(std::shared_ptr<Node>) +
           m_detached.connections.capacity() * sizeof(Connection) +
           m_detached.destinations.capacity() * sizeof(Scene::SavedPlug);
}

bool PresenceStep::takeOut(std::string& error)
{
    Node* n = m_detached.node.get();
    // Notices are posted only after the scene call succeeds, so a failed step posts nothing.
    if (!writes(n).detachNode(n, m_detached, &error)) return false;
    notifyOut(m_detached);
    return true;
}

bool PresenceStep::putBack(std::string& error)
{
    if (!writes(m_detached.node.get()).reattachNode(m_detached, &error)) return false;
    notifyIn(m_detached);
    return true;
}

void PresenceStep::notifyOut(const Scene::Detached& d)
{
    if (!listening()) return;
    // Taking out reports the broken connections first, then the node, then the nodes below it.
    // notifyIn reports in the opposite order.
    for (const Connection& c : d.connections) notifyPlug(Change::disconnected, c.dst, c.src);
    notifyNode(Change::nodeRemoved, d.node.get());
    for (auto& b : d.below) notifyNode(Change::nodeRemoved, b.get());
}

void PresenceStep::notifyIn(const Scene::Detached& d)
{
    if (!listening()) return;
    notifyNode(Change::nodeAdded, d.node.get());
    for (auto& b : d.below) notifyNode(Change::nodeAdded, b.get());
    for (const Connection& c : d.connections)
        if (c.src.valid() && c.dst.valid()) notifyPlug(Change::connected, c.dst, c.src);
}

bool RenameStep::to(const std::string& name, std::string& error)
{
    // The old name is read before renaming, so the notice carries it.
    std::string was = m_node->name();
    if (!writes(m_node).renameNode(m_node, name, &error)) return false;
    notifyNode(Change::nodeRenamed, m_node, was);
    return true;
}

// ---------------------------------------------------------------------------
// Values, locks, connections

bool ValueStepBase::put(const PlugValue& value, bool undoing, std::string& error)
{
    // The plug is rebuilt from its stored parts on every call. valid() fails once the node is
    // gone.
    PlugRef plug{m_node, m_attr, m_element, m_outer};
    if (!plug.valid()) return gone(error);
    // Undoing a set that created elements removes those elements instead of writing the old value.
    // Every other case writes the value.
    if (undoing && m_made) {
        if (!takeOutMade(plug, m_made, error)) return false;
    } else if (!putValue(plug, value, error)) {
        return false;
    }
    notifyPlug(Change::valueSet, plug);
    return true;
}

template <size_t N>
NumbersStep<N>::NumbersStep(const PlugRef& plug, int made, const std::vector<double>& before,
                            const std::vector<double>& after)
    : ValueStepBase(plug, made)
{
    // Only the first N numbers are copied, so both vectors must hold at least N.
    std::copy(before.begin(), before.begin() + N, m_before);
    std::copy(after.begin(), after.begin() + N, m_after);
}

template <size_t N>
PlugValue NumbersStep<N>::value(const double* numbers)
{
    PlugValue v;
    v.kind = PlugValue::kNumbers;
    v.numbers.assign(numbers, numbers + N);
    return v;
}

// Only N of 1, 2 and 3 are built here, so other sizes will not link.
template class NumbersStep<1>;
template class NumbersStep<2>;
template class NumbersStep<3>;

size_t ValueStep::bytes() const
{
    return sizeof *this + (m_before.numbers.capacity() + m_after.numbers.capacity()) * sizeof(double);
}

bool LockStep::set(bool locked, std::string& error)
{
    if (!m_plug.valid()) return gone(error);
    writes(m_plug.node).setLocked(m_plug, locked);
    notifyPlug(Change::lockChanged, m_plug);
    return true;
}

size_t ConnectionStep::bytes() const
{
    return sizeof *this + m_before.elementWords.capacity() * sizeof(double) +
           m_before.value.numbers.capacity() * sizeof(double);
}

// Undo of a connection made puts back what the destination stored before
// it; redo of one broken lets the scene's disconnect rule apply again.
bool ConnectionStep::breakIt(std::string& error)
{
    Scene& sc = sceneOf(m_connection.dst.node);
    if (!writes(sc).disconnect(m_connection.src, m_connection.dst, &error)) return false;
    // When this step made the connection, breaking it for undo also puts back what the destination
    // held before. Otherwise the value the scene leaves after disconnecting is kept.
    if (m_made) writes(sc).restoreSaved(m_connection.dst, m_before);
    notifyPlug(Change::disconnected, m_connection.dst, m_connection.src);
    return true;
}

bool ConnectionStep::makeIt(std::string& error)
{
    Scene& sc = sceneOf(m_connection.dst.node);
    if (!writes(sc).restoreConnection(m_connection, &error, m_place)) return false;
    // When this step broke the connection, undo reconnects at m_place and then puts back the saved
    // destination state.
    if (!m_made) writes(sc).restoreSaved(m_connection.dst, m_before);
    notifyPlug(Change::connected, m_connection.dst, m_connection.src);
    return true;
}

// ---------------------------------------------------------------------------
// Shading, visibility, the DAG

size_t MembershipStep::bytes() const
{
    return sizeof *this + (m_before.faces.capacity() + m_after.faces.capacity()) * sizeof(std::shared_ptr<Node>);
}

bool MembershipStep::set(const Assignment& a, std::string& error)
{
    // A null, dead or non-DAG shape fails with the "no longer exists" error.
    if (!a.shape || a.shape->dead || !DagNode::of(a.shape)) return gone(error);
    std::vector<Node*> faces;
    for (const auto& g : a.faces) faces.push_back(g.get());
    // Face groups whose nodes expired are passed on as null pointers.
    assignShading(a.shape, a.whole.get(), faces);
    notifyGroup(Change::membership, a.shape, a.whole.get());
    return true;
}

bool VisibilityStep::set(bool visible, std::string& error)
{
    if (m_node->dead || !writeVisibility(m_node, visible)) {
        error = "the visibility of \"" + m_node->name() + "\" cannot be set.";
        return false;
    }
    notifyNode(Change::visibility, m_node);
    return true;
}

bool ParentStep::put(Node* parent, size_t place, std::string& error)
{
    if (m_child->dead || (parent && parent->dead)) return gone(error);
    if (!linkParent(m_child, parent, &error)) return false;
    // Expects linkParent to have left the child last. The child is then moved to place. For
    // example, children [a,b,c] become [a,b,c,x], and place 1 gives [a,x,b,c]. A place at or past
    // the end leaves the child last.
    if (DagNode* p = DagNode::of(parent); p && place < p->children.size()) {
        p->children.pop_back();
        p->children.insert(p->children.begin() + static_cast<long>(place), m_child);
    }
    notifyGroup(Change::parented, m_child, parent);
    return true;
}

// ---------------------------------------------------------------------------
// Geometry

namespace {

// The map of an undo: ids after the edit to ids before it.
std::shared_ptr<geometry::MeshIndexMap> inverse(const geometry::MeshIndexMap& map, int edited[3], int before[3])
{
    auto out = std::make_shared<geometry::MeshIndexMap>();
    const geometry::IdMap* forward[3] = {&map.vertices, &map.edges, &map.faces};
    geometry::IdMap* back[3] = {&out->vertices, &out->edges, &out->faces};
    for (int k = 0; k < 3; ++k) {
        if (!forward[k]->identity()) {
            *back[k] = forward[k]->inverse();
        } else if (edited[k] > before[k]) {
            // What the edit appended goes again.
            std::vector<int> appended;
            for (int i = before[k]; i < edited[k]; ++i) appended.push_back(i);
            *back[k] = geometry::IdMap(edited[k], std::move(appended), before[k], {});
        }
    }
    return out;
}

size_t mapBytes(const geometry::MeshIndexMap& map)
{
    return map.vertices.bytes() + map.edges.bytes() + map.faces.bytes();
}

void counts(const geometry::Mesh& m, int out[3])
{
    out[0] = m.numVertices();
    out[1] = m.numEdges();
    out[2] = m.numFaces();
}

}  // namespace

MeshShapeNode* MeshStep::live(std::string& error)
{
    MeshShapeNode* s = m_shape->dead ? nullptr : MeshShapeNode::of(m_shape);
    if (!s) error = "the mesh no longer exists.";
    return s;
}

bool MeshStep::undo(std::string& error)
{
    MeshShapeNode* s = live(error);
    if (!s) return false;
    int edited[3], before[3];
    // Counting before and after the revert tells inverse how much the edit had appended.
    geometry::Mesh& mesh = NodeWrites::writableMesh(*s);  // a copy while others hold it
    counts(mesh, edited);
    m_undo->revert(mesh);
    counts(mesh, before);
    s->refresh();
    // Building the inverse map costs work, so it is built only when someone is listening. Redo
    // passes the stored map, and notifyGeometry checks for listeners itself.
    if (listening()) notifyGeometry(m_shape, inverse(*m_map, edited, before));
    return true;
}

bool MeshStep::redo(std::string& error)
{
    MeshShapeNode* s = live(error);
    if (!s) return false;
    m_undo->reapply(NodeWrites::writableMesh(*s));
    s->refresh();
    notifyGeometry(m_shape, m_map);
    return true;
}

size_t MeshStep::bytes() const
{
    return sizeof *this + m_undo->bytes() + mapBytes(*m_map);
}

size_t TweaksStep::bytes() const
{
    return sizeof *this + m_vertices.capacity() * sizeof(int) +
           (m_before.capacity() + m_after.capacity()) * sizeof(HVector);
}

bool TweaksStep::put(const std::vector<HVector>& values, size_t size, std::string& error)
{
    MeshShapeNode* s = m_shape->dead ? nullptr : MeshShapeNode::of(m_shape);
    if (!s) return gone(error);
    std::vector<HVector>& tweaks = NodeWrites::tweaks(*s);
    // An empty vertex list means the whole array is replaced. Otherwise the array grows to fit
    // both its current length and size, the listed vertices take values[k] in turn, and the array
    // is then cut to size. For example, length 5, size 8 and vertices {6} give length 8 with entry
    // 6 set.
    if (m_vertices.empty()) {
        tweaks = values;
    } else {
        tweaks.resize(std::max(tweaks.size(), size));
        for (size_t k = 0; k < m_vertices.size(); ++k) tweaks[static_cast<size_t>(m_vertices[k])] = values[k];
        tweaks.resize(size);
    }
    notifyNode(Change::tweaks, m_shape);
    return true;
}

size_t CurveStep::bytes() const
{
    return sizeof *this + (m_before.points.capacity() + m_after.points.capacity()) * sizeof(HPoint) +
           (m_before.knots.capacity() + m_after.knots.capacity()) * sizeof(double);
}

bool CurveStep::put(const geometry::NurbsCurve& curve, std::string& error)
{
    CurveShapeNode* c = m_shape->dead ? nullptr : CurveShapeNode::of(m_shape);
    if (!c) return gone(error);
    // The whole curve is replaced. Its notice carries no index map.
    NodeWrites::curve(*c) = curve;
    c->refresh();
    notifyGeometry(m_shape, nullptr);
    return true;
}

// ---------------------------------------------------------------------------
// Skin weights

size_t WeightsStep::bytes() const
{
    return sizeof *this + m_vertices.capacity() * sizeof(int) +
           (m_before.capacity() + m_after.capacity()) * sizeof(double);
}

bool WeightsStep::put(const std::vector<double>& values, std::string& error)
{
    SkinClusterNode* skin = m_skin->dead ? nullptr : SkinClusterNode::of(m_skin);
    if (!skin) return gone(error);
    std::vector<double>& weights = NodeWrites::weights(*skin);
    // There are three forms. With no vertices and m_from 0, the whole array is replaced. With no
    // vertices and m_from above 0, the array is cut or zero-padded to m_from and then values are
    // appended, so m_from 12 and 8 values give 20. With vertices, each one gets a block of
    // influenceCount weights at vertex times n.
    if (m_vertices.empty() && m_from == 0) {
        weights = values;
    } else if (m_vertices.empty()) {
        weights.resize(m_from, 0.0);
        weights.insert(weights.end(), values.begin(), values.end());
    } else {
        const size_t n = skin->influenceCount();
        for (size_t k = 0; k < m_vertices.size(); ++k) {
            const size_t at = static_cast<size_t>(m_vertices[k]) * n;
            // Grows with zeros so the block fits. With n = 3, vertex 5 writes entries 15 to 17, so
            // the array needs at least 18.
            if (weights.size() < at + n) weights.resize(at + n, 0.0);
            std::copy(values.begin() + static_cast<long>(k * n), values.begin() + static_cast<long>((k + 1) * n),
                      weights.begin() + static_cast<long>(at));
        }
    }
    notifyNode(Change::weights, m_skin);
    return true;
}

}  // namespace hevra::scene::editpath
