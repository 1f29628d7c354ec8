// Built-in commands that edit polygon meshes: polySplit, polySubdivideEdge,
// multiSliceSplit (a procedure in call form), polyCollapseEdge,
// polyMergeVertex, polyDelEdge, polyDelVertex, polyDeleteVertex,
// polyMapCut, polyMoveVertex, move, polyListComponentConversion, and the
// vertex offsets read and written as MESH.pt[V] by setAttr and getAttr.
//
// Each works on the named components (else the selection), refuses a mesh
// whose geometry comes from a connected inMesh, and runs one pure edit of
// geometry/edits/MeshEdits.h through the edit path (scene::edit::editMesh),
// which records it for undo. -ch is accepted and makes no history. An edit
// that changes the topology keeps positions and sets every vertex offset
// back to 0; the selected components and the skin weights of the mesh
// follow its elements to their new numbers.
#include "commands/Builtins.h"
#include "commands/MeshEditing.h"
#include "engine/CommandDoor.h"
#include "engine/Selection.h"
#include "geometry/edits/MeshEdits.h"
#include "scene/Components.h"
#include "scene/Dag.h"
#include "scene/Edit.h"
#include "scene/MeshShape.h"
#include "scene/SdkAccess.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace hevra::commands {

using scene::ComponentKind;
using scene::MeshShapeNode;
using scene::Node;

