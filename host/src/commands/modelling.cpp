// Built-in commands of polygon modelling: polySoftEdge, polyNormal.
#include "commands/Builtins.h"
#include "commands/MeshEditing.h"
#include "geometry/edits/MeshEdits.h"
#include "scene/Components.h"
#include "scene/Dag.h"
#include "scene/SdkAccess.h"
#include "scene/MeshShape.h"
#include "engine/Selection.h"

#include <algorithm>
#include <cmath>

namespace hevra::commands {

namespace {

using scene::Node;

// A mesh to work on and, when a component was named, the part of it.
struct MeshTarget {
    Node* shape = nullptr;
    HObject component;  // null: the whole mesh
};

bool addTarget(Invocation& c, const std::string& text, Node* node, const HObject& component,
               std::vector<MeshTarget>& out)
{
    if (!component.isNull()) {
        if (!scene::MeshShapeNode::of(node)) return c.fail("\"" + text + "\" is not part of a mesh.");
        out.push_back(MeshTarget{node, component});
        return true;
    }
    bool any = false;
    for (Node* s : scene::shapesOf(node))
        if (scene::MeshShapeNode::of(s)) {
            out.push_back(MeshTarget{s, HObject()});
            any = true;
        }
    if (!any) return c.fail("\"" + text + "\" is not a mesh.");
    return true;
}

// The meshes (or mesh components) named, else those selected.
bool meshTargets(Invocation& c, const Flags& f, std::vector<MeshTarget>& out)
{
    if (f.objects.empty()) {
        for (const engine::SelectionItem& item : engine::activeSelection()) {
            Node* n = scene::liveNode(item.node);
            if (n && !addTarget(c, n->name(), n, item.component, out)) return false;
        }
        if (out.empty()) return c.fail("Name the meshes, or select them.");
        return true;
    }
    for (const lang::Value& v : f.objects) {
        std::string text = v.toString(), error;
        HObject node, component;
        bool isComponent = false;
        if (!scene::resolveComponentName(text, node, component, isComponent, &error)) return c.fail(error);
        Node* n = isComponent ? scene::liveNode(node) : nullptr;
        if (!isComponent && !findNode(c, text, n)) return false;
        if (!addTarget(c, text, n, component, out)) return false;
    }
    return true;
}

// The edges a target stands for: all of a mesh (also for every face of it),
// those of faces, or edges; ascending.
bool targetEdges(Invocation& c, const MeshTarget& t, std::vector<int>& edges)
{
    const geometry::Mesh& m = scene::MeshShapeNode::of(t.shape)->mesh();
    scene::ComponentRecord* rec = scene::componentOf(t.component);
    edges.clear();
    if (!rec || (rec->complete && rec->kind() != scene::ComponentKind::vertex)) {
        edges.resize(static_cast<size_t>(m.numEdges()));
        for (int e = 0; e < m.numEdges(); ++e) edges[static_cast<size_t>(e)] = e;
        return true;
    }
    if (rec->kind() == scene::ComponentKind::vertex) return c.fail("Name meshes, faces or edges, not vertices.");
    std::vector<char> marked(static_cast<size_t>(m.numEdges()), 0);
    for (int x : rec->elements) {
        if (rec->kind() == scene::ComponentKind::edge) {
            if (x < 0 || x >= m.numEdges())
                return c.fail("\"" + t.shape->name() + "\" has no edge " + std::to_string(x) + ".");
            marked[static_cast<size_t>(x)] = 1;
            continue;
        }
        if (x < 0 || x >= m.numFaces())
            return c.fail("\"" + t.shape->name() + "\" has no face " + std::to_string(x) + ".");
        const int* fe = m.faceEdges(x);
        for (int k = 0; k < m.faceSize(x); ++k) marked[static_cast<size_t>(fe[k])] = 1;
    }
    for (int e = 0; e < m.numEdges(); ++e)
        if (marked[static_cast<size_t>(e)]) edges.push_back(e);
    return true;
}

// polySoftEdge [-a ANGLE] [-ch BOOL] [TARGET ...]: an edge of the meshes
// (or of the named faces, or the named edges) becomes soft when the angle
// between the faces meeting at it is at most ANGLE degrees (0 to 180,
// default 30), hard otherwise; 180 makes every edge soft. This host keeps no
// construction history, so -ch changes nothing. Undoable.
const CommandSyntax kPolySoftEdge{
    "makes the edges of the named (or selected) meshes, faces or edges soft where their faces meet at most at an "
    "angle, hard elsewhere",
    "[flags] [TARGET]...",
    {
        {"a", "angle", "float", "the largest angle, in degrees, of a soft edge: 0 to 180 (default 30)"},
        historyFlag(),
    }};

bool polySoftEdge(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    double angle = 30.0;
    if (f.has("angle") && !toNumber(c, f.value("angle"), "-angle", angle)) return false;
    if (!(angle >= 0.0 && angle <= 180.0)) return c.fail("-angle must be between 0 and 180 degrees.");
    bool history = false;
    if (f.has("constructionHistory") && !toBool(c, f.value("constructionHistory"), "-constructionHistory", history))
        return false;
    std::vector<MeshTarget> targets;
    if (!meshTargets(c, f, targets)) return false;
    std::vector<std::vector<int>> edgeLists(targets.size());
    for (size_t i = 0; i < targets.size(); ++i)
        if (!targetEdges(c, targets[i], edgeLists[i])) return false;
    const double limit = angle * (3.14159265358979323846 / 180.0);
    for (size_t i = 0; i < targets.size(); ++i) {
        const geometry::Mesh& m = scene::MeshShapeNode::of(targets[i].shape)->mesh();
        std::vector<double> angles = angle >= 180.0 ? std::vector<double>() : m.edgeAngles();
        std::vector<char> soft;
        soft.reserve(edgeLists[i].size());
        for (int e : edgeLists[i]) soft.push_back(angle >= 180.0 || angles[static_cast<size_t>(e)] <= limit + 1e-12);
        std::string error;
        if (!scene::edit::editMesh(
                targets[i].shape,
                [&](geometry::Mesh& mesh, geometry::MeshChange& change, std::string* e) {
                    return geometry::setEdgesSmooth(mesh, edgeLists[i], soft, change, e);
                },
                &error))
            return c.fail(error);
    }
    return true;
}

// polyNormal [-normalMode 0-4] [-userNormalMode 0|1] [-ch BOOL] [TARGET ...]:
// checks its flags and targets; this host derives normals from the faces
// when they are needed, so the command changes nothing.
const CommandSyntax kPolyNormal{
    "checks its flags and the named (or selected) meshes; changes nothing (normals follow the faces here)",
    "[flags] [TARGET]...",
    {
        {"nm", "normalMode", "int", "0 to 4; accepted"},
        {"unm", "userNormalMode", "int", "0 or 1; accepted"},
        historyFlag(),
    }};

bool polyNormal(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    int mode = 0, userMode = 0;
    bool history = false;
    if (f.has("normalMode") && !toInt(c, f.value("normalMode"), "-normalMode", mode)) return false;
    if (mode < 0 || mode > 4) return c.fail("-normalMode must be 0 to 4.");
    if (f.has("userNormalMode") && !toInt(c, f.value("userNormalMode"), "-userNormalMode", userMode)) return false;
    if (userMode < 0 || userMode > 1) return c.fail("-userNormalMode must be 0 or 1.");
    if (f.has("constructionHistory") && !toBool(c, f.value("constructionHistory"), "-constructionHistory", history))
        return false;
    std::vector<MeshTarget> targets;
    return meshTargets(c, f, targets);
}

[[maybe_unused]] const bool registered =
    engine::addBuiltins("modelling", {
                                         {"polySoftEdge", polySoftEdge, kPolySoftEdge},
                                         {"polyNormal", polyNormal, kPolyNormal},
                                     });

}  // namespace

}  // namespace hevra::commands
