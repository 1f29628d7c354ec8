// The edit path: every change of the scene goes through one of the
// operations below. Each operation makes the change (with the checks the
// scene makes), records its own inverse into the undo record of the built-in
// command running now, and posts a change notice. The scene's mutators are
// private (scene/SceneWrites.h), and so is the data nodes keep (a node's
// name, values and locks, shapes' geometry, skin weights: const readers for
// all, writers in scene/NodeWrites.h for the scene's own files): nothing
// else can write the scene.
//
// How a built-in uses it: check the arguments first, then call the
// operations; return c.fail(...) on an error at any point. Nothing else is
// needed for undo: the engine runs each built-in with its own record (see
// engine/UndoQueue.h), queues the record when the command ran with undo on
// at the outermost level, and takes back what was recorded when the command
// fails, so a failed command leaves the scene as it was.
//
//     Node* node = nullptr;
//     if (!scene::edit::createNode(type, name, &node, &error)) return c.fail(error);
//     if (!scene::edit::setValue(plug, value, &error)) return c.fail(error);
//     if (!scene::edit::connect(src, dst, &error)) return c.fail(error);
//     if (!scene::edit::editMesh(shape, [&](geometry::Mesh& m, geometry::MeshChange& ch, std::string* e) {
//             return geometry::removeFace(m, f, ch, e);   // a pure operation of geometry/
//         }, &error)) return c.fail(error);
//
// Nesting rule: only a built-in's own operations are recorded. While a
// plug-in command's doIt, undoIt or redoIt runs (it owns its undo), while an
// undo record is undone or redone, and outside any command, nothing is
// recorded; text a command runs belongs to that command, and a built-in run
// from inside another command keeps its record to itself (used only to take
// back a failure). SDK calls that change the scene use the operations inside
// an Unrecorded scope: they post notices and never record.
//
// Notices: each change posts a Change; the engine hands the changes of a
// command to the subscribers after the command (engine::subscribeChanges),
// and watchers (watchChanges) hear each one as it is posted, and a mesh
// shape taking a new mesh from its history. The watchers, each under its
// file and what it keeps up to date (watcherList() gives the registered
// ones; the test EditPath.TheListOfWatchersIsTheRegisteredOne fails when
// the two differ):
//   scene/Dag.cpp: the world matrices of DAG nodes
//   scene/SdkSelection.cpp: the shapes that names of components stand for
//   scene/MeshShape.cpp: a shape whose inMesh lost its connection showing its own mesh
//   scene/SkinCluster.cpp: the skin clusters in the scene
//   scene/SkinFollowing.cpp: skin weights following their mesh's edits and history
//   engine/ViewPicking.cpp: the active view's projection
//   engine/Selection.cpp: the selection and hilite list following a mesh's elements
// Undo and redo post notices too. "SelectionChanged" and "SceneOpened"
// keep their timing (sent at once, inside the change). The selection's
// operation is engine::setActiveSelection, which lives with the selection
// and records its own EditStep.
//
// The path is three files, bottom to top (scene/EditSteps.h, their private
// header, says more): scene/EditRecords.cpp (records, scopes, notices and
// watchers), scene/EditSteps.cpp (the undo steps), scene/Edit.cpp (the
// operations below).
//
// A new kind of scene change, step by step:
//   1. The step (scene/EditSteps.h, .cpp): a class over EditStep that keeps
//      what undo and redo need (the state before and after, or the undo data
//      of a pure operation), puts it through SceneWrites (a node's data
//      through NodeWrites) and posts the notice
//      of what it changed; bytes() counts what it holds.
//   2. The operation (here, defined in scene/Edit.cpp): check the arguments
//      (and fail with a message, changing nothing), read the state before
//      only while currentRecord() is set, make the change, record the step
//      (editpath::recordStep holds the node) and post the notice.
//   3. The change kind: a Change::Kind of its own when those who keep
//      something worked out from the scene must tell it apart (its name
//      goes into Change::kindName's table in scene/EditRecords.cpp, whose
//      size the compiler checks); otherwise an existing kind (valueSet,
//      geometry, ...) with its fields set.
//   4. A watcher, where a cache or something that follows the scene depends
//      on the change: watchChanges from the file that owns the cache, doing
//      its own changes through the path's operations, and nothing while
//      replaying() (the record's own steps put it back).
//   5. The tests: new state the step writes is printed by the scene dump
//      (host/testing/SceneDump.h), or every undo test that compares dumps
//      passes whatever undo does to it; a row in the table of
//      EditPath.EveryKindOfChangeIsHeardAndShowsInTheDump makes the change,
//      checks it is heard and shows in the dump, and undoes it (a new
//      Change::Kind without a row fails that test).
#pragma once