namespace {

// What was named (or selected) of one mesh.
struct MeshPick {
    // The mesh shape node this pick gathers for. Picks are only created through pickOf, which
    // looks them up by this pointer, so a shape appears at most once in such a list.
    Node* shape = nullptr;
    // Set when an object rather than its components was named or selected; edgesOf and verticesOf
    // then return every element of the mesh and ignore the three lists below.
    bool whole = false;
    // Duplicates are kept: naming e[3] twice stores 3 twice. Only verticesOf sorts and removes
    // repeats, so edge lists reach the edits with repeats and in naming order.
    std::vector<int> faces, edges, vertices;  // in the order named
};

// Linear search by shape, appending a new pick when none matches. The returned reference points
// into the vector, and a later push_back may move its elements, so each caller uses the reference
// at once and keeps none.
MeshPick& pickOf(std::vector<MeshPick>& picks, Node* shape)
{
    for (MeshPick& p : picks)
        if (p.shape == shape) return p;
    // A shape seen for the first time starts as a partial pick with empty lists; the caller then
    // marks it whole or appends elements.
    picks.push_back(MeshPick{shape, false, {}, {}, {}});
    return picks.back();
}

void addElements(MeshPick& p, ComponentKind kind, const std::vector<int>& elements)
{
    // Face and edge records go to their own lists; any other component kind lands in the vertex
    // list.
    std::vector<int>& to = kind == ComponentKind::face ? p.faces : kind == ComponentKind::edge ? p.edges : p.vertices;
    // Appends rather than merges, so the order of naming is kept across several names for the same
    // mesh.
    to.insert(to.end(), elements.begin(), elements.end());
}

bool addObject(Invocation& c, const std::string& text, Node* n, std::vector<MeshPick>& picks)
{
    // Every mesh shape under the node is marked whole, so a transform holding two mesh shapes
    // yields two picks; non-mesh shapes are passed over.
    bool any = false;
    for (Node* s : scene::shapesOf(n))
        if (MeshShapeNode::of(s)) {
            pickOf(picks, s).whole = true;
            any = true;
        }
    // Only an object with no mesh shape at all is an error here; the selection path in picked
    // ignores such objects instead.
    if (!any) return c.fail("\"" + text + "\" is not a mesh.");
    return true;
}

bool addName(Invocation& c, const std::string& text, std::vector<MeshPick>& picks)
{
    // The text is first tried as a component name; isComponent tells a component such as
    // "plane.e[7]" from a plain node name that resolved without error.
    HObject node, component;
    bool isComponent = false;
    std::string error;
    if (!scene::resolveComponentName(text, node, component, isComponent, &error)) return c.fail(error);
    if (isComponent) {
        Node* shape = scene::liveNode(node);
        scene::ComponentRecord* rec = scene::componentOf(component);
        // A name that resolved to a node that is no longer live, or to a handle with no component
        // record, is reported as matching nothing.
        if (!shape || !rec) return c.fail("No object matches name: " + text);
        // The record's elements as resolved against this shape are appended under the record's
        // kind, so "plane.f[2]" adds to faces and "plane.vtx[5]" to vertices.
        addElements(pickOf(picks, shape), rec->kind(), rec->resolved(shape));
        return true;
    }
    Node* n = nullptr;
    // findNode reports its own error, so a plain name that matches no node fails here with that
    // message.
    if (!findNode(c, text, n)) return false;
    return addObject(c, text, n, picks);
}

// The meshes and components named, else those selected.
bool picked(Invocation& c, const std::vector<lang::Value>& names, std::vector<MeshPick>& picks)
{
    // When any names are given the selection is not read at all. The first bad name stops the
    // loop; the picks gathered so far are left behind but the caller returns false.
    if (!names.empty()) {
        // Names like "plane.e[7]" come by the thousand: the resolver keeps
        // the shape of a name while the scene stays as it is.
        for (const lang::Value& v : names)
            if (!addName(c, v.toString(), picks)) return false;
        return true;
    }
    // With no names the active selection is walked in order, so picks come out in the order their
    // shapes were first selected.
    for (const engine::SelectionItem& item : engine::activeSelection()) {
        Node* n = scene::liveNode(item.node);
        // Selection items whose node is no longer live are skipped silently.
        if (!n) continue;
        // A component on a node that is not a mesh shape is dropped without an error.
        if (scene::ComponentRecord* rec = scene::componentOf(item.component)) {
            if (MeshShapeNode::of(n)) addElements(pickOf(picks, n), rec->kind(), rec->resolved(n));
            continue;
        }
        // A selected object marks each of its mesh shapes whole; an object without mesh shapes
        // adds nothing, and picks may end up empty, which each caller handles.
        for (Node* s : scene::shapesOf(n))
            if (MeshShapeNode::of(s)) pickOf(picks, s).whole = true;
    }
    return true;
}

std::vector<int> sortedUnique(std::vector<int> ids)
{
    // Sorting first lets std::unique drop every repeat: {5, 2, 5, 0} becomes {0, 2, 5}.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::vector<int> allOf(int n)
{
    // The indices 0 to n - 1 in order: allOf(3) gives {0, 1, 2}, and allOf(0) an empty list.
    std::vector<int> ids(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) ids[static_cast<size_t>(i)] = i;
    return ids;
}

const geometry::Mesh& meshOf(Node* shape)
{
    // Precondition: the shape is a mesh shape node, as the result of MeshShapeNode::of is used
    // without a check.
    return MeshShapeNode::of(shape)->mesh();
}

// Edges of a pick: the edges named, those of the faces named; all for a whole mesh.
std::vector<int> edgesOf(const MeshPick& p, bool withFaces)
{
    // Reads the mesh as it is now; callers read it before running any edit on that mesh.
    const geometry::Mesh& m = meshOf(p.shape);
    // A whole pick returns every edge and ignores the named edges and faces.
    if (p.whole) return allOf(m.numEdges());
    std::vector<int> out(p.edges);
    // With faces counted, each named face adds all its edges without removing repeats: two quads
    // sharing edge 4, both named, contribute 4 twice.
    if (withFaces)
        for (int f : p.faces) out.insert(out.end(), m.faceEdges(f), m.faceEdges(f) + m.faceSize(f));
    return out;
}

// Vertices of a pick: named, and of the edges and faces named; all for a whole mesh.
std::vector<int> verticesOf(const MeshPick& p, bool withOthers)
{
    // Reads the mesh as it is now; callers read it before running any edit on that mesh.
    const geometry::Mesh& m = meshOf(p.shape);
    if (p.whole) return allOf(m.numVertices());
    std::vector<int> out(p.vertices);
    // With withOthers false only the named vertices count; named edges and faces add nothing.
    if (withOthers) {
        for (int e : p.edges) {
            out.push_back(m.edge(e).v0);
            out.push_back(m.edge(e).v1);
        }
        // Each face adds all its corners; the repeats from shared corners are removed below.
        for (int f : p.faces) out.insert(out.end(), m.faceVertices(f), m.faceVertices(f) + m.faceSize(f));
    }
    // Sorted and free of repeats, so a vertex shared by a named edge and a named face moves or
    // merges once: edge 3 from vertex 1 to 2, plus vertex 2, gives {1, 2}.
    return sortedUnique(out);
}

}  // namespace

bool meshIsEditable(Invocation& c, Node* shape)
{
    scene::PlugRef plug;
    scene::Scene& sc = activeScene();
    // A shape with no inMesh plug, or one with nothing connected into it, counts as editable; only
    // an incoming connection refuses the edit.
    if (sc.findPlug(shape, "inMesh", &plug, nullptr) && sc.incoming(plug))
        return c.fail("\"" + shape->name() +
                      "\" takes its geometry from a connected inMesh: run bakeHistory on it before editing it.");
    return true;
}

namespace {

// Runs one pure edit on a shape through the edit path (which records it and
// lets the selection, the vertex offsets and the skin weights follow).
bool runEdit(Invocation& c, Node* shape, const scene::edit::MeshOperation& edit)
{
    // editMesh fills the error only on failure; success short-circuits past c.fail.
    std::string error;
    return scene::edit::editMesh(shape, edit, &error) || c.fail(error);
}

bool readHistory(Invocation& c, const Flags& f)
{
    // The parsed value is discarded, so -ch true and -ch false act alike; a value that is not a
    // boolean still fails.
    bool history = false;
    // With no -ch flag this is true and the command goes on.
    return !f.has("constructionHistory") || toBool(c, f.value("constructionHistory"), "-constructionHistory", history);
}

// The one mesh of a command that works on a single mesh: named, else the
// first selected.
bool oneMesh(Invocation& c, const Flags& f, Node*& shape)
{
    std::vector<MeshPick> picks;
    // Names given in the command win over the selection, as in picked.
    if (!picked(c, f.objects, picks)) return false;
    if (picks.empty()) return c.fail("Select a mesh (or name it).");
    // More than one mesh is refused only for names; from the selection the first mesh picked is
    // used and the rest are ignored.
    if (picks.size() > 1 && !f.objects.empty()) return c.fail("Name one mesh.");
    // Only the shape is used; any components named or selected on it play no part in the command.
    shape = picks[0].shape;
    return meshIsEditable(c, shape);
}

// polySplit [-s S] [-ch BOOL] {-ep EDGE T | -fp FACE X Y Z}... [MESH]
const CommandSyntax kPolySplit{
    "splits the faces of a mesh along a path of points on its edges and faces, in the order given",
    "[flags] {-ep EDGE T | -fp FACE X Y Z}... [MESH]",
    {
        {"ep", "edgepoint", "int float", "a point on an edge, at a parameter from 0 to 1",
         engine::kCreate | engine::kMulti},
        {"fp", "facepoint", "int float float float", "a point in a face, in object space",
         engine::kCreate | engine::kMulti},
        {"s", "subdivisions", "int", "pieces each new edge is cut into (default 1)"},
        historyFlag(),
    }};

// Builds an ordered split path from the -ep and -fp uses, then runs one splitPath edit on one
// mesh.
bool polySplit(Invocation& c)
{
    Flags f;
    // readFlags runs first, so a bad flag fails before the -ch value is checked.
    if (!readFlags(c, f) || !readHistory(c, f)) return false;
    int subdivisions = 1;
    if (f.has("subdivisions") && !toInt(c, f.value("subdivisions"), "-subdivisions", subdivisions)) return false;
    // Zero or negative subdivisions are refused before any mesh is looked at.
    if (subdivisions < 1) return c.fail("-subdivisions must be at least 1.");
    std::vector<geometry::SplitPoint> path;
    // Separate counters index each flag's own list of uses while f.order gives the order across
    // both: -ep 3 0.5 -fp 2 0 0 0 -ep 7 0.25 yields edge 3, face 2, edge 7, with edgeUse ending at
    // 2. This relies on f.order holding one entry per use.
    size_t edgeUse = 0, faceUse = 0;
    for (const std::string& flag : f.order) {
        if (flag == "edgepoint") {
            // v holds the two values of this -ep use: the edge index, then the parameter along it.
            const auto& v = f.uses.at("edgepoint")[edgeUse++];
            int e = 0;
            double t = 0.0;
            if (!toInt(c, v[0], "-edgepoint's edge", e) || !toNumber(c, v[1], "-edgepoint's parameter", t))
                return false;
            // The parameter is passed on as given; any range check is left to splitPath.
            path.push_back(geometry::SplitPoint::edgePoint(e, t));
        } else if (flag == "facepoint") {
            // v holds the four values of this -fp use: the face index, then x, y and z in object
            // space.
            const auto& v = f.uses.at("facepoint")[faceUse++];
            int face = 0;
            double x = 0, y = 0, z = 0;
            if (!toInt(c, v[0], "-facepoint's face", face) || !toNumber(c, v[1], "-facepoint's x", x) ||
                !toNumber(c, v[2], "-facepoint's y", y) || !toNumber(c, v[3], "-facepoint's z", z))
                return false;
            path.push_back(geometry::SplitPoint::facePoint(face, HPoint(x, y, z)));
        }
    }
    // The path is checked before the mesh, so a command with no points fails even when no mesh is
    // selected.
    if (path.empty()) return c.fail("Give the points of the split (-ep EDGE T or -fp FACE X Y Z).");
    Node* shape = nullptr;
    if (!oneMesh(c, f, shape)) return false;
    // The split runs only after oneMesh has found an editable mesh; path and subdivisions reach
    // splitPath through the lambda's captures.
    return runEdit(c, shape, [&](geometry::Mesh& m, geometry::MeshChange& ch, std::string* e) {
        return geometry::splitPath(m, path, subdivisions, ch, e);
    });
}

// Edge lists per mesh of the names (or the selection); fails when there are none.
bool edgeTargets(Invocation& c, const Flags& f, bool withFaces, std::vector<std::pair<Node*, std::vector<int>>>& out,
                 const char* none)
{
    // A shape that is in picks but yields no edges, such as one with only vertices named, is left
    // out of the targets.
    std::vector<MeshPick> picks;
    if (!picked(c, f.objects, picks)) return false;
    for (const MeshPick& p : picks) {
        std::vector<int> edges = edgesOf(p, withFaces);
        if (!edges.empty()) out.emplace_back(p.shape, std::move(edges));
    }
    // none set to null would let an empty result succeed; every caller in this file passes a
    // message.
    if (out.empty() && none) return c.fail(none);
    // All meshes are checked before the caller edits any, so a connected mesh later in the list
    // stops the command before the first mesh changes.
    for (const auto& t : out)
        if (!meshIsEditable(c, t.first)) return false;
    return true;
}

// polySubdivideEdge -dv N [-ws 0] [-s 0] [-ch BOOL] [EDGES]
const CommandSyntax kPolySubdivideEdge{
    "cuts the named (or selected) edges, and those of named faces, into equal pieces",
    "[flags] [EDGES]...",
    {
        {"dv", "divisions", "int", "new vertices on each edge (default 1)"},
        {"ws", "worldSpace", "int", "0 only: pieces by count"},
        {"s", "size", "float", "0 only: pieces by count"},
        historyFlag(),
    }};

// Cuts each edge of the named or selected edges and faces into divisions + 1 pieces, one
// subdivideEdges edit per mesh.
bool polySubdivideEdge(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f) || !readHistory(c, f)) return false;
    int divisions = 1, worldSpace = 0;
    double size = 0.0;
    if (f.has("divisions") && !toInt(c, f.value("divisions"), "-divisions", divisions)) return false;
    if (f.has("worldSpace") && !toInt(c, f.value("worldSpace"), "-worldSpace", worldSpace)) return false;
    if (f.has("size") && !toNumber(c, f.value("size"), "-size", size)) return false;
    // divisions counts the new vertices per edge, so 1 halves each edge and 0 or less is refused.
    if (divisions < 1) return c.fail("-divisions must be at least 1.");
    // Only the default count-based mode is done; any other -ws or -s value fails before the
    // selection is read.
    if (worldSpace != 0 || size != 0.0) return c.fail("Only -worldSpace 0 and -size 0 are supported.");
    std::vector<std::pair<Node*, std::vector<int>>> targets;
    // withFaces is true here, so naming a face subdivides all its edges.
    if (!edgeTargets(c, f, true, targets, "Select the edges to subdivide (or name them).")) return false;
    // Each mesh gets its own recorded edit; when a later mesh fails, the meshes already edited
    // stay changed.
    for (auto& t : targets)
        if (!runEdit(c, t.first, [&](geometry::Mesh& m, geometry::MeshChange& ch, std::string* e) {
                return geometry::subdivideEdges(m, t.second, divisions, ch, e);
            }))
            return false;
    return true;
}

