// The edit path's operations (scene/Edit.h; scene/EditSteps.h says how the
// path's files stack up): each checks what it is given, changes the scene
// through its mutators, records the step that takes the change back and
// posts the change's notice.
#include "scene/EditSteps.h"

#include "geometry/edits/MeshEdits.h"
#include "scene/CurveShape.h"
#include "scene/Dag.h"
#include "scene/MeshShape.h"
#include "scene/Shading.h"
#include "scene/Skin.h"
#include "scene/SurfaceShape.h"

#include <algorithm>

namespace hevra::scene {

using namespace editpath;

namespace edit {

// A node just made: recorded (undo takes it out again) and announced.
static void madeNode(Node* node)
{
    // Only while a record is current does the step exist: a PresenceStep built with true, so undo
    // takes the node out. The record also holds the node so it outlives the scene's own link. The
    // notice goes out whether or not anything was recorded.
    if (EditRecord* record = currentRecord()) {
        auto step = std::make_unique<PresenceStep>(true);
        step->detached().node = held(node);
        record->hold(node);
        record->add(std::move(step));
    }
    notifyNode(Change::nodeAdded, node);
}
HStatus createNode(const std::string& typeName, const std::string& requestedName, Node** created, std::string* error)
{
    Node* node = nullptr;
    // The scene checks the type and chooses the name; on failure nothing is recorded or posted and
    // `created` is left as it was.
    HStatus st = writes(Scene::active()).createNode(typeName, requestedName, &node, error);
    if (!st) return st;
    if (created) *created = node;
    madeNode(node);
    return st;
}

HStatus deleteNode(Node* node, std::string* error)
{
    // The step is built before the detach because detachNode fills step->detached() with the node,
    // the nodes below it and what undo needs to put them back.
    auto step = std::make_unique<PresenceStep>(false);
    Scene& sc = sceneOf(node);
    HStatus st = writes(sc).detachNode(node, step->detached(), error);
    if (!st) return st;
    // The removal notices go out from the detached data before recording, so they are posted even
    // when no record is current.
    PresenceStep::notifyOut(step->detached());
    if (EditRecord* record = currentRecord()) {
        record->hold(step->detached().node);
        // Each node below the deleted one is held too, so a later undo can link every one of them
        // back.
        for (auto& b : step->detached().below) record->hold(b);
        record->add(std::move(step));
    }
    // Not recorded: the step ends the node now.
    return st;
}

HStatus renameNode(Node* node, const std::string& requestedName, std::string* error)
{
    if (!node || node->dead) {
        fail(error, "No such node.");
        return HStatus::statusInvalidParameter;
    }
    // The name is read before the rename because the scene may change the requested name. The step
    // keeps the name actually given, node->name(), not requestedName.
    std::string before = node->name();
    HStatus st = writes(node).renameNode(node, requestedName, error);
    // A failed rename, or one that leaves the name as it was (a request for the current name),
    // records nothing and posts nothing.
    if (!st || node->name() == before) return st;
    recordStep<RenameStep>(node, node, before, node->name());
    notifyNode(Change::nodeRenamed, node, before);
    return st;
}

HStatus setValue(const PlugRef& plug, const PlugValue& value, std::string* error)
{
    if (!plug.valid()) {
        fail(error, "No such plug.");
        return HStatus::statusInvalidParameter;
    }
    Scene& sc = sceneOf(plug.node);
    // madeBy is evaluated before the write and passed to whichever step is recorded below.
    const int made = madeBy(sc, plug);
    PlugValue before;
    // The stored value before the write is read only while recording; unrecorded SDK calls skip
    // the read.
    if (currentRecord()) sc.readStored(plug.node->values(), *plug.node->type, plug, before);
    HStatus st;
    switch (value.kind) {
        case PlugValue::kNumbers:
            st = writes(sc).setNumbers(plug, value.numbers.data(), value.numbers.size(), error);
            break;
        case PlugValue::kMatrix:
            st = writes(sc).setMatrix(plug, value.matrix, error);
            break;
        case PlugValue::kTyped:
            st = writes(sc).setTyped(plug, value.data, error);
            break;
        // A value of no known kind fails before any write, so the scene is unchanged.
        default:
            fail(error, "No value given.");
            return HStatus::statusInvalidParameter;
    }
    if (!st) return st;
    if (currentRecord()) {
        PlugValue after;
        sc.readStored(plug.node->values(), *plug.node->type, plug, after);
        // The step type follows the count. A 3-number value read as 3 numbers before and after
        // gives n = 3 and a NumbersStep<3>. A 4-number value, a matrix, typed data, or a count
        // that changed gives n = 0 and a ValueStep holding both whole values.
        const size_t n = after.kind == PlugValue::kNumbers && before.numbers.size() == after.numbers.size()
                             ? after.numbers.size()
                             : 0;
        if (n == 1)
            recordStep<NumbersStep<1>>(plug.node, plug, made, before.numbers, after.numbers);
        else if (n == 2)
            recordStep<NumbersStep<2>>(plug.node, plug, made, before.numbers, after.numbers);
        else if (n == 3)
            recordStep<NumbersStep<3>>(plug.node, plug, made, before.numbers, after.numbers);
        else
            recordStep<ValueStep>(plug.node, plug, made, std::move(before), std::move(after));
    }
    // Posted after recording, on every successful write, recorded or not.
    notifyPlug(Change::valueSet, plug);
    return st;
}

HStatus setNumbers(const PlugRef& plug, const double* values, size_t count, std::string* error)
{
    PlugValue v;
    v.kind = PlugValue::kNumbers;
    // The numbers are copied into a PlugValue; count 0 gives an empty list, which setValue hands
    // to the scene's setNumbers.
    v.numbers.assign(values, values + count);
    return setValue(plug, v, error);
}

HStatus setLocked(const PlugRef& plug, bool locked)
{
    // An invalid plug fails here without a message, since this operation takes no error string.
    if (!plug.valid()) return HStatus::statusInvalidParameter;
    // Locks are kept per element of the nearest array alone: inside arrays
    // nested in an element, only element 0 of the outer array takes them.
    if (plug.outer > 0 && Scene::outerArray(plug.attr->arrayRoot)) return HStatus::statusInvalidParameter;
    Scene& sc = sceneOf(plug.node);
    // The lock the plug itself carries (not one inherited from a parent).
    auto key = std::make_pair(plug.attr->slot, plug.attr->arrayRoot ? plug.element : -1);
    auto& list = NodeWrites::locked(*plug.node);
    // Only this exact key counts; a lock held on a parent plug leaves `before` false.
    bool before = std::find(list.begin(), list.end(), key) != list.end();
    // No change means no step and no notice.
    if (before == locked) return HStatus::statusSuccess;
    writes(sc).setLocked(plug, locked);
    recordStep<LockStep>(plug.node, plug, before);
    notifyPlug(Change::lockChanged, plug);
    return HStatus::statusSuccess;
}

namespace {
// The plugs are taken by value: a caller often names them through a
// connection in the scene's list, which the change itself moves.
HStatus changeConnection(const PlugRef src, const PlugRef dst, bool make, std::string* error)
{
    // Both plugs are checked before anything is read or written.
    if (!src.valid() || !dst.valid()) {
        fail(error, "Both plugs of a connection must exist.");
        return HStatus::statusInvalidParameter;
    }
    Scene& sc = sceneOf(dst.node);
    Scene::SavedPlug before;
    size_t place = SIZE_MAX;
    if (currentRecord()) {
        // The destination's stored value is saved before the change, so undo can put back what the
        // connection hid or replaced.
        before = sc.saveStored(dst);
        // A disconnect's place in the scene's list is taken while the connection still exists; the
        // disconnect removes it.
        if (!make) place = sc.connectionPlace(src, dst);
    }
    HStatus st = make ? writes(sc).connect(src, dst, error) : writes(sc).disconnect(src, dst, error);
    if (!st) return st;
    if (currentRecord()) {
        // A new connection's place is known only once connect has put it into the list.
        if (make) place = sc.connectionPlace(src, dst);
        // The source node is held because the step refers to it; the destination node is the one
        // the step is recorded under.
        currentRecord()->hold(src.node);
        recordStep<ConnectionStep>(dst.node, Connection{src, dst}, make, std::move(before), place);
    }
    // The notice names the destination as `plug` and the source as `source`.
    notifyPlug(make ? Change::connected : Change::disconnected, dst, src);
    return st;
}
}  // namespace

HStatus connect(const PlugRef& src, const PlugRef& dst, std::string* error)
{
    return changeConnection(src, dst, true, error);
}

HStatus disconnect(const PlugRef& src, const PlugRef& dst, std::string* error)
{
    return changeConnection(src, dst, false, error);
}

HStatus setMembership(Node* group, Node* shape, bool whole, const std::vector<int>& faces, std::string* error)
{
    // Both nodes must be alive, the group must be a shading engine, and the shape must be a DAG
    // node; otherwise nothing changes.
    if (!group || group->dead || !isShadingEngine(group) || !shape || shape->dead || !DagNode::of(shape)) {
        fail(error, "A member needs a shading group and a shape.");
        return HStatus::statusInvalidParameter;
    }
    Assignment before;
    // The shape's assignment is snapshot before the change only when recording; a second snapshot
    // after the change is the redo state.
    if (currentRecord()) before = snapshot(shape);
    bool ok = whole ? forceWhole(group, shape, error) : forceFaces(group, shape, faces, error);
    // force* fills `error` itself; a failure here records and posts nothing.
    if (!ok) return HStatus::statusFailure;
    if (EditRecord* record = currentRecord()) {
        record->hold(group);
        // Every group the shape's faces belonged to is held, so undo can put the faces back into
        // groups that would otherwise be gone.
        for (auto& g : before.faces) record->hold(g);
        recordStep<MembershipStep>(shape, std::move(before), snapshot(shape));
    }
    notifyGroup(Change::membership, shape, group);
    return HStatus::statusSuccess;
}

HStatus joinDefaultShadingGroup(Node* shape, std::string* error)
{
    // findNode's result goes straight in; a scene without the default group fails in
    // setMembership's check with its message.
    return setMembership(Scene::active().findNode(kInitialShadingGroup), shape, true, {}, error);
}

HStatus setVisible(Node* node, bool visible, std::string* error)
{
    if (!node || node->dead || !isDagNode(node)) {
        fail(error, "Only DAG objects have a visibility.");
        return HStatus::statusInvalidParameter;
    }
    bool before = isVisible(node);
    // Asking for the visibility the node already has succeeds with no step and no notice.
    if (before == visible) return HStatus::statusSuccess;
    if (!writeVisibility(node, visible)) {
        fail(error, "The visibility of \"" + node->name() + "\" cannot be set.");
        return HStatus::statusFailure;
    }
    recordStep<VisibilityStep>(node, node, before);
    notifyNode(Change::visibility, node);
    return HStatus::statusSuccess;
}

static HStatus clearTweaks(Node* shape);

// Records an operation already run on the shape's mesh (its undo data and
// index map in `change`), for editMesh and replaceMesh.
static HStatus changeMesh(Node* shape, geometry::MeshChange change, std::string* error)
{
    // Only a live mesh shape passes; any other node fails before the step is recorded.
    MeshShapeNode* s = shape && !shape->dead ? MeshShapeNode::of(shape) : nullptr;
    if (!s) {
        fail(error, "Only mesh shapes have a mesh to change.");
        return HStatus::statusInvalidParameter;
    }
    // Without undo data the change could not be taken back, so it is refused before recording.
    if (!change.undo) {
        fail(error, "The mesh change carries no undo data.");
        return HStatus::statusInvalidParameter;
    }
    // The shape is refreshed before the notice, so watchers see the refreshed shape.
    s->refresh();
    // Read into a local before `change` is moved from below.
    const bool topology = change.topology;
    // The index map is shared between the step and the notice rather than copied.
    auto map = std::make_shared<const geometry::MeshIndexMap>(std::move(change.map));
    recordStep<MeshStep>(shape, shape, std::move(change.undo), map);
    // Watchers follow the elements through the map (the selection, skin
    // weights).
    notifyGeometry(shape, map);
    // A new topology keeps positions: every offset from the base positions
    // is 0 again.
    if (topology) clearTweaks(shape);
    return HStatus::statusSuccess;
}

HStatus replaceMesh(Node* shape, geometry::Mesh mesh, std::string* error)
{
    MeshShapeNode* s = shape && !shape->dead ? MeshShapeNode::of(shape) : nullptr;
    if (!s) {
        fail(error, "Only mesh shapes have a mesh to change.");
        return HStatus::statusInvalidParameter;
    }
    geometry::MeshChange change;
    // geometry::replaceMesh swaps the new mesh in and fills `change` with the old mesh as its undo
    // data; on failure nothing is recorded.
    if (!geometry::replaceMesh(NodeWrites::writableMesh(*s), std::move(mesh), change, error))
        return HStatus::statusFailure;
    return changeMesh(shape, std::move(change), error);
}

HStatus editMesh(Node* shape, const MeshOperation& operation, std::string* error)
{
    MeshShapeNode* s = shape && !shape->dead ? MeshShapeNode::of(shape) : nullptr;
    if (!s) {
        fail(error, "Only mesh shapes have a mesh to change.");
        return HStatus::statusInvalidParameter;
    }
    geometry::MeshChange change;
    // The operation writes the shape's writable mesh in place and returns its undo data and index
    // map through `change`.
    if (!operation(NodeWrites::writableMesh(*s), change, error)) return HStatus::statusFailure;
    return changeMesh(shape, std::move(change), error);
}

HStatus writeMesh(Node* shape, const std::function<bool(geometry::Mesh&)>& write, bool refresh, std::string* error)
{
    MeshShapeNode* s = shape && !shape->dead ? MeshShapeNode::of(shape) : nullptr;
    if (!s) {
        fail(error, "Only mesh shapes have a mesh to change.");
        return HStatus::statusInvalidParameter;
    }
    if (currentRecord()) {
        // Recorded: the write goes to a copy that replaces the mesh whole.
        geometry::Mesh written = s->mesh();
        if (!write(written)) {
            fail(error, "The mesh cannot be written so.");
            return HStatus::statusInvalidParameter;
        }
        // Going through replaceMesh makes the undo data the whole mesh before, at the cost of a
        // full copy per recorded write.
        return replaceMesh(shape, std::move(written), error);
    }
    // Unrecorded, the write goes straight to the shown mesh, with no copy and no step.
    if (!write(NodeWrites::writableShown(*s))) {
        fail(error, "The mesh cannot be written so.");
        return HStatus::statusInvalidParameter;
    }
    // Refreshing is up to the caller, which lets a run of writes refresh once.
    if (refresh) s->refresh();
    // Many small writes in a row make one notice (a write that changed the
    // element counts makes its own).
    if (refresh || !lastNoticeKeepsIdsOf(shape)) notifyGeometry(shape, nullptr);
    return HStatus::statusSuccess;
}

HStatus setDerived(Node* node, const char* attribute, const std::vector<double>& values)
{
    // Fails with no message; this path is for values that follow another change, which already
    // reported its own errors.
    if (!node || node->dead) return HStatus::statusInvalidParameter;
    Scene& sc = sceneOf(node);
    PlugRef plug;
    // The attribute is found by name on the node; an unknown name fails.
    if (!sc.findPlug(node, attribute, &plug)) return HStatus::statusInvalidParameter;
    // The scene's setter writes directly, with no step and no notice.
    return writes(sc).setNumbers(plug, values.data(), values.size());
}

HStatus createDagNode(const std::string& typeName, Node* parent, const std::string& requestedName, Node** created,
                      std::string* error, ShapeGeometry geometry)
{
    // A dead parent is refused before the node is created; a null parent means the world.
    if (parent && parent->dead) {
        fail(error, "The parent no longer exists.");
        return HStatus::statusInvalidParameter;
    }
    Scene& sc = Scene::active();
    Node* node = nullptr;
    HStatus st = writes(sc).createNode(typeName, requestedName, &node, error);
    if (!st) return st;
    // Until madeNode runs nothing is recorded, so a failure after creation must take the node out
    // and destroy it now.
    auto takeBack = [&](const std::string& why) {
        Scene::Detached gone;
        // The node is destroyed only if the detach succeeded.
        if (writes(sc).detachNode(node, gone)) writes(sc).destroyDetached(gone);
        fail(error, why);
        return HStatus(HStatus::statusFailure);
    };
    std::string why;
    // linkParent can refuse a parent, for example a shape put under something that is no
    // transform; its reason becomes the error.
    if (!linkParent(node, parent, &why)) return takeBack(why);
    // The geometry used is the one matching the node's type; geometry of another kind is ignored.
    if (MeshShapeNode* m = MeshShapeNode::of(node); m && geometry.mesh) {
        // The shape writes it only once no one else holds it (writableMesh
        // copies a shared one first).
        NodeWrites::mesh(*m) = std::const_pointer_cast<geometry::Mesh>(std::move(geometry.mesh));
        // A mesh held elsewhere too is copied before the shape changes it.
        m->ownMeshShared = NodeWrites::mesh(*m).use_count() > 1;
        m->refresh();
    } else if (CurveShapeNode* c = CurveShapeNode::of(node); c && geometry.curve) {
        NodeWrites::curve(*c) = std::move(*geometry.curve);
        c->refresh();
    } else if (SurfaceShapeNode* f = SurfaceShapeNode::of(node); f && geometry.surface) {
        NodeWrites::setSurface(*f, std::move(*geometry.surface));
    }
    if (created) *created = node;
    // The node is recorded and announced only after linking and geometry have succeeded.
    madeNode(node);
    return st;
}

HStatus setParent(Node* child, Node* parent, std::string* error)
{
    DagNode* c = child && !child->dead ? DagNode::of(child) : nullptr;
    if (!c || (parent && parent->dead)) {
        fail(error, "Only DAG nodes have a parent.");
        return HStatus::statusInvalidParameter;
    }
    Node* before = c->parent;
    // Asking for the parent the node already has succeeds with no step and no notice.
    if (before == parent) return HStatus::statusSuccess;
    size_t place = SIZE_MAX;
    // `place` is the child's index among the old parent's children. It stays SIZE_MAX when the old
    // parent is not a DAG node, such as the world.
    if (DagNode* p = DagNode::of(before)) {
        auto it = std::find(p->children.begin(), p->children.end(), child);
        place = static_cast<size_t>(it - p->children.begin());
    }
    // A refused link leaves the child where it was, with the error filled in by linkParent.
    if (!linkParent(child, parent, error)) return HStatus::statusInvalidParameter;
    if (EditRecord* record = currentRecord()) {
        // Both the old and the new parent are held, so undo and redo can link the child to either.
        record->hold(before);
        record->hold(parent);
        recordStep<ParentStep>(child, child, before, place, parent);
    }
    notifyGroup(Change::parented, child, parent);
    return HStatus::statusSuccess;
}

HStatus addAttribute(Node* node, const std::shared_ptr<Attribute>& attribute, std::string* error)
{
    // No step can take a dynamic attribute out, so this operation is refused while a record is
    // current.
    if (currentRecord()) {
        fail(error, "A dynamic attribute cannot be added by an undoable command.");
        return HStatus::statusFailure;
    }
    HStatus st = writes(node).addDynamicAttribute(node, attribute, error);
    // The notice carries the attribute's long name.
    if (st) notifyNode(Change::attributeAdded, node, attribute->longName);
    return st;
}

namespace {

MeshShapeNode* tweakable(Node* shape, std::string* error)
{
    MeshShapeNode* s = shape && !shape->dead ? MeshShapeNode::of(shape) : nullptr;
    // Only fills the error; the caller turns null into a failure.
    if (!s) fail(error, "Only mesh shapes have vertex offsets.");
    return s;
}

}  // namespace

HStatus setTweaks(Node* shape, const std::vector<int>& vertices, const std::vector<HVector>& offsets,
                  std::string* error)
{
    MeshShapeNode* s = tweakable(shape, error);
    if (!s) return HStatus::statusInvalidParameter;
    // Every argument is checked before any offset is written, so a failure changes nothing.
    if (vertices.size() != offsets.size()) {
        fail(error, "One offset per vertex is needed.");
        return HStatus::statusInvalidParameter;
    }
    const int count = s->mesh().numVertices();
    for (int v : vertices)
        if (v < 0 || v >= count) {
            fail(error, "\"" + shape->name() + "\" has no vertex " + std::to_string(v) + ".");
            return HStatus::statusInvalidParameter;
        }
    std::vector<HVector>& tweaks = NodeWrites::tweaks(*s);
    // The offset table can be shorter than the vertex count; it grows only as far as the highest
    // vertex written.
    const size_t sizeBefore = tweaks.size();
    std::vector<HVector> before;
    if (currentRecord()) {
        before.reserve(vertices.size());
        for (int v : vertices)
            before.push_back(static_cast<size_t>(v) < sizeBefore ? tweaks[static_cast<size_t>(v)] : HVector());
    }
    for (size_t k = 0; k < vertices.size(); ++k) {
        const size_t v = static_cast<size_t>(vertices[k]);
        // The table grows to v + 1. With size 2 and vertex 5 it becomes size 6, and entries 2 to 4
        // are default HVectors.
        if (tweaks.size() <= v) tweaks.resize(v + 1);
        // When a vertex is listed twice, its last offset wins.
        tweaks[v] = offsets[k];
    }
    // Both sizes go into the step so undo can shrink the table back to sizeBefore.
    recordStep<TweaksStep>(shape, shape, vertices, std::move(before), offsets, sizeBefore, tweaks.size());
    notifyNode(Change::tweaks, shape);
    return HStatus::statusSuccess;
}

// All offsets back to 0 (a new topology keeps positions).
static HStatus clearTweaks(Node* shape)
{
    MeshShapeNode* s = tweakable(shape, nullptr);
    if (!s) return HStatus::statusInvalidParameter;
    // An empty table means no step and no notice.
    if (s->tweaks().empty()) return HStatus::statusSuccess;
    std::vector<HVector>& tweaks = NodeWrites::tweaks(*s);
    // The old table moves into the step. clear() then gives a defined empty state, because a
    // moved-from vector is only valid, not guaranteed empty.
    std::vector<HVector> before = std::move(tweaks);
    tweaks.clear();
    const size_t sizeBefore = before.size();
    // No vertex list: the step restores the whole table, from size 0 back to sizeBefore.
    recordStep<TweaksStep>(shape, shape, std::vector<int>(), std::move(before), std::vector<HVector>(), sizeBefore,
                           size_t(0));
    notifyNode(Change::tweaks, shape);
    return HStatus::statusSuccess;
}

HStatus setCurve(Node* shape, geometry::NurbsCurve curve, std::string* error)
{
    CurveShapeNode* c = shape && !shape->dead ? CurveShapeNode::of(shape) : nullptr;
    if (!c) {
        fail(error, "Only curve shapes have a curve.");
        return HStatus::statusInvalidParameter;
    }
    // The previous curve is copied only while recording.
    geometry::NurbsCurve before = currentRecord() ? c->curve() : geometry::NurbsCurve();
    NodeWrites::curve(*c) = std::move(curve);
    c->refresh();
    // The after state is read back from the shape after refresh rather than taken from the
    // argument, which has been moved from.
    recordStep<CurveStep>(shape, shape, std::move(before), c->curve());
    notifyGeometry(shape, nullptr);
    return HStatus::statusSuccess;
}

namespace {

SkinClusterNode* clusterOf(Node* node, std::string* error)
{
    SkinClusterNode* skin = node && !node->dead ? SkinClusterNode::of(node) : nullptr;
    if (!skin) fail(error, "Only skin clusters have weights.");
    return skin;
}

// Runs a change of some vertices' weights and records their rows before and
// after it.
template <class Write>
HStatus changeRows(SkinClusterNode* skin, const std::vector<int>& vertices, Write&& write)
{
    std::vector<double> before;
    // When the rows before cannot be read, `before` is emptied rather than left partly filled.
    if (currentRecord() && !readWeights(skin, vertices, before, nullptr)) before.clear();
    HStatus st = write();
    if (!st) return st;
    if (currentRecord()) {
        std::vector<double> after;
        readWeights(skin, vertices, after, nullptr);
        // A step is recorded only when both reads give as many values. An empty `before` against a
        // full `after` records nothing.
        if (before.size() == after.size())
            recordStep<WeightsStep>(skin->self(), skin->self(), vertices, std::move(before), std::move(after));
    }
    // The notice is posted even when nothing was recorded.
    notifyNode(Change::weights, skin->self());
    return st;
}

bool verticesInside(const SkinClusterNode* skin, const std::vector<int>& vertices)
{
    const int count = skin->vertexCount();
    return std::all_of(vertices.begin(), vertices.end(), [count](int v) { return v >= 0 && v < count; });
}

// Room for `size` values, of which the first `kept` are kept: where the
// table must move, it moves with room to grow again (reserveWeightTable).
void grow(std::vector<double>& table, size_t kept, size_t size)
{
    // No move is needed while the capacity holds `size` values.
    if (size <= table.capacity()) return;
    std::vector<double> larger;
    reserveWeightTable(larger, size);
    // Only the first `kept` values are carried over. The caller then pads to the kept rows and
    // appends the tail, which refills the reserved room.
    larger.assign(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(kept));
    table.swap(larger);
}

}  // namespace

HStatus writeWeights(Node* skinCluster, const std::vector<int>& vertices, const std::vector<int>& influences,
                     const double* values, size_t valueCount, bool normalize, std::vector<double>* old,
                     std::string* error)
{
    SkinClusterNode* skin = clusterOf(skinCluster, error);
    if (!skin) return HStatus::statusInvalidParameter;
    return changeRows(skin, vertices, [&] {
        // scene::writeWeights does the checks and fills `error`; its false becomes an invalid
        // parameter.
        return scene::writeWeights(skin, vertices, influences, values, valueCount, normalize, old, error)
                   ? HStatus::statusSuccess
                   : HStatus::statusInvalidParameter;
    });
}

HStatus smoothWeights(Node* skinCluster, const std::vector<int>& vertices, double maxChange, int iterations,
                      bool keepMaxInfluences)
{
    SkinClusterNode* skin = clusterOf(skinCluster, nullptr);
    // The vertices are checked here because scene::smoothWeights reports no failure.
    if (!skin || !verticesInside(skin, vertices)) return HStatus::statusInvalidParameter;
    return changeRows(skin, vertices, [&] {
        scene::smoothWeights(skin, vertices, maxChange, iterations, keepMaxInfluences);
        return HStatus::statusSuccess;
    });
}

HStatus smoothInfluence(Node* skinCluster, const std::vector<int>& vertices, size_t influence, double opacity)
{
    SkinClusterNode* skin = clusterOf(skinCluster, nullptr);
    if (!skin || !verticesInside(skin, vertices)) return HStatus::statusInvalidParameter;
    return changeRows(skin, vertices, [&] {
        scene::smoothInfluence(skin, vertices, influence, opacity);
        return HStatus::statusSuccess;
    });
}

HStatus setWeightRows(Node* skinCluster, size_t keptRows, std::vector<double> tail, std::string* error)
{
    SkinClusterNode* skin = clusterOf(skinCluster, error);
    if (!skin) return HStatus::statusInvalidParameter;
    const size_t n = skin->influenceCount();
    // There must be at least one influence, the tail must hold whole rows, and keptRows * n must
    // not overflow size_t.
    if (n == 0 || tail.size() % n != 0 || keptRows > SIZE_MAX / n) {
        fail(error, "A weight table holds one weight per influence for each vertex.");
        return HStatus::statusInvalidParameter;
    }
    std::vector<double>& weights = NodeWrites::weights(*skin);
    // From `at` on the table changes: rows cut off, missing rows of 0 and
    // the tail's.
    const size_t at = std::min(keptRows * n, weights.size()), size = keptRows * n + tail.size();
    std::vector<double> before;
    if (keptRows == 0) {
        // A whole new table: the one replaced goes into the step as it is.
        if (currentRecord()) before = std::move(weights);
        weights = std::move(tail);
    } else {
        // Only values from `at` on are kept as before, so the step costs what changes.
        if (currentRecord()) before.assign(weights.begin() + static_cast<std::ptrdiff_t>(at), weights.end());
        grow(weights, at, size);
        // Cuts rows beyond keptRows or pads missing ones with 0 before the tail is appended.
        weights.resize(keptRows * n, 0.0);
        weights.insert(weights.end(), tail.begin(), tail.end());
    }
    // The after state is the table from `at` on; passing `at` lets the step write both states back
    // from that index.
    if (currentRecord())
        recordStep<WeightsStep>(skinCluster, skinCluster, std::vector<int>(), std::move(before),
                                std::vector<double>(weights.begin() + static_cast<std::ptrdiff_t>(at), weights.end()),
                                at);
    notifyNode(Change::weights, skinCluster);
    return HStatus::statusSuccess;
}

void clearScene()
{
    // Nothing is recorded while the scene is cleared; the previous record returns when the scope
    // ends.
    RecordingScope none(nullptr);
    // The default cameras are made through createDagNode, whose notices
    // tell the caches kept by node that nodes came (which may take the
    // addresses of nodes gone).
    writes(Scene::active()).clear();
}

}  // namespace edit

}  // namespace hevra::scene