#include "geometry/Curve.h"
#include "geometry/MeshChange.h"
#include "geometry/Surface.h"
#include "scene/Scene.h"

#include <hevra/HMath.h>

#include <hevra/HStatus.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hevra::geometry {
class Mesh;
struct MeshLineage;
}  // namespace hevra::geometry

namespace hevra::scene {

class MeshShapeNode;

// ---------------------------------------------------------------------------
// Undo records

// One recorded change: undo takes it back, redo makes it again. Each returns
// false with an error when it cannot.
class EditStep {
public:
    virtual ~EditStep() = default;
    virtual bool undo(std::string& error) = 0;
    virtual bool redo(std::string& error) = 0;
    // Memory held, in bytes (for reports and benchmarks).
    virtual size_t bytes() const { return 0; }
};

// The steps of one command, in the order made, and the nodes they hold.
class EditRecord {
public:
    EditRecord() = default;
    EditRecord(EditRecord&&) = default;
    EditRecord& operator=(EditRecord&&) = default;
    ~EditRecord();

    void add(std::unique_ptr<EditStep> step) { m_steps.push_back(std::move(step)); }
    // Keeps the node alive as long as the record (and lets the engine drop
    // records that hold nodes of a plug-in being unloaded).
    void hold(Node* node);
    void hold(const std::shared_ptr<Node>& node);
    bool empty() const { return m_steps.empty(); }
    size_t size() const { return m_steps.size(); }
    // Takes every step back, last first / makes them again, first first.
    // Nothing is recorded meanwhile. Stops at the first step that fails.
    bool undo(std::string& error);
    bool redo(std::string& error);
    // Whether a node held belongs to a type of the plug-in (engine record).
    bool holdsNodeOf(const void* plugin) const;
    size_t bytes() const;

private:
    std::vector<std::shared_ptr<Node>> m_held;  // declared first: outlives the steps
    std::vector<std::unique_ptr<EditStep>> m_steps;
};

// The record operations write into now; null while nothing is recorded.
EditRecord* currentRecord();

// Sets the current record for its lifetime (null: record nothing).
class RecordingScope {
public:
    explicit RecordingScope(EditRecord* record);
    ~RecordingScope();
    RecordingScope(const RecordingScope&) = delete;
    RecordingScope& operator=(const RecordingScope&) = delete;

private:
    EditRecord* m_previous;
};

// SDK calls change the scene through the path's operations inside one of
// these: they post notices but record nothing (the plug-in command that
// makes them owns its undo).
class Unrecorded : public RecordingScope {
public:
    Unrecorded() : RecordingScope(nullptr) {}
};

// ---------------------------------------------------------------------------
// Change notices

struct Change {
    enum Kind {
        nodeAdded,
        nodeRemoved,
        nodeRenamed,   // `name`: the old name
        valueSet,      // `plug`
        lockChanged,   // `plug`
        connected,     // `source` to `plug`
        disconnected,  // `source` to `plug`
        membership,    // `node`: the shape whose shading groups changed; `other`: the group joined (or null)
        visibility,
        selection,  // read engine::activeSelection()
        geometry,   // `node`: the shape (mesh, curve or surface); `map`: a mesh's old to new element ids (null: kept)
        parented,   // `node`: the DAG node put under another (`other`, null for the world)
        weights,    // `node`: the skin cluster whose weights changed
        tweaks,     // `node`: the mesh shape whose vertex offsets changed
        attributeAdded,  // `node`: the node that took a dynamic attribute; `name`: its long name
        kindCount        // not a kind: how many there are (kindName's table is checked against it)
    };
    // The kind as the enum spells it ("nodeAdded"), for tests and logs.
    static const char* kindName(Kind kind);
    Kind kind;
    std::shared_ptr<Node> node;   // the node changed (a connection's destination node)
    std::shared_ptr<Node> other;  // a connection's source node; a membership's group
    PlugRef plug, source;         // their nodes are held by `node` and `other`
    std::string name;
    std::shared_ptr<const geometry::MeshIndexMap> map;
    // What the change's dirty propagation reached (Scene::Reach bits): a
    // value of a DAG node, of a transform. Set by the path as it posts.
    unsigned reach = 0;