// polyCollapseEdge [-ch BOOL] [EDGES]
const CommandSyntax kPolyCollapseEdge{
    "collapses the named (or selected) edges: each connected group becomes one vertex, at the mean of their "
    "middles",
    "[flags] [EDGES]...",
    {historyFlag()}};

// Collapses the named or selected edges, one collapseEdges edit per mesh.
bool polyCollapseEdge(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f) || !readHistory(c, f)) return false;
    std::vector<std::pair<Node*, std::vector<int>>> targets;
    // withFaces is false: named faces contribute no edges, and a selection holding only faces
    // fails with the message.
    if (!edgeTargets(c, f, false, targets, "Select the edges to collapse (or name them).")) return false;
    // One recorded edit per mesh, in pick order; a failure stops the loop after the meshes already
    // done.
    for (auto& t : targets)
        if (!runEdit(c, t.first, [&](geometry::Mesh& m, geometry::MeshChange& ch, std::string* e) {
                return geometry::collapseEdges(m, t.second, ch, e);
            }))
            return false;
    return true;
}

// polyMergeVertex [-d DISTANCE] [-ch BOOL] [COMPONENTS]
const CommandSyntax kPolyMergeVertex{
    "merges the named (or selected) vertices (also of edges and faces) closer than a distance: each group becomes "
    "one vertex at its mean",
    "[flags] [COMPONENTS]...",
    {
        {"d", "distance", "float", "the world-space distance within which vertices merge (default 0)"},
        {"am", "alwaysMergeTwoVertices", "bool", "accepted; changes nothing"},
        historyFlag(),
    }};

// Merges vertices within a world-space distance, one mergeVertices edit per mesh.
bool polyMergeVertex(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f) || !readHistory(c, f)) return false;
    // 0 by default, so without -d only vertices at the same world position are merged.
    double distance = 0.0;
    if (f.has("distance") && !toNumber(c, f.value("distance"), "-distance", distance)) return false;
    // A NaN distance would compare false against every gap, so it is refused here.
    if (std::isnan(distance)) return c.fail("-distance must be a number.");
    std::vector<MeshPick> picks;
    if (!picked(c, f.objects, picks)) return false;
    if (picks.empty()) return c.fail("Select the vertices to merge (or name them).");
    // Every mesh is checked before any is edited, so one connected mesh stops the command before
    // anything changes.
    for (const MeshPick& p : picks)
        if (!meshIsEditable(c, p.shape)) return false;
    for (const MeshPick& p : picks) {
        // Vertices of named edges and faces count too, and a whole mesh gives all its vertices;
        // the list is sorted and free of repeats.
        const std::vector<int> vertices = verticesOf(p, true);
        // The shape's world matrix is passed to the edit so the distance is measured in world
        // space, not object space.
        const HMatrix world = scene::worldMatrix(p.shape);
        if (!runEdit(c, p.shape, [&](geometry::Mesh& m, geometry::MeshChange& ch, std::string* e) {
                return geometry::mergeVertices(m, vertices, distance, world, ch, e);
            }))
            return false;
    }
    return true;
}

// polyDelEdge [-cv BOOL] [-ch BOOL] [EDGES]
const CommandSyntax kPolyDelEdge{"deletes the named (or selected) edges, joining the two faces at each",
                                 "[flags] [EDGES]...",
                                 {
                                     {"cv", "cleanVertices", "bool", "also delete the vertices left with two edges"},
                                     historyFlag(),
                                 }};

// Deletes edges, joining the faces at each, one deleteEdges edit per mesh, and warns for each edge
// that could not be deleted.
bool polyDelEdge(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f) || !readHistory(c, f)) return false;
    // Off by default, so vertices left with only two edges stay in the mesh.
    bool clean = false;
    if (f.has("cleanVertices") && !toBool(c, f.value("cleanVertices"), "-cleanVertices", clean)) return false;
    std::vector<std::pair<Node*, std::vector<int>>> targets;
    // withFaces is false: naming a face does not delete its edges.
    if (!edgeTargets(c, f, false, targets, "Select the edges to delete (or name them).")) return false;
    for (auto& t : targets) {
        // Filled by deleteEdges for this mesh; the edges it lists stay in the mesh while the
        // others are deleted.
        std::vector<int> skipped;
        if (!runEdit(c, t.first, [&](geometry::Mesh& m, geometry::MeshChange& ch, std::string* e) {
                return geometry::deleteEdges(m, t.second, clean, ch, e, &skipped);
            }))
            return false;
        // A skipped edge is a warning, not a failure: the command still succeeds with the edit
        // made.
        for (int e : skipped)
            engine::postMessage(engine::MessageKind::warning,
                                "Edge " + std::to_string(e) + " of " + t.first->name() +
                                    " does not lie between two faces that can be joined; it stays.");
    }
    return true;
}

// polyDelVertex / polyDeleteVertex [-ch BOOL] [VERTICES]
const CommandSyntax kPolyDelVertex{
    "deletes the named (or selected) vertices with their edges, joining the faces around each",
    "[flags] [VERTICES]...",
    {historyFlag()}};

// Deletes vertices, joining the faces around each, one deleteVertices edit per mesh, and warns for
// each vertex it skips.
bool polyDelVertex(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f) || !readHistory(c, f)) return false;
    std::vector<MeshPick> picks;
    if (!picked(c, f.objects, picks)) return false;
    std::vector<std::pair<Node*, std::vector<int>>> targets;
    // Only vertices named directly count: named edges, faces and whole objects give no targets,
    // and vertices reach the edit unsorted and with any repeats.
    for (const MeshPick& p : picks)
        if (!p.vertices.empty()) targets.emplace_back(p.shape, p.vertices);
    if (targets.empty()) return c.fail("Select the vertices to delete (or name them).");
    // All meshes are checked before any is edited.
    for (const auto& t : targets)
        if (!meshIsEditable(c, t.first)) return false;
    for (auto& t : targets) {
        std::vector<int> skipped;
        if (!runEdit(c, t.first, [&](geometry::Mesh& m, geometry::MeshChange& ch, std::string* e) {
                return geometry::deleteVertices(m, t.second, ch, e, &skipped);
            }))
            return false;
        // A skipped vertex is a warning only; the command still succeeds.
        for (int v : skipped)
            engine::postMessage(engine::MessageKind::warning,
                                "Vertex " + std::to_string(v) + " of " + t.first->name() +
                                    " has neither two edges nor one closed fan of faces; it stays.");
    }
    return true;
}

// polyMapCut [-ch BOOL] [EDGES]: no edges, nothing to do.
const CommandSyntax kPolyMapCut{
    "cuts the uv map along the named (or selected) edges: the faces on either side stop sharing uvs there",
    "[flags] [EDGES]...",
    {historyFlag()}};

bool polyMapCut(Invocation& c)
{
    Flags f;
    // The -ch value is still checked even though this command can end up doing nothing.
    if (!readFlags(c, f) || !readHistory(c, f)) return false;
    // Only edges count: faces, vertices and whole objects are not converted.
    std::vector<MeshPick> picks;
    if (!picked(c, f.objects, picks)) return false;
    std::vector<std::pair<Node*, std::vector<int>>> targets;
    // A pick holding only faces, vertices or a whole object gives no target, and with no targets
    // the command succeeds without an edit.
    for (const MeshPick& p : picks)
        if (!p.edges.empty()) targets.emplace_back(p.shape, p.edges);
    // Only meshes with edges to cut are checked for a connected inMesh.
    for (const auto& t : targets)
        if (!meshIsEditable(c, t.first)) return false;
    for (auto& t : targets)
        if (!runEdit(c, t.first, [&](geometry::Mesh& m, geometry::MeshChange& ch, std::string* e) {
                return geometry::mapCut(m, t.second, ch, e);
            }))
            return false;
    return true;
}