    // What a change may have moved, for those who keep what they worked out
    // from the scene: world matrices (a transform's value or anything
    // upstream of one, a parent link, a DAG node made or taken out, which
    // may also take the address of one gone); what a DAG name stands for
    // (all that, a node renamed, a value of a DAG node or upstream of one,
    // which takes in a shape's element counts as its geometry changes);
    // values read, drawn or picked (anything but the selection and locks).
    bool movesTransforms() const
    {
        return kind == nodeAdded || kind == nodeRemoved || kind == parented || (reach & Scene::reachedTransform);
    }
    bool changesDag() const { return movesTransforms() || kind == nodeRenamed || (reach & Scene::reachedDag); }
    bool changesValues() const { return kind != selection && kind != lockChanged; }
};

// Posts a notice; kept only while the engine wants them (someone listens).
void postChange(Change change);
void setChangesWanted(bool wanted);
bool changesWanted();
// The notices posted since the last call, oldest first.
std::vector<Change> takeChanges();

// Watchers hear each notice as it is posted, inside the change (the
// engine's subscribers hear them after the command). A watcher keeps what it
// works out from the scene up to date at once: caches, and what follows a
// mesh's elements. It must not change the scene except through the path.
// One that follows what is kept per vertex also hears each time a mesh
// shape takes a new mesh from its evaluated input (its history), with the
// mesh it showed before and that mesh's lineage.
using ChangeWatcher = void (*)(const Change& change);
using InputWatcher = void (*)(MeshShapeNode& shape, const std::shared_ptr<geometry::Mesh>& before,
                              const std::shared_ptr<const geometry::MeshLineage>& beforeLineage);
struct Watcher {
    const char* keeps;  // what it keeps up to date (the list at the top of this file)
    ChangeWatcher change = nullptr;
    InputWatcher input = nullptr;
};
// Registers a watcher under the file that calls (from host/src/ on). Returns
// true (for static registration).
bool watchChanges(const Watcher& watcher, const char* file = __builtin_FILE());
// The watchers registered, "file: what it keeps", in the order registered.
std::vector<std::string> watcherList();
// Tells the watchers that a mesh shape took a new mesh from its input
// (MeshShapeNode does, as it takes it).
void inputTaken(MeshShapeNode& shape, const std::shared_ptr<geometry::Mesh>& before,
                const std::shared_ptr<const geometry::MeshLineage>& beforeLineage);

// Whether a record is being undone or redone now: what follows a change
// (the selection, skin weights) recorded its own steps and is put back by
// them, so watchers leave it alone meanwhile.
bool replaying();

// ---------------------------------------------------------------------------
// Operations

namespace edit {

// Adds a step to the current record (dropped when nothing is recorded):
// the operations of the path that live with what they change (the
// selection) record their own steps through it.
void record(std::unique_ptr<EditStep> step);

// Nodes.
HStatus createNode(const std::string& typeName, const std::string& requestedName, Node** created,
                   std::string* error = nullptr);
// Takes the node (with the nodes below it) out of the scene; undo puts it
// back with its connections and the values they changed, exactly.
HStatus deleteNode(Node* node, std::string* error = nullptr);
HStatus renameNode(Node* node, const std::string& requestedName, std::string* error = nullptr);

// The geometry a new shape starts with: a mesh for "mesh", a curve for
// "nurbsCurve", a surface for "nurbsSurface".
// A mesh held elsewhere too is shared, never written: the shape copies it
// before its first change.
struct ShapeGeometry {
    std::shared_ptr<const geometry::Mesh> mesh;
    std::optional<geometry::NurbsCurve> curve;
    std::optional<geometry::NurbsSurface> surface;
};
// Makes a DAG node under `parent` (null: the world; a shape needs a
// transform) with the geometry given, as one change: undo takes it out (with
// what is below it), redo puts it back there.
HStatus createDagNode(const std::string& typeName, Node* parent, const std::string& requestedName, Node** created,
                      std::string* error = nullptr, ShapeGeometry geometry = {});
// Puts a DAG node under another (null: the world); undo puts it back under
// the one before, at its place among the children.
HStatus setParent(Node* child, Node* parent, std::string* error = nullptr);

// A dynamic attribute added to one node (HFnDependencyNode::addAttribute).
// There is no taking it out again: only SDK calls, unrecorded, add them.
HStatus addAttribute(Node* node, const std::shared_ptr<Attribute>& attribute, std::string* error = nullptr);

// Stored values: numbers (limited to the hard range), a string, a matrix,
// as the scene's setters check them. Setting an element an array does not
// have makes it; undo takes it out again.
HStatus setValue(const PlugRef& plug, const PlugValue& value, std::string* error = nullptr);
HStatus setNumbers(const PlugRef& plug, const double* values, size_t count, std::string* error = nullptr);
HStatus setLocked(const PlugRef& plug, bool locked);
// A value that follows another change made through the path (a shape's
// element counts after its geometry changed): set without record or notice
// of its own, what depends on it marked dirty. Undo and redo of the change
// it follows set it again.
HStatus setDerived(Node* node, const char* attribute, const std::vector<double>& values);

// Connections. Undo of connect also puts back what the destination stored
// before (or takes out the element the connection made); undo of disconnect
// puts the connection back as it was and the destination's stored value.
HStatus connect(const PlugRef& src, const PlugRef& dst, std::string* error = nullptr);
HStatus disconnect(const PlugRef& src, const PlugRef& dst, std::string* error = nullptr);

// Set membership: the whole shape, or faces of a mesh, into a shading group
// (out of any other, membership is exclusive).
HStatus setMembership(Node* group, Node* shape, bool whole, const std::vector<int>& faces,
                      std::string* error = nullptr);
// A shape the host's commands make joins the default shading group
// ("initialShadingGroup"), whole.
HStatus joinDefaultShadingGroup(Node* shape, std::string* error = nullptr);

// Visibility of a DAG node.
HStatus setVisible(Node* node, bool visible, std::string* error = nullptr);

// Geometry. A pure mesh operation of geometry/ (mesh in, changed in place;
// undo data and index map out) runs on the shape's mesh through editMesh,
// which keeps the undo data, refreshes the shape and posts a geometry notice
// with the index map; replaceMesh swaps in a whole new mesh (the undo data
// is the old mesh); a new topology sets every vertex offset back to 0.
// writeMesh lets the SDK's mesh writers change the mesh in place: recorded,
// the mesh before is kept whole; the notice keeps element ids.
using MeshOperation = std::function<bool(geometry::Mesh& mesh, geometry::MeshChange& change, std::string* error)>;
HStatus editMesh(Node* shape, const MeshOperation& operation, std::string* error = nullptr);
HStatus replaceMesh(Node* shape, geometry::Mesh mesh, std::string* error = nullptr);
HStatus writeMesh(Node* shape, const std::function<bool(geometry::Mesh& mesh)>& write, bool refresh,
                  std::string* error = nullptr);

// Vertex offsets of a mesh shape from its base positions (what MESH.pt[V]
// reads), set for some vertices.
HStatus setTweaks(Node* shape, const std::vector<int>& vertices, const std::vector<HVector>& offsets,
                  std::string* error = nullptr);

// The curve of a curve shape.
HStatus setCurve(Node* shape, geometry::NurbsCurve curve, std::string* error = nullptr);

// Skin weights of a cluster (scene/Skin.h says how they are kept, written
// and normalised): the writes and smoothings of Skin.h, and the table (one
// row of every influence per vertex of the mesh) from one row on.
HStatus writeWeights(Node* skinCluster, const std::vector<int>& vertices, const std::vector<int>& influences,
                     const double* values, size_t valueCount, bool normalize, std::vector<double>* old = nullptr,
                     std::string* error = nullptr);
HStatus smoothWeights(Node* skinCluster, const std::vector<int>& vertices, double maxChange, int iterations,
                      bool keepMaxInfluences);
HStatus smoothInfluence(Node* skinCluster, const std::vector<int>& vertices, size_t influence, double opacity);
// The table becomes its first `keptRows` rows (missing ones 0) followed by
// the rows of `tail`; recorded are the rows from there on, before and after,
// so the step costs what it changes.
HStatus setWeightRows(Node* skinCluster, size_t keptRows, std::vector<double> tail, std::string* error = nullptr);

// Empties the scene and makes the nodes every scene has, for a new session
// (nothing recorded: the undo queues go with the scene).
void clearScene();

}  // namespace edit

}  // namespace hevra::scene