// polyMoveVertex: without flags it moves nothing.
const CommandSyntax kPolyMoveVertex{"checks the named (or selected) components; moves nothing (move moves vertices)",
                                    "[flags] [COMPONENTS]...",
                                    {historyFlag()}};

// Resolves the names or the selection so that bad names fail, then succeeds without checking
// editability or changing any mesh.
bool polyMoveVertex(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f) || !readHistory(c, f)) return false;
    std::vector<MeshPick> picks;
    return picked(c, f.objects, picks);
}

bool toList(Invocation& c, const lang::Value& v, const std::string& what, std::vector<double>& out)
{
    // out is cleared first, so on failure it holds the numbers converted before the bad element.
    out.clear();
    // A single number is taken as a list of one, so a scalar argument passes where a list is
    // expected.
    if (!v.isArray()) {
        double x = 0.0;
        if (!toNumber(c, v, what, x)) return false;
        out.push_back(x);
        return true;
    }
    // Elements are converted in order; the first that is not a number stops the conversion with
    // its error.
    for (size_t i = 0; i < v.arraySize(); ++i) {
        double x = 0.0;
        if (!toNumber(c, v.element(i), what, x)) return false;
        out.push_back(x);
    }
    return true;
}

bool toIntList(Invocation& c, const lang::Value& v, const std::string& what, std::vector<int>& out)
{
    // The values are read as numbers first and then checked to be whole.
    std::vector<double> values;
    if (!toList(c, v, what, values)) return false;
    out.clear();
    for (double x : values) {
        // Rejects fractions and values beyond the int range: 7.0 gives 7, while 2.5 or 3e9 fail.
        // NaN is never equal to its floor, so it fails too.
        if (x != std::floor(x) || std::fabs(x) > 2147483647.0) return c.fail(what + " must hold whole numbers.");
        out.push_back(static_cast<int>(x));
    }
    return true;
}

// multiSliceSplit(mesh, slices, dropoffPower, subdivisions, edges[], vertex0[], sideA[], sideB[], t[],
//                 startEdge, startT, endEdge, endT)
const CommandSyntax kMultiSliceSplit{
    "splits a mesh with parallel slices across a strip of faces (the split stroke tool's procedure, called in "
    "call form)",
    "(MESH, SLICES, DROPOFF, SUBDIVISIONS, EDGES[], VERTEX0[], SIDEA[], SIDEB[], T[], START_EDGE, START_T, "
    "END_EDGE, END_T)",
    {}};

// Takes thirteen positional call-form arguments, fills a MultiSlice from them and runs one
// multiSliceSplit edit on the named mesh.
bool multiSliceSplit(Invocation& c)
{
    std::vector<lang::Value> a;
    // The arguments are read as positional values, not as flags.
    for (const lang::Arg& arg : c.args) a.push_back(arg.value);
    // Exactly thirteen arguments, in the order of the syntax line; the message gives the count
    // received.
    if (a.size() != 13)
        return c.fail(
            "takes 13 arguments (mesh, slices, drop-off power, subdivisions, edges, vertex 0s, side A, side "
            "B, parameters, start edge, start parameter, end edge, end parameter); " +
            std::to_string(a.size()) + " were given.");
    geometry::MultiSlice cut;
    // The start and end edges are read as numbers first so that their wholeness can be checked
    // before the cast to int.
    double startEdge = 0, endEdge = 0;
    if (!toInt(c, a[1], "The slice count", cut.slices) || !toNumber(c, a[2], "The drop-off power", cut.dropoffPower) ||
        !toInt(c, a[3], "The subdivision count", cut.subdivisions) || !toIntList(c, a[4], "The edge list", cut.edges) ||
        !toIntList(c, a[5], "The vertex 0 list", cut.vertex0) || !toIntList(c, a[6], "The side A list", cut.sideA) ||
        !toIntList(c, a[7], "The side B list", cut.sideB) || !toList(c, a[8], "The parameter list", cut.t) ||
        !toNumber(c, a[9], "The start edge", startEdge) || !toNumber(c, a[10], "The start parameter", cut.startT) ||
        !toNumber(c, a[11], "The end edge", endEdge) || !toNumber(c, a[12], "The end parameter", cut.endT))
        return false;
    // The 2e9 bound keeps both values inside the int range before the cast below: 7.0 passes, 7.5
    // and 3e9 fail.
    if (startEdge != std::floor(startEdge) || endEdge != std::floor(endEdge) || std::fabs(startEdge) > 2e9 ||
        std::fabs(endEdge) > 2e9)
        return c.fail("The start and end edges must be whole numbers.");
    // The cut's cost grows with the square of the slice count.
    if (cut.slices > 1000) return c.fail("The slice count must be at most 1000.");
    cut.startEdge = static_cast<int>(startEdge);
    cut.endEdge = static_cast<int>(endEdge);
    std::vector<MeshPick> picks;
    // The mesh must be named; the selection is never used here. A component name also resolves to
    // its shape.
    if (!addName(c, a[0].toString(), picks)) return false;
    // A transform holding two mesh shapes gives two picks and is refused here.
    if (picks.size() != 1) return c.fail("Name one mesh.");
    Node* shape = picks[0].shape;
    if (!meshIsEditable(c, shape)) return false;
    // cut is handed to the edit only after all its parts have been read and checked.
    return runEdit(c, shape, [&](geometry::Mesh& m, geometry::MeshChange& ch, std::string* e) {
        return geometry::multiSliceSplit(m, cut, ch, e);
    });
}

// Moves vertices of a shape to new object-space positions (offsets follow).
bool moveVertices(Invocation& c, Node* shape, const std::vector<int>& vertices, const std::vector<HPoint>& positions)
{
    // The offsets from the base positions grow by the same amount (a vertex
    // named twice moves, and its offset grows, once per naming).
    MeshShapeNode* s = MeshShapeNode::of(shape);
    // Offsets are computed before the edit, from the current offsets and points: a vertex with
    // offset (0, 1, 0) at (2, 1, 0) moved to (2, 3, 0) gets offset (0, 3, 0).
    std::vector<HVector> offsets;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const size_t v = static_cast<size_t>(vertices[i]);
        // A vertex past the end of the offset list counts as having a zero offset.
        HVector offset = v < s->tweaks().size() ? s->tweaks()[v] : HVector();
        // For a repeat, the base is the offset computed for its latest earlier naming. A vertex at
        // the origin with zero offset, named twice with target (1, 0, 0) each time, ends with
        // offsets (1, 0, 0) then (2, 0, 0).
        for (size_t j = 0; j < i; ++j)
            if (vertices[j] == vertices[i]) offset = offsets[j];
        offsets.push_back(offset + (positions[i] - s->mesh().point(vertices[i])));
    }
    // The positions are set as one recorded edit, and the offsets are written in a second step
    // after it.
    if (!runEdit(c, shape, [&](geometry::Mesh& m, geometry::MeshChange& ch, std::string* e) {
            return geometry::movePoints(m, vertices, positions, ch, e);
        }))
        return false;
    std::string error;
    // One offset per entry of vertices, in the same order, repeats included.
    if (!scene::edit::setTweaks(shape, vertices, offsets, &error)) return c.fail(error);
    return true;
}

// move [-r | -a] [-os | -ws] X Y Z [NAMES]: vertices (also of edges and
// faces) move; a whole object moves its transform. World space and
// absolute by default.
const CommandSyntax kMove{
    "moves the named (or selected) vertices, edges and faces, or objects (their transforms), to X Y Z or by it",
    "[flags] X Y Z [NAME]...",
    {
        {"r", "relative", "", "move by X Y Z"},
        {"a", "absolute", "", "move to X Y Z (the default)"},
        {"os", "objectSpace", "", "X Y Z in the object's own space"},
        {"ws", "worldSpace", "", "X Y Z in world space (the default)"},
        {"ls", "localSpace", "", "the same as -os"},
    }};

// Moves mesh vertices through moveVertices and objects through their transform's translate plug,
// after parsing X Y Z and the space and mode flags.
bool move(Invocation& c)
{
    Flags f;
    // move takes no -ch flag, so none is read.
    if (!readFlags(c, f)) return false;
    // Absolute is the default, so -a alone changes nothing; both together are refused.
    if (f.has("relative") && f.has("absolute")) return c.fail("Use only one of -r and -a.");
    // The booleans add up to the number of space flags given; more than one is refused, though -os
    // and -ls mean the same.
    if (f.has("objectSpace") + f.has("worldSpace") + f.has("localSpace") > 1)
        return c.fail("Use only one of -os, -ls and -ws.");
    // The first three positional values are X Y Z; any after them are the names to move.
    if (f.objects.size() < 3) return c.fail("Give the x, y and z values of the move.");
    double xyz[3];
    for (int i = 0; i < 3; ++i) {
        if (!toNumber(c, f.objects[static_cast<size_t>(i)], "The move's values", xyz[i])) return false;
        // NaN and infinite values are refused before any name is resolved.
        if (!std::isfinite(xyz[i])) return c.fail("The move's values must be finite.");
    }
    const bool relative = f.has("relative");
    const bool objectSpace = f.has("objectSpace") || f.has("localSpace");
    std::vector<lang::Value> names(f.objects.begin() + 3, f.objects.end());
    std::vector<MeshPick> picks;
    std::vector<Node*> objects;
    // With no names the selection is used: components go to mesh picks and any other item,
    // including a mesh shape itself, is moved as an object.
    if (names.empty()) {
        for (const engine::SelectionItem& item : engine::activeSelection()) {
            Node* n = scene::liveNode(item.node);
            if (!n) continue;
            if (scene::ComponentRecord* rec = scene::componentOf(item.component)) {
                // A component on a node that is not a mesh shape is dropped without an error.
                if (MeshShapeNode::of(n)) addElements(pickOf(picks, n), rec->kind(), rec->resolved(n));
            } else {
                objects.push_back(n);
            }
        }
    } else {
        for (const lang::Value& v : names) {
            HObject node, component;
            bool isComponent = false;
            std::string error;
            // The name is resolved once here only to tell components from objects; addName
            // resolves a component name again.
            if (!scene::resolveComponentName(v.toString(), node, component, isComponent, &error)) return c.fail(error);
            if (isComponent) {
                if (!addName(c, v.toString(), picks)) return false;
                continue;
            }
            Node* n = nullptr;
            // A name that is not a component must match a node; findNode reports the error.
            if (!findNode(c, v.toString(), n)) return false;
            objects.push_back(n);
        }
    }
    // Fails only when nothing at all was picked.
    if (picks.empty() && objects.empty()) return c.fail("Select what to move (or name it).");
    // All meshes are checked before any moves; objects are not checked for a connected inMesh.
    for (const MeshPick& p : picks)
        if (!meshIsEditable(c, p.shape)) return false;
    const HVector value(xyz[0], xyz[1], xyz[2]);
    for (const MeshPick& p : picks) {
        // Vertices of named edges and faces move too, each once, since verticesOf removes repeats;
        // a whole pick moves every vertex.
        const std::vector<int> vertices = verticesOf(p, true);
        // toObject maps world-space points into the shape's object space.
        const HMatrix world = scene::worldMatrix(p.shape), toObject = world.inverse();
        std::vector<HPoint> positions;
        for (int v : vertices) {
            const HPoint at = meshOf(p.shape).point(v);
            if (relative) {
                HVector d = value;
                if (!objectSpace) {
                    // A world-space step is mapped as two points and subtracted so the translation
                    // cancels. With a world matrix that scales by 2 and then translates by (10, 0,
                    // 0), a step of (2, 0, 0) gives a = (-5, 0, 0), b = (-4, 0, 0) and d = (1, 0,
                    // 0).
                    const HPoint a = HPoint(0, 0, 0) * toObject, b = HPoint(value.x, value.y, value.z) * toObject;
                    d = b - a;
                }
                // In object space the step is added as given.
                positions.push_back(at + d);
            } else {
                HPoint target(value.x, value.y, value.z);
                if (!objectSpace) target = target * toObject;
                // An absolute move sets x, y and z and keeps the vertex's own w.
                positions.push_back(HPoint(target.x, target.y, target.z, at.w));
            }
        }
        // Each mesh is its own recorded edit with its own offset update; a failure stops the loop
        // after the meshes already moved.
        if (!moveVertices(c, p.shape, vertices, positions)) return false;
    }
    for (Node* n : objects) {
        // A shape or other non-transform moves its parent instead, which must be a transform.
        Node* t = scene::isTransform(n) ? n : scene::dagParent(n);
        if (!t || !scene::isTransform(t)) return c.fail("\"" + n->name() + "\" cannot be moved.");
        scene::PlugRef plug;
        // The translate plug is looked up by name and read as three numbers below.
        if (!findPlug(c, t->name() + ".translate", plug)) return false;
        std::vector<double> old;
        if (!activeScene().getNumbers(plug, old) || old.size() != 3)
            return c.fail("Cannot read " + t->name() + ".translate.");
        HVector d = value;
        // The parent's world matrix, or a default HMatrix when the transform has no parent; its
        // inverse maps world values into the space that translate is held in.
        const HMatrix parent = scene::dagParent(t) ? scene::worldMatrix(scene::dagParent(t)) : HMatrix();
        const HMatrix toParent = parent.inverse();
        std::vector<double> now(3);
        if (relative) {
            if (!objectSpace) {
                // The same two-point mapping as for vertices, in parent space, so the parent's
                // translation cancels and only its rotation and scale shape the step.
                const HPoint a = HPoint(0, 0, 0) * toParent, b = HPoint(value.x, value.y, value.z) * toParent;
                d = b - a;
            }
            // A relative move adds the step to the old translate; in object space the values are
            // added as given.
            now = {old[0] + d.x, old[1] + d.y, old[2] + d.z};
        } else {
            HPoint target(value.x, value.y, value.z);
            if (!objectSpace) target = target * toParent;
            // An absolute move replaces translate; in object space the values are written as
            // given.
            now = {target.x, target.y, target.z};
        }
        std::string error;
        // Each object's translate is set as its own step, after all mesh moves are done.
        if (!scene::edit::setNumbers(plug, now.data(), 3, &error)) return c.fail(error);
    }
    return true;
}

// polyListComponentConversion {-fv | -fe | -ff} {-tv | -te | -tf} NAMES:
// the names of the converted components, one per run of elements.
const CommandSyntax kPolyListComponentConversion{
    "gives the components of another kind that the named (or selected) components or meshes touch",
    "[-fv] [-fe] [-ff] -tv|-te|-tf [NAME]...",
    {
        {"fv", "fromVertex", "", "convert the vertices given (without -f...: all kinds given)"},
        {"fe", "fromEdge", "", "convert the edges given"},
        {"ff", "fromFace", "", "convert the faces given"},
        {"tv", "toVertex", "", "to vertices"},
        {"te", "toEdge", "", "to edges"},
        {"tf", "toFace", "", "to faces"},
    }};

// Converts named or selected components, or whole meshes, to names of another kind, grouped per
// node name and passed through componentNames.
bool polyListComponentConversion(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    // The booleans add up to the number of target flags; exactly one is needed.
    const int to = f.has("toVertex") + f.has("toEdge") + f.has("toFace");
    if (to != 1) return c.fail("Give one of -tv, -te and -tf.");
    const ComponentKind target = f.has("toVertex") ? ComponentKind::vertex
                                 : f.has("toEdge") ? ComponentKind::edge
                                                   : ComponentKind::face;
    // Without any from-flag every kind given is converted; with some, only those kinds are.
    const bool anyFrom = f.has("fromVertex") || f.has("fromEdge") || f.has("fromFace");
    auto accepted = [&](ComponentKind k) {
        // A whole object is given kind = target below, so with -fv -te a whole mesh is an edge
        // item, not accepted, and skipped.
        if (!anyFrom) return true;
        return (k == ComponentKind::vertex && f.has("fromVertex")) || (k == ComponentKind::edge && f.has("fromEdge")) ||
               (k == ComponentKind::face && f.has("fromFace"));
    };
    std::vector<std::string> names;
    // With no names the selection is turned into names and takes the same path as named items.
    if (f.objects.empty()) {
        for (const engine::SelectionItem& item : engine::activeSelection())
            for (const std::string& n : scene::selectionItemNames(item.node, item.component)) names.push_back(n);
    } else {
        for (const lang::Value& v : f.objects) names.push_back(v.toString());
    }
    // Per node name as given, the elements of the target kind in order of first mention.
    std::vector<std::pair<std::string, std::vector<int>>> out;
    for (const std::string& text : names) {
        std::string nodeName, error;
        ComponentKind kind = ComponentKind::face;
        std::vector<int> elements;
        bool all = false, isComponent = false;
        // Parsing gives the node name as written, which keys the output groups below.
        if (!scene::parseComponentName(text, nodeName, kind, elements, all, isComponent, &error)) return c.fail(error);
        HObject node, component;
        // Resolving finds the node and component record; the parsed element list is replaced by
        // the resolved one for components.
        if (!scene::resolveComponentName(text, node, component, isComponent, &error)) return c.fail(error);
        Node* shape = nullptr;
        if (isComponent) {
            shape = scene::liveNode(node);
            elements = scene::componentOf(component)->resolved(shape);
        } else {
            // A plain name is a whole object: the last mesh shape under it is used, and all its
            // elements of the target kind are listed.
            Node* n = nullptr;
            if (!findNode(c, text, n)) return false;
            for (Node* s : scene::shapesOf(n))
                if (MeshShapeNode::of(s)) shape = s;
            if (!shape) return c.fail("\"" + text + "\" is not a mesh.");
            nodeName = text;
            kind = target;
            elements = allOf(scene::elementCount(shape, target));
        }
        if (!accepted(kind)) continue;
        const geometry::Mesh& m = meshOf(shape);
        // Adjacency is read only for the conversions from vertices and from edges to faces; the
        // others read the mesh's own edge and face lists.
        const geometry::MeshAdjacency& adj = m.adjacency();
        std::vector<int> result;
        // Repeats are kept: two named faces sharing edge 4 give 4 twice when converted to edges.
        for (int x : elements) {
            // Same kind as the target passes through unchanged.
            if (kind == target) {
                result.push_back(x);
            } else if (kind == ComponentKind::edge && target == ComponentKind::vertex) {
                result.push_back(m.edge(x).v0);
                result.push_back(m.edge(x).v1);
            } else if (kind == ComponentKind::face && target == ComponentKind::vertex) {
                result.insert(result.end(), m.faceVertices(x), m.faceVertices(x) + m.faceSize(x));
            } else if (kind == ComponentKind::face && target == ComponentKind::edge) {
                result.insert(result.end(), m.faceEdges(x), m.faceEdges(x) + m.faceSize(x));
            } else if (kind == ComponentKind::vertex && target == ComponentKind::edge) {
                for (int e : adj.edgesOfVertex(x)) result.push_back(e);
            } else if (kind == ComponentKind::vertex && target == ComponentKind::face) {
                for (int g : adj.facesOfVertex(x)) result.push_back(g);
            } else if (kind == ComponentKind::edge && target == ComponentKind::face) {
                for (int g : adj.facesOfEdge(x)) result.push_back(g);
            }
        }
        // Results are grouped by the node name as written, so names spelled differently stay in
        // separate groups even when they reach the same mesh.
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == nodeName; });
        if (it == out.end()) {
            out.emplace_back(nodeName, std::vector<int>());
            it = out.end() - 1;
        }
        it->second.insert(it->second.end(), result.begin(), result.end());
    }
    std::vector<std::string> result;
    for (const auto& p : out) {
        // Groups that ended up empty give no names.
        if (p.second.empty()) continue;
        // componentNames turns each group's element list into component names on that node.
        for (const std::string& n : scene::componentNames(p.first, target, p.second)) result.push_back(n);
    }
    // The result is the list of names as one string array, empty when nothing converted.
    c.result = lang::Value(result);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Vertex offsets: MESH.pt[V] / MESH.pnts[V]

bool isVertexOffsetName(const std::string& text, Node*& shape, int& vertex)
{
    // Splits at the last dot, so "plane.pt[12]" gives node "plane" and attribute "pt[12]"; a name
    // with no dot is not an offset.
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string attr = text.substr(dot + 1);
    std::string index;
    // Only the pt and pnts spellings are taken; the index text after the opening bracket is kept.
    if (attr.rfind("pt[", 0) == 0)
        index = attr.substr(3);
    else if (attr.rfind("pnts[", 0) == 0)
        index = attr.substr(5);
    else
        return false;
    // The index must hold at least one character and end with a closing bracket: "pt[]" is
    // refused.
    if (index.size() < 2 || index.back() != ']') return false;
    index.pop_back();
    // One to nine digits only, so std::stoi below cannot overflow an int and no sign or space gets
    // through.
    if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos || index.size() > 9) return false;
    // Returns false without an error when the node is missing, so the caller can treat the text as
    // some other attribute.
    Node* n = activeScene().findNode(text.substr(0, dot));
    if (!n) return false;
    shape = nullptr;
    // The last mesh shape under the node is used, so a transform name reaches its mesh.
    for (Node* s : scene::shapesOf(n))
        if (MeshShapeNode::of(s)) shape = s;
    if (!shape) return false;
    // The index is whole digits by the check above, so the vertex is never negative.
    vertex = std::stoi(index);
    return true;
}

// Sets a vertex's offset to an absolute value by moving the vertex by the change: old offset (0,
// 1, 0), new (0, 3, 0), point (2, 1, 0) gives target (2, 3, 0), and moveVertices then writes
// offset (0, 3, 0).
bool setVertexOffset(Invocation& c, Node* shape, int vertex, const std::vector<lang::Value>& values)
{
    MeshShapeNode* s = MeshShapeNode::of(shape);
    // Only the upper bound is checked; isVertexOffsetName never yields a negative index.
    if (vertex >= s->mesh().numVertices())
        return c.fail("\"" + shape->name() + "\" has no vertex " + std::to_string(vertex) + ".");
    // Exactly three values, x y z, each a finite number.
    if (values.size() != 3) return c.fail("A vertex offset takes three values (x y z).");
    double xyz[3];
    for (int i = 0; i < 3; ++i) {
        if (!toNumber(c, values[static_cast<size_t>(i)], "The offset", xyz[i])) return false;
        if (!std::isfinite(xyz[i])) return c.fail("The offset's values must be finite.");
    }
    // The values are checked before editability, so a bad value fails even on a connected mesh.
    if (!meshIsEditable(c, shape)) return false;
    const HVector old =
        static_cast<size_t>(vertex) < s->tweaks().size() ? s->tweaks()[static_cast<size_t>(vertex)] : HVector();
    const HVector now(xyz[0], xyz[1], xyz[2]);
    const HPoint p = s->mesh().point(vertex);
    return moveVertices(c, shape, {vertex}, {p + (now - old)});
}

bool getVertexOffset(Invocation& c, Node* shape, int vertex)
{
    MeshShapeNode* s = MeshShapeNode::of(shape);
    // Only the vertex count is checked; there is no editability check, so a mesh fed by a
    // connected inMesh can still be read.
    if (vertex >= s->mesh().numVertices())
        return c.fail("\"" + shape->name() + "\" has no vertex " + std::to_string(vertex) + ".");
    // A vertex past the end of the offset list reads as a zero offset.
    const HVector o =
        static_cast<size_t>(vertex) < s->tweaks().size() ? s->tweaks()[static_cast<size_t>(vertex)] : HVector();
    // The result is the three components x, y and z as a number array.
    c.result = lang::Value(std::vector<double>{o.x, o.y, o.z});
    return true;
}

namespace {

// Registration runs as this variable is initialised; polyDelVertex and polyDeleteVertex share one
// handler and one syntax, so they behave the same.
[[maybe_unused]] const bool registered = engine::addBuiltins(
    "polygon editing", {
                           {"polySplit", polySplit, kPolySplit},
                           {"polySubdivideEdge", polySubdivideEdge, kPolySubdivideEdge},
                           {"multiSliceSplit", multiSliceSplit, kMultiSliceSplit},
                           {"polyCollapseEdge", polyCollapseEdge, kPolyCollapseEdge},
                           {"polyMergeVertex", polyMergeVertex, kPolyMergeVertex},
                           {"polyDelEdge", polyDelEdge, kPolyDelEdge},
                           {"polyDelVertex", polyDelVertex, kPolyDelVertex},
                           {"polyDeleteVertex", polyDelVertex, kPolyDelVertex},
                           {"polyMapCut", polyMapCut, kPolyMapCut},
                           {"polyMoveVertex", polyMoveVertex, kPolyMoveVertex},
                           {"move", move, kMove},
                           {"polyListComponentConversion", polyListComponentConversion, kPolyListComponentConversion},
                       });

}  // namespace

}  // namespace hevra::commands
